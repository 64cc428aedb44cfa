// ActionScript 3 bytecode in DoABC and DoABCDefine: every structure of an abcFile
// field by field, method bodies down to single instructions, malformed bytecode with
// its defined outcome, and the properties every DoABC of the corpus has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "corpus.h"
#include "decode_tag.h"
#include "decoders.h"
#include "field_type.h"
#include "file_walk.h"

using namespace testing_support;

namespace {

// These are the two tag codes under test: DoABC puts four flag bytes and a zero-ended name before
// its abcFile, and DoABCDefine holds the abcFile alone.
constexpr uint32_t kDoABC = tagweave::tag::DoABC;
constexpr uint32_t kDoABCDefine = tagweave::tag::DoABCDefine;

// This describes an expected item by position and label only; toItems turns it into an Item.
struct Expected {
    int depth;
    std::string name;
    uint32_t start;
    uint32_t end;
};
using Items = std::vector<Expected>;

// Seven bits a byte, low group first.
Bytes u30(uint64_t value) {
    Bytes bytes;
    // For example, 300 gives 0xAC (44 with the continuation bit set) and then 0x02. The do-while
    // writes a single 0x00 for zero.
    do {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        // The high bit is set only when more groups follow, so the last byte written is always
        // below 0x80.
        bytes.push_back(value ? byte | 0x80 : byte);
    } while (value);
    return bytes;
}

// A string_info: its length, then its bytes.
Bytes str(const std::string& text) {
    // No terminator is written, and a text of 128 bytes or more takes a two-byte length.
    Bytes bytes = u30(text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The left side is taken by value and returned extended, so pieces chain as a + b + c and neither
// named operand changes.
Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Version 46.16, then the constant pool and the five lists, each with its count.
const Bytes kVersion{0x10, 0x00, 0x2E, 0x00};
// These are zero counts for the seven pools in their order: ints, uints, doubles, strings,
// namespaces, namespace sets and multinames.
const Bytes kEmptyPool{0, 0, 0, 0, 0, 0, 0};
// This is a list with no entries, written as a single zero count.
const Bytes kNone{0};
// Each list defaults to empty, so a case passes only the lists it fills. The classes argument must
// hold the instances and the class infos together.
Bytes abcFile(const Bytes& pool, const Bytes& methods = kNone, const Bytes& metadata = kNone,
              const Bytes& classes = kNone, const Bytes& scripts = kNone, const Bytes& bodies = kNone) {
    // The order of the sum is the order the decoder reads the parts in.
    return kVersion + pool + methods + metadata + classes + scripts + bodies;
}

// A small pool: strings 1 "int", 2 "x", 3 "Main", 4 ""; namespace 1 the public one;
// multinames 1 int and 2 Main.
const Bytes kSmallPool = Bytes{0, 0, 0} + u30(5) + str("int") + str("x") + str("Main") + str("") +
                         Bytes{/* namespaces */ 2, 0x16, 4, /* namespace sets */ 0,
                               /* multinames */ 3, 0x07, 1, 1, 0x07, 1, 3};
// The lists after this pool start at 4 + this size, with the methods count first, so expected
// positions are written relative to it.
const uint32_t kSmallPoolSize = static_cast<uint32_t>(kSmallPool.size());

// The data starts at offset 0, so every item position is an index into `body`.
std::vector<Item> decode(uint32_t code, const Bytes& body) {
    return decodeTag(code, body, 0, tagweave::completeProfile());
}

// The items below the first item with the label, their depths counted from it.
std::vector<Item> below(const std::vector<Item>& items, const std::string& label) {
    std::vector<Item> found;
    auto it = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.name == label; });
    if (it == items.end()) return found;
    // The subtree ends at the first item that is no deeper than the labelled one.
    for (auto child = it + 1; child != items.end() && child->depth > it->depth; ++child)
        found.push_back({child->depth - it->depth, child->name, child->start, child->end, child->fieldInfo});
    return found;
}

// Expected carries no field info, so each Item built here keeps Item's own default for it.
std::vector<Item> toItems(const Items& expected) {
    std::vector<Item> items;
    for (const Expected& e : expected) items.push_back({e.depth, e.name, e.start, e.end});
    return items;
}

// The eight bits of a method's flag byte at `at`, depth `depth`.
Items methodFlags(int depth, uint32_t at, uint8_t flags) {
    const char* names[] = {"HasParamNames", "SetDxns",  "Native",         "IgnoreRest",
                           "HasOptional",   "NeedRest", "NeedActivation", "NeedArguments"};
    char label[16];
    // The label shows two hex digits, so 0x88 gives "Flags (0x88)". The 16-byte buffer holds the
    // longest label, "Flags (0xFF)", with its terminator.
    std::snprintf(label, sizeof label, "Flags (0x%02X)", flags);
    Items items{{depth, label, at, at}};
    for (int bit = 7; bit >= 0; --bit)
        items.push_back({depth + 1, std::string(names[7 - bit]) + " (" + std::to_string(flags >> bit & 1) + ")", at, at});
    return items;
}

// A list's group and its count, both over one count byte.
Items emptyList(int depth, const std::string& name, uint32_t at, const std::string& count = "Count (0)") {
    // The group and its count both lie on the single count byte, and the group's label gets " (0)"
    // appended.
    return {{depth, name + " (0)", at, at}, {depth + 1, count, at, at}};
}

// Item by item, so that a long list shows where it differs.
void expectItems(const std::vector<Item>& actual, const std::vector<Item>& expected) {
    // Items are compared up to the shorter list and the sizes after that, so a missing or extra
    // tail is reported once every shared item has been checked.
    for (size_t index = 0; index < std::min(actual.size(), expected.size()); ++index)
        EXPECT_EQ(actual[index], expected[index]) << "item " << index;
    EXPECT_EQ(actual.size(), expected.size());
}

struct StructureCase {
    const char* name;
    uint32_t code;
    Bytes body;
    std::string group; // the items below the first item so labelled; all items when empty
    Items expected;
};

void expectStructure(const StructureCase& c) {
    SCOPED_TRACE(c.name);
    std::vector<Item> items = decode(c.code, c.body);
    // An empty group compares the whole tree; otherwise only the rebased subtree under the first
    // item with that label is compared.
    expectItems(c.group.empty() ? items : below(items, c.group), toItems(c.expected));
}

// The abcFile's frame with nothing in it, from `at`.
Items emptyAbcFile(uint32_t at) {
    // The two version words come first, then the pool group over its seven count bytes, at+4 to
    // at+10.
    Items items{{1, "MinorVersion (16)", at, at + 1}, {1, "MajorVersion (46)", at + 2, at + 3},
                {1, "ConstantPool", at + 4, at + 10}};
    const char* pools[] = {"Ints", "Uints", "Doubles", "Strings", "Namespaces", "NamespaceSets", "Multinames"};
    for (uint32_t index = 0; index < 7; ++index) {
        Items list = emptyList(2, pools[index], at + 4 + index);
        items.insert(items.end(), list.begin(), list.end());
    }
    // The five lists follow at at+11 to at+15, making 16 bytes in all, the size of
    // abcFile(kEmptyPool).
    for (const Items& list : {emptyList(1, "Methods", at + 11), emptyList(1, "Metadata", at + 12),
                              emptyList(1, "Classes", at + 13, "ClassCount (0)"), emptyList(1, "Scripts", at + 14),
                              emptyList(1, "MethodBodies", at + 15)})
        items.insert(items.end(), list.begin(), list.end());
    return items;
}

Items withPrefix(Items prefix, const Items& rest) {
    prefix.insert(prefix.end(), rest.begin(), rest.end());
    return prefix;
}

TEST(AbcStructures, DecodeFieldByField) {
    // Positions count from the data's first byte. The pool starts at 4, after the version, or at
    // 10 in the DoABC case, after four flag bytes and "m" with its zero. Every pool count is one
    // more than its entries, so "Count (3)" sits under "Ints (2)", while the other lists' counts
    // equal their entries. Index 0 shows as "*" for types and "" for strings, as the method's
    // second parameter type and the metadata's second key show.
    const StructureCase cases[] = {
        {"DoABCDefine: the abcFile alone, every list empty", kDoABCDefine, abcFile(kEmptyPool), "", emptyAbcFile(0)},
        {"DoABC: flags with the lazy initialisation bit, a name, then the abcFile",
         kDoABC,
         Bytes{0x01, 0x00, 0x00, 0x00, 'm', 0x00} + abcFile(kEmptyPool),
         "",
         withPrefix({{1, "Flags (0x1)", 0, 3}, {2, "kDoAbcLazyInitializeFlag (1)", 0, 3}, {1, "Name \"m\"", 4, 5}},
                    emptyAbcFile(6))},
        {"the constant pool: numbers, strings, namespaces, a set and every multiname kind",
         kDoABCDefine,
         abcFile(Bytes{/* ints */ 3, /* -1 in one byte */ 0x7F, /* -1 in five */ 0xFF, 0xFF, 0xFF, 0xFF, 0x0F,
                       /* uints */ 2, /* 4000000000 */ 0x80, 0xD0, 0xAC, 0xF3, 0x0E,
                       /* doubles */ 2, /* 1.5 */ 0, 0, 0, 0, 0, 0, 0xF8, 0x3F} +
                 u30(5) + str("flash.display") + str("Sprite") + str("") + str("Vector") +
                 Bytes{/* namespaces */ 3, 0x16, 1, 0x05, 3,
                       /* namespace sets */ 2, 2, 1, 2,
                       /* multinames */ 13,
                       0x07, 1, 2, /* QName */ 0x0D, 2, 2, /* QNameA */ 0x0F, 2, /* RTQName */ 0x10, 2, /* RTQNameA */
                       0x11, /* RTQNameL */ 0x12, /* RTQNameLA */ 0x09, 2, 1, /* Multiname */ 0x0E, 2, 1, /* MultinameA */
                       0x1B, 1, /* MultinameL */ 0x1C, 1, /* MultinameLA */ 0x07, 2, 4, /* QName Vector */
                       0x1D, 11, 1, 1 /* TypeName Vector.<Sprite> */}),
         "ConstantPool",
         {{1, "Ints (2)", 4, 10},
          {2, "Count (3)", 4, 4},
          {2, "Int 1: -1", 5, 5},
          {2, "Int 2: -1", 6, 10},
          {1, "Uints (1)", 11, 16},
          {2, "Count (2)", 11, 11},
          {2, "Uint 1: 4000000000", 12, 16},
          {1, "Doubles (1)", 17, 25},
          {2, "Count (2)", 17, 17},
          {2, "Double 1: 1.50", 18, 25},
          {1, "Strings (4)", 26, 55},
          {2, "Count (5)", 26, 26},
          {2, "String 1: \"flash.display\"", 27, 40},
          {3, "Length (13)", 27, 27},
          {3, "Utf8", 28, 40},
          {2, "String 2: \"Sprite\"", 41, 47},
          {3, "Length (6)", 41, 41},
          {3, "Utf8", 42, 47},
          {2, "String 3: \"\"", 48, 48},
          {3, "Length (0)", 48, 48},
          {2, "String 4: \"Vector\"", 49, 55},
          {3, "Length (6)", 49, 49},
          {3, "Utf8", 50, 55},
          {1, "Namespaces (2)", 56, 60},
          {2, "Count (3)", 56, 56},
          {2, "Namespace 1: PackageNamespace \"flash.display\"", 57, 58},
          {3, "Kind (0x16=PackageNamespace)", 57, 57},
          {3, "Name 1: \"flash.display\"", 58, 58},
          {2, "Namespace 2: PrivateNs \"\"", 59, 60},
          {3, "Kind (0x05=PrivateNs)", 59, 59},
          {3, "Name 3: \"\"", 60, 60},
          {1, "NamespaceSets (1)", 61, 64},
          {2, "Count (2)", 61, 61},
          {2, "NamespaceSet 1 (2)", 62, 64},
          {3, "Count (2)", 62, 62},
          {3, "Namespace 1: \"flash.display\"", 63, 63},
          {3, "Namespace 2: \"\"", 64, 64},
          {1, "Multinames (12)", 65, 94},
          {2, "Count (13)", 65, 65},
          {2, "Multiname 1: QName flash.display::Sprite", 66, 68},
          {3, "Kind (0x07=QName)", 66, 66},
          {3, "Namespace 1: \"flash.display\"", 67, 67},
          {3, "Name 2: \"Sprite\"", 68, 68},
          {2, "Multiname 2: QNameA Sprite", 69, 71},
          {3, "Kind (0x0D=QNameA)", 69, 69},
          {3, "Namespace 2: \"\"", 70, 70},
          {3, "Name 2: \"Sprite\"", 71, 71},
          {2, "Multiname 3: RTQName Sprite", 72, 73},
          {3, "Kind (0x0F=RTQName)", 72, 72},
          {3, "Name 2: \"Sprite\"", 73, 73},
          {2, "Multiname 4: RTQNameA Sprite", 74, 75},
          {3, "Kind (0x10=RTQNameA)", 74, 74},
          {3, "Name 2: \"Sprite\"", 75, 75},
          {2, "Multiname 5: RTQNameL [runtime]", 76, 76},
          {3, "Kind (0x11=RTQNameL)", 76, 76},
          {2, "Multiname 6: RTQNameLA [runtime]", 77, 77},
          {3, "Kind (0x12=RTQNameLA)", 77, 77},
          {2, "Multiname 7: Multiname Sprite", 78, 80},
          {3, "Kind (0x09=Multiname)", 78, 78},
          {3, "Name 2: \"Sprite\"", 79, 79},
          {3, "NamespaceSet 1", 80, 80},
          {2, "Multiname 8: MultinameA Sprite", 81, 83},
          {3, "Kind (0x0E=MultinameA)", 81, 81},
          {3, "Name 2: \"Sprite\"", 82, 82},
          {3, "NamespaceSet 1", 83, 83},
          {2, "Multiname 9: MultinameL [runtime]", 84, 85},
          {3, "Kind (0x1B=MultinameL)", 84, 84},
          {3, "NamespaceSet 1", 85, 85},
          {2, "Multiname 10: MultinameLA [runtime]", 86, 87},
          {3, "Kind (0x1C=MultinameLA)", 86, 86},
          {3, "NamespaceSet 1", 87, 87},
          {2, "Multiname 11: QName Vector", 88, 90},
          {3, "Kind (0x07=QName)", 88, 88},
          {3, "Namespace 2: \"\"", 89, 89},
          {3, "Name 4: \"Vector\"", 90, 90},
          {2, "Multiname 12: TypeName Vector.<flash.display::Sprite>", 91, 94},
          {3, "Kind (0x1D=TypeName)", 91, 91},
          {3, "Type 11: Vector", 92, 92},
          {3, "ParamCount (1)", 93, 93},
          {3, "Param 1: flash.display::Sprite", 94, 94}}},
        {"a method with optional parameters and parameter names",
         kDoABCDefine,
         abcFile(kSmallPool, Bytes{1, /* params */ 2, /* returns */ 1, /* types */ 1, 0, /* name */ 2,
                                   /* flags */ 0x88, /* options: "Main" */ 1, 3, 0x01, /* names */ 2, 3}),
         "Methods (1)",
         withPrefix({{1, "Count (1)", 4 + kSmallPoolSize, 4 + kSmallPoolSize},
                     {1, "Method 0", 5 + kSmallPoolSize, 15 + kSmallPoolSize},
                     {2, "ParamCount (2)", 5 + kSmallPoolSize, 5 + kSmallPoolSize},
                     {2, "ReturnType 1: int", 6 + kSmallPoolSize, 6 + kSmallPoolSize},
                     {2, "ParamType 1: int", 7 + kSmallPoolSize, 7 + kSmallPoolSize},
                     {2, "ParamType 0: *", 8 + kSmallPoolSize, 8 + kSmallPoolSize},
                     {2, "Name 2: \"x\"", 9 + kSmallPoolSize, 9 + kSmallPoolSize}},
                    withPrefix(methodFlags(2, 10 + kSmallPoolSize, 0x88),
                               {{2, "Options (1)", 11 + kSmallPoolSize, 13 + kSmallPoolSize},
                                {3, "OptionCount (1)", 11 + kSmallPoolSize, 11 + kSmallPoolSize},
                                {3, "Option 0", 12 + kSmallPoolSize, 13 + kSmallPoolSize},
                                {4, "Value 3: \"Main\"", 12 + kSmallPoolSize, 12 + kSmallPoolSize},
                                {4, "Kind (0x01=Utf8)", 13 + kSmallPoolSize, 13 + kSmallPoolSize},
                                {2, "ParamNames (2)", 14 + kSmallPoolSize, 15 + kSmallPoolSize},
                                {3, "ParamName 2: \"x\"", 14 + kSmallPoolSize, 14 + kSmallPoolSize},
                                {3, "ParamName 3: \"Main\"", 15 + kSmallPoolSize, 15 + kSmallPoolSize}}))},
        {"metadata: the name, the item count, then every key before every value",
         kDoABCDefine,
         abcFile(kSmallPool, kNone, Bytes{1, /* name */ 3, /* items */ 2, /* keys */ 2, 0, /* values */ 3, 2}),
         "Metadata (1)",
         {{1, "Count (1)", 5 + kSmallPoolSize, 5 + kSmallPoolSize},
          {1, "Metadata 0: \"Main\"", 6 + kSmallPoolSize, 11 + kSmallPoolSize},
          {2, "Name 3: \"Main\"", 6 + kSmallPoolSize, 6 + kSmallPoolSize},
          {2, "ItemCount (2)", 7 + kSmallPoolSize, 7 + kSmallPoolSize},
          {2, "Key 2: \"x\"", 8 + kSmallPoolSize, 8 + kSmallPoolSize},
          {2, "Key 0: \"\"", 9 + kSmallPoolSize, 9 + kSmallPoolSize},
          {2, "Value 3: \"Main\"", 10 + kSmallPoolSize, 10 + kSmallPoolSize},
          {2, "Value 2: \"x\"", 11 + kSmallPoolSize, 11 + kSmallPoolSize}}},
        {"a script whose trait is a class",
         kDoABCDefine,
         abcFile(kSmallPool, kNone, kNone, kNone, Bytes{1, /* init */ 0, /* traits */ 1, 2, 0x04, 1, 0}),
         "Scripts (1)",
         {{1, "Count (1)", 7 + kSmallPoolSize, 7 + kSmallPoolSize},
          {1, "Script 0", 8 + kSmallPoolSize, 13 + kSmallPoolSize},
          {2, "Init 0", 8 + kSmallPoolSize, 8 + kSmallPoolSize},
          {2, "Traits (1)", 9 + kSmallPoolSize, 13 + kSmallPoolSize},
          {3, "Count (1)", 9 + kSmallPoolSize, 9 + kSmallPoolSize},
          {3, "Class Main", 10 + kSmallPoolSize, 13 + kSmallPoolSize},
          {4, "Name 2: Main", 10 + kSmallPoolSize, 10 + kSmallPoolSize},
          {4, "Kind (0x04)", 11 + kSmallPoolSize, 11 + kSmallPoolSize},
          {5, "Attributes (0)", 11 + kSmallPoolSize, 11 + kSmallPoolSize},
          {5, "TraitKind (4=Class)", 11 + kSmallPoolSize, 11 + kSmallPoolSize},
          {4, "SlotId (1)", 12 + kSmallPoolSize, 12 + kSmallPoolSize},
          {4, "Class 0", 13 + kSmallPoolSize, 13 + kSmallPoolSize}}},
    };
    // Each case is decoded on its own and compared only from its group down, so a case fixes just
    // the part of the tree it names.
    for (const StructureCase& c : cases) expectStructure(c);
}

// One class with a trait of every kind: its instance, then its statics.
TEST(AbcStructures, ClassesWithTraitsOfEveryKind) {
    // A trait's kind byte keeps the trait kind in its low four bits and the attributes in its high
    // four. So 0x11 is a Method with attributes 1, and 0x46 is a Const with attributes 4, which
    // brings a metadata count and one index after the trait. The Slot's non-zero ValueIndex adds a
    // ValueKind byte, while the Const's ValueIndex 0 adds none. The instance flags 0x09 set
    // ClassSealed and ClassProtectedNs, and the latter brings the ProtectedNs index.
    const Bytes classes{1,
                        /* instance: name Main, extends int, sealed with a protected namespace */ 2, 1, 0x09, 1,
                        /* interfaces */ 1, 1, /* iinit */ 0, /* traits */ 7,
                        /* Slot int, the string "int" as its value */ 1, 0x00, 1, 1, 1, 0x01,
                        /* final Method */ 2, 0x11, 0, 0,
                        /* override Getter */ 2, 0x22, 0, 0,
                        /* Setter */ 2, 0x03, 0, 0,
                        /* Class */ 2, 0x04, 2, 0,
                        /* Function */ 2, 0x05, 3, 0,
                        /* Const with metadata, no value */ 1, 0x46, 4, 1, 0, 1, 0,
                        /* class_info: cinit, traits */ 1, 0};
    std::vector<Item> items = decode(kDoABCDefine, abcFile(kSmallPool, kNone, kNone, classes));
    // This is the version (4 bytes), the pool, and the one-byte methods and metadata counts: 4 +
    // size + 2.
    const uint32_t s = 6 + kSmallPoolSize; // the class count
    Items expected{
        {1, "ClassCount (1)", s, s},
        {1, "Class Main extends int", s + 1, s + 40},
        {2, "Name 2: Main", s + 1, s + 1},
        {2, "SuperName 1: int", s + 2, s + 2},
        {2, "Flags (0x09)", s + 3, s + 3},
        {3, "ClassProtectedNs (1)", s + 3, s + 3},
        {3, "ClassInterface (0)", s + 3, s + 3},
        {3, "ClassFinal (0)", s + 3, s + 3},
        {3, "ClassSealed (1)", s + 3, s + 3},
        {2, "ProtectedNs 1: \"\"", s + 4, s + 4},
        {2, "InterfaceCount (1)", s + 5, s + 5},
        {2, "Interface 1: int", s + 6, s + 6},
        {2, "Iinit 0", s + 7, s + 7},
        {2, "Traits (7)", s + 8, s + 40},
        {3, "Count (7)", s + 8, s + 8},
        {3, "Slot int", s + 9, s + 14},
        {4, "Name 1: int", s + 9, s + 9},
        {4, "Kind (0x00)", s + 10, s + 10},
        {5, "Attributes (0)", s + 10, s + 10},
        {5, "TraitKind (0=Slot)", s + 10, s + 10},
        {4, "SlotId (1)", s + 11, s + 11},
        {4, "TypeName 1: int", s + 12, s + 12},
        {4, "ValueIndex 1: \"int\"", s + 13, s + 13},
        {4, "ValueKind (0x01=Utf8)", s + 14, s + 14},
        {3, "Method Main", s + 15, s + 18},
        {4, "Name 2: Main", s + 15, s + 15},
        {4, "Kind (0x11)", s + 16, s + 16},
        {5, "Attributes (1)", s + 16, s + 16},
        {5, "TraitKind (1=Method)", s + 16, s + 16},
        {4, "DispId (0)", s + 17, s + 17},
        {4, "Method 0", s + 18, s + 18},
        {3, "Getter Main", s + 19, s + 22},
        {4, "Name 2: Main", s + 19, s + 19},
        {4, "Kind (0x22)", s + 20, s + 20},
        {5, "Attributes (2)", s + 20, s + 20},
        {5, "TraitKind (2=Getter)", s + 20, s + 20},
        {4, "DispId (0)", s + 21, s + 21},
        {4, "Method 0", s + 22, s + 22},
        {3, "Setter Main", s + 23, s + 26},
        {4, "Name 2: Main", s + 23, s + 23},
        {4, "Kind (0x03)", s + 24, s + 24},
        {5, "Attributes (0)", s + 24, s + 24},
        {5, "TraitKind (3=Setter)", s + 24, s + 24},
        {4, "DispId (0)", s + 25, s + 25},
        {4, "Method 0", s + 26, s + 26},
        {3, "Class Main", s + 27, s + 30},
        {4, "Name 2: Main", s + 27, s + 27},
        {4, "Kind (0x04)", s + 28, s + 28},
        {5, "Attributes (0)", s + 28, s + 28},
        {5, "TraitKind (4=Class)", s + 28, s + 28},
        {4, "SlotId (2)", s + 29, s + 29},
        {4, "Class 0: Main", s + 30, s + 30},
        {3, "Function Main", s + 31, s + 34},
        {4, "Name 2: Main", s + 31, s + 31},
        {4, "Kind (0x05)", s + 32, s + 32},
        {5, "Attributes (0)", s + 32, s + 32},
        {5, "TraitKind (5=Function)", s + 32, s + 32},
        {4, "SlotId (3)", s + 33, s + 33},
        {4, "Function 0", s + 34, s + 34},
        {3, "Const int", s + 35, s + 41},
        {4, "Name 1: int", s + 35, s + 35},
        {4, "Kind (0x46)", s + 36, s + 36},
        {5, "Attributes (4)", s + 36, s + 36},
        {5, "TraitKind (6=Const)", s + 36, s + 36},
        {4, "SlotId (4)", s + 37, s + 37},
        {4, "TypeName 1: int", s + 38, s + 38},
        {4, "ValueIndex 0", s + 39, s + 39},
        {4, "MetadataCount (1)", s + 40, s + 40},
        {4, "Metadata 0", s + 41, s + 41},
        {1, "ClassInfo 0: Main", s + 42, s + 43},
        {2, "Cinit 1", s + 42, s + 42},
        {2, "Traits (0)", s + 43, s + 43},
        {3, "Count (0)", s + 43, s + 43},
    };
    // The instance group and its traits end with the const trait's metadata.
    expected[1].end = s + 41;
    // Indices 1 and 13 of `expected` are the instance's group and its Traits group.
    expected[13].end = s + 41;
    // The list's ClassCount item is the first one below "Classes (1)", so here it stays in the
    // comparison.
    expectItems(below(items, "Classes (1)"), toItems(expected));
}

// A method body: its fields, then its code one instruction at a time, its exception
// table and its traits.
TEST(AbcStructures, MethodBodyDownToInstructions) {
    // A lookupswitch reads its case count plus one offsets, so a count of 1 gives CaseOffset 0 and
    // CaseOffset 1. Branch offsets take three bytes, as the jump's FC FF FF shows.
    const Bytes code{0xD0,                         // getlocal_0
                     0x30,                         // pushscope
                     0x24, 0xFF,                   // pushbyte -1
                     0x10, 0xFC, 0xFF, 0xFF,       // jump -4
                     0x1B, 0x00, 0x00, 0x00, 0x01, // lookupswitch default 0, case count 1,
                     0x05, 0x00, 0x00, 0xF6, 0xFF, 0xFF, // cases 5 and -10
                     0xEF, 0x01, 0x02, 0x00, 0x03, // debug type 1, name "x", register 0, extra 3
                     0x46, 0x01, 0x02,             // callproperty int (2)
                     0x2C, 0x03,                   // pushstring "Main"
                     0x47};                        // returnvoid
    // The header fields are one byte each, and the code length of 30 fits in one u30 byte. The
    // exception record reads from 0, to 2, target 3, type 1, and variable 0, and the body ends
    // with an empty traits list.
    const Bytes bodies = Bytes{1, /* method */ 0, /* max stack */ 2, /* locals */ 1, /* scope depths */ 0, 1} +
                         u30(code.size()) + code +
                         Bytes{/* exceptions */ 1, 0, 2, 3, 1, 0, /* traits */ 0};
    std::vector<Item> items = decode(kDoABCDefine, abcFile(kSmallPool, kNone, kNone, kNone, kNone, bodies));
    // This is the version (4), the pool, and the one-byte counts of methods, metadata, classes,
    // scripts and bodies: 4 + size + 5.
    const uint32_t b = 9 + kSmallPoolSize; // the body
    // The code sits past the method index, max stack, locals, the two scope depths and the code
    // length, which is six bytes.
    const uint32_t c = b + 6;              // its code
    Items expected{
        {1, "MethodBody 0 (method 0)", b, c + 37},
        {2, "Method 0", b, b},
        {2, "MaxStack (2)", b + 1, b + 1},
        {2, "LocalCount (1)", b + 2, b + 2},
        {2, "InitScopeDepth (0)", b + 3, b + 3},
        {2, "MaxScopeDepth (1)", b + 4, b + 4},
        {2, "CodeLength (30)", b + 5, b + 5},
        {2, "Code (30 bytes)", c, c + 29},
        {3, "getlocal_0", c, c},
        {3, "pushscope", c + 1, c + 1},
        {3, "pushbyte -1", c + 2, c + 3},
        {4, "Opcode (0x24)", c + 2, c + 2},
        {4, "Value (-1)", c + 3, c + 3},
        {3, "jump -4", c + 4, c + 7},
        {4, "Opcode (0x10)", c + 4, c + 4},
        {4, "Offset (-4)", c + 5, c + 7},
        {3, "lookupswitch 0 (1)", c + 8, c + 18},
        {4, "Opcode (0x1B)", c + 8, c + 8},
        {4, "Offset (0)", c + 9, c + 11},
        {4, "CaseCount (1)", c + 12, c + 12},
        {4, "CaseOffset 0 (5)", c + 13, c + 15},
        {4, "CaseOffset 1 (-10)", c + 16, c + 18},
        {3, "debug \"x\"", c + 19, c + 23},
        {4, "Opcode (0xEF)", c + 19, c + 19},
        {4, "DebugType (1)", c + 20, c + 20},
        {4, "String 2: \"x\"", c + 21, c + 21},
        {4, "Register (0)", c + 22, c + 22},
        {4, "Extra (3)", c + 23, c + 23},
        {3, "callproperty int (2)", c + 24, c + 26},
        {4, "Opcode (0x46)", c + 24, c + 24},
        {4, "Multiname 1: int", c + 25, c + 25},
        {4, "ArgCount (2)", c + 26, c + 26},
        {3, "pushstring \"Main\"", c + 27, c + 28},
        {4, "Opcode (0x2C)", c + 27, c + 27},
        {4, "String 3: \"Main\"", c + 28, c + 28},
        {3, "returnvoid", c + 29, c + 29},
        {2, "Exceptions (1)", c + 30, c + 35},
        {3, "Count (1)", c + 30, c + 30},
        {3, "Exception 0", c + 31, c + 35},
        {4, "From (0)", c + 31, c + 31},
        {4, "To (2)", c + 32, c + 32},
        {4, "Target (3)", c + 33, c + 33},
        {4, "ExceptionType 1: int", c + 34, c + 34},
        {4, "VarName 0: *", c + 35, c + 35},
        {2, "Traits (0)", c + 36, c + 36},
        {3, "Count (0)", c + 36, c + 36},
    };
    // The body ends on its traits count, c + 36, not one byte further.
    expected[0].end = c + 36;
    std::vector<Item> bodyItems = below(items, "MethodBodies (1)");
    ASSERT_FALSE(bodyItems.empty());
    // below() keeps the list's count as its first item, and the body's own items follow it.
    bodyItems.erase(bodyItems.begin()); // the count
    expectItems(bodyItems, toItems(expected));
}

// The field types a host reads values with.
TEST(AbcStructures, FieldsCarryTheirTypes) {
    // The code is pushbyte -1 and a jump of 0, followed by two opcodes that each take a one-byte
    // pool index of 1; the first of these is the pushint checked below.
    const Bytes code{0x24, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x2F, 0x01};
    // Each number pool holds one entry (count 2) and the strings hold "a", followed by empty
    // namespaces, sets and multinames. The single body is method 0 with the code above and no
    // exceptions or traits.
    const Bytes body = abcFile(Bytes{/* ints */ 2, 0x7F, /* uints */ 2, 0x05, /* doubles */ 2, 0, 0, 0, 0, 0, 0,
                                     0xF8, 0x3F, /* strings */ 2} +
                                   str("a") + Bytes{0, 0, 0},
                               kNone, kNone, kNone, kNone,
                               Bytes{1, 0, 1, 1, 0, 1} + u30(code.size()) + code + Bytes{0, 0});
    std::vector<Item> items = decode(kDoABCDefine, body);
    struct TypeCase {
        const char* label;
        uint32_t type;
    };
    // Labels are looked up by their first match, so "Count (2)" names the ints count, the first in
    // the pool.
    const TypeCase cases[] = {
        {"MinorVersion (16)", PARSE_FIELD_UI16}, {"Count (2)", PARSE_FIELD_U30},
        {"Int 1: -1", PARSE_FIELD_S32},          {"Uint 1: 5", PARSE_FIELD_U32},
        {"Double 1: 1.50", PARSE_FIELD_DOUBLE},  {"Length (1)", PARSE_FIELD_U30},
        {"Utf8", PARSE_FIELD_STRING},            {"Opcode (0x24)", PARSE_FIELD_UI8},
        {"Value (-1)", PARSE_FIELD_SI8},         {"Offset (0)", PARSE_FIELD_S24},
        {"Int 1: -1", PARSE_FIELD_S32},          {"Double 1: 1.50", PARSE_FIELD_DOUBLE},
    };
    for (const TypeCase& c : cases) {
        std::vector<Item> found = itemsNamed(items, c.label);
        ASSERT_FALSE(found.empty()) << c.label;
        // Every listed field lies in whole bytes; only the type differs from case to case.
        EXPECT_EQ(PARSE_FIELD_TYPE_OF(found.front().fieldInfo), c.type) << c.label;
        EXPECT_EQ(PARSE_FIELD_PLACEMENT_OF(found.front().fieldInfo), PARSE_PLACE_BYTES) << c.label;
    }
    // Operands that index the pool are u30s.
    EXPECT_EQ(PARSE_FIELD_TYPE_OF(below(items, "pushint -1").at(1).fieldInfo), PARSE_FIELD_U30);
    // A flag bit is one bit of its byte; the lazy bit is bit 0 of the flags word.
    std::vector<Item> flagged = decode(kDoABC, Bytes{1, 0, 0, 0, 0} + abcFile(kEmptyPool));
    // The data is flags 1 and an empty name, which is its single zero byte.
    uint32_t lazy = itemsNamed(flagged, "kDoAbcLazyInitializeFlag (1)").at(0).fieldInfo;
    EXPECT_EQ(lazy, PARSE_FIELD_WORD_OF(PARSE_FIELD_UI32, 0, 1));
    // This is one method with no parameters, return type 0, name 0 and flags 0x01.
    std::vector<Item> method = decode(kDoABCDefine, abcFile(kEmptyPool, Bytes{1, 0, 0, 0, 0x01}));
    // The flag byte's lowest bit, NeedArguments, is checked with bit argument 7, and its highest,
    // HasParamNames, with 0.
    EXPECT_EQ(itemsNamed(method, "NeedArguments (1)").at(0).fieldInfo, PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 7, 1));
    EXPECT_EQ(itemsNamed(method, "HasParamNames (0)").at(0).fieldInfo, PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 1));
}

