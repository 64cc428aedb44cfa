// ActionScript 3 bytecode: DoABC (flags, a name, then an abcFile) and DoABCDefine (the
// abcFile alone). An abcFile is a version, a constant pool, then counted lists of
// methods, metadata, classes (instances, then their statics), scripts and method
// bodies; every list and record is a group, every field one item, and a method body's
// code is split into instructions (abc_code.cpp). Counts are only read, never trusted:
// each loop ends where the bytes do.
#include <algorithm>
#include <iterator>

#include "abc_reader.h"
#include "decoders.h"

namespace tagweave {
namespace {

using namespace abc;

// Each row pairs one bit of a method's flags byte with its name; readFlags takes the whole table
// and labels the byte from it.
const FlagBit kMethodFlags[] = {
    {0x80, "HasParamNames"}, {0x40, "SetDxns"},  {0x20, "Native"},
    {0x10, "IgnoreRest"},    {0x08, "HasOptional"}, {0x04, "NeedRest"},
    {0x02, "NeedActivation"}, {0x01, "NeedArguments"},
};
// Only these two bits change what follows the flags. HasOptional adds an options list, and
// HasParamNames adds one name index per parameter (see readMethod).
enum MethodFlag : uint8_t { kHasOptional = 0x08, kHasParamNames = 0x80 };

const FlagBit kInstanceFlags[] = {
    {0x08, "ClassProtectedNs"},
    {0x04, "ClassInterface"},
    {0x02, "ClassFinal"},
    {0x01, "ClassSealed"},
};
// ClassProtectedNs adds a namespace index after the flags. ClassInterface only changes the
// instance's label from "Class" to "Interface".
enum InstanceFlag : uint8_t { kClassInterface = 0x04, kClassProtectedNs = 0x08 };

// The fields of each trait kind (the kind byte's low four bits) after its kind byte.
struct TraitLayout {
    const char* name;
    // Labels of the two u30 fields that follow the kind byte, which readTrait reads in this order.
    const char* labels[2];
    // Pool::None shows the matching field as a plain number; any other pool reads it as an index
    // into that table.
    Pool pools[2];
    bool hasValue; // a value index, then its kind when the index is not 0
};

// Rows are indexed by the kind byte's low four bits, so the row order is the trait kind number,
// from 0 for Slot to 6 for Const. Kinds 7 to 15 have no row, and parsing of that trait stops after
// its kind byte.
const TraitLayout kTraitLayouts[] = {
    {"Slot", {"SlotId", "TypeName"}, {Pool::None, Pool::Multiname}, true},
    {"Method", {"DispId", "Method"}, {Pool::None, Pool::Method}, false},
    {"Getter", {"DispId", "Method"}, {Pool::None, Pool::Method}, false},
    {"Setter", {"DispId", "Method"}, {Pool::None, Pool::Method}, false},
    {"Class", {"SlotId", "Class"}, {Pool::None, Pool::Class}, false},
    {"Function", {"SlotId", "Function"}, {Pool::None, Pool::Method}, false},
    {"Const", {"SlotId", "TypeName"}, {Pool::None, Pool::Multiname}, true},
};
// When this bit is set, a count and that many metadata indices follow the trait's other fields.
constexpr uint8_t kTraitMetadata = 0x40; // ATTR_Metadata in the kind byte's high bits

// A size of 0 is counted as one byte, so an item made from a VarInt always covers at least one
// byte.
uint32_t sizeOf(const VarInt& number) { return number.size ? number.size : 1; }

// A u30 shown by its value (Pool::None) or as an index into a table.
uint32_t readNumberOrIndex(AbcFields& fields, const AbcNames& names, Pool pool, const char* name) {
    // An index goes to readIndex, which labels it from its table; the rest of the function handles
    // plain numbers.
    if (pool != Pool::None) return readIndex(fields, names, pool, name);
    // The number is peeked, which leaves the position unchanged, so the label can show it before
    // field() takes its bytes.
    VarInt number = fields.peek();
    Text label = fields.label();
    label.putName(name).put(" (").putNumber(number.value).put(")");
    fields.field(sizeOf(number), PARSE_FIELD_U30, label);
    return number.value;
}

// A list counted by the u30 before it, one group over the count and the entries.
// Where entry 0 is implicit (the constant pool's tables) a count n means n - 1 entries,
// numbered from 1; a count of 0 means none.
template <class ReadEntry>
void readList(AbcFields& fields, const char* name, bool implicitFirst, ReadEntry readEntry) {
    // Once the bytes are used up, nothing is read, not even the count, and no group is made.
    if (!fields.more()) return;
    uint32_t count = fields.peek().value;
    uint32_t first = implicitFirst ? 1 : 0;
    Text label = fields.label();
    // Example: Strings with a count of 4 is labelled (3) and reads entries 1 to 3. A count of 0 or
    // 1 is labelled (0) and reads none.
    label.putName(name).put(" (").putNumber(count > first ? count - first : 0).put(")");
    AbcFields list = fields.group(label);
    list.u30("Count");
    // The loop stops at the count or at the end of the list's bytes, whichever comes first, so a
    // huge count over short data reads only what is there.
    for (uint64_t index = first; index < count && list.more(); ++index) readEntry(list, static_cast<uint32_t>(index));
    fields.close(list);
}

// ---- The constant pool ----

// A kind byte, labelled "Kind (0x<byte>=<name>)".
void readKind(AbcFields& entry, uint8_t kind, const char* name) {
    // The hex value and the kind's name share one label on a one-byte item.
    Text label = entry.label();
    label.put("Kind (0x").putHex(kind).put("=").putName(name).put(")");
    entry.field(1, PARSE_FIELD_UI8, label);
}

// The value is shown signed after signExtended, and it is appended to names.ints in index order.
void readInt(AbcFields& list, AbcNames& names, uint32_t index) {
    VarInt number = list.peek();
    int32_t value = signExtended(number);
    Text label = list.label();
    label.put("Int ").putNumber(index).put(": ").putSigned(value);
    list.field(sizeOf(number), PARSE_FIELD_S32, label);
    names.ints.push_back(value);
}

void readUint(AbcFields& list, AbcNames& names, uint32_t index) {
    VarInt number = list.peek();
    Text label = list.label();
    label.put("Uint ").putNumber(index).put(": ").putNumber(number.value);
    list.field(sizeOf(number), PARSE_FIELD_U32, label);
    names.uints.push_back(number.value);
}

void readDouble(AbcFields& list, AbcNames& names, uint32_t index) {
    // Only the offset of the eight bytes is kept, not a decoded value. It is stored before
    // putEntryAfter runs on this index, the same store-then-label order that readString and
    // rememberMultiname keep.
    names.doubles.push_back(list.offset());
    Text label = list.label();
    label.put("Double ").putNumber(index);
    putEntryAfter(label, names, Pool::Double, index);
    list.field(8, PARSE_FIELD_DOUBLE, label);
}

void readString(AbcFields& list, AbcNames& names, uint32_t index) {
    VarInt length = list.peek();
    // text is where the UTF-8 bytes begin, just after the length's own varint.
    uint32_t text = list.offset() + length.size;
    // The stored length is clipped to the bytes left in the list. With text at 90, end at 100 and
    // a declared length of 50, the stored length is 10; if text lies past the end, it is 0.
    names.strings.push_back({text, std::min<uint32_t>(length.value, list.end() - std::min(text, list.end()))});
    Text label = list.label();
    label.put("String ").putNumber(index).put(": ");
    names.putQuotedString(label, index);
    AbcFields entry = list.group(label);
    entry.u30("Length");
    // A zero length adds no item, so an empty string is a group holding only its length.
    if (length.value != 0) entry.field(length.value, PARSE_FIELD_STRING, std::string_view("Utf8"));
    list.close(entry);
}

void readNamespace(AbcFields& list, AbcNames& names, uint32_t index) {
    // The kind byte and the name index after it are read ahead of the items, so the entry can be
    // stored and the label can quote the name.
    uint8_t kind = list.peekByte();
    VarInt name = readVarInt(list.bytes(), list.offset() + 1, list.end());
    names.namespaces.push_back({kind, name.value});
    Text label = list.label();
    label.put("Namespace ").putNumber(index).put(": ").putName(namespaceKindName(kind)).put(" ");
    names.putQuotedString(label, name.value);
    AbcFields entry = list.group(label);
    readKind(entry, kind, namespaceKindName(kind));
    readIndex(entry, names, Pool::String, "Name");
    list.close(entry);
}

void readNamespaceSet(AbcFields& list, AbcNames& names, uint32_t index) {
    // Unlike the pool's own tables, the members are counted from 0, with no implicit entry.
    uint32_t count = list.peek().value;
    AbcFields entry = list.group("NamespaceSet %u (%u)", index, count);
    entry.u30("Count");
    for (uint32_t member = 0; member < count && entry.more(); ++member)
        readIndex(entry, names, Pool::Namespace, "Namespace");
    list.close(entry);
}

// The entry is stored before its items are added, so that its label can show it.
void rememberMultiname(const AbcFields& list, AbcNames& names, const MultinameKind& layout) {
    // Any field the kind lacks stays 0.
    AbcNames::Multiname entry{layout.kind, 0, 0, 0};
    // Reading starts after the kind byte.
    uint32_t at = list.offset() + 1;
    uint32_t* values[2] = {&entry.first, &entry.second};
    for (uint8_t field = 0; field < layout.fieldCount; ++field) {
        // Each field is read straight from the bytes, because readMultiname adds the items only
        // after this entry is stored.
        VarInt number = readVarInt(list.bytes(), at, list.end());
        *values[field] = number.value;
        at += number.size;
    }
    // params is the offset just past the fields. For a parameterised kind that is the first Param
    // index; for the other kinds it is the end of the entry.
    entry.params = at;
    names.multinames.push_back(entry);
}

void readMultiname(AbcFields& list, AbcNames& names, uint32_t index) {
    uint8_t kind = list.peekByte();
    const MultinameKind* layout = multinameKindOf(kind);
    if (!layout) {
        // The layout of what follows is unknown, and with it where anything after it lies.
        AbcFields entry = list.group("Multiname %u: unknown kind 0x%02X", index, kind);
        entry.field(1, PARSE_FIELD_UI8, "Kind (0x%02X=Unknown)", kind);
        entry.rest("Bytes after an unknown multiname kind");
        list.close(entry);
        return;
    }
    rememberMultiname(list, names, *layout);
    Text label = list.label();
    label.put("Multiname ").putNumber(index).put(": ").putName(layout->name).put(" ");
    names.putMultiname(label, index);
    AbcFields entry = list.group(label);
    readKind(entry, kind, layout->name);
    // last keeps the final field's value, which for a parameterised kind is the parameter count.
    uint32_t last = 0;
    for (uint8_t field = 0; field < layout->fieldCount; ++field)
        last = readNumberOrIndex(entry, names, layout->pools[field], layout->labels[field]);
    // Each Param is a multiname index; the loop stops early at the end of the entry's bytes.
    if (layout->shape == MultinameShape::Parameterised)
        for (uint32_t param = 0; param < last && entry.more(); ++param)
            readIndex(entry, names, Pool::Multiname, "Param");
    list.close(entry);
}

void readConstantPool(AbcFields& fields, AbcNames& names) {
    AbcFields pool = fields.group("ConstantPool");
    // with adapts a reader that takes mutable names to the (list, index) form that readList calls,
    // capturing names by reference.
    auto with = [&names](void (*read)(AbcFields&, AbcNames&, uint32_t)) {
        return [&names, read](AbcFields& list, uint32_t index) { read(list, names, index); };
    };
    // The tables follow each other with no offsets, so they must be read in this order. Namespaces
    // and multinames label their entries from tables read before them.
    readList(pool, "Ints", true, with(readInt));
    readList(pool, "Uints", true, with(readUint));
    readList(pool, "Doubles", true, with(readDouble));
    readList(pool, "Strings", true, with(readString));
    readList(pool, "Namespaces", true, with(readNamespace));
    readList(pool, "NamespaceSets", true, with(readNamespaceSet));
    readList(pool, "Multinames", true, with(readMultiname));
    fields.close(pool);
}

// ---- Methods and metadata ----

// A value index, then its kind, which names the table the index points into; an index
// of 0 has no kind byte where `optionalKind` (a trait's value).
void readValue(AbcFields& fields, const AbcNames& names, const char* name, const char* kindName,
               bool optionalKind = false) {
    VarInt index = fields.peek();
    // Example: a trait's ValueIndex of 0 is a single byte with no kind, while an option's index of
    // 0 is still followed by its kind byte.
    bool hasKind = !optionalKind || index.value != 0;
    // The kind byte past the index is read before either item is added, because it decides which
    // table the index is shown from.
    uint8_t kindByte = fields.bytes().u8(uint64_t{fields.offset()} + sizeOf(index));
    const ConstantKind& kind = constantKindOf(kindByte);
    // With no kind byte, the index is shown as a plain number.
    readIndex(fields, names, hasKind ? kind.pool : Pool::None, name);
    if (hasKind) fields.field(1, PARSE_FIELD_UI8, "%s (0x%02X=%s)", kindName, kindByte, kind.name);
}

void readOptions(AbcFields& method, const AbcNames& names) {
    uint32_t count = method.peek().value;
    AbcFields options = method.group("Options (%u)", count);
    options.u30("OptionCount");
    for (uint32_t index = 0; index < count && options.more(); ++index) {
        Text label = options.label();
        label.put("Option ").putNumber(index);
        AbcFields option = options.group(label);
        readValue(option, names, "Value", "Kind");
        options.close(option);
    }
    method.close(options);
}

void readMethod(AbcFields& list, const AbcNames& names, uint32_t index) {
    Text label = list.label();
    label.put("Method ").putNumber(index);
    AbcFields method = list.group(label);
    // The parameter count drives both the ParamType list and, later, the ParamNames list.
    uint32_t params = method.u30("ParamCount");
    readIndex(method, names, Pool::Multiname, "ReturnType");
    for (uint32_t param = 0; param < params && method.more(); ++param)
        readIndex(method, names, Pool::Multiname, "ParamType");
    readIndex(method, names, Pool::String, "Name");
    // If the bytes end before the flags, the flags count as 0, so neither optional list is read.
    uint8_t flags = method.more() ? readFlags(method, "Flags", kMethodFlags) : 0;
    // Options come before parameter names in the bytes, so this check must come first.
    if ((flags & kHasOptional) && method.more()) readOptions(method, names);
    // A method without parameters gets no ParamNames group, even when the flag is set.
    if ((flags & kHasParamNames) && params != 0 && method.more()) {
        AbcFields paramNames = method.group("ParamNames (%u)", params);
        for (uint32_t param = 0; param < params && paramNames.more(); ++param)
            readIndex(paramNames, names, Pool::String, "ParamName");
        method.close(paramNames);
    }
    list.close(method);
}

// The documents show the items as key/value pairs, but writers and players store all
// the keys first, then all the values; the bytes are the same u30s either way.
void readMetadata(AbcFields& list, const AbcNames& names, uint32_t index) {
    Text label = list.label();
    label.put("Metadata ").putNumber(index);
    // The label looks up the name index, which is peeked ahead of its item.
    putEntryAfter(label, names, Pool::String, list.peek().value);
    AbcFields metadata = list.group(label);
    readIndex(metadata, names, Pool::String, "Name");
    uint32_t items = metadata.u30("ItemCount");
    for (uint32_t item = 0; item < items && metadata.more(); ++item) readIndex(metadata, names, Pool::String, "Key");
    for (uint32_t item = 0; item < items && metadata.more(); ++item) readIndex(metadata, names, Pool::String, "Value");
    list.close(metadata);
}

// ---- Traits ----

// The kind byte: the trait kind in its low four bits, attributes in the high four.
uint8_t readTraitKind(AbcFields& trait) {
    uint8_t kind = trait.peekByte();
    uint32_t at = trait.offset();
    // Kinds beyond the table's seven rows are named Unknown.
    const char* name = (kind & 0x0F) < std::size(kTraitLayouts) ? kTraitLayouts[kind & 0x0F].name : "Unknown";
    Text label = trait.label();
    label.put("Kind (0x").putHex(kind).put(")");
    ItemHandle item = trait.field(1, PARSE_FIELD_UI8, label);
    tagloom::Emitter& out = trait.context().out;
    // If no item was made for the kind byte, the two bit items are skipped, but the kind is still
    // returned.
    if (!item) return kind;
    Text attributes(out.labelBuffer());
    // kind >> 4 & 0x7 takes bits 4 to 6. Example: 0x41 gives attributes 4 and trait kind 1,
    // Method.
    attributes.put("Attributes (").putNumber(kind >> 4 & 0x7).put(")");
    out.describeNext(PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 1, 3));
    // Each bit item is added under the kind byte's item, over that same single byte.
    out.addWritten(item, at, at);
    Text traitKind(out.labelBuffer());
    traitKind.put("TraitKind (").putNumber(kind & 0x0F).put("=").putName(name).put(")");
    out.describeNext(PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 4, 4));
    out.addWritten(item, at, at);
    return kind;
}

