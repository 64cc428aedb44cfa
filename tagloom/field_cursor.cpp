#include "field_cursor.h"

#include <algorithm>

namespace tagloom {

uint32_t advance(uint32_t offset, uint64_t count) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{offset} + count, UINT32_MAX));
}

uint32_t lastOf(uint32_t offset, uint64_t count) { return advance(offset, count) - 1; }

ItemHandle FieldCursor::add(uint32_t last, const char* format, va_list args) {
    return context_.out.addV(parent_, offset_, last, format, args);
}

namespace {

// Adds a field whose label shows one value, then moves past it.
template <class Value>
Value readField(FieldCursor& cursor, Value value, uint32_t size, const char* label) {
    cursor.field(size, label, static_cast<int>(value));
    return value;
}

} // namespace

uint8_t FieldCursor::u8(const char* label) { return readField(*this, bytes().u8(offset_), 1, label); }
uint16_t FieldCursor::u16(const char* label) { return readField(*this, bytes().u16(offset_), 2, label); }
int16_t FieldCursor::s16(const char* label) { return readField(*this, bytes().s16(offset_), 2, label); }
uint32_t FieldCursor::u32(const char* label) { return readField(*this, bytes().u32(offset_), 4, label); }

ItemHandle FieldCursor::field(uint32_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ItemHandle item = add(lastOf(offset_, size), format, args);
    va_end(args);
    skip(size);
    return item;
}

ItemHandle FieldCursor::flag(const char* format, ...) {
    va_list args;
    va_start(args, format);
    ItemHandle item = add(offset_, format, args);
    va_end(args);
    return item;
}

ItemHandle FieldCursor::through(uint32_t last, const char* label) {
    ItemHandle item = context_.out.add(parent_, offset_, last, "%s", label);
    offset_ = advance(last, 1);
    return item;
}

FieldCursor FieldCursor::span(uint32_t last, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ItemHandle item = add(last, format, args);
    va_end(args);
    return below(item);
}

ItemHandle FieldCursor::string(const char* format, ...) {
    uint32_t zero = bytes().stringEnd(offset_);
    va_list args;
    va_start(args, format);
    ItemHandle item = add(zero, format, args);
    va_end(args);
    offset_ = advance(zero, 1);
    return item;
}

bool FieldCursor::more() const { return bytes().inside(offset_) && !context_.out.stopped(); }

uint32_t BitFieldCursor::readUnsigned(ItemHandle parent, int count, const char* label) {
    uint32_t start = bits_.index();
    uint32_t value = bits_.readUnsigned(count);
    context_.out.add(parent, start, bits_.index(), label, value);
    return value;
}

int32_t BitFieldCursor::readSigned(ItemHandle parent, int count, const char* label) {
    uint32_t start = bits_.index();
    int32_t value = bits_.readSigned(count);
    context_.out.add(parent, start, bits_.index(), label, value);
    return value;
}

uint32_t BitFieldCursor::readUnsignedOnLastByte(ItemHandle parent, int count, const char* label) {
    uint32_t value = bits_.readUnsigned(count);
    context_.out.add(parent, bits_.index(), bits_.index(), label, value);
    return value;
}

int32_t BitFieldCursor::readSignedOnLastByte(ItemHandle parent, int count, const char* label) {
    int32_t value = bits_.readSigned(count);
    context_.out.add(parent, bits_.index(), bits_.index(), label, value);
    return value;
}

} // namespace tagloom