// Instructions name pool entries as the complete pool shows them, however often they
// name one: a TypeName whose type and parameter come after it in the pool shows
// indices in its own label but the names in the code's; a long name is cut the same
// way in every instruction; an index past the pool shows the index.
TEST(AbcStructures, InstructionsNameEntriesOfTheCompletePool) {
    std::string longName(70, 'v');
    // A string count of 4 gives three strings: 1 "Vector", 2 "int" and 3 the long name. A
    // multiname count of 5 gives four entries: entry 1 is a TypeName of entry 2 with parameter
    // entry 3, and entries 2, 3 and 4 are QNames of the strings in order.
    const Bytes pool = Bytes{0, 0, 0} + u30(4) + str("Vector") + str("int") + str(longName) +
                       Bytes{/* namespaces */ 0, /* namespace sets */ 0, /* multinames */ 5,
                             0x1D, 2, 1, 3, /* TypeName #2.<#3> */ 0x07, 0, 1, /* Vector */ 0x07, 0, 2, /* int */
                             0x07, 0, 3 /* the long name */};
    // The code applies coerce (0x80) to multinames 1, 4, 1 and 4, then to 9, which is past the
    // four entries, and ends with returnvoid.
    const Bytes code{0x80, 0x01, 0x80, 0x04, 0x80, 0x01, 0x80, 0x04, 0x80, 0x09, 0x47};
    std::vector<Item> items = decode(kDoABCDefine, abcFile(pool, kNone, kNone, kNone, kNone,
                                                           Bytes{1, 0, 1, 1, 0, 1} + u30(code.size()) + code +
                                                               Bytes{0, 0}));
    // When the pool shows entry 1, entries 2 and 3 are not read yet, so its own label keeps their
    // indices.
    EXPECT_EQ(itemsNamed(items, "Multiname 1: TypeName #2.<#3>").size(), 1u);
    // Labels hold at most 63 bytes. "coerce " takes 7 of them, which leaves 56 of the 70 letters.
    const std::string cutInCode = "coerce " + std::string(63 - 7, 'v');
    // "Multiname 4: " takes 13 bytes, which leaves 50 letters.
    const std::string cutInOperand = "Multiname 4: " + std::string(63 - 13, 'v');
    std::vector<std::string> labels;
    // This collects every item below the code, instructions and their operands alike, in order.
    for (const Item& item : below(items, "Code (11 bytes)")) labels.push_back(item.name);
    const std::vector<std::string> expected{
        "coerce Vector.<int>", "Opcode (0x80)", "Multiname 1: Vector.<int>",
        cutInCode,             "Opcode (0x80)", cutInOperand,
        "coerce Vector.<int>", "Opcode (0x80)", "Multiname 1: Vector.<int>",
        cutInCode,             "Opcode (0x80)", cutInOperand,
        "coerce 9",            "Opcode (0x80)", "Multiname 9",
        "returnvoid"};
    EXPECT_EQ(labels, expected);
}

