/*
 * Byte fields go through FieldCursor, which adds each item under its parent from the current
 * offset to the field's last byte and then moves past it. Bit fields go through BitFieldCursor
 * over a BitReader. Each typed read sets the next item's description (as() or describeBits()) just
 * before its add, because the emitter uses a description once and then clears it. Offsets move
 * only through advance(), which saturates.
 */
#include "field_cursor.h"

#include <algorithm>

namespace tagloom {

uint32_t advance(uint32_t offset, uint64_t count) {
    // The sum is done in 64 bits, then clamped: offset 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF.
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{offset} + count, UINT32_MAX));
}

// At saturation, offset UINT32_MAX with count 5 gives UINT32_MAX-1, one before where the next
// field starts.
uint32_t lastOf(uint32_t offset, uint64_t count) { return advance(offset, count) - 1; }

ItemHandle FieldCursor::add(uint32_t last, const char* format, va_list args) {
    // Items start at the cursor's current offset, so every caller adds before it moves the cursor.
    return context_.out.addV(parent_, offset_, last, format, args);
}

namespace {

// Adds a field whose label shows one value, then moves past it.
template <class Value>
Value readField(FieldCursor& cursor, Value value, uint32_t type, uint32_t size, const char* label) {
    // The value fills the label's %d as an int. as() sets the type before field() adds the item
    // and advances.
    cursor.as(PARSE_FIELD_BYTES_OF(type)).field(size, label, static_cast<int>(value));
    return value;
}

} // namespace

// The value is read at the cursor before the item is added. A field past the buffer's end reads as
// 0 but still gets an item and advances.
uint8_t FieldCursor::u8(const char* label) { return readField(*this, bytes().u8(offset_), PARSE_FIELD_UI8, 1, label); }
uint16_t FieldCursor::u16(const char* label) {
    return readField(*this, bytes().u16(offset_), PARSE_FIELD_UI16, 2, label);
}
int16_t FieldCursor::s16(const char* label) {
    return readField(*this, bytes().s16(offset_), PARSE_FIELD_SI16, 2, label);
}
uint32_t FieldCursor::u32(const char* label) {
    return readField(*this, bytes().u32(offset_), PARSE_FIELD_UI32, 4, label);
}

ItemHandle FieldCursor::field(uint32_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ItemHandle item = add(lastOf(offset_, size), format, args);
    va_end(args);
    // The skip comes after the add, so the item starts at the old offset. With size 0, the item
    // ends one before its start and the cursor does not move.
    skip(size);
    return item;
}

ItemHandle FieldCursor::flag(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Start and last are both the cursor, so the item covers one byte and the cursor stays for the
    // next flag.
    ItemHandle item = add(offset_, format, args);
    va_end(args);
    return item;
}

ItemHandle FieldCursor::flagBits(int first, int count, const char* format, ...) {
    // first and count go straight into the bit placement: flagBits(0, 1, ...) is bit 7, as in
    // PlaceObject2's flag loop.
    as(PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, first, count));
    va_list args;
    va_start(args, format);
    ItemHandle item = add(offset_, format, args);
    va_end(args);
    return item;
}

ItemHandle FieldCursor::through(uint32_t last, const char* label) {
    ItemHandle item = context_.out.add(parent_, offset_, last, "%s", label);
    // The cursor moves to the byte after last, saturating.
    offset_ = advance(last, 1);
    return item;
}

FieldCursor FieldCursor::span(uint32_t last, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ItemHandle item = add(last, format, args);
    va_end(args);
    // The new cursor starts at this offset with the span's item as its parent; this cursor stays
    // where it was.
    return below(item);
}

ItemHandle FieldCursor::string(const char* format, ...) {
    // The zero is found before the item is added. For a string at 7 in a 10-byte buffer with no
    // zero, zero is 10, so the item covers 7 to 10 and the cursor moves to 11.
    uint32_t zero = bytes().stringEnd(offset_);
    as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING));
    va_list args;
    va_start(args, format);
    ItemHandle item = add(zero, format, args);
    va_end(args);
    offset_ = advance(zero, 1);
    return item;
}

// Only the buffer and the emitter are checked here, not any end; moreBefore adds that test.
bool FieldCursor::more() const { return bytes().inside(offset_) && !context_.out.stopped(); }

void BitFieldCursor::describeBits(uint32_t type, uint64_t position, int count, uint32_t itemStart) {
    // The bit offset is taken from the item's first byte: position 83 with itemStart 10 gives 3,
    // bit 4 of byte 10. It is signed because an item placed on its last byte can start after the
    // field's first bit.
    int64_t first = static_cast<int64_t>(position) - int64_t{itemStart} * 8;
    context_.out.describeNext(PARSE_FIELD_BITS_OF(type, first, count));
}

// One bit field read and added: its item runs from the byte index before the read to
// the one after it, or covers only the byte of its last bit.
template <class Value>
Value BitFieldCursor::addField(ItemHandle parent, uint32_t type, int count, bool onLastByte,
                               Value (BitReader::*read)(int), const char* label) {
    // start and position are taken before the read, since the read moves the reader past the
    // field.
    uint32_t start = bits_.index();
    uint64_t position = bitPosition();
    Value value = (bits_.*read)(count);
    // onLastByte starts the item at the index after the read, so it covers only the byte that
    // holds the field's last bit.
    uint32_t itemStart = onLastByte ? bits_.index() : start;
    describeBits(type, position, count, itemStart);
    // The label is the format string and the value read is its one argument.
    context_.out.add(parent, itemStart, bits_.index(), label, value);
    return value;
}

uint32_t BitFieldCursor::readUnsigned(ItemHandle parent, int count, const char* label) {
    return addField(parent, PARSE_FIELD_UB, count, false, &BitReader::readUnsigned, label);
}

int32_t BitFieldCursor::readSigned(ItemHandle parent, int count, const char* label) {
    return addField(parent, PARSE_FIELD_SB, count, false, &BitReader::readSigned, label);
}

int32_t BitFieldCursor::readFixedBits(ItemHandle parent, int count, const char* label) {
    // The value is read exactly as readSigned reads it; only the type written for the item
    // differs.
    return addField(parent, PARSE_FIELD_FB, count, false, &BitReader::readSigned, label);
}

uint32_t BitFieldCursor::readUnsignedOnLastByte(ItemHandle parent, int count, const char* label) {
    return addField(parent, PARSE_FIELD_UB, count, true, &BitReader::readUnsigned, label);
}

int32_t BitFieldCursor::readSignedOnLastByte(ItemHandle parent, int count, const char* label) {
    return addField(parent, PARSE_FIELD_SB, count, true, &BitReader::readSigned, label);
}

} // namespace tagloom
