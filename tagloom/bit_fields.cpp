/*
 * Extracts bit field values from a flags word and adds one flagBits item per table row. The cursor
 * steps through the word byte by byte, so each item lies over the byte that holds its bits.
 */
#include "bit_fields.h"

namespace tagloom {

uint32_t bitFieldValue(uint8_t byte, const ByteBitField& row) { return bitFieldValue(byte, 1, row); }

uint32_t bitFieldValue(uint32_t word, uint32_t size, const ByteBitField& row) {
    // Shifts the field down to the low bits, then masks it. For a one-byte word with first 2 and
    // count 3, the shift is 8-2-3=3 and the mask is 7.
    return (word >> (size * 8 - row.first - row.count)) & ((1u << row.count) - 1);
}

uint32_t readBitFieldWord(FieldCursor& fields, uint32_t size, const ByteBitField* rows, size_t count) {
    uint32_t word = 0;
    // Reads the word big-endian, first byte highest, without moving the cursor.
    for (uint32_t i = 0; i < size; ++i) word = word << 8 | fields.bytes().u8(uint64_t{fields.offset()} + i);
    uint32_t byte = 0; // the byte of the word at the cursor
    for (size_t k = 0; k < count; ++k) {
        const ByteBitField& row = rows[k];
        // Moves the cursor onto the byte holding the row, so its item covers only that byte. The
        // cursor never moves back, which is why the rows must come in bit order.
        for (; byte < static_cast<uint32_t>(row.first) / 8; ++byte) fields.skip(1);
        uint32_t value = bitFieldValue(word, size, row);
        if (row.names)
            fields.flagBits(row.first % 8, row.count, row.label, static_cast<int>(value), row.names->nameOf(value));
        else
            fields.flagBits(row.first % 8, row.count, row.label, static_cast<int>(value));
    }
    // Skips the bytes after the last row's byte, leaving the cursor just past the word.
    fields.skip(size - byte);
    return word;
}

} // namespace tagloom