// A control byte in a string would break the line its label is shown on: each one
// shows as '.', wherever it lies in the string; bytes from 0x20 up stay as they are.
TEST(AbcStructures, ControlBytesOfStringsShowAsDots) {
    struct DotCase {
        std::string bytes;
        std::string shown;
    };
    const DotCase cases[] = {
        {"\x01", "."},
        {"abcdefg\x1Fhijklmn\x20", "abcdefg.hijklmn "},           // the last byte of a word of eight
        {"\x1F\x1F\x1F\x1F\x1F\x1F\x1F\x1F", "........"},      // a whole word
        {"0123456789abcdef\n", "0123456789abcdef."},             // after two whole words
        {std::string("\x80\xFF\x7F\x20\x21\x00z", 7), "\x80\xFF\x7F !.z"}, // high bytes, DEL, a zero
    };
    // There are no ints, uints or doubles, and the string count is one more than the number of
    // cases.
    Bytes pool{0, 0, 0, static_cast<uint8_t>(std::size(cases) + 1)};
    for (const DotCase& c : cases) pool = pool + str(c.bytes);
    // The pool ends with empty namespaces, namespace sets and multinames.
    std::vector<Item> items = decode(kDoABCDefine, abcFile(pool + Bytes{0, 0, 0}));
    for (size_t index = 0; index < std::size(cases); ++index) {
        // String n holds case n - 1, shown after replacement inside quotes.
        std::string label = "String " + std::to_string(index + 1) + ": \"" + cases[index].shown + "\"";
        EXPECT_EQ(itemsNamed(items, label).size(), 1u) << label;
    }
}

