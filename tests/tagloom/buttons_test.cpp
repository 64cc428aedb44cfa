// DefineButton2: header fields, button records with their matrix and colour transform,
// and the zero byte that ends the record list.
#include <gtest/gtest.h>

#include "corpus.h"
#include "decode_tag.h"
#include "opened_tag.h"
#include "swf_builder.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {


// ButtonId, TrackAsMenu and ActionOffset.
std::vector<Expected> header() { return {{1, "ButtonId", 0, 1}, {1, "TrackAsMenu", 2, 2}, {1, "ActionOffset", 3, 4}}; }

// A record at `at` whose matrix and colour transform are the single byte 0x00 each;
// `states` are the four state bits, hit test first.
Items plainRecord(int64_t at, const char* states) {
    auto state = [&](const char* label, int i) { return std::string(label) + "(" + states[i] + ")"; };
    return Items{{1, "ButtonRecord", at, at},
            {2, "ButtonReserved", at, at},
            {2, state("ButtonStateHitTest", 0), at, at},
            {2, state("ButtonStateDown", 1), at, at},
            {2, state("ButtonStateOver", 2), at, at},
            {2, state("ButtonStateUp", 3), at, at},
            {2, "CharacterID", at + 1, at + 2},
            {2, "PlaceDepth", at + 3, at + 4}} +
           emptyMatrix(2, at + 5) + emptyColorTransform(2, at + 6);
}

Bytes plainRecordBytes(uint8_t flags) { return {flags, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00}; }

const Bytes kHeader{0x01, 0x00, 0x00, 0x00, 0x00}; // id 1, not a menu, no actions

TEST(DefineButton2, DecodesRecordsUpToTheEndFlag) {
    // A record with a translation and a colour transform with 8-bit multiply terms, all
    // with their top bit set: negative.
    Bytes translated{0x08, 0x03, 0x00, 0x02, 0x00, // hit test only, character 3, depth 2
                     0x0A, 0x3E, 0x80};            // matrix: translate 5 bits, 3 and -3
    Bytes transform = BitWriter().bits(0, 1).bits(1, 1).bits(8, 4).bits(0x80, 8).bits(0x81, 8).bits(0x82, 8).bits(0xFF, 8)
                          .bytes();
    Bytes actions{0x00, 0x00, 0x08, 0x00, 0x07, 0x00}; // one condition with a Stop action
    std::vector<TagCase> cases = {
        {"one record showing in every state", tag::DefineButton2, join({kHeader, plainRecordBytes(0x0F), {0x00}}),
         concat({header(), plainRecord(5, "1111"), {{1, "CharacterEndFlag", 12, 12}}}), 13},
        {"state bits of 0x21; bit 5 only in the reserved byte before version 8", tag::DefineButton2,
         join({kHeader, plainRecordBytes(0x21), {0x00}}),
         concat({header(), plainRecord(5, "0001"), {{1, "CharacterEndFlag", 12, 12}}}), 13, 0, 7},
        {"a first byte of zero is the end flag of an empty list", tag::DefineButton2,
         join({kHeader, {0x00}, plainRecordBytes(0x0F)}), concat({header(), {{1, "CharacterEndFlag", 5, 5}}}), 6},
        {"a flags byte without any state bit is still a record", tag::DefineButton2,
         join({kHeader, plainRecordBytes(0x40), {0x00}}),
         concat({header(), plainRecord(5, "0000"), {{1, "CharacterEndFlag", 12, 12}}}), 13},
        {"two records, one end flag under the tag data", tag::DefineButton2,
         join({kHeader, plainRecordBytes(0x01), plainRecordBytes(0x06), {0x00}}),
         concat({header(), plainRecord(5, "0001"), plainRecord(12, "0110"), {{1, "CharacterEndFlag", 19, 19}}}), 20},
        {"matrix and colour transform fields; the actions after the list get no items", tag::DefineButton2,
         join({{0x05, 0x00, 0x01, 0x10, 0x00}, translated, transform, {0x00}, actions}),
         concat({{{1, "ButtonId", 0, 1}, {1, "TrackAsMenu", 2, 2}, {1, "ActionOffset", 3, 4}},
                 {{1, "ButtonRecord", 5, 5},
                  {2, "ButtonReserved", 5, 5},
                  {2, "ButtonStateHitTest(1)", 5, 5},
                  {2, "ButtonStateDown(0)", 5, 5},
                  {2, "ButtonStateOver(0)", 5, 5},
                  {2, "ButtonStateUp(0)", 5, 5},
                  {2, "CharacterID", 6, 7},
                  {2, "PlaceDepth", 8, 9},
                  {2, "Matrix", 10, 12},
                  {3, "HasScale = 0", 10, 10},
                  {3, "HasRotate = 0", 10, 10},
                  {3, "TranslateBits = 5", 10, 10},
                  {3, "TranslateX = 3", 10, 11},
                  {3, "TranslateY = -3", 11, 12},
                  {2, "ColorTransformWithAlpha", 13, 13},
                  {3, "HasAddTerms(0)", 13, 13},
                  {3, "HasMultTerms(1)", 13, 13},
                  {3, "Bits in each value field(8)", 13, 13},
                  {3, "RedMultTerm(-128)", 14, 14},
                  {3, "GreenMultTerm(-127)", 15, 15},
                  {3, "BlueMultTerm(-126)", 16, 16},
                  {3, "AlphaMultTerm(-1)", 17, 17},
                  {1, "CharacterEndFlag", 18, 18}}}),
         19},
    };
    expectTagCases(cases);
}

