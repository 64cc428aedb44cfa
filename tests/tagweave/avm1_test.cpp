// AVM1 in the complete plug-in: the fields of the actions the exact action table leaves
// whole, DoInitAction, PlaceObject2's clip action records and DefineButton2's
// condition actions, with their field types, malformed inputs and corpus properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "corpus.h"
#include "decode_tag.h"
#include "decoders.h"
#include "file_walk.h"
#include "opened_tag.h"
#include "tag_table.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {

// Decodes `data` at kDataStart of a buffer that begins like a file of `version`, with
// the profile's decoder of the code; the first `count` bytes are the tag's data (all
// when 0), the rest stands for what follows the tag.
Opened decodeWith(const tagloom::Profile& profile, uint32_t code, const Bytes& data, uint32_t count = 0,
                  uint8_t version = kFileVersion) {
    Bytes buffer(kDataStart, 0);
    const uint8_t header[] = {'F', 'W', 'S', version};
    std::copy(std::begin(header), std::end(header), buffer.begin());
    buffer.insert(buffer.end(), data.begin(), data.end());
    RecordingEngine engine(buffer);
    uint32_t length = count ? count : static_cast<uint32_t>(data.size());
    ItemHandle item = engine.addTagData(kDataStart, kDataStart + length - 1, code);
    uint32_t next = tagloom::decodeTagData(&engine, item, profile);
    return {engine.tree(item), next};
}

Opened decodeComplete(uint32_t code, const Bytes& data, uint32_t count = 0, uint8_t version = kFileVersion) {
    return decodeWith(tagweave::completeProfile(), code, data, count, version);
}

// The items the complete plug-in adds after the exact plug-in's, which must come
// first and unchanged: the continuations of tags the exact plug-in stops short of.
std::vector<Item> itemsAfterTheExactOnes(uint32_t code, const Bytes& data, uint8_t version = kFileVersion) {
    std::vector<Item> exact = decodeWith(tagloom::exactProfile(), code, data, 0, version).items;
    std::vector<Item> complete = decodeComplete(code, data, 0, version).items;
    EXPECT_GE(complete.size(), exact.size());
    if (complete.size() < exact.size()) return {};
    EXPECT_EQ(std::vector<Item>(complete.begin(), complete.begin() + exact.size()), exact);
    return std::vector<Item>(complete.begin() + exact.size(), complete.end());
}

// The four items of a record with data of `length` bytes at `at`.
Items recordHead(const std::string& name, int64_t at, int64_t length, int depth = 1) {
    return {{depth, name, at, at + length + 2},
            {depth + 1, "ActionCode", at, at},
            {depth + 1, "ActionLength", at + 1, at + 2},
            {depth + 1, "ActionData", at + 3, at + length + 2}};
}

// A record without data at `at`.
Items bareRecord(const std::string& name, int64_t at, int depth = 1) {
    return {{depth, name, at, at}, {depth + 1, "ActionCode", at, at}};
}

// One item per name, all over the byte at `at`, at `depth`.
Items onByte(int depth, int64_t at, std::initializer_list<std::string> names) {
    Items items;
    for (const std::string& name : names) items.push_back({depth, name, at, at});
    return items;
}

struct AvmCase {
    const char* name;
    uint32_t code;
    Bytes data;
    Items items;
    int64_t next;
    uint32_t count = 0;
    uint8_t version = kFileVersion;
    // The items are those after the exact decoder's, which come first unchanged.
    bool afterExact = false;
};

void expectAvmCases(const std::vector<AvmCase>& cases) {
    for (const AvmCase& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = decodeComplete(c.code, c.data, c.count, c.version);
        std::vector<Item> expected;
        if (c.afterExact) expected = decodeWith(tagloom::exactProfile(), c.code, c.data, c.count, c.version).items;
        std::vector<Item> added = absolute(c.items);
        expected.insert(expected.end(), added.begin(), added.end());
        EXPECT_EQ(opened.items, expected);
        EXPECT_EQ(opened.next, kDataStart + c.next);
    }
}

// The flag items of DefineFunction2 with no flag set, over the two bytes from `at`.
Items noFunctionFlags(int64_t at) {
    return onByte(3, at,
                  {"PreloadParentFlag (0)", "PreloadRootFlag (0)", "SuppressSuperFlag (0)", "PreloadSuperFlag (0)",
                   "SuppressArgumentsFlag (0)", "PreloadArgumentsFlag (0)", "SuppressThisFlag (0)",
                   "PreloadThisFlag (0)"}) +
           onByte(3, at + 1, {"Reserved (0)", "PreloadGlobalFlag (0)"});
}

