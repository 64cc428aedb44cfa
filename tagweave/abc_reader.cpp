/*
 * Implements the helpers declared in abc_reader.h. Kind tables map the kind bytes of namespaces,
 * multinames and constants to names, tables and text shapes. AbcFields' out-of-line methods clip
 * each field to the cursor's end, describe it, add it under the parent and then advance. AbcNames
 * turns table indices into label text. Labels are built in Text, often in place in the emitter's
 * label buffer, so the field that adds one must come before any other item. entryText keeps
 * rendered entries in chunks only once tablesRead()/classesRead() say the tables no longer grow.
 */
#include "abc_reader.h"

#include <algorithm>
#include <cstring>

#include "field_cursor.h"

namespace tagweave {
namespace abc {
namespace {

struct KindName {
    uint8_t kind;
    const char* name;
};

const KindName kNamespaceKinds[] = {
    {0x08, "Namespace"},          {0x16, "PackageNamespace"},  {0x17, "PackageInternalNs"},
    {0x18, "ProtectedNamespace"}, {0x19, "ExplicitNamespace"}, {0x1A, "StaticProtectedNs"},
    {0x05, "PrivateNs"},
};

using Shape = MultinameShape;

// Each row lists the tables and labels of its fieldCount u30 fields. TypeName's second field uses
// Pool::None because it is a count, not an index. The shape picks the branch of putMultiname.
const MultinameKind kMultinameKinds[] = {
    {0x07, "QName", 2, {Pool::Namespace, Pool::String}, {"Namespace", "Name"}, Shape::Qualified},
    {0x0D, "QNameA", 2, {Pool::Namespace, Pool::String}, {"Namespace", "Name"}, Shape::Qualified},
    {0x0F, "RTQName", 1, {Pool::String}, {"Name"}, Shape::Named},
    {0x10, "RTQNameA", 1, {Pool::String}, {"Name"}, Shape::Named},
    {0x11, "RTQNameL", 0, {}, {}, Shape::Runtime},
    {0x12, "RTQNameLA", 0, {}, {}, Shape::Runtime},
    {0x09, "Multiname", 2, {Pool::String, Pool::NamespaceSet}, {"Name", "NamespaceSet"}, Shape::Named},
    {0x0E, "MultinameA", 2, {Pool::String, Pool::NamespaceSet}, {"Name", "NamespaceSet"}, Shape::Named},
    {0x1B, "MultinameL", 1, {Pool::NamespaceSet}, {"NamespaceSet"}, Shape::Runtime},
    {0x1C, "MultinameLA", 1, {Pool::NamespaceSet}, {"NamespaceSet"}, Shape::Runtime},
    {0x1D, "TypeName", 2, {Pool::Multiname, Pool::None}, {"Type", "ParamCount"}, Shape::Parameterised},
};

// The kinds of a slot's or an optional parameter's value: an entry of the constant
// pool or a namespace, or a value that needs no index.
const ConstantKind kConstantKinds[] = {
    {0x03, "Int", Pool::Int},
    {0x04, "UInt", Pool::Uint},
    {0x06, "Double", Pool::Double},
    {0x01, "Utf8", Pool::String},
    {0x0B, "True", Pool::None},
    {0x0A, "False", Pool::None},
    {0x0C, "Null", Pool::None},
    {0x00, "Undefined", Pool::None},
    {0x08, "Namespace", Pool::Namespace},
    {0x16, "PackageNamespace", Pool::Namespace},
    {0x17, "PackageInternalNs", Pool::Namespace},
    {0x18, "ProtectedNamespace", Pool::Namespace},
    {0x19, "ExplicitNamespace", Pool::Namespace},
    {0x1A, "StaticProtectedNs", Pool::Namespace},
    {0x05, "PrivateNs", Pool::Namespace},
};
// Returned for bytes outside kConstantKinds, so callers always get a row. Its Pool::None makes
// putEntry return false, so no entry text follows its index.
const ConstantKind kUnknownConstantKind{0xFF, "Unknown", Pool::None};

template <size_t N>
const char* nameOf(const KindName (&table)[N], uint8_t kind) {
    // Linear search over a few rows; for a duplicated kind byte the first row wins.
    for (const KindName& row : table)
        if (row.kind == kind) return row.name;
    return "Unknown";
}

// TypeNames nest (Vector.<Vector.<int>>); deeper ones, or ones that name themselves,
// are cut short.
constexpr int kMaxTypeNameDepth = 4;


// Control bytes would break a line: each becomes '.'. Eight bytes are tested at once,
// by the borrow that a byte below 0x20 leaves in its top bit once 0x20 is taken from
// it; a word with one is gone through byte by byte.
void dotControlBytes(uint8_t* text, uint32_t length) {
    constexpr uint64_t kSpaces = 0x2020202020202020u, kTopBits = 0x8080808080808080u;
    uint32_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        std::memcpy(&word, text + at, sizeof word);
        // Bytes at or above 0x80 lose their top bit to ~word, and a borrow only runs upward from a
        // byte truly below 0x20. So only a word with a control byte is flagged, and a spurious
        // higher flag in that word costs only time, since the byte loop rewrites bytes below 0x20
        // alone. memcpy allows an unaligned read.
        if (((word - kSpaces) & ~word & kTopBits) == 0) continue;
        for (uint32_t byte = at; byte < at + 8; ++byte)
            if (text[byte] < 0x20) text[byte] = '.';
    }
    // The tail shorter than a word: for length 13, one word covers bytes 0 to 7, and bytes 8 to 12
    // are checked here.
    for (; at < length; ++at)
        if (text[at] < 0x20) text[at] = '.';
}

double doubleAt(const ByteReader& bytes, uint32_t offset) {
    // The low 32 bits are read from offset and the high 32 from offset+4, taken in 64 bits so the
    // second offset cannot wrap. memcpy then reinterprets the bits as a double.
    uint64_t bits = uint64_t{bytes.u32(offset)} | uint64_t{bytes.u32(uint64_t{offset} + 4)} << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

const char* namespaceKindName(uint8_t kind) { return nameOf(kNamespaceKinds, kind); }
const MultinameKind* multinameKindOf(uint8_t kind) {
    for (const MultinameKind& row : kMultinameKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}
const ConstantKind& constantKindOf(uint8_t kind) {
    for (const ConstantKind& row : kConstantKinds)
        if (row.kind == kind) return row;
    return kUnknownConstantKind;
}

int32_t signExtended(const VarInt& number) {
    uint32_t bits = number.size * 7;
    // Nothing read gives the value 0. Five bytes carry 35 bits, so the value is already a full
    // 32-bit pattern.
    if (bits == 0 || bits >= 32) return static_cast<int32_t>(number.value);
    uint32_t sign = uint32_t{1} << (bits - 1);
    // XOR then subtract moves the sign bit into place: one byte 0x7F has 7 bits and sign 0x40, so
    // (0x7F ^ 0x40) - 0x40 = -1.
    return static_cast<int32_t>((number.value ^ sign) - sign);
}

// The text cut to fit, never inside a UTF-8 character.
Text& Text::putCut(const char* text, uint32_t count, uint32_t keep) {
    // Example: with room 5 and an é at bytes 4 and 5, byteAt(5) is a continuation byte, so length
    // backs up to 4 and the é is dropped whole.
    count = fittingLength(count, room(keep), [text](uint32_t k) { return static_cast<uint8_t>(text[k]); });
    std::memcpy(chars + length, text, count);
    length += count;
    chars[length] = '\0';
    return *this;
}

// strnlen stops at kCapacity+1, which is enough for put to see the name is too long and cut it.
Text& Text::putName(const char* text) { return put(text, static_cast<uint32_t>(strnlen(text, Text::kCapacity + 1))); }

Text& Text::putSigned(int32_t value) {
    if (value < 0) put("-", 1);
    // Negating in unsigned arithmetic turns INT32_MIN into 2147483648 without signed overflow.
    return putNumber(value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value));
}

// ---- The field cursor ----

ItemHandle AbcFields::addV(uint32_t size, uint32_t fieldInfo, const char* format, va_list args) {
    // clip may shrink size to the bytes left and mark the cursor cut. With no byte left, nothing
    // is described or added.
    if (!clip(size)) return nullptr;
    // The description applies to the next item added, so it must come just before addV.
    context_->out.describeNext(fieldInfo);
    ItemHandle item = context_->out.addV(parent_, offset_, offset_ + size - 1, format, args);
    offset_ += size;
    return item;
}

ItemHandle AbcFields::field(uint32_t size, uint32_t type, std::string_view label) {
    if (!clip(size)) return nullptr;
    context_->out.describeNext(PARSE_FIELD_BYTES_OF(type));
    ItemHandle item = context_->out.addText(parent_, offset_, offset_ + size - 1, label.data(), label.size());
    offset_ += size;
    return item;
}

ItemHandle AbcFields::field(uint32_t size, uint32_t type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ItemHandle item = addV(size, PARSE_FIELD_BYTES_OF(type), format, args);
    va_end(args);
    return item;
}

uint32_t AbcFields::u30(std::string_view name) {
    VarInt number = peek();
    // The label is written in the emitter's label buffer; field adds it in place, so nothing may
    // be added in between.
    Text text = label();
    text.put(name).put(" (").putNumber(number.value).put(")");
    // A number cut off by the end ends there, so the cursor reads nothing more.
    field(std::max<uint32_t>(number.size, 1), PARSE_FIELD_U30, text);
    return number.value;
}

uint16_t AbcFields::u16(const char* label) {
    // The label is used as the format, and the value is passed as its argument.
    uint16_t value = bytes().u16(offset_);
    field(2, PARSE_FIELD_UI16, label, value);
    return value;
}

void AbcFields::rest(const char* label) {
    // Passing the label through "%s" keeps any '%' in it from being read as a conversion.
    if (offset_ < end_) field(end_ - offset_, PARSE_FIELD_BYTES, "%s", label);
}

AbcFields AbcFields::group(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The group item starts as just the cursor byte; close() sets its end after the child cursor
    // has read. The child shares this offset and end, with the new item as parent.
    ItemHandle item = context_->out.addV(parent_, offset_, offset_, format, args);
    va_end(args);
    return AbcFields(*context_, item, offset_, end_);
}

// Computed in 64 bits so offset+size cannot wrap; end only shrinks. With end 100 and offset 90:
// size 20 leaves 100, size 5 gives 95.
void AbcFields::limit(uint32_t size) { end_ = static_cast<uint32_t>(std::min<uint64_t>(end_, uint64_t{offset_} + size)); }

uint8_t readFlagsOf(AbcFields& fields, const char* label, const FlagBit* bits, size_t count) {
    // The byte and its offset are taken before field() moves the cursor, so each bit item points
    // at the flag byte.
    uint8_t value = fields.peekByte();
    uint32_t at = fields.offset();
    Text text = fields.label();
    text.putName(label).put(" (0x").putHex(value).put(")");
    ItemHandle item = fields.field(1, PARSE_FIELD_UI8, text);
    tagloom::Emitter& out = fields.context().out;
    // A null item, meaning the byte was past the end, adds no bit children.
    for (size_t index = 0; index < count && item; ++index) {
        // first counts from the top bit down to the mask's highest set bit: mask 0x04 gives 5, and
        // mask 0 stops at 7.
        int first = 0;
        while (first < 7 && !(bits[index].mask & (0x80 >> first))) ++first;
        // Each bit's label is written in place and added at once by addWritten, so the description
        // and item stay paired.
        Text bit(out.labelBuffer());
        bit.put(bits[index].name).put((value & bits[index].mask) ? " (1)" : " (0)");
        out.describeNext(PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, first, 1));
        out.addWritten(item, at, at);
    }
    return value;
}

// ---- Names ----

void AbcNames::putString(Text& text, uint32_t index, uint32_t keep) const {
    if (!hasString(index)) {
        text.put("#").putNumber(index);
        return;
    }
    Span span = strings[index];
    // The length is fitted against the source bytes, read at span.offset+k in 64 bits. They are
    // then copied straight into the label.
    uint32_t length = fittingLength(span.size, text.room(keep),
                                    [this, &span](uint32_t k) { return bytes_->u8(uint64_t{span.offset} + k); });
    uint8_t* out = reinterpret_cast<uint8_t*>(text.chars + text.length);
    bytes_->copy(span.offset, length, out);
    // Only the copied characters are dotted; the bytecode itself is not changed.
    dotControlBytes(out, length);
    text.length += length;
    text.chars[text.length] = '\0';
}

void AbcNames::putQuotedString(Text& text, uint32_t index) const {
    text.put("\"");
    putString(text, index, 1); // room for the closing quote
    text.put("\"");
}

void AbcNames::putNamespace(Text& text, uint32_t index) const {
    if (!hasNamespace(index)) {
        text.put("#").putNumber(index);
    } else if (index == 0) {
        text.put("*");
    } else {
        putString(text, namespaces[index].name);
    }
}

void AbcNames::putMultiname(Text& text, uint32_t index, int depth) const {
    // A full label stops here, which also ends nested TypeNames early.
    if (text.length >= Text::kCapacity) return;
    // Depth caps recursion: a TypeName whose base is itself recurses to depth 5, then prints
    // "#index".
    if (!hasMultiname(index) || depth > kMaxTypeNameDepth) {
        text.put("#").putNumber(index);
        return;
    }
    if (index == 0) {
        text.put("*");
        return;
    }
    const Multiname& name = multinames[index];
    const MultinameKind* kind = multinameKindOf(name.kind);
    // An unknown kind byte is shown as "[runtime]".
    switch (kind ? kind->shape : Shape::Runtime) {
    case Shape::Qualified: // the public namespace's empty name is left out
        // A prefix is written only for a real, non-zero namespace with a non-empty name, so a
        // QName in the public namespace shows just its name.
        if (hasNamespace(name.first) && name.first != 0 && hasString(namespaces[name.first].name) &&
            strings[namespaces[name.first].name].size != 0) {
            putNamespace(text, name.first);
            text.put("::");
        }
        putString(text, name.second);
        return;
    case Shape::Named: putString(text, name.first); return;
    case Shape::Parameterised: { // Vector.<int>
        putMultiname(text, name.first, depth + 1);
        text.put(".<");
        // The parameters are read again from the bytes at params, bounded by end. A cut-off index
        // stops the list, which still closes with '>'.
        uint32_t at = name.params;
        for (uint32_t param = 0; param < name.second && text.length < Text::kCapacity; ++param) {
            VarInt type = readVarInt(*bytes_, at, end);
            if (!type.complete) break;
            if (param) text.put(",");
            putMultiname(text, type.value, depth + 1);
            at += type.size;
        }
        text.put(">");
        return;
    }
    case Shape::Runtime: text.put("[runtime]"); return;
    }
}

void AbcNames::putClass(Text& text, uint32_t index) const {
    if (index < classNames.size())
        putMultiname(text, classNames[index]);
    else
        text.put("#").putNumber(index);
}

bool AbcNames::putEntry(Text& text, Pool pool, uint32_t index) const {
    switch (pool) {
    case Pool::Int:
        if (index >= ints.size()) return false;
        text.putSigned(ints[index]);
        return true;
    case Pool::Uint:
        if (index >= uints.size()) return false;
        text.putNumber(uints[index]);
        return true;
    case Pool::Double: {
        if (index >= doubles.size()) return false;
        char digits[PARSE_ITEM_NAME_SIZE];
        // doubles[0] is a placeholder with no bytes behind it, so entry 0 prints 0.00.
        tagloom::formatLabel(digits, sizeof digits, "%.2f", index ? doubleAt(*bytes_, doubles[index]) : 0.0);
        text.putName(digits);
        return true;
    }
    case Pool::String:
        if (!hasString(index)) return false;
        putQuotedString(text, index);
        return true;
    case Pool::Namespace: // quoted: the public namespace's name is empty
        if (!hasNamespace(index)) return false;
        // Unlike putNamespace, named entries are quoted, so an empty name still shows as "".
        if (index == 0)
            text.put("*");
        else
            putQuotedString(text, namespaces[index].name);
        return true;
    case Pool::Multiname:
        if (!hasMultiname(index)) return false;
        putMultiname(text, index);
        return true;
    case Pool::Class:
        if (index >= classNames.size()) return false;
        putClass(text, index);
        return true;
    default: return false;
    }
}

size_t AbcNames::keptCount(Pool pool) const {
    // Nothing is kept before tablesRead(), since a table that still grows would change which
    // indices resolve.
    if (!tablesRead_) return 0;
    switch (pool) {
    case Pool::Int: return ints.size();
    case Pool::Uint: return uints.size();
    case Pool::Double: return doubles.size();
    case Pool::String: return strings.size();
    case Pool::Namespace: return namespaces.size();
    case Pool::Multiname: return multinames.size();
    case Pool::Class: return classesRead_ ? classNames.size() : 0;
    default: return 0;
    }
}

const char* AbcNames::keep(const Text& text) const {
    // A new 4096-byte chunk is opened when there is none or the text does not fit. Chunks are
    // never reallocated, so returned pointers stay valid. Texts are stored without a NUL; length
    // travels separately.
    if (chunks_.empty() || kChunkSize - chunkUsed_ < text.length) {
        chunks_.push_back(std::make_unique<char[]>(kChunkSize));
        chunkUsed_ = 0;
    }
    char* chars = chunks_.back().get() + chunkUsed_;
    std::memcpy(chars, text.chars, text.length);
    chunkUsed_ += text.length;
    return chars;
}

AbcNames::EntryText AbcNames::entryText(Pool pool, uint32_t index, char* scratch) const {
    size_t count = keptCount(pool);
    if (index >= count) {
        // Past the entries (putEntry writes nothing), or a table that may still grow.
        Text text(scratch);
        bool resolved = putEntry(text, pool, index);
        return {scratch, text.length, resolved};
    }
    // One slot vector per table, sized once to the final count on first use.
    std::vector<Kept>& slots = kept_[static_cast<size_t>(pool)];
    if (slots.size() != count) slots.resize(count);
    Kept& slot = slots[index];
    // Each entry is rendered once; later look-ups return the kept characters.
    if (!slot.written) {
        Text text;
        slot.resolved = putEntry(text, pool, index);
        slot.chars = keep(text);
        slot.length = static_cast<uint8_t>(text.length);
        slot.written = true;
    }
    return {slot.chars, slot.length, slot.resolved};
}

void putEntryAfter(Text& text, const AbcNames& names, Pool pool, uint32_t index) {
    uint32_t length = text.length;
    text.put(": ");
    if (!names.putEntry(text, pool, index)) {
        // With no entry, the ": " is rolled back, so the label ends at the index.
        text.length = length;
        text.chars[length] = '\0';
    }
}

uint32_t readIndex(AbcFields& fields, const AbcNames& names, Pool pool, const char* name) {
    VarInt index = fields.peek();
    Text label = fields.label();
    // Example: a string index 5 whose entry is foo gives `name 5: "foo"`.
    label.putName(name).put(" ").putNumber(index.value);
    putEntryAfter(label, names, pool, index.value);
    // A number cut off by the end ends there, so the cursor reads nothing more.
    fields.field(std::max<uint32_t>(index.size, 1), PARSE_FIELD_U30, label);
    return index.value;
}

} // namespace abc
} // namespace tagweave
