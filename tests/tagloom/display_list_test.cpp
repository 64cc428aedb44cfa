// Display-list and control tags: RemoveObject, SetBackgroundColor, PlaceObject2 with
// its clip actions header, RemoveObject2, FrameLabel and ExportAssets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "corpus.h"
#include "decode_tag.h"
#include "opened_tag.h"
#include "tag_table.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {

// The eight flag items of a PlaceObject2 flag byte, all over its first byte.
Items placeFlags(uint8_t flags) {
    // The names run from bit 7 down to bit 0, so names[7 - bit] puts PlaceFlagHasClipActions on
    // the top bit and PlaceFlagMove on bit 0. Every row has depth 1 and spans byte 0 only. For
    // 0x22 the loop gives PlaceFlagHasName(1) from bit 5 and PlaceFlagHasCharacter(1) from bit 1,
    // and (0) for the other six.
    const char* names[] = {"PlaceFlagHasClipActions", "PlaceFlagHasClipDepth",      "PlaceFlagHasName",
                           "PlaceFlagHasRatio",       "PlaceFlagHasColorTransform", "PlaceFlagHasMatrix",
                           "PlaceFlagHasCharacter",   "PlaceFlagMove"};
    Items items;
    for (int bit = 7; bit >= 0; --bit)
        items.push_back({1, std::string(names[7 - bit]) + "(" + std::to_string(flags >> bit & 1) + ")", 0, 0});
    return items;
}

// A clip actions header after a flag byte and a depth, in a file of version 6 or later:
// six zero bytes, four of them event flags, all 21 rows.
const Items kFourByteClipActionsAt3{
    {1, "Clip Actions", 3, 3},
    {2, "Reserved", 3, 4},
    {2, "AllEventFlags", 5, 8},
    {3, "ClipEventKeyUp(0)", 5, 5},
    {3, "ClipEventKeyDown(0)", 5, 5},
    {3, "ClipEventMouseUp(0)", 5, 5},
    {3, "ClipEventMouseDown(0)", 5, 5},
    {3, "ClipEventMouseMove(0)", 5, 5},
    {3, "ClipEventUnload(0)", 5, 5},
    {3, "ClipEventEnterFrame(0)", 5, 5},
    {3, "ClipEventLoad(0)", 5, 5},
    {3, "ClipEventDragOver(0)", 5, 6},
    {3, "ClipEventRollOut(0)", 6, 6},
    {3, "ClipEventRollOver(0)", 6, 6},
    {3, "ClipEventReleaseOutside(0)", 6, 6},
    {3, "ClipEventRelease(0)", 6, 6},
    {3, "ClipEventPress(0)", 6, 6},
    {3, "ClipEventInitialize(0)", 6, 6},
    {3, "ClipEventData(0)", 6, 6},
    {3, "Reserved(0)", 6, 7},
    {3, "ClipEventConstruct(0)", 7, 7},
    {3, "ClipEventKeyPress(0)", 7, 7},
    {3, "ClipEventDragOut(0)", 7, 7},
    {3, "Reserved(0)", 7, 8},
};

// Before version 6 the flags are two bytes: the first 16 rows.
Items twoByteClipActionsAt3() {
    // Keeps the three header rows (Clip Actions, Reserved, AllEventFlags) and the 16 event rows
    // from ClipEventKeyUp to ClipEventData, which lie in bytes 5 and 6. The last five rows, which
    // reach into bytes 7 and 8, are dropped. The version 5 case of DecodeFieldByField reads the
    // same nine bytes as the version 6 and 7 cases, and gets these rows instead.
    Items items(kFourByteClipActionsAt3.begin(), kFourByteClipActionsAt3.begin() + 3 + 16);
    // The copy keeps the array's order, so index 2 is AllEventFlags; it now spans only bytes 5 and
    // 6 instead of 5 to 8.
    items[2].end = 6; // "AllEventFlags"
    return items;
}

