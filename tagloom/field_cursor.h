// Reads a structure's fields in their order: each call reads one field, adds its item
// over the field's bytes and moves past them, so a decoder is a flat list of fields.
// All offset arithmetic of the decoders is here, and it saturates at the last 32-bit
// offset: no field's end can wrap round to the start of the buffer.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "decode_context.h"
#include "field_type.h"

namespace tagloom {

// `offset` moved on by `count` bytes, stopping at the last 32-bit offset.
uint32_t advance(uint32_t offset, uint64_t count);
// The last byte of `count` bytes from `offset`: the byte before the one that follows
// them, so fields tile even where they saturate; one before `offset` when count is 0.
uint32_t lastOf(uint32_t offset, uint64_t count);

class FieldCursor {
public:
    FieldCursor(DecodeContext& context, ItemHandle parent, uint32_t offset)
        : context_(context), parent_(parent), offset_(offset) {}

    uint32_t offset() const { return offset_; }
    ItemHandle parent() const { return parent_; }
    const ByteReader& bytes() const { return context_.bytes; }
    // A cursor at the same offset whose items go below another parent.
    FieldCursor below(ItemHandle parent) const { return FieldCursor(context_, parent, offset_); }
    void moveTo(uint32_t offset) { offset_ = offset; }
    void skip(uint64_t count) { offset_ = advance(offset_, count); }
    // True while the cursor is before `end`, inside the buffer, and the decode goes on:
    // the test of every loop over a run of fields.
    bool moreBefore(uint32_t end) const { return offset_ < end && more(); }
    // True while the cursor is inside the buffer and the decode goes on: the test of
    // every loop whose trip count the data declares.
    bool more() const;
    // The byte at the cursor, read without an item: a flags byte whose parts are shown.
    uint8_t peek() const { return bytes().u8(offset_); }
    // Gives the next item this cursor adds a type and placement (contract/field_type.h),
    // for a typed plug-in: `fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)).field(...)`.
    FieldCursor& as(uint32_t fieldInfo) {
        context_.out.describeNext(fieldInfo);
        return *this;
    }

    // Fixed-size little-endian fields, typed; the label may show the value read (%d).
    uint8_t u8(const char* label);
    uint16_t u16(const char* label);
    int16_t s16(const char* label);
    uint32_t u32(const char* label);
    // A field of `size` bytes whose value is not read; the format's arguments fill its
    // label. Returns the item.
    ItemHandle field(uint32_t size, const char* format, ...) TAGLOOM_LABEL_FORMAT(3, 4);
    // An item over the byte at the cursor that does not move it: one of several items
    // that show the parts of a flags byte.
    ItemHandle flag(const char* format, ...) TAGLOOM_LABEL_FORMAT(2, 3);
    // The same for `count` bits of that byte, `first` bits below its top bit (0 is bit 7),
    // typed as an unsigned bit field.
    ItemHandle flagBits(int first, int count, const char* format, ...) TAGLOOM_LABEL_FORMAT(4, 5);
    // The bytes from the cursor to `last` (inclusive) as one field.
    ItemHandle through(uint32_t last, const char* label);
    // An item from the cursor to `last` (inclusive) whose parts are read next: a cursor
    // at the same offset whose items go below it. This cursor does not move.
    FieldCursor span(uint32_t last, const char* format, ...) TAGLOOM_LABEL_FORMAT(3, 4);
    // A NUL-terminated string with its zero, typed as a string; its text is not shown. Past the buffer's end
    // bytes read as zeros, so a string cut off by it ends at the buffer's size.
    ItemHandle string(const char* format, ...) TAGLOOM_LABEL_FORMAT(2, 3);
    // A record read by one of the shared record readers, which hand back its end.
    template <class Reader, class... Rest>
    void record(Reader read, Rest... rest) {
        offset_ = read(context_, parent_, offset_, rest...);
    }

private:
    ItemHandle add(uint32_t last, const char* format, va_list args) TAGLOOM_LABEL_FORMAT(3, 0);

    DecodeContext& context_;
    ItemHandle parent_;
    uint32_t offset_;
};

// The same for bit fields, on top of the bit reader: each call reads one field, adds
// its item and leaves the reader after it. An item runs from the byte index before the
// read to the byte index after it; the colour transforms' fields cover only the byte
// that holds their last bit.
class BitFieldCursor {
public:
    BitFieldCursor(DecodeContext& context, uint32_t offset) : context_(context), bits_(context.bytes, offset) {}

    uint32_t index() const { return bits_.index(); }
    // Where the next bit lies, as the number of bits from the top bit of byte 0.
    uint64_t bitPosition() const { return uint64_t{bits_.index()} * 8 + static_cast<uint64_t>(8 - bits_.bitsLeft()); }
    // Describes the next item as the `count` bits that began at `position` (a
    // bitPosition() taken before reading them), for an item that starts at `itemStart`.
    void describeBits(uint32_t type, uint64_t position, int count, uint32_t itemStart);
    // Moves to the first byte that holds no bit already read.
    void align() { bits_.align(); }
    // Starts afresh on a whole byte, as new styles in a shape do.
    void restartAt(uint32_t offset) { bits_ = BitReader(context_.bytes, offset); }
    // Bits read without an item: a record's type bits, or a field whose item the
    // caller labels with more than its value.
    uint32_t rawUnsigned(int count) { return bits_.readUnsigned(count); }
    int32_t rawSigned(int count) { return bits_.readSigned(count); }

    // The label shows the value read (%d).
    uint32_t readUnsigned(ItemHandle parent, int count, const char* label);
    int32_t readSigned(ItemHandle parent, int count, const char* label);
    // A signed field typed as 16.16 fixed-point bits (FB), as a matrix's scale and rotation.
    int32_t readFixedBits(ItemHandle parent, int count, const char* label);
    uint32_t readUnsignedOnLastByte(ItemHandle parent, int count, const char* label);
    int32_t readSignedOnLastByte(ItemHandle parent, int count, const char* label);

private:
    template <class Value>
    Value addField(ItemHandle parent, uint32_t type, int count, bool onLastByte, Value (BitReader::*read)(int),
                   const char* label);

    DecodeContext& context_;
    BitReader bits_;
};

} // namespace tagloom