void readTrait(AbcFields& list, const AbcNames& names, uint32_t) {
    VarInt name = list.peek();
    // The kind byte is read past the peeked name, so the label can show the trait kind and name
    // before the group opens.
    uint8_t kind = list.bytes().u8(uint64_t{list.offset()} + name.size);
    const TraitLayout* layout = (kind & 0x0F) < std::size(kTraitLayouts) ? &kTraitLayouts[kind & 0x0F] : nullptr;
    Text label = list.label();
    label.putName(layout ? layout->name : "Unknown trait").put(" ");
    names.putMultiname(label, name.value);
    AbcFields trait = list.group(label);
    readIndex(trait, names, Pool::Multiname, "Name");
    readTraitKind(trait);
    if (!layout) {
        trait.rest("Bytes after an unknown trait kind"); // where the trait ends is unknown
        list.close(trait);
        return;
    }
    // Both fields are read for every known kind. The second one is a Multiname, Method or Class
    // index, depending on the row.
    readNumberOrIndex(trait, names, layout->pools[0], layout->labels[0]);
    readNumberOrIndex(trait, names, layout->pools[1], layout->labels[1]);
    if (layout->hasValue) readValue(trait, names, "ValueIndex", "ValueKind", true);
    // Metadata indices follow the value only when the kind byte's 0x40 bit is set.
    if (kind & kTraitMetadata) {
        uint32_t count = trait.u30("MetadataCount");
        for (uint32_t item = 0; item < count && trait.more(); ++item)
            readIndex(trait, names, Pool::Metadata, "Metadata");
    }
    list.close(trait);
}