TEST(DefineButton2, MalformedListsEndWithoutLeavingTheTag) {
    std::vector<Expected> missingAfterOne = concat({header(), plainRecord(5, "1111"), {{1, "CharacterEndFlag missing", 12, 11}}});
    std::vector<TagCase> cases = {
        {"no end byte before the end of the file", tag::DefineButton2, join({kHeader, plainRecordBytes(0x0F)}),
         missingAfterOne, 12},
        {"no end byte in the tag: the next tag's bytes are not records", tag::DefineButton2,
         join({kHeader, plainRecordBytes(0x0F), {0x40, 0x00, 0x0F, 0x01}}), missingAfterOne, 12, 12},
        {"a record cut off by the end of the file reads as zeros", tag::DefineButton2, join({kHeader, {0x0F, 0x02}}),
         concat({header(), plainRecord(5, "1111"), {{1, "CharacterEndFlag missing", 12, 11}}}), 12},
        {"only the header", tag::DefineButton2, join({kHeader, {0x0F, 0x02, 0x00}}),
         concat({header(), {{1, "CharacterEndFlag missing", 5, 4}}}), 5, 5},
        {"a header cut short by the end of the file", tag::DefineButton2, {0x01, 0x00, 0x00},
         concat({header(), {{1, "CharacterEndFlag missing", 5, 4}}}), 5},
    };
    expectTagCases(cases);
}