// Labels show names, cut to fit, never in the middle of a character.
TEST(AbcStructures, LabelsResolveNamesWithinTheirSize) {
    // At 80 bytes, each test string is longer than a label can hold.
    std::string longName(80, 'n');
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += "\xC3\xA9"; // é, two bytes each
    std::vector<Item> items =
        decode(kDoABCDefine, abcFile(Bytes{0, 0, 0, 3} + str(longName) + str(accents) + Bytes{0, 0, 0}));
    // The items are the count, then for each string its String item, its Length and its Utf8.
    std::vector<Item> strings = below(items, "Strings (2)");
    ASSERT_EQ(strings.size(), 7u);
    // The 11-byte prefix, 51 letters and the closing quote make 63 bytes.
    EXPECT_EQ(strings[1].name, "String 1: \"" + std::string(62 - 11, 'n') + "\"");
    const std::string& cut = strings[4].name;
    EXPECT_LE(cut.size(), 63u);
    EXPECT_EQ(cut.back(), '"');
    EXPECT_EQ(cut.substr(0, 11), "String 2: \"");
    // After the 11-byte prefix and the closing quote, an odd byte count would mean half of a
    // two-byte character was kept.
    EXPECT_EQ((cut.size() - 12) % 2, 0u) << "a character was cut in two: " << cut;
    // DoABC's name too.
    std::vector<Item> named = decode(kDoABC, Bytes{0, 0, 0, 0} + Bytes(accents.begin(), accents.end()) + Bytes{0} +
                                                 abcFile(kEmptyPool));
    // Item 2 comes after the flags word and its lazy bit.
    const std::string& name = named.at(2).name;
    EXPECT_EQ(name.substr(0, 6), "Name \"");
    EXPECT_EQ(name.back(), '"');
    EXPECT_LE(name.size(), 63u);
    // The prefix Name \" takes 6 bytes and the quote one more, so what is left must again be whole
    // two-byte characters.
    EXPECT_EQ((name.size() - 7) % 2, 0u) << "a character was cut in two: " << name;
    // An index past the entries read shows the index only.
    std::vector<Item> unresolved =
        decode(kDoABCDefine, abcFile(kEmptyPool, Bytes{1, 0, /* returns */ 9, /* name */ 7, 0}));
    EXPECT_EQ(itemsNamed(unresolved, "ReturnType 9").size(), 1u);
    EXPECT_EQ(itemsNamed(unresolved, "Name 7").size(), 1u);
}

