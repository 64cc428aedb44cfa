// Reading ActionScript 3 bytecode (an abcFile): its variable-length integers, a field
// cursor that never reads past the end of the bytecode, and the tables of names that
// labels resolve indices through.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "decode_context.h"
#include "field_type.h"
#include "label.h"

namespace tagweave {
namespace abc {

using tagloom::ByteReader;
using tagloom::DecodeContext;

// A u30, u32 or s32: seven bits a byte, low group first, a set top bit says another
// byte follows. At most five bytes are read; `complete` is false when `end` came
// before the last byte.
struct VarInt {
    uint32_t value;
    uint32_t size;
    bool complete;
};
inline VarInt readVarInt(const ByteReader& bytes, uint32_t offset, uint32_t end) {
    VarInt number{0, 0, false};
    for (uint32_t index = 0; index < 5; ++index) {
        uint64_t at = uint64_t{offset} + index;
        if (at >= end) return number;
        uint8_t byte = bytes.u8(at);
        number.value |= static_cast<uint32_t>(byte & 0x7F) << (7 * index);
        number.size = index + 1;
        if (!(byte & 0x80)) break;
    }
    number.complete = true; // a fifth byte ends the number whatever its top bit says
    return number;
}
// The value sign-extended from the bits that were read (seven a byte).
int32_t signExtended(const VarInt& number);

// How much of a text of `size` bytes fits in `room`: all of it, or the bytes before the
// lead byte of the first UTF-8 character that does not fit whole. `byteAt(k)` reads
// the text's byte k.
template <typename ByteAt>
uint32_t fittingLength(uint32_t size, uint32_t room, ByteAt byteAt) {
    if (size <= room) return size;
    uint32_t length = room;
    while (length > 0 && (byteAt(length) & 0xC0) == 0x80) --length;
    return length;
}

// A label being written, cut to fit an item's name, never inside a UTF-8 character:
// into its own characters, or in place into a buffer of PARSE_ITEM_NAME_SIZE bytes.
struct Text {
    Text() : chars(own_) { chars[0] = '\0'; }
    explicit Text(char* buffer) : chars(buffer) { chars[0] = '\0'; }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    char* chars; // NUL-terminated at `length`
    uint32_t length = 0;

    void clear() {
        length = 0;
        chars[0] = '\0';
    }

    // `keep` characters are kept free for what follows.
    Text& put(const char* text, uint32_t count, uint32_t keep = 0) {
        if (count + keep <= kCapacity - length) {
            std::memcpy(chars + length, text, count);
            length += count;
            chars[length] = '\0';
            return *this;
        }
        return putCut(text, count, keep);
    }
    // A literal, whose length is known where it is written.
    template <size_t N>
    Text& put(const char (&literal)[N]) {
        return put(literal, N - 1);
    }
    // A name from a table, up to its zero.
    Text& putName(const char* text);
    // `count` characters of a name stored in 16 bytes with zeros after it, copied whole
    // where they fit: the zero after the name ends the label.
    Text& putPadded(const char (&name)[16], uint32_t count) {
        if (count >= 16 || kCapacity - length < 16) return put(name, count);
        std::memcpy(chars + length, name, 16);
        length += count;
        return *this;
    }
    Text& put(std::string_view text) { return put(text.data(), static_cast<uint32_t>(text.size())); }
    Text& putNumber(uint32_t value);
    Text& putSigned(int32_t value);
    // Two upper-case hexadecimal digits.
    Text& putHex(uint8_t value) {
        const char digits[] = {"0123456789ABCDEF"[value >> 4], "0123456789ABCDEF"[value & 15]};
        return put(digits, 2);
    }

    static constexpr uint32_t kCapacity = PARSE_ITEM_NAME_SIZE - 1;

    // The characters left once `keep` are kept free for what follows.
    uint32_t room(uint32_t keep) const { return kCapacity - length > keep ? kCapacity - length - keep : 0; }

private:
    Text& putCut(const char* text, uint32_t count, uint32_t keep);

    char own_[PARSE_ITEM_NAME_SIZE];
};

// Two digits a step, from the table of the hundred pairs; the digits end 16 bytes
// before the end of their buffer, so that they are copied in one piece of 16 where the
// label has the room.
inline Text& Text::putNumber(uint32_t value) {
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char buffer[32] = {}; // zeros after the digits, copied with them
    char* const last = buffer + 16; // past the last digit
    char* first = last;
    while (value >= 100) {
        const char* pair = kPairs + value % 100 * 2;
        value /= 100;
        *--first = pair[1];
        *--first = pair[0];
    }
    if (value >= 10) {
        *--first = kPairs[value * 2 + 1];
        *--first = kPairs[value * 2];
    } else {
        *--first = static_cast<char>('0' + value);
    }
    uint32_t count = static_cast<uint32_t>(last - first);
    if (kCapacity - length < 16) return put(first, count);
    std::memcpy(chars + length, first, 16);
    length += count;
    chars[length] = '\0';
    return *this;
}

// Reads a structure's fields in order between the cursor and `end`, one item per field.
// A field that runs past `end` gets an item that stops at `end`, and the cursor is
// cut: nothing more is read, so a decoder that checks more() unwinds.
class AbcFields {
public:
    AbcFields(DecodeContext& context, ItemHandle parent, uint32_t offset, uint32_t end)
        : context_(&context), parent_(parent), offset_(offset), end_(end) {}

