// Small typed field readers the complete plug-in's decoders share, on top of the
// field cursor: fixed-point and float numbers with their value in the label, colours;
// flag bytes come from tagloom's table of bits (bit_fields.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "bit_fields.h"
#include "field_cursor.h"

namespace tagweave {

using tagloom::ByteBitField;
using tagloom::FieldCursor;
using tagloom::readBitFields;

// A 16.16 signed fixed-point number; the label shows it (%.2f).
inline double fixed(FieldCursor& fields, const char* label) {
    double value = static_cast<int32_t>(fields.bytes().u32(fields.offset())) / 65536.0;
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED)).field(4, label, value);
    return value;
}

// An 8.8 signed fixed-point number; the label shows it (%.2f).
inline double fixed8(FieldCursor& fields, const char* label) {
    double value = fields.bytes().s16(fields.offset()) / 256.0;
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED8)).field(2, label, value);
    return value;
}

// The IEEE 754 single at the cursor.
inline double floatAt(const FieldCursor& fields) {
    uint32_t bits = fields.bytes().u32(fields.offset());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An IEEE 754 single; the label shows it (%.2f).
inline double float32(FieldCursor& fields, const char* label) {
    double value = floatAt(fields);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FLOAT)).field(4, label, value);
    return value;
}

inline void rgba(FieldCursor& fields, const char* label) {
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)).field(4, "%s", label);
}

} // namespace tagweave