void readTraits(AbcFields& owner, const AbcNames& names) {
    if (!owner.more()) return;
    // Traits have no implicit entry, so a count of n reads entries 0 to n - 1.
    readList(owner, "Traits", false,
             [&names](AbcFields& list, uint32_t index) { readTrait(list, names, index); });
}

// ---- Classes, scripts and method bodies ----

void readInstance(AbcFields& list, AbcNames& names, uint32_t) {
    VarInt name = list.peek();
    VarInt super = readVarInt(list.bytes(), list.offset() + name.size, list.end());
    // The name, the super name and the flags byte are read ahead, so the label can say Class or
    // Interface and show what the class extends.
    uint8_t flags = list.bytes().u8(uint64_t{list.offset()} + name.size + super.size);
    // Class names are recorded in instance order.
    names.classNames.push_back(name.value);
    Text label = list.label();
    label.putName(flags & kClassInterface ? "Interface " : "Class ");
    names.putMultiname(label, name.value);
    // A super index of 0 adds no "extends" part.
    if (super.value != 0) {
        label.put(" extends ");
        names.putMultiname(label, super.value);
    }
    AbcFields instance = list.group(label);
    readIndex(instance, names, Pool::Multiname, "Name");
    readIndex(instance, names, Pool::Multiname, "SuperName");
    if (instance.more()) readFlags(instance, "Flags", kInstanceFlags);
    // This uses the flags byte read ahead; a ProtectedNs index is present only when bit 0x08 is
    // set.
    if (flags & kClassProtectedNs) readIndex(instance, names, Pool::Namespace, "ProtectedNs");
    uint32_t interfaces = instance.u30("InterfaceCount");
    for (uint32_t index = 0; index < interfaces && instance.more(); ++index)
        readIndex(instance, names, Pool::Multiname, "Interface");
    readIndex(instance, names, Pool::Method, "Iinit");
    readTraits(instance, names);
    list.close(instance);
}