// ---- Malformed bytecode ----

struct MalformedCase {
    const char* name;
    uint32_t code;
    Bytes body;
    std::vector<std::string> lastLabels; // the labels of the last items, in order
    // This is an upper bound on the number of items the decode may produce.
    size_t maxItems;
};

// Every malformed abcFile decodes to items that stay inside the tag, ends where the
// data does, and adds a bounded number of items.
TEST(AbcMalformed, DefinedOutcomes) {
    // These are a method body's first six bytes, from the count to the max scope depth; each case
    // adds the code length after them.
    const Bytes body = Bytes{1, 0, 1, 1, 0, 1};
    // In the first case, the count 2^30 takes five u30 bytes, and the four zero bytes form one
    // method with every field 0. The data then ends, so the decode stops after that method's 13
    // items. In the second case, five 0x80 bytes make a u30 of 0, and the next byte is read as the
    // metadata count.
    const MalformedCase cases[] = {
        {"2^30 declared methods, one present",
         kDoABCDefine,
         kVersion + kEmptyPool + u30(1u << 30) + Bytes{0, 0, 0, 0},
         {"Method 0", "ParamCount (0)", "ReturnType 0: *", "Name 0: \"\"", "Flags (0x00)", "HasParamNames (0)",
          "SetDxns (0)", "Native (0)", "IgnoreRest (0)", "HasOptional (0)", "NeedRest (0)", "NeedActivation (0)",
          "NeedArguments (0)"},
         40},
        {"a u30 of six bytes reads five; the sixth byte is the next count",
         kDoABCDefine,
         kVersion + kEmptyPool + Bytes{/* methods */ 0x80, 0x80, 0x80, 0x80, 0x80, /* metadata */ 0x00,
                                       /* classes */ 0, /* scripts */ 0, /* bodies */ 0},
         {"Methods (0)", "Count (0)", "Metadata (0)", "Count (0)", "Classes (0)", "ClassCount (0)", "Scripts (0)",
          "Count (0)", "MethodBodies (0)", "Count (0)"},
         40},
        {"counts past the data: 5 strings declared, one present",
         kDoABCDefine,
         kVersion + Bytes{0, 0, 0, 6} + str("ab"),
         {"Strings (5)", "Count (6)", "String 1: \"ab\"", "Length (2)", "Utf8"},
         20},
        {"a string longer than the data",
         kDoABCDefine,
         kVersion + Bytes{0, 0, 0, 2, 100, 'a', 'b'},
         {"String 1: \"ab\"", "Length (100)", "Utf8"},
         20},
        {"a double cut off by the end", kDoABCDefine, kVersion + Bytes{0, 0, 2, 1, 2, 3}, {"Double 1: 0.00"}, 20},
        {"the header cut off", kDoABCDefine, Bytes{0x10}, {"MinorVersion (16)"}, 2},
        {"a u30 whose bytes run to the end", kDoABCDefine, kVersion + Bytes{0x80, 0x80}, {"Ints (0)", "Count (0)"}, 5},
        {"an instruction that ends inside its operand: the code's end cuts it, the body goes on",
         kDoABCDefine,
         kVersion + kEmptyPool + Bytes{0, 0, 0, 0} + body + Bytes{2, 0x46, 0x80, /* exceptions */ 0, /* traits */ 0},
         {"Code (2 bytes)", "callproperty (cut off)", "Opcode (0x46)", "Multiname (cut off)", "Exceptions (0)",
          "Count (0)", "Traits (0)", "Count (0)"},
         60},
        {"an unknown opcode: the rest of the code is one item",
         kDoABCDefine,
         kVersion + kEmptyPool + Bytes{0, 0, 0, 0} + body + Bytes{4, 0x47, 0xFE, 0x01, 0x02, 0, 0},
         {"Code (4 bytes)", "returnvoid", "Unknown opcode (0xFE)", "Code after an unknown opcode", "Exceptions (0)",
          "Count (0)", "Traits (0)", "Count (0)"},
         60},
        {"a lookupswitch with 2^32 - 1 cases stops at the code's end",
         kDoABCDefine,
         kVersion + kEmptyPool + Bytes{0, 0, 0, 0} + body +
             Bytes{12, 0x1B, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x00, 0x00, 0, 0},
         {"lookupswitch 0 (4294967295)", "Opcode (0x1B)", "Offset (0)", "CaseCount (4294967295)",
          "CaseOffset 0 (1)", "Exceptions (0)", "Count (0)", "Traits (0)", "Count (0)"},
         60},
        {"a code length past the data",
         kDoABCDefine,
         kVersion + kEmptyPool + Bytes{0, 0, 0, 0} + body + Bytes{0x7F, 0x47, 0x47},
         {"CodeLength (127)", "Code (127 bytes)", "returnvoid", "returnvoid"},
         60},
        {"an unknown multiname kind: the rest of the bytecode is one item",
         kDoABCDefine,
         kVersion + Bytes{0, 0, 0, 0, 0, 0, 2, 0x42, 1, 2, 3},
         {"Multiname 1: unknown kind 0x42", "Kind (0x42=Unknown)", "Bytes after an unknown multiname kind"},
         40},
        {"an unknown trait kind: the rest of the bytecode is one item",
         kDoABCDefine,
         kVersion + kEmptyPool + Bytes{0, 0, 0, 1, 0, 1, 0, 0x0F, 9, 9},
         {"Unknown trait *", "Name 0: *", "Kind (0x0F)", "Attributes (0)", "TraitKind (15=Unknown)",
          "Bytes after an unknown trait kind"},
         40},
        {"a TypeName that names itself is resolved only so deep, and cut to fit",
         kDoABCDefine,
         kVersion + Bytes{0, 0, 0, 0, 0, 0, 2, 0x1D, 1, 1, 1},
         {"Kind (0x1D=TypeName)", "Type 1: #1.<#1>.<#1.<#1>>.<#1.<#1>.<#1.<#1>>>.<#1.<#1>.<#1.<#1>",
          "ParamCount (1)", "Param 1: #1.<#1>.<#1.<#1>>.<#1.<#1>.<#1.<#1>>>.<#1.<#1>.<#1.<#1"},
         40},
        {"bytes after the bytecode", kDoABCDefine, abcFile(kEmptyPool) + Bytes{1, 2, 3},
         {"MethodBodies (0)", "Count (0)", "Bytes after the bytecode"}, 40},
        {"DoABC cut off in its flags", kDoABC, Bytes{1, 0}, {"Flags (0x1)", "kDoAbcLazyInitializeFlag (1)"}, 3},
        {"DoABC with a name that has no zero", kDoABC, Bytes{0, 0, 0, 0, 'a', 'b'}, {"Flags (0x0)",
         "kDoAbcLazyInitializeFlag (0)", "Name \"ab\""}, 4},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items = decode(c.code, c.body);
        // This check guards the subtraction below, which would wrap if there were fewer items than
        // expected labels.
        ASSERT_GE(items.size(), c.lastLabels.size());
        std::vector<std::string> last;
        // This gathers the last lastLabels.size() items, in order.
        for (size_t index = items.size() - c.lastLabels.size(); index < items.size(); ++index)
            last.push_back(items[index].name);
        EXPECT_EQ(last, c.lastLabels);
        EXPECT_LE(items.size(), c.maxItems);
        // Every case has at least one byte, so this is the index of its last byte.
        uint32_t lastByte = static_cast<uint32_t>(c.body.size()) - 1;
        uint32_t furthest = 0;
        for (const Item& item : items) {
            EXPECT_LE(item.end, lastByte) << item;
            // An empty item ends one byte before it starts; any item reversed further than that
            // fails.
            EXPECT_LE(item.start, item.end + 1) << item;
            furthest = std::max(furthest, item.end);
        }
        // Some item must reach the last byte, so no trailing bytes are left without an item.
        EXPECT_EQ(furthest, lastByte) << "the items end before the data does";
    }
}

