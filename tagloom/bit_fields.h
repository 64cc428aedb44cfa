// The parts of a flags byte from a table: one row per bit field, one item per row over
// the byte, each typed as its bits, so that a decoder names a flags byte in one call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field_cursor.h"

namespace tagloom {

// The names of a bit field's values; a value past the rows is named "unknown".
struct ValueNames {
    const char* const* rows;
    uint32_t size;
    const char* nameOf(uint32_t value) const { return value < size ? rows[value] : "unknown"; }
};

template <size_t Rows>
constexpr ValueNames valueNames(const char* const (&rows)[Rows]) {
    return {rows, static_cast<uint32_t>(Rows)};
}

// `count` bits that begin `first` bits below the byte's top bit. The label shows the
// value (%d), and with names the value's name after it (%s).
struct ByteBitField {
    int first;
    int count;
    const char* label;
    const ValueNames* names = nullptr;
};

// The value of a row's bits in `byte`.
uint32_t bitFieldValue(uint8_t byte, const ByteBitField& row);

// Adds an item per row over the byte at the cursor, then moves past it; returns the byte.
uint8_t readBitFields(FieldCursor& fields, const ByteBitField* rows, size_t count);
template <size_t Rows>
uint8_t readBitFields(FieldCursor& fields, const ByteBitField (&rows)[Rows]) {
    return readBitFields(fields, rows, Rows);
}

} // namespace tagloom
