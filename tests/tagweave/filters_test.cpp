// Filter lists: the count byte and every filter type, below PlaceObject3's surface
// filter list and a button record's filter list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "weave_cases.h"

using namespace testing_support;
using namespace weave_cases;

namespace {

constexpr uint32_t kPlaceObject3 = tagweave::tag::PlaceObject3;

// A 16.16 fixed-point number.
Bytes fixed(double value) {
    // The value is scaled by 65536 and rounded, then cast through int32_t so a negative number
    // keeps its two's-complement bits in the unsigned word. For example, 2.5 gives 163840
    // (0x00028000) and -2 gives 0xFFFE0000.
    return ByteWriter().u32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(value * 65536)))).bytes();
}
Bytes float32(float value) {
    // memcpy moves the float's bit pattern into the integer without breaking aliasing rules, so
    // the bytes written are the float's own representation.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return ByteWriter().u32(bits).bytes();
}
// Colours are four bytes: red, green, blue, then alpha. kRed's alpha is therefore 0x80, while
// kWhite is opaque.
const Bytes kRed{0xFF, 0x00, 0x00, 0x80};
const Bytes kWhite{0xFF, 0xFF, 0xFF, 0xFF};

// The two flag bytes' items of a PlaceObject3 with only a filter list, and its depth.
Items placeFilterListOnly() {
    // These items match data bytes 0x00 0x01, where the second byte's lowest bit,
    // PlaceFlagHasFilterList, is the only one set. The first eight items cover offset 0 and the
    // next eight cover offset 1, so index 14 is PlaceFlagHasBlendMode.
    Items items;
    for (const char* name : {"PlaceFlagHasClipActions(0)", "PlaceFlagHasClipDepth(0)", "PlaceFlagHasName(0)",
                             "PlaceFlagHasRatio(0)", "PlaceFlagHasColorTransform(0)", "PlaceFlagHasMatrix(0)",
                             "PlaceFlagHasCharacter(0)", "PlaceFlagMove(0)"})
        items.push_back({1, name, 0, 0});
    for (const char* name : {"Reserved(0)", "PlaceFlagOpaqueBackground(0)", "PlaceFlagHasVisible(0)",
                             "PlaceFlagHasImage(0)", "PlaceFlagHasClassName(0)", "PlaceFlagHasCacheAsBitmap(0)",
                             "PlaceFlagHasBlendMode(0)", "PlaceFlagHasFilterList(1)"})
        items.push_back({1, name, 1, 1});
    items.push_back({1, "Depth", 2, 3});
    return items;
}

// PlaceObject3 data whose filter list (from offset 4) is `list`.
Bytes placeWithFilters(const Bytes& list) { return join({{0x00, 0x01, /* depth */ 0x01, 0x00}, list}); }

// The list item and its count at offset 4, over `bytes` bytes.
Items listOf(int count, int64_t bytes) {
    // `bytes` includes the count byte. A 25-byte list spans 4 to 28, and an empty list of 1 byte
    // spans 4 to 4.
    return {{1, "SurfaceFilterList", 4, 4 + bytes - 1}, {2, "FilterCount (" + std::to_string(count) + ")", 4, 4}};
}