// AddItem failing at any point unwinds the decode: nothing is added after the failure.
TEST(AbcMalformed, AddItemFailingAnywhereStopsTheDecode) {
    // The code mixes instructions with operands and a lookupswitch, so failures can land inside an
    // instruction's group.
    const Bytes code{0xD0, 0x30, 0x46, 0x01, 0x02, 0x1B, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 0x47};
    // There is one method with a parameter, HasParamNames (0x80) and a parameter name, plus one
    // script and one body, which gives every list items to fail in.
    const Bytes body = abcFile(kSmallPool, Bytes{1, 1, 1, 1, 2, 0x80, 1}, kNone, kNone, Bytes{1, 0, 0},
                               Bytes{1, 0, 1, 1, 0, 1} + u30(code.size()) + code + Bytes{0, 0});
    // This is the item count of an undisturbed decode; each limit below it is tried in turn.
    size_t all = decode(kDoABCDefine, body).size();
    for (size_t limit = 0; limit < all; ++limit) {
        RecordingEngine engine(body);
        ItemHandle data = engine.addTagData(0, static_cast<uint32_t>(body.size()) - 1, kDoABCDefine);
        // The tag data item is added before the limit is set, so it is not counted.
        size_t before = engine.itemCount();
        engine.failAfter(limit);
        tagloom::decodeTagData(&engine, data, tagweave::completeProfile());
        // Exactly `limit` items must be added, those before the failure, with none after it.
        EXPECT_EQ(engine.itemCount() - before, limit);
    }
}