    DecodeContext& context() const { return *context_; }
    const ByteReader& bytes() const { return context_->bytes; }
    ItemHandle parent() const { return parent_; }
    uint32_t offset() const { return offset_; }
    uint32_t end() const { return end_; }
    bool cut() const { return cut_; }
    // True while there is a byte before `end` to read and the decode goes on.
    bool more() const { return !cut_ && offset_ < end_ && !context_->out.stopped(); }

    // A label written in place for the next field() or group() of this cursor, which
    // adds it without a copy; nothing else may be added before it.
    Text label() const { return Text(context_->out.labelBuffer()); }

    // The variable-length integer or byte at the cursor, read without an item.
    VarInt peek() const { return readVarInt(bytes(), offset_, end_); }
    uint8_t peekByte() const { return bytes().u8(offset_); }

    // A field of `size` bytes of a type (contract/field_type.h), labelled by the format.
    ItemHandle field(uint32_t size, uint32_t type, const char* format, ...) TAGLOOM_LABEL_FORMAT(4, 5);
    // The same with a label already written.
    ItemHandle field(uint32_t size, uint32_t type, const Text& label);
    ItemHandle field(uint32_t size, uint32_t type, std::string_view label);
    // The u30 at the cursor as one field labelled "<name> (<value>)".
    uint32_t u30(std::string_view name);
    uint16_t u16(const char* label);
    // The bytes from the cursor to `end` as one field.
    void rest(const char* label);

    // A group item opened at the cursor: a cursor over the same bytes whose items go
    // below it. close() ends the group after what that cursor read and moves on.
    AbcFields group(const char* format, ...) TAGLOOM_LABEL_FORMAT(2, 3);
    AbcFields group(const Text& label);
    void close(const AbcFields& group);
    // Ends this cursor `size` bytes after its offset, or where it ended already; a
    // group so limited that is cut at its own end does not cut the cursor it closes in.
    void limit(uint32_t size);

private:
    ItemHandle addV(uint32_t size, uint32_t fieldInfo, const char* format, va_list args);
    ItemHandle addLabel(uint32_t start, uint32_t end, const Text& label);
    // Clips `size` to the end, cutting the cursor; false when no byte is left.
    bool clip(uint32_t& size);

    DecodeContext* context_;
    ItemHandle parent_;
    uint32_t offset_;
    uint32_t end_;
    bool cut_ = false;
};

// Every field and group passes here: defined where the decoders can inline them.
inline bool AbcFields::clip(uint32_t& size) {
    if (offset_ >= end_) {
        cut_ = true;
        return false;
    }
    if (uint64_t{offset_} + size > end_) {
        size = end_ - offset_;
        cut_ = true;
    }
    return true;
}

// A label written in place is added as it stands; any other is copied.
inline ItemHandle AbcFields::addLabel(uint32_t start, uint32_t end, const Text& label) {
    tagloom::Emitter& out = context_->out;
    if (label.chars == out.labelBuffer()) return out.addWritten(parent_, start, end);
    return out.addText(parent_, start, end, label.chars, label.length);
}

inline ItemHandle AbcFields::field(uint32_t size, uint32_t type, const Text& label) {
    if (!clip(size)) return nullptr;
    context_->out.describeNext(PARSE_FIELD_BYTES_OF(type));
    ItemHandle item = addLabel(offset_, offset_ + size - 1, label);
    offset_ += size;
    return item;
}

inline AbcFields AbcFields::group(const Text& label) {
    ItemHandle item = addLabel(offset_, offset_, label);
    return AbcFields(*context_, item, offset_, end_);
}

inline void AbcFields::close(const AbcFields& group) {
    context_->out.setEnd(group.parent_, group.offset_ - 1);
    offset_ = group.offset_;
    if (group.cut_ && group.end_ >= end_) cut_ = true;
}

// The table an index field points into, which says how its label shows the entry.
enum class Pool : uint8_t { None, Int, Uint, Double, String, Namespace, NamespaceSet, Multiname, Method, Metadata, Class, Exception };

// The constant pool's numbers, strings, namespaces and multinames, and the classes' names, as
// far as they have been read: each table grows by one entry per entry read, so none
// holds more than the bytes present. Entry 0 of each table is the implicit one.
class AbcNames {
public:
    struct Span {
        uint32_t offset, size;
    };
    struct Namespace {
        uint8_t kind;
        uint32_t name;
    };
    struct Multiname {
        uint8_t kind;
        uint32_t first;  // namespace (QName), name (RTQName, Multiname), base type (TypeName)
        uint32_t second; // name (QName), parameter count (TypeName)
        uint32_t params; // offset of the first type parameter (TypeName)
    };

    explicit AbcNames(const ByteReader& bytes) : bytes_(&bytes) {}