void readClass(AbcFields& list, const AbcNames& names, uint32_t index) {
    Text label = list.label();
    label.put("ClassInfo ").putNumber(index);
    putEntryAfter(label, names, Pool::Class, index);
    AbcFields info = list.group(label);
    readIndex(info, names, Pool::Method, "Cinit");
    readTraits(info, names);
    list.close(info);
}

// One count for two lists: the instances, then the classes' statics.
void readClasses(AbcFields& fields, AbcNames& names) {
    if (!fields.more()) return;
    uint32_t count = fields.peek().value;
    AbcFields classes = fields.group("Classes (%u)", count);
    classes.u30("ClassCount");
    // All instances come first, then all statics. Both loops are bounded by the same count and
    // both number their entries from 0.
    for (uint32_t index = 0; index < count && classes.more(); ++index) readInstance(classes, names, index);
    for (uint32_t index = 0; index < count && classes.more(); ++index) readClass(classes, names, index);
    fields.close(classes);
}

void readScript(AbcFields& list, const AbcNames& names, uint32_t index) {
    Text label = list.label();
    label.put("Script ").putNumber(index);
    AbcFields script = list.group(label);
    readIndex(script, names, Pool::Method, "Init");
    readTraits(script, names);
    list.close(script);
}

void readException(AbcFields& list, const AbcNames& names, uint32_t index) {
    Text label = list.label();
    label.put("Exception ").putNumber(index);
    AbcFields exception = list.group(label);
    // From, To and Target are plain u30 numbers, not table indices.
    exception.u30("From");
    exception.u30("To");
    exception.u30("Target");
    readIndex(exception, names, Pool::Multiname, "ExceptionType");
    readIndex(exception, names, Pool::Multiname, "VarName");
    list.close(exception);
}