// Corrupted bytecode: bytes of a real DoABC changed at random places, with bytes of the
// file after the tag, never read. Every item stays inside the tag and the decode ends.
TEST(AbcMalformed, CorruptedCorpusBytecodeStaysInsideItsTag) {
    std::vector<CorpusTag> tags = corpusTags({kDoABC});
    auto haxe = std::find_if(tags.begin(), tags.end(), [](const CorpusTag& tag) {
        return tag.file->path.find("haxe_main_v8_uncompressed.swf") != std::string::npos;
    });
    ASSERT_NE(haxe, tags.end());
    // A fixed seed makes every run corrupt the same bytes in the same order.
    uint32_t state = 12345;
    // This is a 32-bit linear congruential step, and unsigned multiplication wraps as the language
    // defines.
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        // Each round works on a fresh copy of the file, so changes never pile up across rounds.
        Bytes file = haxe->file->bytes;
        // Rounds change one to four bytes in turn. Each position comes from the step's upper bits,
        // reduced into the tag's data, and each value keeps the low byte of the step shifted right
        // by 16.
        for (int change = 0; change < 1 + round % 4; ++change)
            file[haxe->dataStart + (next() >> 8) % haxe->length] = static_cast<uint8_t>(next() >> 16);
        RecordingEngine engine(file);
        ItemHandle data = openTag(engine, kDoABC, haxe->dataStart, haxe->length, tagweave::completeProfile());
        uint32_t last = haxe->dataStart + haxe->length - 1;
        // The items are read back from the engine's tree under the tag data's handle.
        for (const Item& item : engine.tree(data)) {
            ASSERT_GE(item.start, haxe->dataStart) << "round " << round << " " << item;
            ASSERT_LE(item.end, last) << "round " << round << " " << item;
            // The 63-byte label limit must hold on corrupted data too.
            ASSERT_LE(item.name.size(), 63u);
        }
    }
}

