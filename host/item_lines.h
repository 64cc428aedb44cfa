// The two forms in which vizmora prints one item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "line_writer.h"
#include "parse_item.h"

namespace vizmora {

// How text lines show an item beyond its range and label.
struct TextStyle {
    bool decimal = false; // ranges in decimal instead of 8 hex digits
    // The movie's bytes, where an "Unknow Action" record's code byte names it.
    const uint8_t* movie = nullptr;
    size_t movieSize = 0;
};

// The bytes of a leaf that --bytes shows: those of its range that the buffer holds.
struct LeafBytes {
    const uint8_t* data = nullptr;
    size_t count = 0;
};

// The part of [start..end] that lies inside a buffer of `size` bytes.
LeafBytes leafBytes(const ParseItemDesc& item, const uint8_t* buffer, size_t size);

// {"depth":0,"start":0,"end":107,"name":"Whole File","deferred":0,"tagCode":0} and a
// newline. Numbers are unsigned 32-bit decimals; the name is JSON-escaped, and bytes
// outside printable ASCII become \u00XX so that every line is valid JSON. With
// `bytes`, a last key "bytes" holds up to 16 of the leaf's bytes in lower-case hex.
void writeJsonLine(LineWriter& out, const ParseItemDesc& item, int depth, const LeafBytes* bytes = nullptr);

// Two spaces per level, [start..end], the label, the later name of an "UnknowTag" or
// (with the style's movie) of an "Unknow Action",
// a mark on deferred items, and with `bytes` the leaf's bytes and what they hold.
void writeTextLine(LineWriter& out, const ParseItemDesc& item, int depth, const TextStyle& style = {},
                   const LeafBytes* bytes = nullptr);

// Up to 16 bytes in upper-case hex, then what they hold: the little-endian unsigned
// integer for 1, 2 or 4 bytes, the quoted text for printable text ending in its NUL.
// "06 = 6", "66 6F 6F 00 = \"foo\"", "00 01 ... 0F ... (300 bytes)".
void writeByteValue(LineWriter& out, const LeafBytes& bytes);

std::string jsonLine(const ParseItemDesc& item, int depth);
std::string textLine(const ParseItemDesc& item, int depth);

} // namespace vizmora
