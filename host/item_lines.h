// The two forms in which vizmora prints one item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "field_value.h"
#include "line_writer.h"
#include "parse_item.h"

namespace vizmora {

// How text lines show an item beyond its range and label.
struct TextStyle {
    bool decimal = false; // ranges in decimal instead of 8 hex digits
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
// outside printable ASCII become \u00XX so that every line is valid JSON. A typed item
// (a non-zero `reserved` word) adds "type", "value" (not for BYTES) computed from
// `movie`, and "bits":[first,count] or "shift" and "width". With `bytes`, a last key
// "bytes" holds up to 16 of the leaf's bytes in lower-case hex.
void writeJsonLine(LineWriter& out, const ParseItemDesc& item, int depth, const LeafBytes* bytes = nullptr,
                   const ByteView& movie = {});

// Two spaces per level, [start..end], the label, the later name of an "UnknowTag" or
// (named by its code byte in `movie`) of an "Unknow Action", a mark on deferred items,
// and with `bytes` the leaf's bytes and, for a typed item, its type, placement and
// value computed from `movie`.
void writeTextLine(LineWriter& out, const ParseItemDesc& item, int depth, const TextStyle& style = {},
                   const LeafBytes* bytes = nullptr, const ByteView& movie = {});

// Up to 16 bytes in upper-case hex: "06", "00 01 ... 0F ... (300 bytes)".
void writeBytes(LineWriter& out, const LeafBytes& bytes);

// What a typed item's bits say: "UI16 [word bits 0..5] = 3", "SB [bits 2..15] = -200",
// "UFIXED8 = 12", "BYTES". Nothing for an item without a type.
void writeFieldSummary(LineWriter& out, const ParseItemDesc& item, const ByteView& movie);

std::string jsonLine(const ParseItemDesc& item, int depth);
std::string textLine(const ParseItemDesc& item, int depth);

} // namespace vizmora