// Each case gives a name, a tag code, the tag data, the expected rows as depth, name, first and
// last byte (inclusive), and then a closing offset. Except in the clip actions cases, that offset
// is one past the last row's end: 4 after Depth at 2..3. RemoveObject with a single byte still
// yields both fields at 0..1 and 2..3, so its rows follow the fixed layout and not the data's
// size. ExportAssets with a count of 5 and no pairs shows only the count row, so pairs are read
// while data remains and not by the count.
TEST(DisplayListTags, DecodeFieldByField) {
    // Flag 0x06 sets HasMatrix and HasCharacter, so Depth at 1..2 is followed by CharacterId at
    // 3..4 and an empty one-byte matrix at 5. In the alpha case, 0x38 sets Name, Ratio and
    // ColorTransform. The transform packs 1+1+4 header bits and four 8-bit add terms, 38 bits in
    // all, so it fills bytes 3..7, Ratio lands at 8..9 and Name at 10..11. With 0x7E the optional
    // fields come as character, matrix, colour transform, ratio, name and clip depth.
    expectTagCases({
        {"RemoveObject", tag::RemoveObject, {0x01, 0x00, 0x02, 0x00}, {{1, "CharacterId", 0, 1}, {1, "Depth", 2, 3}}, 4},
        {"RemoveObject shorter than its layout", tag::RemoveObject, {0x01}, {{1, "CharacterId", 0, 1}, {1, "Depth", 2, 3}}, 4},
        {"SetBackgroundColor",
         tag::SetBackgroundColor,
         {0x10, 0x20, 0x30},
         {{1, "Red", 0, 0}, {1, "Green", 1, 1}, {1, "Blue", 2, 2}}, 3},
        {"RemoveObject2", tag::RemoveObject2, {0x01, 0x00}, {{1, "Depth", 0, 1}}, 2},
        {"FrameLabel covers the whole data", tag::FrameLabel, {'f', 'r', 'a', 'm', 'e', 0x00}, {{1, "FrameLabel", 0, 5}}, 6},
        {"ExportAssets pairs, counted by the data length",
         tag::ExportAssets,
         {0x02, 0x00, /* id */ 0x01, 0x00, 'a', 0x00, /* id */ 0x02, 0x00, 'b', 'c', 0x00},
         {{1, "Number of assets to export", 0, 1},
          {1, "Character ID to export (0)", 2, 3},
          {1, "Identifier for exported character", 4, 5},
          {1, "Character ID to export (1)", 6, 7},
          {1, "Identifier for exported character", 8, 10}}, 11},
        {"ExportAssets with a count only", tag::ExportAssets, {0x05, 0x00}, {{1, "Number of assets to export", 0, 1}}, 2},
        {"PlaceObject2 with a character and a matrix",
         tag::PlaceObject2,
         {0x06, /* depth */ 0x01, 0x00, /* character */ 0x02, 0x00, /* matrix */ 0x00},
         Items{{1, "PlaceFlagHasClipActions(0)", 0, 0},
                           {1, "PlaceFlagHasClipDepth(0)", 0, 0},
                           {1, "PlaceFlagHasName(0)", 0, 0},
                           {1, "PlaceFlagHasRatio(0)", 0, 0},
                           {1, "PlaceFlagHasColorTransform(0)", 0, 0},
                           {1, "PlaceFlagHasMatrix(1)", 0, 0},
                           {1, "PlaceFlagHasCharacter(1)", 0, 0},
                           {1, "PlaceFlagMove(0)", 0, 0},
                           {1, "Depth", 1, 2},
                           {1, "CharacterId", 3, 4}} +
             emptyMatrix(1, 5), 6},
        {"PlaceObject2 moving a depth only", tag::PlaceObject2, {0x01, 0x01, 0x00}, placeFlags(0x01) + Items{{1, "Depth", 1, 2}}, 3},
        {"PlaceObject2 with an empty name",
         tag::PlaceObject2,
         {0x22, 0x01, 0x00, 0x02, 0x00, 0x00},
         placeFlags(0x22) + Items{{1, "Depth", 1, 2}, {1, "CharacterId", 3, 4}, {1, "Name", 5, 5}}, 6},
        {"PlaceObject2 with a colour transform before the ratio",
         tag::PlaceObject2,
         {0x18, 0x01, 0x00, /* colour transform */ 0x00, /* ratio */ 0x07, 0x00},
         placeFlags(0x18) + Items{{1, "Depth", 1, 2}} + emptyColorTransform(1, 3) + Items{{1, "Ratio", 4, 5}}, 6},
        {"PlaceObject2's colour transform carries alpha: the ratio and name follow its fourth term",
         tag::PlaceObject2,
         join({{0x38, 0x01, 0x00},
               BitWriter().bits(1, 1).bits(0, 1).bits(8, 4).signedBits(10, 8).signedBits(20, 8).signedBits(30, 8)
                   .signedBits(-128, 8).bytes(),
               {/* ratio */ 0x05, 0x00, /* name */ 'a', 0x00}}),
         placeFlags(0x38) + Items{{1, "Depth", 1, 2},
                                              {1, "ColorTransformWithAlpha", 3, 3},
                                              {2, "HasAddTerms(1)", 3, 3},
                                              {2, "HasMultTerms(0)", 3, 3},
                                              {2, "Bits in each value field(8)", 3, 3},
                                              {2, "RedAddTerm(10)", 4, 4},
                                              {2, "GreenAddTerm(20)", 5, 5},
                                              {2, "BlueAddTerm(30)", 6, 6},
                                              {2, "AlphaAddTerm(-128)", 7, 7},
                                              {1, "Ratio", 8, 9},
                                              {1, "Name", 10, 11}}, 12},
        {"PlaceObject2 fields in their fixed order",
         tag::PlaceObject2,
         {0x7E, 0x01, 0x00, /* character */ 0x02, 0x00, /* matrix */ 0x00, /* colour transform */ 0x00,
          /* ratio */ 0x03, 0x00, /* name */ 'n', 0x00, /* clip depth */ 0x04, 0x00},
         placeFlags(0x7E) + Items{{1, "Depth", 1, 2}, {1, "CharacterId", 3, 4}} + emptyMatrix(1, 5) +
             emptyColorTransform(1, 6) + Items{{1, "Ratio", 7, 8}, {1, "Name", 9, 10}, {1, "Clip depth", 11, 12}},
         13},
        {"clip actions header in a version 6 file",
         tag::PlaceObject2,
         {0x80, 0x01, 0x00, 0, 0, 0, 0, 0, 0},
         placeFlags(0x80) + Items{{1, "Depth", 1, 2}} + kFourByteClipActionsAt3, 8, 0, 6},
        {"clip actions header in a version 5 file",
         tag::PlaceObject2,
         {0x80, 0x01, 0x00, 0, 0, 0, 0, 0, 0},
         placeFlags(0x80) + Items{{1, "Depth", 1, 2}} + twoByteClipActionsAt3(), 6, 0, 5},
        {"clip actions header in a version 7 file",
         tag::PlaceObject2,
         {0x80, 0x01, 0x00, 0, 0, 0, 0, 0, 0},
         placeFlags(0x80) + Items{{1, "Depth", 1, 2}} + kFourByteClipActionsAt3, 8, 0, 7},
    });
}