// The layout is id 0, the colour, four 16.16 values, and an 8.8 strength whose bytes 0x00 0x01
// read as 1.0. A final flag byte 1-0-1-00011 holds InnerShadow, Knockout, CompositeSource and five
// bits of passes. That makes 24 bytes, offsets 5 to 28 after the count, and 0.785398 shows rounded
// as 0.79.
const Bytes kDropShadow = join({{0x00}, kRed, fixed(4), fixed(2.5), fixed(0.785398), fixed(4), {0x00, 0x01},
                                {0b1'0'1'00011}}); // inner shadow, composite source, 3 passes
const Items kDropShadowItems{{2, "Filter 0: DropShadow", 5, 28},
                             {3, "FilterID (0)", 5, 5},
                             {3, "DropShadowColor", 6, 9},
                             {3, "BlurX (4.00)", 10, 13},
                             {3, "BlurY (2.50)", 14, 17},
                             {3, "Angle (0.79)", 18, 21},
                             {3, "Distance (4.00)", 22, 25},
                             {3, "Strength (1.00)", 26, 27},
                             {3, "InnerShadow (1)", 28, 28},
                             {3, "Knockout (0)", 28, 28},
                             {3, "CompositeSource (1)", 28, 28},
                             {3, "Passes (3)", 28, 28}};

// The layout is id 1, two 16.16 blurs, and one byte whose top five bits hold the passes (00010 =
// 2) and whose low three bits are a reserved 0. That is ten bytes, from at to at + 9.
const Bytes kBlur = join({{0x01}, fixed(8), fixed(8), {0b00010'000}}); // 2 passes
Items blurItems(int index, int64_t at) {
    return {{2, "Filter " + std::to_string(index) + ": Blur", at, at + 9},
            {3, "FilterID (1)", at, at},
            {3, "BlurX (8.00)", at + 1, at + 4},
            {3, "BlurY (8.00)", at + 5, at + 8},
            {3, "Passes (2)", at + 9, at + 9},
            {3, "Reserved (0)", at + 9, at + 9}};
}

// The layout is id 2, white, two blurs, strength 0x00 0x02 = 2.0, and a flag byte 0-1-1-00001 for
// InnerGlow, Knockout, CompositeSource and one pass. That is sixteen bytes, from at to at + 15.
const Bytes kGlow = join({{0x02}, kWhite, fixed(3), fixed(3), {0x00, 0x02}, {0b0'1'1'00001}});
Items glowItems(int index, int64_t at) {
    return {{2, "Filter " + std::to_string(index) + ": Glow", at, at + 15},
            {3, "FilterID (2)", at, at},
            {3, "GlowColor", at + 1, at + 4},
            {3, "BlurX (3.00)", at + 5, at + 8},
            {3, "BlurY (3.00)", at + 9, at + 12},
            {3, "Strength (2.00)", at + 13, at + 14},
            {3, "InnerGlow (0)", at + 15, at + 15},
            {3, "Knockout (1)", at + 15, at + 15},
            {3, "CompositeSource (1)", at + 15, at + 15},
            {3, "Passes (1)", at + 15, at + 15}};
}

// The fields a bevel and the gradient filters end with, from `at`.
Items bevelTail(int64_t at, const char* strength, int flags) {
    // The nineteen bytes are four 16.16 values in 4-byte steps, a two-byte strength whose label
    // the caller passes, and a flag byte. The flag byte splits from the top into InnerShadow,
    // Knockout, CompositeSource, OnTop and four bits of passes, so 0x41 gives Knockout 1 and
    // Passes 1.
    return {{3, "BlurX (5.00)", at, at + 3},
            {3, "BlurY (5.00)", at + 4, at + 7},
            {3, "Angle (0.50)", at + 8, at + 11},
            {3, "Distance (-2.00)", at + 12, at + 15},
            {3, strength, at + 16, at + 17},
            {3, "InnerShadow (" + std::to_string(flags >> 7 & 1) + ")", at + 18, at + 18},
            {3, "Knockout (" + std::to_string(flags >> 6 & 1) + ")", at + 18, at + 18},
            {3, "CompositeSource (" + std::to_string(flags >> 5 & 1) + ")", at + 18, at + 18},
            {3, "OnTop (" + std::to_string(flags >> 4 & 1) + ")", at + 18, at + 18},
            {3, "Passes (" + std::to_string(flags & 15) + ")", at + 18, at + 18}};
}
Bytes bevelTailBytes(uint8_t flags) {
    // The strength bytes 0x00 0xFF read as 8.8 fixed point -1.0, which matches the label each case
    // passes to bevelTail.
    return join({fixed(5), fixed(5), fixed(0.5), fixed(-2), {0x00, 0xFF} /* -1.0 */, {flags}});
}

TEST(FilterList, EveryFilterTypeFieldByField) {
    // The matrix holds 20 floats after id 6. Cells where cell % 6 == 0 (0, 6, 12 and 18) are 1.0
    // and the rest are 0.25 * cell, so cell 5 is 1.25. Cell k sits at 6 + 4k, and cell 19 ends at
    // 85, making the filter 81 bytes and the list 82.
    Bytes colorMatrix{0x06};
    Items colorMatrixItems{{2, "Filter 0: ColorMatrix", 5, 85}, {3, "FilterID (6)", 5, 5}, {3, "Matrix", 6, 85}};
    for (int cell = 0; cell < 20; ++cell) {
        float value = cell % 6 == 0 ? 1.0f : 0.25f * cell;
        colorMatrix = join({colorMatrix, float32(value)});
        char label[32];
        std::snprintf(label, sizeof label, "Value %d (%.2f)", cell, value);
        colorMatrixItems.push_back({4, label, 6 + 4 * cell, 9 + 4 * cell});
    }
    // Bevel puts its shadow colour and then its highlight colour before the shared tail at 14, 28
    // bytes in all. The gradient filters put their colour count at 6, then 4-byte colours, then
    // 1-byte ratios. With no colours, both tables get the empty range 7 to 6 and the tail starts
    // at 7. Convolution's 2 x 1 matrix holds MatrixX * MatrixY = 2 floats, at 16 to 23. In the
    // two-filter case the glow starts at 15, right after the ten-byte blur.
    std::vector<Case> cases = {
        {"DropShadow", kPlaceObject3, placeWithFilters(join({{0x01}, kDropShadow})),
         placeFilterListOnly() + listOf(1, 25) + kDropShadowItems, 29},
        {"Blur", kPlaceObject3, placeWithFilters(join({{0x01}, kBlur})),
         placeFilterListOnly() + listOf(1, 11) + blurItems(0, 5), 15},
        {"Glow", kPlaceObject3, placeWithFilters(join({{0x01}, kGlow})),
         placeFilterListOnly() + listOf(1, 17) + glowItems(0, 5), 21},
        {"Bevel: shadow, then highlight colour", kPlaceObject3,
         placeWithFilters(join({{0x01, 0x03}, kRed, kWhite, bevelTailBytes(0b1'0'1'1'0001)})),
         placeFilterListOnly() + listOf(1, 29) +
             Items{{2, "Filter 0: Bevel", 5, 32},
                   {3, "FilterID (3)", 5, 5},
                   {3, "ShadowColor", 6, 9},
                   {3, "HighlightColor", 10, 13}} +
             bevelTail(14, "Strength (-1.00)", 0b1'0'1'1'0001),
         33},
        {"GradientGlow: colours, then their ratios", kPlaceObject3,
         placeWithFilters(join({{0x01, 0x04, /* two colours */ 0x02}, kRed, kWhite, {0x00, 0xFF}, bevelTailBytes(0x41)})),
         placeFilterListOnly() + listOf(1, 32) +
             Items{{2, "Filter 0: GradientGlow", 5, 35},
                   {3, "FilterID (4)", 5, 5},
                   {3, "NumColors (2)", 6, 6},
                   {3, "GradientColors", 7, 14},
                   {4, "Color 0", 7, 10},
                   {4, "Color 1", 11, 14},
                   {3, "GradientRatios", 15, 16},
                   {4, "Ratio 0 (0)", 15, 15},
                   {4, "Ratio 1 (255)", 16, 16}} +
             bevelTail(17, "Strength (-1.00)", 0x41),
         36},
        {"GradientBevel without colours", kPlaceObject3,
         placeWithFilters(join({{0x01, 0x07, /* no colours */ 0x00}, bevelTailBytes(0x01)})),
         placeFilterListOnly() + listOf(1, 22) +
             Items{{2, "Filter 0: GradientBevel", 5, 25},
                   {3, "FilterID (7)", 5, 5},
                   {3, "NumColors (0)", 6, 6},
                   {3, "GradientColors", 7, 6},
                   {3, "GradientRatios", 7, 6}} +
             bevelTail(7, "Strength (-1.00)", 0x01),
         26},
        {"Convolution: a 2 x 1 matrix of floats", kPlaceObject3,
         placeWithFilters(join({{0x01, 0x05, /* 2 x 1 */ 0x02, 0x01}, float32(1), float32(0.5), float32(1),
                                float32(-2), kWhite, {0b000000'1'0}})),
         placeFilterListOnly() + listOf(1, 25) +
             Items{{2, "Filter 0: Convolution", 5, 28},
                   {3, "FilterID (5)", 5, 5},
                   {3, "MatrixX (2)", 6, 6},
                   {3, "MatrixY (1)", 7, 7},
                   {3, "Divisor (1.00)", 8, 11},
                   {3, "Bias (0.50)", 12, 15},
                   {3, "Matrix", 16, 23},
                   {4, "Value 0 (1.00)", 16, 19},
                   {4, "Value 1 (-2.00)", 20, 23},
                   {3, "DefaultColor", 24, 27},
                   {3, "Reserved (0)", 28, 28},
                   {3, "Clamp (1)", 28, 28},
                   {3, "PreserveAlpha (0)", 28, 28}},
         29},
        {"ColorMatrix: twenty floats", kPlaceObject3, placeWithFilters(join({{0x01}, colorMatrix})),
         placeFilterListOnly() + listOf(1, 82) + colorMatrixItems, 86},
        {"two filters, numbered in order", kPlaceObject3, placeWithFilters(join({{0x02}, kBlur, kGlow})),
         placeFilterListOnly() + listOf(2, 27) + blurItems(0, 5) + glowItems(1, 15), 31},
        {"an empty list", kPlaceObject3, placeWithFilters({0x00}), placeFilterListOnly() + listOf(0, 1), 5},
    };
    expectCases(cases);
}

TEST(FilterList, FieldsCarryTheirTypes) {
    // Bit positions count from the top of the flag byte: InnerShadow at 0, CompositeSource at 2,
    // and the five Passes bits from 3. The list and filter groups carry type 0.
    Opened dropShadow = openComplete(kPlaceObject3, placeWithFilters(join({{0x01}, kDropShadow})));
    expectTypes(dropShadow.items, {{"FilterCount (1)", bytesOf(PARSE_FIELD_UI8)},
                                   {"FilterID (0)", bytesOf(PARSE_FIELD_UI8)},
                                   {"DropShadowColor", bytesOf(PARSE_FIELD_RGBA)},
                                   {"BlurX (4.00)", bytesOf(PARSE_FIELD_FIXED)},
                                   {"Angle (0.79)", bytesOf(PARSE_FIELD_FIXED)},
                                   {"Strength (1.00)", bytesOf(PARSE_FIELD_FIXED8)},
                                   {"InnerShadow (1)", bitsOf(0, 1)},
                                   {"CompositeSource (1)", bitsOf(2, 1)},
                                   {"Passes (3)", bitsOf(3, 5)},
                                   {"SurfaceFilterList", 0},
                                   {"Filter 0: DropShadow", 0}});
    // MatrixX and MatrixY are both 1. After divisor 1 and bias 0 the matrix therefore holds a
    // single float, 3, and the last zero byte ends with PreserveAlpha at position 7.
    Opened convolution = openComplete(
        kPlaceObject3, placeWithFilters(join({{0x01, 0x05, 0x01, 0x01}, float32(1), float32(0), float32(3), kWhite, {0}})));
    expectTypes(convolution.items, {{"MatrixX (1)", bytesOf(PARSE_FIELD_UI8)},
                                    {"Divisor (1.00)", bytesOf(PARSE_FIELD_FLOAT)},
                                    {"Value 0 (3.00)", bytesOf(PARSE_FIELD_FLOAT)},
                                    {"PreserveAlpha (0)", bitsOf(7, 1)}});
}

// A list whose end cannot be found runs to the end of the tag's data; a filter that
// does not fit in it shows its bytes undecoded; fields after the list are not read
// past the data.
TEST(FilterList, MalformedListsStayInsideTheTag) {
    // This holds the id, BlurX and the first byte of BlurY, which is six of the ten bytes a blur
    // needs.
    Bytes blurCut(kBlur.begin(), kBlur.begin() + 6);
    // When a filter cannot be decoded, its bytes after the id become one FilterData item. Ids 8
    // and 9 are unknown here, so the blur behind id 8 stays inside FilterData at 6 to 16. A count
    // of 3 with only one blur present stops after the blur. A count of 255 gradient colours is
    // followed by just two bytes.
    std::vector<Case> cases = {
        {"an unknown filter type", kPlaceObject3, placeWithFilters({0x01, 0x09, 0xAA, 0xBB}),
         placeFilterListOnly() + listOf(1, 4) +
             Items{{2, "Filter 0: Unknown", 5, 7}, {3, "FilterID (9)", 5, 5}, {3, "FilterData", 6, 7}},
         8},
        {"a known filter after an unknown one is not reached", kPlaceObject3,
         placeWithFilters(join({{0x02, 0x08, 0x00}, kBlur})),
         placeFilterListOnly() + listOf(2, 13) +
             Items{{2, "Filter 0: Unknown", 5, 16}, {3, "FilterID (8)", 5, 5}, {3, "FilterData", 6, 16}},
         17},
        {"more filters counted than the tag holds", kPlaceObject3, placeWithFilters(join({{0x03}, kBlur})),
         placeFilterListOnly() + listOf(3, 11) + blurItems(0, 5), 15},
        {"a filter cut off by the end of the tag", kPlaceObject3, placeWithFilters(join({{0x01}, blurCut, {0x00, 0x00}})),
         placeFilterListOnly() + listOf(1, 7) +
             Items{{2, "Filter 0: Blur", 5, 10}, {3, "FilterID (1)", 5, 5}, {3, "FilterData", 6, 10}},
         11, 10, 11},
        {"a gradient whose colours run past the tag", kPlaceObject3, placeWithFilters({0x01, 0x04, 0xFF, 0x00}),
         placeFilterListOnly() + listOf(1, 4) +
             Items{{2, "Filter 0: GradientGlow", 5, 7}, {3, "FilterID (4)", 5, 5}, {3, "FilterData", 6, 7}},
         8},
        {"a blend mode announced after a list that fills the tag is not read", kPlaceObject3,
         join({{0x00, 0x03, 0x01, 0x00}, {0x01, 0x09}}),
         [] {
             // The items are copied so one flag can be changed without touching the shared
             // builder.
             Items items = placeFilterListOnly();
             // The second flag byte becomes 0x03 by also setting PlaceFlagHasBlendMode. The count
             // 1 and the unknown id 9 fill the tag, so neither FilterData nor BlendMode appears.
             items[14].name = "PlaceFlagHasBlendMode(1)";
             return items;
         }() + listOf(1, 2) + Items{{2, "Filter 0: Unknown", 5, 5}, {3, "FilterID (9)", 5, 5}},
         6},
    };
    expectCases(cases);
}

// In a button record of a version 8 file, the complete plug-in decodes the filters
// below the exact plug-in's "FilterList".
TEST(FilterList, ButtonRecordFiltersAreDecodedBelowTheExactList) {
    // Bytes 0-4 hold the button id, a zero flag byte and a zero action offset. The record's flag
    // byte 0x33 announces the filter list and the blend mode, followed by character 2, depth 1,
    // the empty matrix at 10 and the colour transform at 11. The list count is at 12, the ten-byte
    // blur at 13-22, the blend mode at 23 and the record list's end at 24.
    Bytes button = join({{0x01, 0x00, 0x00, 0x00, 0x00},                            // id 1, no actions
                         {0x33, 0x02, 0x00, 0x01, 0x00, /* matrix */ 0x00, /* cxform */ 0x00},
                         {0x01}, kBlur, {/* blend mode */ 0x03, /* end */ 0x00}});
    std::vector<Item> items = openComplete(tagloom::tag::DefineButton2, button, 8).items;
    std::vector<Item> list = itemsNamed(items, "FilterList");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Item{2, "FilterList", kDataStart + 12, kDataStart + 22}));
    // The seven items that must follow FilterList are its count plus the blur's six items.
    auto at = std::find(items.begin(), items.end(), list[0]);
    ASSERT_GT(items.end() - at, 7);
    std::vector<Item> below(at + 1, at + 8);
    std::vector<Item> expected{{3, "FilterCount (1)", kDataStart + 12, kDataStart + 12}};
    // absolute puts blurItems' data-relative offsets on the same kDataStart basis as the other
    // expected items. depth + 1 places them one level below FilterList, which sits at depth 2.
    for (const Item& blur : absolute(blurItems(0, 13))) expected.push_back({blur.depth + 1, blur.name, blur.start, blur.end});
    EXPECT_EQ(below, expected);
    // A single BlendMode item at offset 23 shows that decoding resumed after the list.
    EXPECT_EQ(itemsNamed(items, "BlendMode"), (std::vector<Item>{{2, "BlendMode", kDataStart + 23, kDataStart + 23}}));
}

} // namespace