    std::vector<int32_t> ints{0};
    std::vector<uint32_t> uints{0};
    std::vector<uint32_t> doubles{0}; // the offset of each
    std::vector<Span> strings{{0, 0}};
    std::vector<Namespace> namespaces{{0, 0}};
    std::vector<Multiname> multinames{{0, 0, 0, 0}};
    std::vector<uint32_t> classNames; // the multiname of each instance

    // True when the index names an entry read so far (entry 0 included).
    bool hasString(uint32_t index) const { return index < strings.size(); }
    bool hasNamespace(uint32_t index) const { return index < namespaces.size(); }
    bool hasMultiname(uint32_t index) const { return index < multinames.size(); }

    // Appends the text of an entry; an index past the table appends "#index".
    // `keep` characters of the label are kept free for what follows the string.
    void putString(Text& text, uint32_t index, uint32_t keep = 0) const;
    void putQuotedString(Text& text, uint32_t index) const;
    void putNamespace(Text& text, uint32_t index) const;
    void putMultiname(Text& text, uint32_t index, int depth = 0) const;
    void putClass(Text& text, uint32_t index) const;
    // The entry of a table that labels can show; false (nothing written) when the
    // table's entries are not shown or the index is past the entries read.
    bool putEntry(Text& text, Pool pool, uint32_t index) const;

    // What putEntry writes into an empty label; `resolved` is its answer.
    struct EntryText {
        const char* chars;
        uint32_t length;
        bool resolved;
    };
    // Once the tables an entry's text reads are complete (tablesRead(), classesRead())
    // each entry is written once and kept, for the many instructions that name it;
    // before that it is written each time into `scratch`, PARSE_ITEM_NAME_SIZE bytes.
    EntryText entryText(Pool pool, uint32_t index, char* scratch) const;
    // The constant pool has been read: its tables no longer grow.
    void tablesRead() { tablesRead_ = true; }
    // The instances have been read: so have the classes' names.
    void classesRead() { classesRead_ = true; }

    // The bytecode's end, for the type parameters of a TypeName read again.
    uint32_t end = 0;

private:
    // An entry's kept text: `length` characters of a chunk, once `written`.
    struct Kept {
        const char* chars = nullptr;
        uint8_t length = 0;
        bool resolved = false;
        bool written = false;
    };
    static constexpr size_t kPoolCount = static_cast<size_t>(Pool::Exception) + 1;
    static constexpr uint32_t kChunkSize = 4096;

    // The number of entries of a table whose text can be kept; 0 while it may grow.
    size_t keptCount(Pool pool) const;
    const char* keep(const Text& text) const;

    const ByteReader* bytes_;
    bool tablesRead_ = false;
    bool classesRead_ = false;
    // One slot per entry of each table, made on the first look-up once it is complete,
    // and the texts in chunks that never move: at most one text per entry read.
    mutable std::vector<Kept> kept_[kPoolCount];
    mutable std::vector<std::unique_ptr<char[]>> chunks_;
    mutable uint32_t chunkUsed_ = kChunkSize;
};

// How a multiname's text is made: a namespace and a name, a name alone, the type
// parameters of a TypeName, or nothing known before the code runs.
enum class MultinameShape : uint8_t { Qualified, Named, Parameterised, Runtime };

// A multiname kind: its name, the u30 fields after its kind byte (a TypeName's type
// parameters follow its two) with their labels and tables, and the shape of its text.
struct MultinameKind {
    uint8_t kind;
    const char* name;
    uint8_t fieldCount;
    Pool pools[2];
    const char* labels[2];
    MultinameShape shape;
};
// The row of a kind byte; null for a byte that is no multiname kind.
const MultinameKind* multinameKindOf(uint8_t kind);

// The name of a namespace kind; "Unknown" outside the table.
const char* namespaceKindName(uint8_t kind);

// The kind of a trait's or an optional parameter's value: its name and the table its
// index points into.
struct ConstantKind {
    uint8_t kind;
    const char* name;
    Pool pool;
};
// The row of a kind byte; a row named "Unknown" for a byte outside the table.
const ConstantKind& constantKindOf(uint8_t kind);

// One named bit of a flag byte: its mask and name; its label is "<name> (<value>)".
struct FlagBit {
    uint8_t mask;
    std::string_view name;
};
// Adds the flag byte at the cursor as one field whose children are its named bits.
template <size_t N>
uint8_t readFlags(AbcFields& fields, const char* label, const FlagBit (&bits)[N]);
uint8_t readFlagsOf(AbcFields& fields, const char* label, const FlagBit* bits, size_t count);
template <size_t N>
uint8_t readFlags(AbcFields& fields, const char* label, const FlagBit (&bits)[N]) {
    return readFlagsOf(fields, label, bits, N);
}

// A u30 index into a table, labelled "<name> <index>: <entry>" where the entry is known.
// Appends ": <entry>" where the table's entry is known.
void putEntryAfter(Text& text, const AbcNames& names, Pool pool, uint32_t index);
uint32_t readIndex(AbcFields& fields, const AbcNames& names, Pool pool, const char* name);

// The code array of a method body, one item per instruction below `code`.
void readCode(AbcFields& code, const AbcNames& names);

} // namespace abc
} // namespace tagweave