// Each clip event shows its own bit, each byte read from its most significant bit
// down; files before version 6 have two bytes of flags.
TEST(DisplayListTags, ClipEventsReadTheirBitsInTheFormatsOrder) {
    // version is the file version passed to openBody, flags are the event-flag bytes appended
    // after the header, and items are the expected names of the depth-3 rows in order.
    struct EventCase {
        const char* name;
        uint8_t version;
        Bytes flags;
        std::vector<std::string> items;
    };
    // Worked numbers for the second case. 0xA5 is 10100101, which gives KeyUp, MouseUp, Unload and
    // Load. 0x3C gives RollOver, ReleaseOutside, Release and Press. In 0x0D the top five bits form
    // Reserved(1) and the low three give Construct(1), KeyPress(0) and DragOut(1). The fourth byte
    // is a single Reserved field read whole, so 0x81 becomes 129. The version 5 case reads only
    // the first two bytes as flags, so its 0xFF bytes produce no rows.
    const EventCase cases[] = {
        {"Unload, EnterFrame and Load",
         6,
         {0x07, 0x00, 0x00, 0x00},
         {"ClipEventKeyUp(0)", "ClipEventKeyDown(0)", "ClipEventMouseUp(0)", "ClipEventMouseDown(0)",
          "ClipEventMouseMove(0)", "ClipEventUnload(1)", "ClipEventEnterFrame(1)", "ClipEventLoad(1)",
          "ClipEventDragOver(0)", "ClipEventRollOut(0)", "ClipEventRollOver(0)", "ClipEventReleaseOutside(0)",
          "ClipEventRelease(0)", "ClipEventPress(0)", "ClipEventInitialize(0)", "ClipEventData(0)", "Reserved(0)",
          "ClipEventConstruct(0)", "ClipEventKeyPress(0)", "ClipEventDragOut(0)", "Reserved(0)"}},
        {"a pattern in every byte",
         8,
         {0xA5, 0x3C, 0x0D, 0x81},
         {"ClipEventKeyUp(1)", "ClipEventKeyDown(0)", "ClipEventMouseUp(1)", "ClipEventMouseDown(0)",
          "ClipEventMouseMove(0)", "ClipEventUnload(1)", "ClipEventEnterFrame(0)", "ClipEventLoad(1)",
          "ClipEventDragOver(0)", "ClipEventRollOut(0)", "ClipEventRollOver(1)", "ClipEventReleaseOutside(1)",
          "ClipEventRelease(1)", "ClipEventPress(1)", "ClipEventInitialize(0)", "ClipEventData(0)", "Reserved(1)",
          "ClipEventConstruct(1)", "ClipEventKeyPress(0)", "ClipEventDragOut(1)", "Reserved(129)"}},
        {"two bytes before version 6",
         5,
         {0xA5, 0x3C, 0xFF, 0xFF},
         {"ClipEventKeyUp(1)", "ClipEventKeyDown(0)", "ClipEventMouseUp(1)", "ClipEventMouseDown(0)",
          "ClipEventMouseMove(0)", "ClipEventUnload(1)", "ClipEventEnterFrame(0)", "ClipEventLoad(1)",
          "ClipEventDragOver(0)", "ClipEventRollOut(0)", "ClipEventRollOver(1)", "ClipEventReleaseOutside(1)",
          "ClipEventRelease(1)", "ClipEventPress(1)", "ClipEventInitialize(0)", "ClipEventData(0)"}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items =
            openBody(tag::PlaceObject2, join({{0x80, 0x01, 0x00, /* reserved */ 0x00, 0x00}, c.flags}), 0, SIZE_MAX,
                     c.version)
                .items;
        std::vector<std::string> flags;
        for (const Item& item : items)
            if (item.depth == 3) flags.push_back(item.name);
        EXPECT_EQ(flags, c.items);
    }
}

// Strings and fields cut off by the end of the file: bytes past the end read as zeros,
// so a string ends at the file's size, and the pairs of ExportAssets stop there.
TEST(DisplayListTags, DataCutOffByTheEndOfTheFile) {
    // The closing offset is one past the last row even where that row lies beyond the data. Six
    // bytes ending in 'a','b' give an identifier ending at 6, where the zero is read past the end.
    // With data {1,0,1} the id covers byte 2 and an absent byte 3, and the identifier is a lone
    // zero at 4. Flags 0x60 set HasClipDepth and HasName, so after the unterminated name at 3..5 a
    // clip depth is still read at 6..7. A lone 0x04 still yields Depth and an empty matrix, all
    // past the data.
    expectTagCases({
        {"an exported identifier without its zero",
         tag::ExportAssets,
         {0x01, 0x00, 0x01, 0x00, 'a', 'b'},
         {{1, "Number of assets to export", 0, 1},
          {1, "Character ID to export (0)", 2, 3},
          {1, "Identifier for exported character", 4, 6}}, 7},
        {"an exported pair cut after its id",
         tag::ExportAssets,
         {0x01, 0x00, 0x01},
         {{1, "Number of assets to export", 0, 1},
          {1, "Character ID to export (0)", 2, 3},
          {1, "Identifier for exported character", 4, 4}}, 5},
        {"a PlaceObject2 name without its zero, then the fields it announces",
         tag::PlaceObject2,
         {0x60, 0x01, 0x00, 'n', 'a'},
         placeFlags(0x60) + Items{{1, "Depth", 1, 2}, {1, "Name", 3, 5}, {1, "Clip depth", 6, 7}}, 8},
        {"a PlaceObject2 flag byte alone", tag::PlaceObject2, {0x04},
         placeFlags(0x04) + Items{{1, "Depth", 1, 2}} +
             emptyMatrix(1, 3), 4},
    });
}

TEST(DisplayListTags, ExportedPairsStopAtTheEndOfTheFileWhateverTheDeclaredCount) {
    // Sixty-four bytes of 0x41 hold no zero byte, so any string read here can only end at the end
    // of the file.
    RecordingEngine engine(Bytes(64, 0x41)); // no zero anywhere
    // The tag starts at offset 10 with a declared length of 0xFFFF0000, far beyond the 64 bytes.
    // The count row takes 10..11 and one pair follows. Its identifier runs to 64, one past the
    // buffer's last byte, so no second pair fits, whatever count those bytes declare.
    std::vector<Item> items = engine.tree(openTag(engine, tag::ExportAssets, 10, 0xFFFF0000u));
    EXPECT_EQ(items, (std::vector<Item>{{1, "Number of assets to export", 10, 11},
                                        {1, "Character ID to export (0)", 12, 13},
                                        {1, "Identifier for exported character", 14, 64}}));
}

// Real files: no field of these tags reaches outside its tag data, and the strings of
// FrameLabel and ExportAssets end with it.
TEST(DisplayListTagsInTheCorpus, FieldsStayInsideTheTagData) {
    std::map<uint32_t, int> opened;
    std::map<const CorpusFile*, RecordingEngine> engines;
    for (const CorpusTag& tag :
         corpusTags({tag::RemoveObject, tag::SetBackgroundColor, tag::PlaceObject2, tag::RemoveObject2, tag::FrameLabel, tag::ExportAssets})) {
        SCOPED_TRACE(tag.file->path + " @" + std::to_string(tag.offset));
        // Each corpus file gets one engine, built on first use by try_emplace and reused for every
        // later tag of that file.
        RecordingEngine& engine = engines.try_emplace(tag.file, tag.file->bytes).first->second;
        std::vector<Item> items = engine.tree(openTag(engine, tag.code, tag.dataStart, tag.length));
        // The sum is computed in 64 bits so that dataStart plus length cannot wrap. Item ends are
        // inclusive, which is why the check below uses EXPECT_LT against this exclusive end.
        uint64_t dataEnd = uint64_t{tag.dataStart} + tag.length; // exclusive
        ASSERT_FALSE(items.empty());
        for (const Item& item : items) {
            EXPECT_GE(item.start, tag.dataStart) << item.name;
            EXPECT_LT(item.end, dataEnd) << item.name;
        }
        if (tag.code == tag::FrameLabel || tag.code == tag::ExportAssets) {
            // A string that ends the data has its terminating zero on the data's last byte, so the
            // last row ends exactly one before dataEnd.
            EXPECT_EQ(items.back().end + uint64_t{1}, dataEnd);
        }
        ++opened[tag.code];
    }
    // These floors require the corpus to hold each tag kind in number, so the bounds checks above
    // cannot pass on an empty set.
    EXPECT_GT(opened[tag::PlaceObject2], 1000);
    EXPECT_GT(opened[tag::RemoveObject], 0);
    EXPECT_GT(opened[tag::SetBackgroundColor], 100);
    EXPECT_GT(opened[tag::RemoveObject2], 10);
    EXPECT_GT(opened[tag::FrameLabel], 10);
    EXPECT_GT(opened[tag::ExportAssets], 10);
}

// With the colour transform read with its alpha terms, the fields after it are read
// from their own bytes, and a PlaceObject2 without clip actions ends with its tag.
TEST(DisplayListTagsInTheCorpus, EveryPlaceObject2WithoutClipActionsEndsWithItsTag) {
    size_t checked = 0, withColorTransform = 0;
    for (const CorpusTag& tag : corpusTags({tag::PlaceObject2})) {
        // The flag byte is read only when the tag has data. Tags with no data, or with
        // PlaceFlagHasClipActions (0x80) set, are skipped, leaving only tags whose last field
        // should end with the data.
        uint8_t flags = tag.length ? tag.file->bytes[tag.dataStart] : 0;
        if (tag.length == 0 || flags & 0x80) continue;
        SCOPED_TRACE(tag.file->path + " @" + std::to_string(tag.offset));
        RecordingEngine engine(tag.file->bytes);
        // The data item spans from dataStart to its last byte, inclusive. decodePlaceObject2 is
        // called directly, with a context sized by itemBudget, so that its returned offset can be
        // compared with one past the tag's end.
        ItemHandle data = engine.addTagData(tag.dataStart, tag.dataStart + tag.length - 1, tag::PlaceObject2);
        tagloom::DecodeContext context(&engine, tagloom::itemBudget(tag.length));
        EXPECT_EQ(tagloom::decodePlaceObject2(context, data, tag.dataStart, tag.length), tag.dataStart + tag.length);
        ++checked;
        // 0x08 is PlaceFlagHasColorTransform. The floor below makes sure the colour transform with
        // alpha terms is decoded in many of the checked tags.
        if (flags & 0x08) ++withColorTransform;
    }
    EXPECT_GT(checked, 1000u);
    EXPECT_GT(withColorTransform, 200u);
}

// Movies of a player's test suite whose clip events are known from their purpose: the
// flags that are set, at the offset of their "AllEventFlags".
TEST(DisplayListTagsInTheCorpus, ClipEventFlagsOfMoviesWhoseEventsAreKnown) {
    struct KnownEvents {
        const char* movie;
        // The file offset at which that header's AllEventFlags row starts.
        uint32_t allEventFlags;
        std::set<std::string> set;
    };
    const std::string ming = "/from_gnash/misc-ming.all/";
    const KnownEvents known[] = {
        {"reverse_execute_PlaceObject2_test2/test.swf", 10918, {"ClipEventUnload(1)", "ClipEventLoad(1)"}},
        {"action_order/action_execution_order_test11/test.swf", 11171,
         {"ClipEventUnload(1)", "ClipEventEnterFrame(1)", "ClipEventLoad(1)"}},
        {"action_order/action_execution_order_test5/test.swf", 10599,
         {"ClipEventUnload(1)", "ClipEventEnterFrame(1)", "ClipEventLoad(1)", "ClipEventInitialize(1)"}},
        {"init_action/InitActionTest/test.swf", 10992,
         {"ClipEventLoad(1)", "ClipEventInitialize(1)", "ClipEventConstruct(1)"}},
        {"loop/loop_test5/test.swf", 10883, {"ClipEventConstruct(1)"}},
        {"loading/loadMovieTest/test.swf", 92684, {"ClipEventPress(1)"}},
    };
    // The key is the file path, then " @", then the row's start, so each clip actions header in
    // each file gets its own entry.
    std::map<std::string, std::vector<Item>> headers; // movie and offset -> the flag items
    for (const CorpusTag& tag : corpusTags({tag::PlaceObject2})) {
        // Only tags with PlaceFlagHasClipActions, 0x80 in their first data byte, carry these
        // headers.
        if (tag.length == 0 || !(tag.file->bytes[tag.dataStart] & 0x80)) continue;
        RecordingEngine engine(tag.file->bytes);
        std::vector<Item> items = engine.tree(openTag(engine, tag.code, tag.dataStart, tag.length));
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].name != "AllEventFlags") continue;
            // Byte 3 of the file is its version. The flags take four bytes from version 6 on and
            // two bytes before that: a row at 100 in a version 6 file ends at 103, and in a
            // version 5 file at 101.
            uint32_t lastByte = items[i].start + (tag.file->bytes[3] >= 6 ? 3 : 1);
            EXPECT_EQ(items[i].end, lastByte) << tag.file->path;
            std::vector<Item>& flags = headers[tag.file->path + " @" + std::to_string(items[i].start)];
            // The rows right after AllEventFlags that are deeper than it are its event flags; the
            // first row at its depth or above ends the run.
            for (size_t j = i + 1; j < items.size() && items[j].depth > items[i].depth; ++j) flags.push_back(items[j]);
            // The last flag must end on the header's last byte, so the flag rows cover exactly the
            // flag bytes.
            EXPECT_EQ(flags.back().end, lastByte) << tag.file->path;
        }
    }
    for (const KnownEvents& k : known) {
        std::string key;
        // Corpus paths carry a prefix before ming, so the key is found by substring. If several
        // keys match, the last one in the map's sorted order wins.
        for (const auto& header : headers)
            if (header.first.find(ming + k.movie + " @" + std::to_string(k.allEventFlags)) != std::string::npos)
                key = header.first;
        SCOPED_TRACE(key.empty() ? k.movie : key);
        // An empty key means that no header at that offset was found in that movie.
        ASSERT_FALSE(key.empty());
        std::set<std::string> set;
        for (const Item& flag : headers[key])
            if (flag.name.find("(0)") == std::string::npos) set.insert(flag.name);
        EXPECT_EQ(set, k.set);
    }
}