void readMethodBody(AbcFields& list, const AbcNames& names, uint32_t index) {
    Text label = list.label();
    // The label shows the method index, which is peeked before its item.
    label.put("MethodBody ").putNumber(index).put(" (method ").putNumber(list.peek().value).put(")");
    AbcFields body = list.group(label);
    readIndex(body, names, Pool::Method, "Method");
    body.u30("MaxStack");
    body.u30("LocalCount");
    body.u30("InitScopeDepth");
    body.u30("MaxScopeDepth");
    uint32_t length = body.u30("CodeLength");
    // A zero length gives no Code group.
    if (length != 0 && body.more()) {
        Text label = body.label();
        label.put("Code (").putNumber(length).put(" bytes)");
        AbcFields code = body.group(label);
        // The code group is limited to the declared length before readCode walks it, so the
        // exceptions and traits are read from the right offset after it.
        code.limit(length);
        readCode(code, names);
        body.close(code);
    }
    // Exceptions are read only while bytes remain; readTraits checks for itself.
    if (body.more())
        readList(body, "Exceptions", false,
                 [&names](AbcFields& exceptions, uint32_t entry) { readException(exceptions, names, entry); });
    readTraits(body, names);
    list.close(body);
}

// The abcFile from `start` to `end`; returns the offset past what was read.
uint32_t readAbcFile(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t end) {
    // end is clipped to the size of the data before any field is read.
    end = std::min(end, context.bytes.size());
    AbcFields fields(context, parent, start, end);
    AbcNames names(context.bytes);
    names.end = end;
    fields.u16("MinorVersion (%u)");
    fields.u16("MajorVersion (%u)");
    // The constant pool is read only when bytes remain after the two versions.
    if (fields.more()) readConstantPool(fields, names);
    // tablesRead is called whether or not the pool was read, and before any list that names pool
    // entries.
    names.tablesRead();
    // read does what with does in readConstantPool, but for readers that take const names.
    auto read = [&names](void (*entry)(AbcFields&, const AbcNames&, uint32_t)) {
        return [&names, entry](AbcFields& list, uint32_t index) { entry(list, names, index); };
    };
    if (fields.more()) readList(fields, "Methods", false, read(readMethod));
    if (fields.more()) readList(fields, "Metadata", false, read(readMetadata));
    if (fields.more()) readClasses(fields, names);
    // classesRead comes after the class list and before the scripts and method bodies.
    names.classesRead();
    if (fields.more()) readList(fields, "Scripts", false, read(readScript));
    if (fields.more()) readList(fields, "MethodBodies", false, read(readMethodBody));
    // Anything left after the method bodies becomes one item.
    if (fields.more()) fields.rest("Bytes after the bytecode");
    // Returns where reading stopped, which is end whenever bytes remained after the method bodies.
    return fields.offset();
}

} // namespace