// From version 8 on, bit 4 of a record's flags byte announces a filter list and bit 5 a
// blend mode byte, both after the colour transform; before it they are reserved bits.
// Flash CS6 writes records with flags 0x33 (both, over and up).
const Bytes kBlurFilterList{0x01,                   // one filter
                            0x01,                   // Blur
                            0x00, 0x00, 0x04, 0x00, // BlurX 4.0
                            0x00, 0x00, 0x04, 0x00, // BlurY 4.0
                            0b00001'000};           // passes 1, reserved
Bytes effectsRecordBytes(const Bytes& filterList) {
    return join({plainRecordBytes(0x33), filterList, {/* blend mode: multiply */ 0x03}});
}

TEST(DefineButton2, FilterListAndBlendModeFollowTheColourTransformFromVersion8) {
    Bytes button = join({kHeader, effectsRecordBytes(kBlurFilterList), {0x00}});
    Bytes gradientGlow = join({{0x01, /* GradientGlow */ 0x04, /* two colours */ 0x02},
                               Bytes(2 * 4 + 2, 0x11), // colours and ratios
                               Bytes(16 + 2 + 1, 0x00)});
    Bytes convolution = join({{0x02, /* Convolution */ 0x05, /* 3 x 2 */ 0x03, 0x02}, Bytes(8 + 6 * 4 + 4 + 1, 0x00),
                              /* ColorMatrix */ {0x06}, Bytes(80, 0x00)});
    std::vector<TagCase> cases = {
        {"version 8: one record with its filters and blend mode", tag::DefineButton2, button,
         concat({header(), plainRecord(5, "0011"),
                 {{2, "FilterList", 12, 22}, {2, "BlendMode", 23, 23}, {1, "CharacterEndFlag", 24, 24}}}),
         25, 0, 8},
        {"version 7: the bits are reserved and the filter list reads as the next record", tag::DefineButton2, button,
         concat({header(), plainRecord(5, "0011"),
                 {{1, "ButtonRecord", 12, 12},
                  {2, "ButtonReserved", 12, 12},
                  {2, "ButtonStateHitTest(0)", 12, 12},
                  {2, "ButtonStateDown(0)", 12, 12},
                  {2, "ButtonStateOver(0)", 12, 12},
                  {2, "ButtonStateUp(1)", 12, 12},
                  {2, "CharacterID", 13, 14},
                  {2, "PlaceDepth", 15, 16}},
                 emptyMatrix(2, 17), emptyColorTransform(2, 18), {{1, "CharacterEndFlag", 19, 19}}}),
         20, 0, 7},
        {"a gradient filter is five bytes longer per colour", tag::DefineButton2,
         join({kHeader, effectsRecordBytes(gradientGlow), {0x00}}),
         concat({header(), plainRecord(5, "0011"),
                 {{2, "FilterList", 12, 12 + 3 + 10 + 19 - 1}, {2, "BlendMode", 44, 44}, {1, "CharacterEndFlag", 45, 45}}}),
         46, 0, 8},
        {"a convolution is four bytes longer per matrix cell", tag::DefineButton2,
         join({kHeader, effectsRecordBytes(convolution), {0x00}}),
         concat({header(), plainRecord(5, "0011"),
                 {{2, "FilterList", 12, 12 + 4 + 37 + 81 - 1},
                  {2, "BlendMode", 134, 134},
                  {1, "CharacterEndFlag", 135, 135}}}),
         136, 0, 10},
        {"only the blend mode (flags 0x23)", tag::DefineButton2,
         join({kHeader, plainRecordBytes(0x23), {0x0E, 0x00}}),
         concat({header(), plainRecord(5, "0011"), {{2, "BlendMode", 12, 12}, {1, "CharacterEndFlag", 13, 13}}}), 14,
         0, 9},
    };
    expectTagCases(cases);
}

TEST(DefineButton2, FilterListsThatCannotBeSizedEndWithTheTag) {
    std::vector<TagCase> cases = {
        {"an unknown filter type: the list runs to the end of the data", tag::DefineButton2,
         join({kHeader, plainRecordBytes(0x13), {0x02, /* Blur */ 0x01}, Bytes(9, 0x00), {/* unknown */ 0x09, 0x00}}),
         concat({header(), plainRecord(5, "0011"), {{2, "FilterList", 12, 24}, {1, "CharacterEndFlag missing", 25, 24}}}),
         25, 0, 8},
        {"a filter list longer than the tag stops at its end, and no blend mode is read there", tag::DefineButton2,
         join({kHeader, plainRecordBytes(0x33), {0x01, /* DropShadow */ 0x00, 0x00}, {0x00, 0x00}}),
         concat({header(), plainRecord(5, "0011"), {{2, "FilterList", 12, 14}, {1, "CharacterEndFlag missing", 15, 14}}}),
         15, 15, 8},
        {"a record that ends with the tag before its filter list", tag::DefineButton2,
         join({kHeader, plainRecordBytes(0x33)}),
         concat({header(), plainRecord(5, "0011"), {{1, "CharacterEndFlag missing", 12, 11}}}), 12, 0, 8},
    };
    expectTagCases(cases);
}

// A record item per record, each one byte long, and the end flag: in a button with
// actions, the flag is the byte just before the first action condition that
// "ActionOffset" points at; without actions it is the last byte of the tag.
//
// The offset counts from the start of its own field. The FreeHEP writer counts it (and
// the size of each action condition) from the end of the field instead, two bytes
// later; its conditions are where its offsets say under that reading.
TEST(DefineButton2, EveryCorpusButtonEndsItsRecordsWhereItsActionsBegin) {
    std::vector<CorpusTag> tags = corpusTagsWithData({tag::DefineButton2});
    ASSERT_FALSE(tags.empty());
    size_t withActions = 0;
    for (const CorpusTag& tag : tags) {
        SCOPED_TRACE(where(tag));
        Opened opened = openCorpusTag(tag);
        expectItemsInsideTheData(tag, opened.items);
        std::vector<Item> flags = itemsNamed(opened.items, "CharacterEndFlag");
        ASSERT_EQ(flags.size(), 1u);
        EXPECT_TRUE(itemsNamed(opened.items, "CharacterEndFlag missing").empty());
        for (const Item& record : itemsNamed(opened.items, "ButtonRecord")) EXPECT_EQ(record.start, record.end);
        EXPECT_EQ(opened.next, flags[0].end + 1);
        const Bytes& bytes = tag.file->bytes;
        uint32_t actionOffset = bytes[tag.dataStart + 3] | bytes[tag.dataStart + 4] << 8;
        if (actionOffset != 0) {
            ++withActions;
            bool countsFromFieldEnd = tag.file->path.find("/freehep/") != std::string::npos;
            uint32_t firstCondition = tag.dataStart + 3 + (countsFromFieldEnd ? 2 : 0) + actionOffset;
            EXPECT_EQ(flags[0].start, firstCondition - 1);
        } else {
            EXPECT_EQ(flags[0].start, tag.dataStart + tag.length - 1);
        }
    }
    EXPECT_GT(withActions, 0u);
}

// A darkening state of a FreeHEP button: its colour transform adds -20 to red.
TEST(DefineButton2, ACorpusButtonDarkensWithNegativeAddTerms) {
    std::vector<Item> found;
    for (const CorpusTag& tag : corpusTagsWithData({tag::DefineButton2}))
        if (tag.file->path.find("/freehep/fh_buttons_v3.swf") != std::string::npos && tag.dataStart == 2242)
            found = itemsNamed(openCorpusTag(tag).items, "RedAddTerm(-20)");
    EXPECT_EQ(found, (std::vector<Item>{{3, "RedAddTerm(-20)", 2274, 2274}}));
}

} // namespace