// Fields of PlaceObject2 tags in real movies, read with the values the format defines:
// a mirrored clip, and a colour transform with alpha whose ratio follows it.
TEST(DisplayListTagsInTheCorpus, PlacementsShowTheFormatsValues) {
    struct Placement {
        const char* movie;
        // Selects the PlaceObject2 tag whose data starts here, inside the movie whose path
        // contains movie. 0x7585 is 30085, so the colour transform row at 30103 lies 18 bytes into
        // that tag.
        uint32_t dataStart;
        std::vector<Item> expected; // among the tag's items
    };
    const Placement placements[] = {
        {"/freehep/fh_shapes_v7_550x400.swf", 496, {{2, "ScaleX = -65536", 501, 503}}},
        {"/ruffle/web/packages/demo/public/logo-anim.fws.swf",
         0x7585,
         {{1, "ColorTransformWithAlpha", 30103, 30103},
          {2, "AlphaMultTerm(256)", 30108, 30108},
          {2, "AlphaAddTerm(0)", 30113, 30113},
          {1, "Ratio", 30114, 30115}}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.movie);
        std::vector<Item> items;
        for (const CorpusTag& tag : corpusTags({tag::PlaceObject2})) {
            // A tag matches on a path substring and an exact data start. If several tags match,
            // items keeps the rows of the last one read.
            if (tag.file->path.find(p.movie) == std::string::npos || tag.dataStart != p.dataStart) continue;
            RecordingEngine engine(tag.file->bytes);
            items = engine.tree(openTag(engine, tag.code, tag.dataStart, tag.length));
        }
        for (const Item& item : p.expected)
            EXPECT_NE(std::find(items.begin(), items.end(), item), items.end()) << item;
    }
}

} // namespace
