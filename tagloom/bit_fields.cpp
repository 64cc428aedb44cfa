#include "bit_fields.h"

namespace tagloom {

uint32_t bitFieldValue(uint8_t byte, const ByteBitField& row) {
    return (uint32_t{byte} >> (8 - row.first - row.count)) & ((1u << row.count) - 1);
}

uint8_t readBitFields(FieldCursor& fields, const ByteBitField* rows, size_t count) {
    uint8_t byte = fields.peek();
    for (size_t k = 0; k < count; ++k) {
        const ByteBitField& row = rows[k];
        uint32_t value = bitFieldValue(byte, row);
        if (row.names)
            fields.flagBits(row.first, row.count, row.label, static_cast<int>(value), row.names->nameOf(value));
        else
            fields.flagBits(row.first, row.count, row.label, static_cast<int>(value));
    }
    fields.skip(1);
    return byte;
}

} // namespace tagloom
