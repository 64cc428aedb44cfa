// Display-list tags of the complete plug-in: PlaceObject, PlaceObject3, PlaceObject4,
// the frame label's named anchor, and the types of the fields the exact decoders add.
#include <gtest/gtest.h>

#include "weave_cases.h"

using namespace testing_support;
using namespace weave_cases;
namespace tag = tagloom::tag;

namespace {

// PlaceObject3 and PlaceObject4 are taken from tagweave's own tag list. The other tag codes in
// this file come through tagloom's `tag` alias.
constexpr uint32_t kPlaceObject3 = tagweave::tag::PlaceObject3;
constexpr uint32_t kPlaceObject4 = tagweave::tag::PlaceObject4;

// The items of PlaceObject3's two flag bytes.
Items placeFlags3(uint8_t first, uint8_t second) {
    // The names run from the most significant bit down, so index 7 - bit picks a bit's name. For
    // 0x7E, bit 7 (clip actions) and bit 0 (move) read 0 and the six bits between read 1.
    const char* firstNames[] = {"PlaceFlagHasClipActions", "PlaceFlagHasClipDepth", "PlaceFlagHasName",
                                "PlaceFlagHasRatio",       "PlaceFlagHasColorTransform", "PlaceFlagHasMatrix",
                                "PlaceFlagHasCharacter",   "PlaceFlagMove"};
    const char* secondNames[] = {"Reserved",           "PlaceFlagOpaqueBackground", "PlaceFlagHasVisible",
                                 "PlaceFlagHasImage",  "PlaceFlagHasClassName",     "PlaceFlagHasCacheAsBitmap",
                                 "PlaceFlagHasBlendMode", "PlaceFlagHasFilterList"};
    Items items;
    // Every item of the first flag byte spans only offset 0, and every item of the second spans
    // only offset 1. All of them are at depth 1, and each label ends with the bit's value in
    // brackets.
    for (int bit = 7; bit >= 0; --bit)
        items.push_back({1, std::string(firstNames[7 - bit]) + "(" + std::to_string(first >> bit & 1) + ")", 0, 0});
    for (int bit = 7; bit >= 0; --bit)
        items.push_back({1, std::string(secondNames[7 - bit]) + "(" + std::to_string(second >> bit & 1) + ")", 1, 1});
    return items;
}

// The fields follow the tag's order, with the class name before the character. The items expected
// below therefore run: depth 2-3, class name 4-5, character 6-7, matrix 8, colour transform 9,
// ratio 10-11, name 12-13, clip depth 14-15, filter list 16, the three single bytes 17-19 and the
// colour 20-23, 24 bytes in all.
const Bytes kEveryFieldButClipActions{
    0x7E, 0x7F,                  // every flag but clip actions and move; every flag of the second byte
    0x01, 0x00,                  // depth
    'A', 0x00,                   // class name
    0x02, 0x00,                  // character
    0x00,                        // matrix
    0x00,                        // colour transform with alpha
    0x03, 0x00,                  // ratio
    'n', 0x00,                   // name
    0x04, 0x00,                  // clip depth
    0x00,                        // an empty filter list
    0x03,                        // blend mode: multiply
    0x01,                        // bitmap cache
    0x01,                        // visible
    0xFF, 0x00, 0x00, 0xFF};     // background colour

TEST(DisplayList, PlaceObjectsFieldByField) {
    // Each case gives a name, a tag code, the data, the expected items with offsets counted from
    // the data's first byte, and an expected end offset. In the second case the matrix byte 0x0A
    // gives HasScale 0, HasRotate 0 and TranslateBits 00101 = 5. Its last bit and the 0011 of 0x3E
    // make TranslateX 00011 = 3. The 1110 of 0x3E and the top bit of 0x80 make TranslateY 11101 =
    // -3, so the matrix spans offsets 4 to 6.
    std::vector<Case> cases = {
        {"PlaceObject with a colour transform", tag::PlaceObject, {0x01, 0x00, 0x02, 0x00, 0x00, 0x00},
         Items{{1, "CharacterId", 0, 1}, {1, "Depth", 2, 3}} + emptyMatrix(1, 4) +
             emptyColorTransform(1, 5, "ColorTransform"),
         6},
        {"PlaceObject without one: nothing follows the matrix", tag::PlaceObject, {0x01, 0x00, 0x02, 0x00, 0x0A, 0x3E, 0x80},
         Items{{1, "CharacterId", 0, 1},
               {1, "Depth", 2, 3},
               {1, "Matrix", 4, 6},
               {2, "HasScale = 0", 4, 4},
               {2, "HasRotate = 0", 4, 4},
               {2, "TranslateBits = 5", 4, 4},
               {2, "TranslateX = 3", 4, 5},
               {2, "TranslateY = -3", 5, 6}},
         7},
        {"PlaceObject3 with every field but clip actions", kPlaceObject3, kEveryFieldButClipActions,
         placeFlags3(0x7E, 0x7F) +
             Items{{1, "Depth", 2, 3}, {1, "ClassName", 4, 5}, {1, "CharacterId", 6, 7}} + emptyMatrix(1, 8) +
             emptyColorTransform(1, 9) +
             Items{{1, "Ratio", 10, 11},
                   {1, "Name", 12, 13},
                   {1, "ClipDepth", 14, 15},
                   {1, "SurfaceFilterList", 16, 16},
                   {2, "FilterCount (0)", 16, 16},
                   {1, "BlendMode (3=multiply)", 17, 17},
                   {1, "BitmapCache (1)", 18, 18},
                   {1, "Visible (1)", 19, 19},
                   {1, "BackgroundColor", 20, 23}},
         24},
        {"PlaceObject3 moving a depth", kPlaceObject3, {0x01, 0x00, 0x05, 0x00},
         placeFlags3(0x01, 0x00) + Items{{1, "Depth", 2, 3}}, 4},
        {"PlaceObject4: PlaceObject3's fields, then AMF data", kPlaceObject4,
         {0x02, 0x00, 0x01, 0x00, 0x03, 0x00, /* AMF */ 0x0A, 0x0B, 0x01},
         placeFlags3(0x02, 0x00) + Items{{1, "Depth", 2, 3}, {1, "CharacterId", 4, 5}, {1, "AMFData", 6, 8}}, 9},
        {"PlaceObject4 without AMF data", kPlaceObject4, {0x00, 0x00, 0x01, 0x00},
         placeFlags3(0x00, 0x00) + Items{{1, "Depth", 2, 3}}, 4},
    };
    expectCases(cases);
}

TEST(DisplayList, BlendModesAreNamedFromTheirTable) {
    // Modes 0 and 1 both read as normal, and 15 and 255 fall outside the named entries and read as
    // unknown. The other values sample the table in between.
    const std::pair<uint8_t, const char*> modes[] = {{0, "BlendMode (0=normal)"},     {1, "BlendMode (1=normal)"},
                                                     {2, "BlendMode (2=layer)"},      {7, "BlendMode (7=difference)"},
                                                     {11, "BlendMode (11=alpha)"},    {14, "BlendMode (14=hardlight)"},
                                                     {15, "BlendMode (15=unknown)"},  {255, "BlendMode (255=unknown)"}};
    for (const auto& [mode, label] : modes) {
        // The second flag byte 0x02 sets only PlaceFlagHasBlendMode. After the depth at offsets
        // 2-3, the blend mode is the last field, at offset 4.
        Opened opened = openComplete(kPlaceObject3, {0x00, 0x02, 0x01, 0x00, mode});
        ASSERT_FALSE(opened.items.empty());
        // openComplete reports offsets from the start of the file, so kDataStart is added to the
        // data offset.
        EXPECT_EQ(opened.items.back(), (Item{1, label, kDataStart + 4, kDataStart + 4}));
    }
}

// A field announced by a flag is read only when it starts inside the tag's data.
TEST(DisplayList, PlaceObject3CutShortReadsOnlyWhatItHolds) {
    // In the first case, flag byte 0x06 announces a character and a matrix, but the data ends
    // after the depth. Neither field is read, and the following bytes 0x40 0x00 are not taken for
    // them. In the third case, 0x40 in the second byte is PlaceFlagOpaqueBackground, whose colour
    // would start at offset 4, after the data has ended.
    std::vector<Case> cases = {
        {"character and matrix announced, the tag ends after the depth", kPlaceObject3,
         {0x06, 0x00, 0x01, 0x00, /* next tag */ 0x40, 0x00},
         placeFlags3(0x06, 0x00) + Items{{1, "Depth", 2, 3}}, 4, 10, 4},
        {"a name cut off by the end of the file ends there", kPlaceObject3, {0x20, 0x00, 0x01, 0x00, 'a', 'b'},
         placeFlags3(0x20, 0x00) + Items{{1, "Depth", 2, 3}, {1, "Name", 4, 6}}, 7},
        {"a background colour announced after the last byte", kPlaceObject3, {0x00, 0x40, 0x01, 0x00},
         placeFlags3(0x00, 0x40) + Items{{1, "Depth", 2, 3}}, 4},
    };
    expectCases(cases);
}

TEST(DisplayList, FrameLabelsNamedAnchorFlag) {
    // A zero-terminated label alone stays a single item. One more byte inside the tag turns it
    // into a group holding Name and NamedAnchorFlag. When the bytes after the zero belong to the
    // next tag, no flag is read. In the last case the label item stops at offset 1 and does not
    // reach the zero at offset 3.
    std::vector<Case> cases = {
        {"a plain label", tag::FrameLabel, {'a', 'b', 0x00}, {{1, "FrameLabel", 0, 2}}, 3},
        {"a named anchor", tag::FrameLabel, {'a', 'b', 0x00, 0x01},
         {{1, "FrameLabel", 0, 3}, {2, "Name", 0, 2}, {2, "NamedAnchorFlag (1)", 3, 3}}, 4},
        {"the next tag's bytes are not an anchor flag", tag::FrameLabel, {'a', 'b', 0x00, 0x40, 0x00},
         {{1, "FrameLabel", 0, 2}}, 3, 10, 3},
        {"a label without its zero", tag::FrameLabel, {'a', 'b', 'c', 0x00}, {{1, "FrameLabel", 0, 1}}, 2, 10, 2},
    };
    expectCases(cases);
}

TEST(DisplayList, FieldsCarryTheirTypes) {
    // bitsOf gives a bit's position, counted from the top of its flag byte, and its width.
    // HasClipDepth is position 1 of the first byte and HasFilterList is position 7 of the second.
    // A group item such as Matrix carries type 0.
    Opened place = openComplete(kPlaceObject3, kEveryFieldButClipActions);
    expectTypes(place.items, {{"PlaceFlagHasClipDepth(1)", bitsOf(1, 1)},
                              {"PlaceFlagHasFilterList(1)", bitsOf(7, 1)},
                              {"Depth", bytesOf(PARSE_FIELD_UI16)},
                              {"ClassName", bytesOf(PARSE_FIELD_STRING)},
                              {"BlendMode (3=multiply)", bytesOf(PARSE_FIELD_UI8)},
                              {"BackgroundColor", bytesOf(PARSE_FIELD_RGBA)},
                              {"Matrix", 0}});
    Opened anchor = openComplete(tag::FrameLabel, {'a', 0x00, 0x01});
    expectTypes(anchor.items, {{"FrameLabel", bytesOf(PARSE_FIELD_STRING)},
                               {"Name", bytesOf(PARSE_FIELD_STRING)},
                               {"NamedAnchorFlag (1)", bytesOf(PARSE_FIELD_UI8)}});
}

// The exact decoders type their fields for the complete plug-in only.
TEST(DisplayList, ExactFieldsAreTypedInTheCompletePlugInOnly) {
    // Flag 0x04 announces only a matrix. Its first byte 0xC9 holds HasScale 1 and ScaleBits 10010
    // = 18. ScaleX is that byte's last two bits, 01, followed by the two zero bytes, giving 65536,
    // which is 1.0 in 16.16. ScaleY takes the next 18 bits from 0x40 0x00 0x00, again 65536, which
    // leaves six bits for HasRotate and TranslateBits.
    Bytes scaled{0x04, /* depth */ 0x01, 0x00, /* matrix: scale bits 18, scales 1.0 */ 0xC9, 0x00, 0x00, 0x40, 0x00, 0x00};
    // Flag 0x80 announces clip actions after the depth. The zero bytes that follow are decoded as
    // clip action fields whose event flags are all 0, as the ClipEvent items below expect.
    Bytes clipActions{0x80, 0x01, 0x00, 0, 0, 0, 0, 0, 0};
    Bytes bytes = movie({shortTag(tag::PlaceObject2, scaled), longTag(tag::PlaceObject2, clipActions)}, 6);
    RecordingEngine complete(bytes);
    // Only this engine gets the complete profile. The second run below uses the default, which
    // must leave every fieldInfo at 0.
    parseAndOpenEverything(complete, tagweave::completeProfile());
    std::vector<Item> items = complete.tree();
    // Only the listed names are checked. A bit position is counted within the byte holding the
    // field's first bit. Xmin spans bits 5 to 19 after the 5-bit Nbits, so Xmax starts at bit 20,
    // position 4 of the third byte. The short header's 16-bit word holds the length in its low 6
    // bits and the code in the upper 10.
    expectTypes(items, {{"Signature", bytesOf(PARSE_FIELD_STRING)},
                        {"Version", bytesOf(PARSE_FIELD_UI8)},
                        {"FileLength", bytesOf(PARSE_FIELD_UI32)},
                        {"Nbits (15)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 5)},
                        {"Xmin (0=0.00 * 20 twips)", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 5, 15)},
                        {"Xmax (11000=550.00 * 20 twips)", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 4, 15)},
                        {"FrameRate", bytesOf(PARSE_FIELD_UFIXED8)},
                        {"FrameCount", bytesOf(PARSE_FIELD_UI16)},
                        {"TagID(0X1A)", PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 6, 10)},
                        {"TagLength", PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 0, 6)},
                        {"PlaceFlagHasMatrix(1)", bitsOf(5, 1)},
                        {"ScaleBits = 18", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 1, 5)},
                        {"ScaleX = 65536", PARSE_FIELD_BITS_OF(PARSE_FIELD_FB, 6, 18)},
                        // ScaleY's item starts on the byte that held ScaleX's last bit
                        {"ScaleY = 65536", PARSE_FIELD_BITS_OF(PARSE_FIELD_FB, 8, 18)},
                        {"ClipEventKeyUp(0)", bitsOf(0, 1)},
                        {"ClipEventDragOver(0)", bitsOf(8, 1)},
                        {"Whole File", 0},
                        {"Matrix", 0}});
    // The second tag has the long header: its length is a 32-bit word of its own.
    std::vector<Item> lengths = itemsNamed(items, "TagLength");
    // Both PlaceObject2 tags yield a TagLength. The first lies inside the 16-bit header word, and
    // the second is a separate UI32.
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_EQ(lengths[1].fieldInfo, bytesOf(PARSE_FIELD_UI32));

    RecordingEngine exact(bytes);
    parseAndOpenEverything(exact);
    // Streaming the item into the failure message names the field that carried a type.
    for (const Item& item : exact.tree()) EXPECT_EQ(item.fieldInfo, 0u) << item;
}

// Every well-formed display-list tag of the corpus opens into items that end exactly
// at the end of its data.
TEST(DisplayList, CorpusTagsEndWithTheirData) {
    // Only corpus tags of these four codes that carry data are checked. The assertion makes the
    // test fail when the corpus yields none, so the loop cannot pass vacuously.
    std::vector<CorpusTag> tags = corpusTagsWithData({tag::PlaceObject, tag::FrameLabel, kPlaceObject3, kPlaceObject4});
    ASSERT_FALSE(tags.empty());
    for (const CorpusTag& tag : tags) {
        SCOPED_TRACE(where(tag));
        expectItemsEndWithTheData(tag, openCompleteCorpusTag(tag));
    }
}

} // namespace
