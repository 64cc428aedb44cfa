// What a typed item holds: its type and bit placement, read from the descriptor's
// `reserved` word (contract/field_type.h), and its value computed from the movie's
// bytes. viewer/field_value.js is the same rule for the page; both run
// tests/cases/field_values.json and give the same text for every case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "field_type.h"
#include "line_writer.h"

namespace vizmora {

// The movie's bytes as the engine parsed them.
struct ByteView {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// A reserved word taken apart. A word whose type or placement is outside the
// contract's tables says nothing: its type is PARSE_FIELD_NONE.
struct FieldInfo {
    uint32_t type = PARSE_FIELD_NONE;
    uint32_t placement = PARSE_PLACE_BYTES;
    int first = 0;      // PARSE_PLACE_BITS: the first bit after the start byte's top bit
    uint32_t count = 0; // PARSE_PLACE_BITS: how many bits
    uint32_t shift = 0; // PARSE_PLACE_WORD: where the part lies in the little-endian word
    uint32_t width = 0; // PARSE_PLACE_WORD: how many bits the part has

    bool typed() const { return type != PARSE_FIELD_NONE; }
    // Every type but BYTES has a value.
    bool hasValue() const { return typed() && type != PARSE_FIELD_BYTES; }
};

FieldInfo fieldInfo(uint32_t reserved);

// The name hosts show for a type ("UI16", "u30", ...); "" for none.
const char* fieldTypeName(uint32_t type);

// The value of the field of an item over [start..end] as JSON text: a number as
// JavaScript prints it, "NaN", "Infinity" and "-Infinity" as strings, a colour as
// "#RRGGBB" or "#RRGGBBAA", a string with every character outside printable ASCII
// escaped as \uXXXX. Bytes past the end of the buffer read as 0. Nothing is written
// for a field without a value.
void writeFieldValue(LineWriter& out, const FieldInfo& field, uint32_t start, uint32_t end, const ByteView& movie);
std::string fieldValueText(const FieldInfo& field, uint32_t start, uint32_t end, const ByteView& movie);

// A number as JavaScript's Number.prototype.toString prints it: the shortest digits
// that read back to the same double, exponent form below 1e-6 and from 1e21.
void writeJsNumber(LineWriter& out, double value);
std::string jsNumber(double value);

} // namespace vizmora