// ---- The corpus ----

bool isPartOfAByte(const Item& item) {
    // This is true for bit fields and flag words, which are items placed anywhere but whole bytes.
    return PARSE_FIELD_PLACEMENT_OF(item.fieldInfo) != PARSE_PLACE_BYTES;
}

// Below `parent` (index into items): the children tile the parent's bytes in order, with
// neither gap nor overlap; the parts of a flag byte or word lie inside it.
std::string tilingFault(const std::vector<Item>& items, size_t parent) {
    const Item& group = items[parent];
    uint32_t next = group.start;
    // Only byte-placed children set `any`. A group made only of bit fields, such as a flags byte,
    // is therefore not checked for coverage.
    bool any = false;
    for (size_t child = parent + 1; child < items.size() && items[child].depth > group.depth; ++child) {
        const Item& item = items[child];
        // Grandchildren are checked when their own parent's turn comes.
        if (item.depth != group.depth + 1) continue;
        if (isPartOfAByte(item)) {
            if (item.start < group.start || item.end > group.end) return "a bit field outside its byte";
            continue;
        }
        any = true;
        if (item.start != next) return "a gap or an overlap before \"" + item.name + "\"";
        next = item.end + 1;
    }
    // A leaf, or a group of only bit fields, has no span it must fill.
    if (any && next != group.end + 1) return "the children end before \"" + group.name + "\" does";
    return "";
}

std::vector<Item> openCorpusTag(const CorpusTag& tag) {
    RecordingEngine engine(tag.file->bytes);
    ItemHandle data = openTag(engine, tag.code, tag.dataStart, tag.length, tagweave::completeProfile());
    std::vector<Item> items = engine.tree(data);
    // A depth-0 TagData root over the whole tag lets the tiling check cover the top-level items
    // too, and it makes index 0 always that root.
    items.insert(items.begin(), {0, "TagData", tag.dataStart, tag.dataStart + tag.length - 1});
    return items;
}

TEST(AbcCorpus, EveryDoABCTilesItsData) {
    std::vector<CorpusTag> tags = corpusTags({kDoABC, kDoABCDefine});
    // The test stops unless more than 400 such tags are found.
    ASSERT_GT(tags.size(), 400u) << "the npm and haxe movies are mostly DoABC";
    for (const CorpusTag& tag : tags) {
        std::vector<Item> items = openCorpusTag(tag);
        // The root alone would mean the decoder added nothing.
        ASSERT_GT(items.size(), 1u) << tag.file->path << " at " << tag.offset;
        for (size_t index = 0; index < items.size(); ++index) {
            // Every item is tried as a parent, and leaves return no fault.
            std::string fault = tilingFault(items, index);
            ASSERT_EQ(fault, "") << tag.file->path << " tag at " << tag.offset << ", below " << items[index];
        }
        uint32_t last = tag.dataStart + tag.length - 1;
        for (const Item& item : items) ASSERT_LE(item.end, last) << tag.file->path << " " << item;
        // Nothing unreadable in well-formed bytecode.
        for (const Item& item : items) {
            const std::string& name = item.name;
            // These are the label forms the malformed cases show for bytes a decoder could not
            // read.
            bool unread = name.rfind("Unknown ", 0) == 0 || name.rfind("Bytes after", 0) == 0 ||
                          name.rfind("Code after", 0) == 0 || name.find("=Unknown)") != std::string::npos ||
                          (name.size() > 9 && name.compare(name.size() - 9, 9, "(cut off)") == 0);
            ASSERT_FALSE(unread) << tag.file->path << " " << item;
        }
    }
}

// Every field has a type; only groups (items whose parts are items) may have none.
TEST(AbcCorpus, EveryFieldIsTyped) {
    for (const CorpusTag& tag : corpusTags({kDoABC, kDoABCDefine})) {
        std::vector<Item> items = openCorpusTag(tag);
        // The test starts at index 1, skipping the added root, which carries no field info.
        for (size_t index = 1; index < items.size(); ++index) {
            // An item is a leaf when it is the last item or the next one is no deeper, and groups
            // are skipped.
            bool leaf = index + 1 == items.size() || items[index + 1].depth <= items[index].depth;
            if (leaf) {
                ASSERT_NE(PARSE_FIELD_TYPE_OF(items[index].fieldInfo), 0u) << tag.file->path << " " << items[index];
            }
        }
    }
}

// The Haxe movie's program (a Sprite that draws a rectangle and traces "hello"): its
// first method body, as its compiler wrote it.
TEST(AbcCorpus, TheHaxeMoviesMainMethod) {
    std::vector<CorpusTag> tags = corpusTags({kDoABC});
    auto haxe = std::find_if(tags.begin(), tags.end(), [](const CorpusTag& tag) {
        return tag.file->path.find("haxe_main_v8_uncompressed.swf") != std::string::npos;
    });
    ASSERT_NE(haxe, tags.end());
    std::vector<Item> items = openCorpusTag(*haxe);
    std::vector<std::string> code;
    // The items at depth 1 below the code are the instructions themselves, not their operand
    // items.
    for (const Item& item : below(items, "Code (64 bytes)"))
        if (item.depth == 1) code.push_back(item.name);
    // At least 14 instructions are needed, so the slice of the first 14 below stays in range.
    ASSERT_GE(code.size(), 14u);
    const std::vector<std::string> first{"findpropstrict flash.display::Sprite",
                                         "constructprop flash.display::Sprite (0)",
                                         "coerce flash.display::Sprite",
                                         "setlocal_1",
                                         "getlocal_1",
                                         "getproperty graphics",
                                         "pushint 16711680",
                                         "callpropvoid beginFill (1)",
                                         "getlocal_1",
                                         "getproperty graphics",
                                         "pushbyte 10",
                                         "pushbyte 10",
                                         "pushbyte 100",
                                         "pushbyte 50"};
    EXPECT_EQ(std::vector<std::string>(code.begin(), code.begin() + first.size()), first);
    // The class's label names its superclass, so this checks the instance's super name resolved to
    // Object.
    EXPECT_EQ(itemsNamed(items, "Class Main extends Object").size(), 1u);
    EXPECT_EQ(itemsNamed(items, "pushstring \"hello\"").size(), 1u);
}

} // namespace
