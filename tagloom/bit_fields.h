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

// `count` bits that begin `first` bits below the top bit of the field's first byte: a
// flags byte, or a word of flags read byte by byte, most significant bit first. A row
// lies within one byte. The label shows the value (%d), and with names the value's
// name after it (%s).
struct ByteBitField {
    int first;
    int count;
    const char* label;
    const ValueNames* names = nullptr;
};

// The value of a row's bits in `byte`.
uint32_t bitFieldValue(uint8_t byte, const ByteBitField& row);
// The value of a row's bits in a word of `size` bytes, its first byte highest.
uint32_t bitFieldValue(uint32_t word, uint32_t size, const ByteBitField& row);

// Adds an item per row over the byte of the word that holds it, then moves past the
// word's `size` bytes (1 to 4); returns the word, its first byte highest. The rows
// are in the order of their bits.
uint32_t readBitFieldWord(FieldCursor& fields, uint32_t size, const ByteBitField* rows, size_t count);
template <size_t Rows>
uint32_t readBitFieldWord(FieldCursor& fields, uint32_t size, const ByteBitField (&rows)[Rows]) {
    return readBitFieldWord(fields, size, rows, Rows);
}

// The same over one flags byte; returns the byte.
inline uint8_t readBitFields(FieldCursor& fields, const ByteBitField* rows, size_t count) {
    return static_cast<uint8_t>(readBitFieldWord(fields, 1, rows, count));
}
template <size_t Rows>
uint8_t readBitFields(FieldCursor& fields, const ByteBitField (&rows)[Rows]) {
    return readBitFields(fields, rows, Rows);
}

} // namespace tagloom