// Flags (bit 0: kDoAbcLazyInitializeFlag), a NUL-terminated name, then the abcFile.
uint32_t decodeDoABC(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    // start + count is added in 64 bits and clipped to the data. Example: start 100 and count 50
    // over 120 bytes gives end 120.
    uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{start} + count, context.bytes.size()));
    AbcFields fields(context, parent, start, end);
    uint32_t flags = context.bytes.u32(start);
    ItemHandle flagsItem = fields.field(4, PARSE_FIELD_UI32, "Flags (0x%X)", flags);
    if (flagsItem) {
        context.out.describeNext(PARSE_FIELD_WORD_OF(PARSE_FIELD_UI32, 0, 1));
        // The lazy-initialize bit is added under the flags item and spans the same four bytes,
        // start to offset() - 1.
        context.out.add(flagsItem, start, fields.offset() - 1, "kDoAbcLazyInitializeFlag (%u)", flags & 1u);
    }
    if (!fields.more()) return fields.offset();
    // The name ends at its zero, or at the end of the data when it has none.
    uint32_t first = fields.offset();
    uint32_t zero = context.bytes.stringEnd(first);
    // last is the zero byte itself, or end - 1 when the name runs to the end. Example: first 104
    // and zero 110 give a 7-byte item, counting the zero.
    uint32_t last = std::min(zero, end - 1);
    char text[PARSE_ITEM_NAME_SIZE];
    uint32_t length = 0;
    // At most PARSE_ITEM_NAME_SIZE characters are copied for the label; the item itself still
    // covers the whole name.
    for (uint32_t byte = first; byte < std::min(zero, end) && length < sizeof text; ++byte) {
        uint8_t c = context.bytes.u8(byte);
        text[length++] = c < 0x20 ? '.' : static_cast<char>(c); // control bytes would break a line
    }
    Text name = fields.label();
    name.put("Name \"").put(text, length, 1);
    name.put("\"");
    fields.field(last - first + 1, PARSE_FIELD_STRING, name);
    // A name that reaches the end of the data leaves no abcFile to read.
    if (!fields.more()) return fields.offset();
    // The abcFile starts right after the name's zero and ends where the tag ends.
    return readAbcFile(context, parent, fields.offset(), end);
}

// The whole tag is the abcFile, with end clipped in the same way as in decodeDoABC.
uint32_t decodeDoABCDefine(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{start} + count, context.bytes.size()));
    return readAbcFile(context, parent, start, end);
}

} // namespace tagweave