TEST(Avm1Actions, FieldsOfTheActionsTheExactTableLeavesWhole) {
    expectAvmCases({
        {"StoreRegister", tag::DoAction, {0x87, 0x01, 0x00, 0x03},
         recordHead("StacktopToRegister", 0, 1) + Items{{3, "RegisterNumber (3)", 3, 3}}, 4},
        {"SetTarget", tag::DoAction, {0x8B, 0x03, 0x00, 'a', 'b', 0x00},
         recordHead("SetTarget", 0, 3) + Items{{3, "TargetName", 3, 5}}, 6},
        {"SetTarget to the empty name", tag::DoAction, {0x8B, 0x01, 0x00, 0x00},
         recordHead("SetTarget", 0, 1) + Items{{3, "TargetName", 3, 3}}, 4},
        {"GotoLabel", tag::DoAction, {0x8C, 0x02, 0x00, 'x', 0x00},
         recordHead("GotoLabel", 0, 2) + Items{{3, "Label", 3, 4}}, 5},
        {"WaitForFrame2", tag::DoAction, {0x8D, 0x01, 0x00, 0x07},
         recordHead("WaitForFrame2", 0, 1) + Items{{3, "SkipCount (7)", 3, 3}}, 4},
        {"With, its block the records that follow", tag::DoAction, {0x94, 0x02, 0x00, 0x01, 0x00, 0x06},
         recordHead("With", 0, 2) + Items{{3, "Size (1)", 3, 4}} + bareRecord("Play", 5), 6},
        {"GetURL2 posting variables into a target",
         tag::DoAction,
         {0x9A, 0x01, 0x00, 0b10'0000'1'1},
         recordHead("GetURL2", 0, 1) + onByte(3, 3,
                                              {"SendVarsMethod (2=POST)", "Reserved (0)", "LoadTargetFlag (1)",
                                               "LoadVariablesFlag (1)"}),
         4},
        {"GetURL2 with GET and reserved bits set",
         tag::DoAction,
         {0x9A, 0x01, 0x00, 0b01'1010'0'0},
         recordHead("GetURL2", 0, 1) + onByte(3, 3,
                                              {"SendVarsMethod (1=GET)", "Reserved (10)", "LoadTargetFlag (0)",
                                               "LoadVariablesFlag (0)"}),
         4},
        {"GotoFrame2 without a scene bias",
         tag::DoAction,
         {0x9F, 0x01, 0x00, 0b000000'0'1},
         recordHead("GotoFrame2", 0, 1) + onByte(3, 3, {"Reserved (0)", "SceneBiasFlag (0)", "PlayFlag (1)"}), 4},
        {"GotoFrame2 with a scene bias",
         tag::DoAction,
         {0x9F, 0x03, 0x00, 0b000000'1'0, 0x05, 0x01},
         recordHead("GotoFrame2", 0, 3) + onByte(3, 3, {"Reserved (0)", "SceneBiasFlag (1)", "PlayFlag (0)"}) +
             Items{{3, "SceneBias (261)", 4, 5}},
         6},
        {"Call has no fields", tag::DoAction, {0x9E, 0x00, 0x00}, recordHead("Call", 0, 0), 3},
        {"actions of later versions without data", tag::DoAction, {0x2A, 0x2B, 0x69, 0x55, 0x68},
         bareRecord("Unknow Action", 0) + bareRecord("Unknow Action", 1) + bareRecord("Unknow Action", 2) +
             bareRecord("Unknow Action", 3) + bareRecord("Unknow Action", 4),
         5},
    });
}

// DefineFunction2: its flags are two bytes read from the top bit of the first; each
// parameter is a register and a name. The function's code follows the record.
TEST(Avm1Actions, DefineFunction2) {
    expectAvmCases({
        {"two parameters, then its code",
         tag::DoAction,
         {0x8E, 16, 0x00, 'f', 0x00, /* NumParams */ 0x02, 0x00, /* RegisterCount */ 0x03,
          /* flags */ 0b0100'0010, 0b0000000'1,
          /* parameter */ 0x01, 'a', 0x00, /* parameter */ 0x00, 'b', 'c', 0x00,
          /* code size */ 0x01, 0x00, /* code */ 0x07},
         recordHead("Unknow Action", 0, 16) +
             Items{{3, "FunctionName", 3, 4}, {3, "NumParams (2)", 5, 6}, {3, "RegisterCount (3)", 7, 7}} +
             onByte(3, 8,
                    {"PreloadParentFlag (0)", "PreloadRootFlag (1)", "SuppressSuperFlag (0)", "PreloadSuperFlag (0)",
                     "SuppressArgumentsFlag (0)", "PreloadArgumentsFlag (0)", "SuppressThisFlag (1)",
                     "PreloadThisFlag (0)"}) +
             onByte(3, 9, {"Reserved (0)", "PreloadGlobalFlag (1)"}) +
             Items{{3, "Parameters", 10, 16},
                   {4, "Parameter0", 10, 12},
                   {5, "Register (1)", 10, 10},
                   {5, "ParamName", 11, 12},
                   {4, "Parameter1", 13, 16},
                   {5, "Register (0)", 13, 13},
                   {5, "ParamName", 14, 16},
                   {3, "CodeSize (1)", 17, 18}} +
             bareRecord("Stop", 19),
         20},
        {"no parameters, every flag of the first byte and the reserved bits set",
         tag::DoAction,
         {0x8E, 0x09, 0x00, 'g', 0x00, 0x00, 0x00, 0x00, 0xFF, 0b1111111'0, 0x00, 0x00},
         recordHead("Unknow Action", 0, 9) +
             Items{{3, "FunctionName", 3, 4}, {3, "NumParams (0)", 5, 6}, {3, "RegisterCount (0)", 7, 7}} +
             onByte(3, 8,
                    {"PreloadParentFlag (1)", "PreloadRootFlag (1)", "SuppressSuperFlag (1)", "PreloadSuperFlag (1)",
                     "SuppressArgumentsFlag (1)", "PreloadArgumentsFlag (1)", "SuppressThisFlag (1)",
                     "PreloadThisFlag (1)"}) +
             onByte(3, 9, {"Reserved (127)", "PreloadGlobalFlag (0)"}) + Items{{3, "CodeSize (0)", 10, 11}},
         12},
        {"an anonymous function",
         tag::DoAction,
         {0x8E, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
         recordHead("Unknow Action", 0, 8) +
             Items{{3, "FunctionName", 3, 3}, {3, "NumParams (0)", 4, 5}, {3, "RegisterCount (1)", 6, 6}} +
             noFunctionFlags(7) + Items{{3, "CodeSize (0)", 9, 10}},
         11},
    });
}

// Try: flags, the three block sizes, the catch variable by name or by register, then
// the blocks, which follow the record and are its records too.
TEST(Avm1Actions, Try) {
    expectAvmCases({
        {"catch into a variable, with a finally block",
         tag::DoAction,
         {0x8F, 0x09, 0x00, /* flags */ 0b00000'0'1'1, /* sizes */ 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 'e', 0x00,
          /* try */ 0x06, 0x07, /* catch */ 0x06, /* finally */ 0x07},
         recordHead("Unknow Action", 0, 9) +
             onByte(3, 3, {"Reserved (0)", "CatchInRegisterFlag (0)", "FinallyBlockFlag (1)", "CatchBlockFlag (1)"}) +
             Items{{3, "TrySize (2)", 4, 5},
                   {3, "CatchSize (1)", 6, 7},
                   {3, "FinallySize (1)", 8, 9},
                   {3, "CatchName", 10, 11},
                   {3, "TryBlock", 12, 13},
                   {3, "CatchBlock", 14, 14},
                   {3, "FinallyBlock", 15, 15}} +
             bareRecord("Play", 12) + bareRecord("Stop", 13) + bareRecord("Play", 14) + bareRecord("Stop", 15),
         16},
        {"catch into a register, no catch or finally block",
         tag::DoAction,
         {0x8F, 0x08, 0x00, 0b00000'1'0'0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, /* register */ 0x02, /* try */ 0x06},
         recordHead("Unknow Action", 0, 8) +
             onByte(3, 3, {"Reserved (0)", "CatchInRegisterFlag (1)", "FinallyBlockFlag (0)", "CatchBlockFlag (0)"}) +
             Items{{3, "TrySize (1)", 4, 5},
                   {3, "CatchSize (0)", 6, 7},
                   {3, "FinallySize (0)", 8, 9},
                   {3, "CatchRegister (2)", 10, 10},
                   {3, "TryBlock", 11, 11}} +
             bareRecord("Play", 11),
         12},
    });
}

TEST(Avm1Actions, DoInitActionIsASpriteIdThenActionRecords) {
    expectAvmCases({
        {"records after the sprite id", tag::DoInitAction, {0x05, 0x00, 0x06, 0x07, 0x00},
         Items{{1, "SpriteID (5)", 0, 1}} + bareRecord("Play", 2) + bareRecord("Stop", 3) + bareRecord("None", 4), 5},
        {"the fields of every action inside", tag::DoInitAction, {0x01, 0x01, 0x87, 0x01, 0x00, 0x02},
         Items{{1, "SpriteID (257)", 0, 1}} + recordHead("StacktopToRegister", 2, 1) +
             Items{{3, "RegisterNumber (2)", 5, 5}},
         6},
        {"a sprite id alone", tag::DoInitAction, {0x05, 0x00}, {{1, "SpriteID (5)", 0, 1}}, 2},
        {"data of one byte: the id runs past it", tag::DoInitAction, {0x05}, {{1, "SpriteID (5)", 0, 1}}, 2},
    });
}

// The actions the exact table splits get nothing more: their fields are already there.
TEST(Avm1Actions, ActionsTheExactTableSplitsAreLeftAsTheyAre) {
    const Bytes records[] = {
        {0x81, 0x02, 0x00, 0x05, 0x00},
        {0x83, 0x04, 0x00, 'a', 0x00, 'b', 0x00},
        {0x8A, 0x03, 0x00, 0x03, 0x00, 0x01},
        {0x96, 0x05, 0x00, 0x00, 'A', 0x00, 0x05, 0x01},
        {0x88, 0x04, 0x00, 0x01, 0x00, 'a', 0x00},
        {0x99, 0x02, 0x00, 0xFE, 0xFF},
        {0x9D, 0x02, 0x00, 0x05, 0x00},
        {0x9B, 0x06, 0x00, 'f', 0x00, 0x00, 0x00, 0x01, 0x00, 0x06},
        {0xC0, 0x02, 0x00, 0x05, 0x00}, // no action has this code
    };
    for (const Bytes& record : records) {
        SCOPED_TRACE(static_cast<int>(record[0]));
        EXPECT_EQ(decodeComplete(tag::DoAction, record).items, decodeWith(tagloom::exactProfile(), tag::DoAction, record).items);
    }
}

// Every field carries its type: the record header, the values of each push type, the
// fields of the actions decoded here, and the flags as bits of the byte that holds them.
TEST(Avm1Actions, FieldsCarryTheirTypes) {
    const uint32_t ui8 = PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8), ui16 = PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16),
                   string = PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING);
    struct TypeCase {
        Bytes data;
        std::map<std::string, uint32_t> types; // label -> type, for the first item with the label
    };
    const TypeCase cases[] = {
        {{0x96, 29, 0x00, 0x01, 1, 2, 3, 4, 0x02, 0x04, 1, 0x05, 1, 0x06, 1, 2, 3, 4, 5, 6, 7, 8, 0x07, 1, 2, 3, 4, 0x08,
          1, 0x09, 1, 0},
         {{"ActionCode", ui8},
          {"ActionLength", ui16},
          {"ActionData", 0},
          {"Push Item 0", 0},
          {"Push Type(float) bPushType = 1", ui8}}},
        {{0x88, 0x04, 0x00, 0x01, 0x00, 'a', 0x00}, {{"Constant Count", ui16}, {"Constant0", string}}},
        {{0x99, 0x02, 0x00, 0xFE, 0xFF}, {{"BranchOffset(-2)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)}}},
        {{0x8E, 0x0B, 0x00, 'f', 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00},
         {{"FunctionName", string},
          {"NumParams (1)", ui16},
          {"RegisterCount (2)", ui8},
          {"PreloadParentFlag (0)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 1)},
          {"PreloadThisFlag (0)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 7, 1)},
          {"Reserved (0)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 7)},
          {"PreloadGlobalFlag (0)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 7, 1)},
          {"Parameters", 0},
          {"Register (1)", ui8},
          {"ParamName", string},
          {"CodeSize (0)", ui16}}},
        {{0x9A, 0x01, 0x00, 0x40}, {{"SendVarsMethod (1=GET)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 2)},
                                    {"Reserved (0)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 2, 4)}}},
        {{0x8F, 0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
         {{"TrySize (0)", ui16}, {"CatchRegister (1)", ui8}}},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.data[0]));
        std::vector<Item> items = decodeComplete(tag::DoAction, c.data).items;
        for (const auto& [label, type] : c.types) {
            std::vector<Item> named = itemsNamed(items, label);
            ASSERT_FALSE(named.empty()) << label;
            EXPECT_EQ(named[0].fieldInfo, type) << label;
        }
    }
}

// Each push type's value carries the type that gives its value.
TEST(Avm1Actions, PushDataIsTypedByThePushType) {
    const Bytes push{0x96, 33, 0x00, 0x00, 'a', 0x00, 0x01, 1, 2, 3, 4, 0x02, 0x04, 1, 0x05, 1, 0x06, 1, 2, 3, 4, 5, 6, 7,
                     8, 0x07, 1, 2, 3, 4, 0x08, 1, 0x09, 1, 0, 0x0C, 1};
    const uint32_t expected[] = {PARSE_FIELD_STRING, PARSE_FIELD_FLOAT, PARSE_FIELD_NONE,
                                 PARSE_FIELD_UI8,    PARSE_FIELD_UI8,   PARSE_FIELD_DOUBLE_SWAPPED,
                                 PARSE_FIELD_UI32,   PARSE_FIELD_UI8,   PARSE_FIELD_UI16,
                                 PARSE_FIELD_BYTES};
    Bytes data = push;
    data[1] = static_cast<uint8_t>(push.size() - 3);
    std::vector<Item> values = itemsNamed(decodeComplete(tag::DoAction, data).items, "Push Data");
    ASSERT_EQ(values.size(), std::size(expected));
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i].fieldInfo, PARSE_FIELD_BYTES_OF(expected[i])) << i;
}

// ---- PlaceObject2's clip actions ----

const std::vector<std::string> kClipEventNames{
    "ClipEventKeyUp",     "ClipEventKeyDown",    "ClipEventMouseUp",       "ClipEventMouseDown",
    "ClipEventMouseMove", "ClipEventUnload",     "ClipEventEnterFrame",    "ClipEventLoad",
    "ClipEventDragOver",  "ClipEventRollOut",    "ClipEventRollOver",      "ClipEventReleaseOutside",
    "ClipEventRelease",   "ClipEventPress",      "ClipEventInitialize",    "ClipEventData",
    "Reserved",           "ClipEventConstruct",  "ClipEventKeyPress",      "ClipEventDragOut",
    "Reserved"};

// The flag items of an event flags word at `at`, each over the byte that holds it:
// eight to a byte, then the five reserved bits and three flags, then eight reserved.
Items clipEventFlags(int depth, int64_t at, const std::string& label, const Bytes& word) {
    Items items{{depth, label, at, at + static_cast<int64_t>(word.size()) - 1}};
    const int widths[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 8};
    int bit = 0;
    for (size_t row = 0; row < (word.size() == 4 ? 21 : 16); ++row) {
        int byte = bit / 8, shift = 8 - bit % 8 - widths[row];
        int value = word[byte] >> shift & ((1 << widths[row]) - 1);
        items.push_back({depth + 1, kClipEventNames[row] + "(" + std::to_string(value) + ")", at + byte, at + byte});
        bit += widths[row];
    }
    return items;
}

// A PlaceObject2 placing clip actions at depth 1: the flag byte, the depth, the reserved
// word and the event flags of every record, in a file of version 6 or later.
const Bytes kPlaceClipActionsHead{0x80, 0x01, 0x00, /* reserved */ 0x00, 0x00};

TEST(Avm1ClipActions, RecordsFollowTheExactHeader) {
    const Bytes all{0x01, 0x00, 0x02, 0x00};
    Bytes data = join({kPlaceClipActionsHead, all,
                       {/* Load */ 0x01, 0x00, 0x00, 0x00, /* size */ 0x02, 0x00, 0x00, 0x00, 0x06, 0x00,
                        /* KeyPress */ 0x00, 0x00, 0x02, 0x00, /* size */ 0x03, 0x00, 0x00, 0x00, /* key */ 0x0D,
                        0x07, 0x00,
                        /* end */ 0x00, 0x00, 0x00, 0x00}});
    std::vector<Item> added = itemsAfterTheExactOnes(tag::PlaceObject2, data, 6);
    Items expected = Items{{1, "ClipActionRecord", 9, 18}} +
                     clipEventFlags(2, 9, "EventFlags", {0x01, 0x00, 0x00, 0x00}) +
                     Items{{2, "ActionRecordSize (2)", 13, 16}} + bareRecord("Play", 17, 2) + bareRecord("None", 18, 2) +
                     Items{{1, "ClipActionRecord", 19, 29}} +
                     clipEventFlags(2, 19, "EventFlags", {0x00, 0x00, 0x02, 0x00}) +
                     Items{{2, "ActionRecordSize (3)", 23, 26}, {2, "KeyCode (13)", 27, 27}} +
                     bareRecord("Stop", 28, 2) + bareRecord("None", 29, 2) + Items{{1, "ClipActionEndFlag", 30, 33}};
    EXPECT_EQ(added, absolute(expected));
    EXPECT_EQ(decodeComplete(tag::PlaceObject2, data, 0, 6).next, kDataStart + 34);
}

// Before version 6 the event flags and the end flag are two bytes, and there is no
// key press event, so no key code.
TEST(Avm1ClipActions, TwoByteEventFlagsBeforeVersion6) {
    Bytes data = join({kPlaceClipActionsHead,
                       {/* all */ 0x80, 0x00,
                        /* KeyUp */ 0x80, 0x00, /* size */ 0x01, 0x00, 0x00, 0x00, 0x07,
                        /* end */ 0x00, 0x00}});
    std::vector<Item> added = itemsAfterTheExactOnes(tag::PlaceObject2, data, 5);
    Items expected = Items{{1, "ClipActionRecord", 7, 13}} + clipEventFlags(2, 7, "EventFlags", {0x80, 0x00}) +
                     Items{{2, "ActionRecordSize (1)", 9, 12}} + bareRecord("Stop", 13, 2) +
                     Items{{1, "ClipActionEndFlag", 14, 15}};
    EXPECT_EQ(added, absolute(expected));
    EXPECT_EQ(decodeComplete(tag::PlaceObject2, data, 0, 5).next, kDataStart + 16);
}

TEST(Avm1ClipActions, APlaceObject2WithoutClipActionsGetsNothingMore) {
    // A name whose bytes would read as clip action records if they were looked for.
    Bytes data{0x20, 0x01, 0x00, 'a', 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07};
    EXPECT_TRUE(itemsAfterTheExactOnes(tag::PlaceObject2, Bytes(data.begin(), data.begin() + 5), 6).empty());
    EXPECT_TRUE(itemsAfterTheExactOnes(tag::PlaceObject2, data, 6).empty());
}

// PlaceObject3 and later call readClipActions for the whole CLIPACTIONS record.
TEST(Avm1ClipActions, ReadClipActionsShowsTheWholeRecord) {
    Bytes data{/* reserved */ 0x00, 0x00, /* all */ 0x00, 0x01, 0x00, 0x00,
               /* Data */ 0x00, 0x01, 0x00, 0x00, /* size */ 0x01, 0x00, 0x00, 0x00, 0x06,
               /* end */ 0x00, 0x00, 0x00, 0x00, /* after */ 0x07};
    Bytes buffer = join({{'F', 'W', 'S', 8, 0, 0, 0}, data});
    RecordingEngine engine(buffer);
    ItemHandle parent = engine.addTagData(kDataStart, static_cast<uint32_t>(buffer.size()) - 1, 70);
    tagloom::DecodeContext context(&engine, tagloom::itemBudget(64), tagweave::completeProfile());
    uint32_t next = tagweave::readClipActions(context, parent, kDataStart, kDataStart + 19);
    EXPECT_EQ(next, kDataStart + 19);
    Items expected = Items{{1, "Clip Actions", 0, 18}, {2, "Reserved (0)", 0, 1}} +
                     clipEventFlags(2, 2, "AllEventFlags", {0x00, 0x01, 0x00, 0x00}) +
                     Items{{2, "ClipActionRecord", 6, 14}} + clipEventFlags(3, 6, "EventFlags", {0x00, 0x01, 0x00, 0x00}) +
                     Items{{3, "ActionRecordSize (1)", 10, 13}} + bareRecord("Play", 14, 3) +
                     Items{{2, "ClipActionEndFlag", 15, 18}};
    EXPECT_EQ(engine.tree(parent), absolute(expected));
}

// ---- DefineButton2's condition actions ----

// ButtonId, TrackAsMenu, the action offset, one button record and its end flag: the
// condition actions begin at 13.
Bytes buttonHead(uint8_t actionOffset) {
    return {0x01, 0x00, 0x00, actionOffset, 0x00, /* record */ 0x0F, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, /* end */ 0x00};
}

Items conditions(int64_t at, std::initializer_list<std::string> firstByte, std::initializer_list<std::string> secondByte) {
    return onByte(2, at, firstByte) + onByte(2, at + 1, secondByte);
}

TEST(Avm1ButtonActions, ConditionActionsFollowTheButtonRecords) {
    Bytes data = join({buttonHead(10),
                       {/* size */ 0x06, 0x00, 0b0000'1000, 0x00, 0x06, 0x00,
                        /* last */ 0x00, 0x00, 0x00, /* key 13, OverDownToIdle */ 0b0001101'1, 0x07, 0x00}});
    std::vector<Item> added = itemsAfterTheExactOnes(tag::DefineButton2, data);
    Items expected =
        Items{{1, "ButtonCondAction", 13, 18}, {2, "CondActionSize (6)", 13, 14}} +
        conditions(15,
                   {"CondIdleToOverDown (0)", "CondOutDownToIdle (0)", "CondOutDownToOverDown (0)",
                    "CondOverDownToOutDown (0)", "CondOverDownToOverUp (1)", "CondOverUpToOverDown (0)",
                    "CondOverUpToIdle (0)", "CondIdleToOverUp (0)"},
                   {"CondKeyPress (0)", "CondOverDownToIdle (0)"}) +
        bareRecord("Play", 17, 2) + bareRecord("None", 18, 2) +
        Items{{1, "ButtonCondAction", 19, 24}, {2, "CondActionSize (0)", 19, 20}} +
        conditions(21,
                   {"CondIdleToOverDown (0)", "CondOutDownToIdle (0)", "CondOutDownToOverDown (0)",
                    "CondOverDownToOutDown (0)", "CondOverDownToOverUp (0)", "CondOverUpToOverDown (0)",
                    "CondOverUpToIdle (0)", "CondIdleToOverUp (0)"},
                   {"CondKeyPress (13)", "CondOverDownToIdle (1)"}) +
        bareRecord("Stop", 23, 2) + bareRecord("None", 24, 2);
    EXPECT_EQ(added, absolute(expected));
    EXPECT_EQ(decodeComplete(tag::DefineButton2, data).next, kDataStart + 25);
}

TEST(Avm1ButtonActions, AButtonWithoutActionsGetsNothingMore) {
    // Bytes after the end flag are not actions when the action offset is 0.
    EXPECT_TRUE(itemsAfterTheExactOnes(tag::DefineButton2, join({buttonHead(0), {0x00, 0x00, 0x08, 0x00, 0x06}})).empty());
    EXPECT_TRUE(itemsAfterTheExactOnes(tag::DefineButton2, buttonHead(0)).empty());
}

// ---- Malformed inputs ----

TEST(Avm1Malformed, DefinedOutcomes) {
    expectAvmCases({
        // The fixed fields are read as the format lays them out, as the exact decoders
        // read theirs; the parameters are counted but stop at the record's end.
        {"DefineFunction2 declaring 255 parameters in 3 bytes",
         tag::DoAction,
         {0x8E, 0x03, 0x00, 0x00, 0xFF, 0x00, /* next record */ 0x06, 0x07, 0x00, 0x00, 0x00},
         recordHead("Unknow Action", 0, 3) +
             Items{{3, "FunctionName", 3, 3}, {3, "NumParams (255)", 4, 5}, {3, "RegisterCount (6)", 6, 6}} +
             onByte(3, 7,
                    {"PreloadParentFlag (0)", "PreloadRootFlag (0)", "SuppressSuperFlag (0)", "PreloadSuperFlag (0)",
                     "SuppressArgumentsFlag (0)", "PreloadArgumentsFlag (1)", "SuppressThisFlag (1)",
                     "PreloadThisFlag (1)"}) +
             onByte(3, 8, {"Reserved (0)", "PreloadGlobalFlag (0)"}) + Items{{3, "CodeSize (0)", 9, 10}} +
             bareRecord("Play", 6) + bareRecord("Stop", 7) + bareRecord("None", 8) + bareRecord("None", 9) +
             bareRecord("None", 10),
         11},
        {"DefineFunction2 parameters cut off by the end of the file",
         tag::DoAction,
         {0x8E, 0x40, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01, 'a'},
         recordHead("Unknow Action", 0, 0x40) +
             Items{{3, "FunctionName", 3, 3}, {3, "NumParams (9)", 4, 5}, {3, "RegisterCount (0)", 6, 6}} +
             noFunctionFlags(7) +
             Items{{3, "Parameters", 9, 11},
                   {4, "Parameter0", 9, 11},
                   {5, "Register (1)", 9, 9},
                   {5, "ParamName", 10, 11},
                   {3, "CodeSize (0)", 12, 13}},
         0x43, 11},
        {"a Try whose record holds its flags only",
         tag::DoAction,
         {0x8F, 0x01, 0x00, 0b00000'0'0'0, 0x06},
         recordHead("Unknow Action", 0, 1) +
             onByte(3, 3, {"Reserved (0)", "CatchInRegisterFlag (0)", "FinallyBlockFlag (0)", "CatchBlockFlag (0)"}) +
             Items{{3, "TrySize (6)", 4, 5}, {3, "CatchSize (0)", 6, 7}, {3, "FinallySize (0)", 8, 9},
                   {3, "CatchName", 10, 10}, {3, "TryBlock", 4, 9}} +
             bareRecord("Play", 4),
         5},
        {"a Try whose blocks run past the tag keep their declared sizes",
         tag::DoAction,
         {0x8F, 0x08, 0x00, 0b00000'1'1'1, 0xFF, 0x7F, 0x10, 0x00, 0x20, 0x00, 0x00, 0x06},
         recordHead("Unknow Action", 0, 8) +
             onByte(3, 3, {"Reserved (0)", "CatchInRegisterFlag (1)", "FinallyBlockFlag (1)", "CatchBlockFlag (1)"}) +
             Items{{3, "TrySize (32767)", 4, 5},
                   {3, "CatchSize (16)", 6, 7},
                   {3, "FinallySize (32)", 8, 9},
                   {3, "CatchRegister (0)", 10, 10},
                   {3, "TryBlock", 11, 11 + 32766},
                   {3, "CatchBlock", 11 + 32767, 11 + 32767 + 15},
                   {3, "FinallyBlock", 11 + 32767 + 16, 11 + 32767 + 16 + 31}} +
             bareRecord("Play", 11),
         12},
        {"a clip action record whose size runs past the tag: its actions stop at the tag's end",
         tag::PlaceObject2,
         join({kPlaceClipActionsHead, {0x00, 0x00, 0x00, 0x00},
               {/* Load */ 0x01, 0x00, 0x00, 0x00, /* size */ 0x00, 0x10, 0x00, 0x00, 0x06, 0x07,
                /* after the tag */ 0x06, 0x06}}),
         Items{{1, "ClipActionRecord", 9, 9 + 8 + 0x1000 - 1}} +
             clipEventFlags(2, 9, "EventFlags", {0x01, 0x00, 0x00, 0x00}) +
             Items{{2, "ActionRecordSize (4096)", 13, 16}} + bareRecord("Play", 17, 2) + bareRecord("Stop", 18, 2) +
             Items{{1, "ClipActionEndFlag missing", 9 + 8 + 0x1000, 9 + 8 + 0x1000 - 1}},
         9 + 8 + 0x1000, 19, 6, true},
        {"clip actions that end with the tag, without their end flag",
         tag::PlaceObject2,
         join({kPlaceClipActionsHead, {0x00, 0x00, 0x00, 0x00}, {0x07, 0x07}}),
         Items{{1, "ClipActionEndFlag missing", 9, 8}}, 9, 9, 6, true},
        {"a condition action whose size runs past the tag",
         tag::DefineButton2,
         join({buttonHead(10), {0x00, 0x01, 0x00, 0x00, 0x06, /* after the tag */ 0x07}}),
         Items{{1, "ButtonCondAction", 13, 13 + 255}, {2, "CondActionSize (256)", 13, 14}} +
             conditions(15,
                        {"CondIdleToOverDown (0)", "CondOutDownToIdle (0)", "CondOutDownToOverDown (0)",
                         "CondOverDownToOutDown (0)", "CondOverDownToOverUp (0)", "CondOverUpToOverDown (0)",
                         "CondOverUpToIdle (0)", "CondIdleToOverUp (0)"},
                        {"CondKeyPress (0)", "CondOverDownToIdle (0)"}) +
             bareRecord("Play", 17, 2),
         13 + 256, 18, kFileVersion, true},
        {"a condition action whose size does not cover its header ends the list",
         tag::DefineButton2,
         join({buttonHead(10), {0x02, 0x00, 0x00, 0x00, 0x06, 0x07}}),
         Items{{1, "ButtonCondAction", 13, 18}, {2, "CondActionSize (2)", 13, 14}} +
             conditions(15,
                        {"CondIdleToOverDown (0)", "CondOutDownToIdle (0)", "CondOutDownToOverDown (0)",
                         "CondOverDownToOutDown (0)", "CondOverDownToOverUp (0)", "CondOverUpToOverDown (0)",
                         "CondOverUpToIdle (0)", "CondIdleToOverUp (0)"},
                        {"CondKeyPress (0)", "CondOverDownToIdle (0)"}) +
             bareRecord("Play", 17, 2) + bareRecord("Stop", 18, 2),
         19, 0, kFileVersion, true},
    });
}

// Large runs of the smallest records each structure allows, with counts and sizes at
// their largest: the decode ends, adds a number of items linear in the data, and never
// needs the emitter's budget.
TEST(Avm1Malformed, HostileRunsStayLinear) {
    auto repeated = [](const Bytes& pattern, size_t times) {
        Bytes all;
        for (size_t i = 0; i < times; ++i) all.insert(all.end(), pattern.begin(), pattern.end());
        return all;
    };
    struct Hostile {
        const char* name;
        uint32_t code;
        Bytes data;
        uint8_t version;
    };
    const Hostile cases[] = {
        {"DefineFunction2 records of no data", tag::DoAction, repeated({0x8E, 0x00, 0x00}, 20000), 10},
        {"DefineFunction2 with 65535 parameters of two bytes",
         tag::DoAction, join({{0x8E, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00}, Bytes(65535, 0x00)}), 10},
        {"Try records of no data, their blocks 65535 bytes long", tag::DoAction,
         repeated({0x8F, 0x00, 0x00, 0xFF, 0xFF, 0xFF}, 10000), 10},
        {"DoInitAction of GetURL2 records of no data", tag::DoInitAction,
         join({{0x01, 0x00}, repeated({0x9A, 0x00, 0x00}, 20000)}), 10},
        {"clip action records of no actions", tag::PlaceObject2,
         join({kPlaceClipActionsHead, {0x00, 0x00, 0xFF, 0xFF}, repeated({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 8000)}), 6},
        {"a clip action record of the largest size", tag::PlaceObject2,
         join({kPlaceClipActionsHead, {0x00, 0x00, 0xFF, 0xFF}, {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x06}}), 6},
        {"condition actions of no actions", tag::DefineButton2,
         join({buttonHead(10), repeated({0x04, 0x00, 0xFF, 0xFF}, 16000)}), 10},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = decodeComplete(c.code, c.data, 0, c.version);
        EXPECT_LE(opened.items.size(), 8 * c.data.size() + 64);
        EXPECT_GE(opened.next, kDataStart + std::min<size_t>(c.data.size(), 8));
        EXPECT_TRUE(itemsNamed(opened.items, "Too many items: decoding stops here").empty());
    }
}

// ---- Real files ----

// Opens a corpus tag with the complete plug-in's decoder, on one engine per file.
class CorpusOpener {
public:
    std::vector<Item> open(const CorpusTag& tag) {
        RecordingEngine& engine = engines_.try_emplace(tag.file, tag.file->bytes).first->second;
        return engine.tree(openTag(engine, tag.code, tag.dataStart, tag.length, tagweave::completeProfile()));
    }

private:
    std::map<const CorpusFile*, RecordingEngine> engines_;
};

bool handMade(const CorpusTag& tag) { return tag.file->path.find("/edge/") != std::string::npos; }

// Where the items at depth 1 stop tiling the data from `from`: each begins where the
// one before it ended. Returns the offset after the last one.
uint64_t tiledEnd(const std::vector<Item>& items, uint64_t from) {
    uint64_t next = from;
    for (const Item& item : items) {
        if (item.depth != 1) continue;
        EXPECT_EQ(item.start, next) << item;
        EXPECT_NE(item.name, "Too many items: decoding stops here");
        next = uint64_t{item.end} + 1;
    }
    return next;
}

// In every well-formed file the action records of a DoAction, and those of a
// DoInitAction after its sprite id, end exactly at the end of the tag's data. The
// hand-made framing cases in edge/ end records past it on purpose.
TEST(Avm1InTheCorpus, ActionRecordsEndExactlyAtTheEndOfTheirTag) {
    CorpusOpener opener;
    std::map<uint32_t, int> tagsSeen;
    for (const CorpusTag& tag : corpusTagsWithData({tag::DoAction, tag::DoInitAction})) {
        if (handMade(tag)) continue;
        SCOPED_TRACE(where(tag));
        std::vector<Item> items = opener.open(tag);
        uint64_t first = tag.dataStart;
        if (tag.code == tag::DoInitAction) {
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(items[0].name.rfind("SpriteID (", 0), 0u) << items[0];
            items.erase(items.begin());
            first += 2;
        }
        uint64_t end = uint64_t{tag.dataStart} + tag.length;
        EXPECT_EQ(tiledEnd(items, first), end);
        // The blocks of Try and the code of functions lie inside the tag too.
        for (const Item& item : items) EXPECT_LT(item.end, end) << item;
        ++tagsSeen[tag.code];
    }
    EXPECT_GT(tagsSeen[tag::DoAction], 100);
    EXPECT_GT(tagsSeen[tag::DoInitAction], 10);
}

// The fields of each action decoded here fill its record's data exactly in real
// files: every layout, flag word and optional field is read as writers wrote it.
TEST(Avm1InTheCorpus, ActionFieldsFillTheirRecords) {
    const std::set<uint8_t> decodedHere{0x87, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x94, 0x9A, 0x9F};
    const std::set<std::string> blocks{"TryBlock", "CatchBlock", "FinallyBlock"};
    CorpusOpener opener;
    std::map<uint8_t, int> records;
    const std::set<uint32_t> codes{tag::DoAction, tag::DoInitAction, tag::PlaceObject2, tag::DefineButton2};
    for (const CorpusTag& tag : corpusTagsWithData(codes)) {
        if (handMade(tag)) continue;
        SCOPED_TRACE(where(tag));
        std::vector<Item> items = opener.open(tag);
        for (size_t i = 0; i + 3 < items.size(); ++i) {
            if (items[i + 1].name != "ActionCode" || items[i + 3].name != "ActionData") continue;
            uint8_t code = tag.file->bytes[items[i].start];
            if (!decodedHere.count(code)) continue;
            const Item& data = items[i + 3];
            uint64_t fieldsEnd = data.start;
            for (size_t j = i + 4; j < items.size() && items[j].depth > data.depth; ++j) {
                if (items[j].depth != data.depth + 1 || blocks.count(items[j].name)) continue;
                EXPECT_LE(items[j].start, fieldsEnd) << items[j] << " leaves a gap";
                fieldsEnd = std::max<uint64_t>(fieldsEnd, uint64_t{items[j].end} + 1);
            }
            EXPECT_EQ(fieldsEnd, uint64_t{data.end} + 1) << items[i];
            ++records[code];
        }
    }
    EXPECT_GT(records[0x8E], 100); // DefineFunction2
    for (uint8_t code : {0x87, 0x8B, 0x8C, 0x8D, 0x8F, 0x9A, 0x9F}) EXPECT_GT(records[code], 0) << int{code};
}

// PlaceObject2's clip actions end with their end flag on the tag's last bytes, and a
// DefineButton2's condition actions run to the tag's end. fh_buttons_v3.swf has a
// condition action size that its writer got wrong (see the corpus README).
TEST(Avm1InTheCorpus, ClipAndButtonActionsEndAtTheEndOfTheirTag) {
    CorpusOpener opener;
    int clipActions = 0, buttonActions = 0;
    for (const CorpusTag& tag : corpusTagsWithData({tag::PlaceObject2, tag::DefineButton2})) {
        const uint8_t* data = tag.file->bytes.data() + tag.dataStart;
        // PlaceFlagHasClipActions, or an action offset other than 0.
        bool hasActions = tag.code == tag::PlaceObject2 ? (data[0] & 0x80) != 0 : tag.length >= 5 && (data[3] | data[4]) != 0;
        if (!hasActions || tag.file->path.find("fh_buttons_v3") != std::string::npos) continue;
        SCOPED_TRACE(where(tag));
        std::vector<Item> items = opener.open(tag);
        std::vector<Item> top;
        for (const Item& item : items)
            if (item.depth == 1) top.push_back(item);
        ASSERT_FALSE(top.empty());
        EXPECT_EQ(uint64_t{top.back().end} + 1, uint64_t{tag.dataStart} + tag.length) << top.back();
        if (tag.code == tag::PlaceObject2) {
            EXPECT_EQ(top.back().name, "ClipActionEndFlag");
            ++clipActions;
        } else {
            EXPECT_EQ(top.back().name, "ButtonCondAction");
            ++buttonActions;
        }
    }
    EXPECT_GT(clipActions, 10);
    EXPECT_GT(buttonActions, 3);
}

// The blocks of a Try are runs of the records that follow it: in real files each
// begins and ends on a record boundary.
TEST(Avm1InTheCorpus, TryBlocksFallOnRecordBoundaries) {
    const std::set<std::string> blockNames{"TryBlock", "CatchBlock", "FinallyBlock"};
    CorpusOpener opener;
    int blocks = 0;
    for (const CorpusTag& tag : corpusTagsWithData({tag::DoAction, tag::DoInitAction})) {
        if (handMade(tag)) continue;
        SCOPED_TRACE(where(tag));
        std::vector<Item> items = opener.open(tag);
        std::set<uint64_t> boundaries{uint64_t{tag.dataStart} + tag.length};
        for (const Item& item : items)
            if (item.depth == 1) boundaries.insert(item.start);
        for (const Item& item : items) {
            if (!blockNames.count(item.name)) continue;
            EXPECT_TRUE(boundaries.count(item.start)) << item;
            EXPECT_TRUE(boundaries.count(uint64_t{item.end} + 1)) << item;
            ++blocks;
        }
    }
    EXPECT_GE(blocks, 2);
}

} // namespace
