// Morph shapes: DefineMorphShape's styles and edges after the exact head, and
// DefineMorphShape2 with its edge bounds, stroke flags and MORPHLINESTYLE2; malformed
// morph shapes and the morph shapes of the corpus.
#include <gtest/gtest.h>

#include "media_cases.h"

using namespace testing_support;

namespace {

// DefineMorphShape's code comes from tagloom's tag list and DefineMorphShape2's from tagweave's;
// both are decoded through the complete profile.
constexpr uint32_t kDefineMorphShape = tagloom::tag::DefineMorphShape;
constexpr uint32_t kDefineMorphShape2 = tagweave::tag::DefineMorphShape2;

// Byte layout of a 40-byte tag: bounds at 2 and 3, offset at 4-7, fill styles at 8-22, the line
// style at 23-35, start edges at 36-37 and end edges at 38-39. The offset 30 counts from byte 8,
// the first byte after the offset field, so 8 + 30 = 38 is where the end edges begin.
const Bytes kMorphShape{0x01, 0x00, 0x00, 0x00,           // id, empty start and end bounds
                        0x1E, 0x00, 0x00, 0x00,           // offset 30 to the end edges
                        0x02,                             // two fill styles
                        0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, // solid: start and end RGBA
                        0x41, 0x05, 0x00, 0x00, 0x00,     // clipped bitmap 5, two empty matrices
                        0x01,                             // one line style
                        0x0A, 0x00, 0x14, 0x00,           // widths 10 and 20
                        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // start and end RGBA
                        0x00, 0x00,                       // start edges: index bits, end record
                        0x00, 0x00};                      // end edges

// Two empty shapes at `at`: the start and the end edges.
Items emptyEdges(int64_t at) {
    // Each empty shape takes two bytes. The first byte carries both 4-bit index widths, so both
    // items sit on `at`. The second byte holds the end record. The end shape therefore starts two
    // bytes later.
    return {{1, "StartEdges", at, at + 1},
            {2, "Number of fill index bits (0)", at, at},
            {2, "Number of line index bits (0)", at, at},
            {2, "EndShapeRecord", at + 1, at + 1},
            {1, "EndEdges", at + 2, at + 3},
            {2, "Number of fill index bits (0)", at + 2, at + 2},
            {2, "Number of line index bits (0)", at + 2, at + 2},
            {2, "EndShapeRecord", at + 3, at + 3}};
}

// Layout of a 48-byte tag: four one-byte empty bounds at 2-5, flags at 6, offset 35 at 7-10, fill
// styles at 11-25, line styles at 26-43 and edges at 44-47. Offset 35 counts from byte 11, so 11 +
// 35 = 46 is the end edges. The miter limit's bytes 0x00 0x02 are a little-endian FIXED8, so they
// read as 2.0.
const Bytes kMorphShape2{0x02, 0x00, 0x00, 0x00, 0x00, 0x00, // id, four empty bounds
                         0b000000'1'0,                       // non-scaling strokes
                         0x23, 0x00, 0x00, 0x00,             // offset 35
                         0x01,                               // one fill style
                         0x10, 0x00, 0x00,                   // linear gradient, two empty matrices
                         0b00'00'0001,                       // pad, normal RGB, one record
                         0x00, 0x11, 0x22, 0x33, 0x44,       // start ratio and colour
                         0xFF, 0x55, 0x66, 0x77, 0x88,       // end ratio and colour
                         0x01,                               // one line style
                         0x01, 0x00, 0x02, 0x00,             // widths 1 and 2
                         0b00'10'1'000, 0x00,                // round cap, miter join, a fill
                         0x00, 0x02,                         // miter limit 2.0
                         0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // solid fill
                         0x00, 0x00, 0x00, 0x00};            // both edges

TEST(MorphShapes, DecodeStylesAndEdges) {
    // Each case gives its name, tag code, data, expected items in pre-order with data-relative
    // positions, and the expected next position. The second case adds a length of 8. That case
    // shows the decoder stops at the tag's length, not the buffer's end: bytes past 8 are still in
    // the buffer but only the head's items appear, and next is 8.
    expectCompleteCases({
        {"DefineMorphShape: solid and bitmap fills, a line style, two empty shapes",
         kDefineMorphShape,
         kMorphShape,
         concat({{{1, "Character ID", 0, 1}, {1, "StartBounds", 2, 2}},
                 emptyRectangle(2, 2),
                 {{1, "EndBounds", 3, 3}},
                 emptyRectangle(2, 3),
                 {{1, "Offset", 4, 7},
                  {1, "MorphFillStyles", 8, 22},
                  {2, "FillStyleCount (2)", 8, 8},
                  {2, "MorphFillStyle", 9, 17},
                  {3, "FillStyleType (solid fill)", 9, 9},
                  {3, "StartColor", 10, 13},
                  {3, "EndColor", 14, 17},
                  {2, "MorphFillStyle", 18, 22},
                  {3, "FillStyleType (clipped bitmap fill)", 18, 18},
                  {3, "BitmapId (5)", 19, 20},
                  {3, "StartBitmapMatrix", 21, 21}},
                 emptyMatrix(4, 21),
                 {{3, "EndBitmapMatrix", 22, 22}},
                 emptyMatrix(4, 22),
                 {{1, "MorphLineStyles", 23, 35},
                  {2, "LineStyleCount (1)", 23, 23},
                  {2, "MorphLineStyle", 24, 35},
                  {3, "StartWidth (10)", 24, 25},
                  {3, "EndWidth (20)", 26, 27},
                  {3, "StartColor", 28, 31},
                  {3, "EndColor", 32, 35}},
                 emptyEdges(36)}),
         40},
        {"DefineMorphShape that ends with its head", kDefineMorphShape, kMorphShape,
         concat({{{1, "Character ID", 0, 1}, {1, "StartBounds", 2, 2}},
                 emptyRectangle(2, 2),
                 {{1, "EndBounds", 3, 3}},
                 emptyRectangle(2, 3),
                 {{1, "Offset", 4, 7}}}),
         8, 8},
        {"DefineMorphShape2: a gradient and MORPHLINESTYLE2 with a miter limit and a fill",
         kDefineMorphShape2,
         kMorphShape2,
         concat({{{1, "CharacterId (2)", 0, 1}, {1, "StartBounds", 2, 2}},
                 emptyRectangle(2, 2),
                 {{1, "EndBounds", 3, 3}},
                 emptyRectangle(2, 3),
                 {{1, "StartEdgeBounds", 4, 4}},
                 emptyRectangle(2, 4),
                 {{1, "EndEdgeBounds", 5, 5}},
                 emptyRectangle(2, 5),
                 {{1, "Reserved (0)", 6, 6},
                  {1, "UsesNonScalingStrokes (1)", 6, 6},
                  {1, "UsesScalingStrokes (0)", 6, 6},
                  {1, "Offset (35)", 7, 10},
                  {1, "MorphFillStyles", 11, 25},
                  {2, "FillStyleCount (1)", 11, 11},
                  {2, "MorphFillStyle", 12, 25},
                  {3, "FillStyleType (linear gradient fill)", 12, 12},
                  {3, "StartGradientMatrix", 13, 13}},
                 emptyMatrix(4, 13),
                 {{3, "EndGradientMatrix", 14, 14}},
                 emptyMatrix(4, 14),
                 {{3, "SpreadMode (0=pad)", 15, 15},
                  {3, "InterpolationMode (0=normal RGB)", 15, 15},
                  {3, "NumGradients (1)", 15, 15},
                  {3, "MorphGradRecord", 16, 25},
                  {4, "StartRatio (0)", 16, 16},
                  {4, "StartColor", 17, 20},
                  {4, "EndRatio (255)", 21, 21},
                  {4, "EndColor", 22, 25},
                  {1, "MorphLineStyles", 26, 43},
                  {2, "LineStyleCount (1)", 26, 26},
                  {2, "MorphLineStyle2", 27, 43},
                  {3, "StartWidth (1)", 27, 28},
                  {3, "EndWidth (2)", 29, 30}},
                 lineStyle2Flags(3, 31, {"StartCapStyle (0=round)", "JoinStyle (2=miter)", "HasFillFlag (1)",
                                         "NoHScaleFlag (0)", "NoVScaleFlag (0)", "PixelHintingFlag (0)", "Reserved (0)",
                                         "NoClose (0)", "EndCapStyle (0=round)"}),
                 {{3, "MiterLimitFactor", 33, 34},
                  {3, "FillType", 35, 43},
                  {4, "FillStyleType (solid fill)", 35, 35},
                  {4, "StartColor", 36, 39},
                  {4, "EndColor", 40, 43}},
                 emptyEdges(44)}),
         48},
    });
}

TEST(MorphShapes, TypesTheirFields) {
    // Version 1 stores colours as RGBA and widths as UI16. The types checked here are those of the
    // first item carrying each label, found by expectTypes.
    expectTypes(openComplete(kDefineMorphShape, kMorphShape).items,
                {{"Character ID", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
                 {"Offset", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI32)},
                 {"FillStyleCount (2)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"StartColor", PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)},
                 {"StartWidth (10)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)}});
    // UsesNonScalingStrokes is one bit at bit 6 of the flags byte, counted from its high bit.
    // NumGradients is the low four bits of the byte it shares with the two modes.
    expectTypes(openComplete(kDefineMorphShape2, kMorphShape2).items,
                {{"UsesNonScalingStrokes (1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 6, 1)},
                 {"NumGradients (1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 4, 4)},
                 {"EndRatio (255)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"MiterLimitFactor", PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED8)}});
}

TEST(MorphShapes, MalformedMorphShapesEndWithinBounds) {
    struct Case {
        const char* name;
        uint32_t code;
        Bytes data;
        // Every listed label must match at least one item exactly; other items are not compared.
        std::vector<std::string> present; // labels the decode must show
        // A value of 0 means the next position is not checked.
        int64_t next;
    };
    // The first case is 15 bytes: a two-byte id, two bounds, a zero offset, one fill style of type
    // 0x77, no line styles and two two-byte shapes. Since the unknown style is only its type byte,
    // the decode ends at byte 15.
    const std::vector<Case> cases{
        // An unknown fill type has no layout: its style is its type byte.
        {"an unknown fill type",
         kDefineMorphShape,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x77, 0x00, 0x00, 0x00, 0x00, 0x00},
         {"FillStyleType (unknown)", "LineStyleCount (0)", "EndEdges"},
         15},
        // 65535 extended fill styles in a tag of a few bytes: the array stops at its end.
        {"an extended count far beyond the data",
         kDefineMorphShape,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
         {"FillStyleCount (255)", "FillStyleCountExtended (65535)", "EndEdges"},
         0},
        // Cut off inside the line style: past the buffer every byte reads 0.
        {"cut off by the buffer's end", kDefineMorphShape2, {0x02, 0x00, 0x00}, {"EndEdges"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = openComplete(c.code, c.data);
        for (const std::string& label : c.present) EXPECT_FALSE(itemsNamed(opened.items, label).empty()) << label;
        // This cap on the item count keeps a huge declared count, such as 65535, from passing. A
        // decode that looped over every declared style would exceed it.
        EXPECT_LT(opened.items.size(), 300u);
        if (c.next) {
            EXPECT_EQ(opened.next, kDataStart + c.next);
        }
    }
}

TEST(MorphShapes, CorpusMorphShapesDecodeToTheirLastByte) {
    // At least four corpus tags of these two codes must be found. Unlike the offset test below,
    // this check skips knownWriterFault tags.
    expectCorpusTagsDecodeToTheirEnd({kDefineMorphShape, kDefineMorphShape2}, 4);
}

// On well-formed files the head's offset points where the start edges end.
TEST(MorphShapes, CorpusOffsetsPointAtTheEndEdges) {
    // Each tag is decoded with tagloom::decodeTagData, the path a real file takes, rather than
    // through openComplete's buffer.
    std::vector<CorpusTag> tags = corpusTagsWithData({kDefineMorphShape, kDefineMorphShape2});
    for (const CorpusTag& tag : tags) {
        SCOPED_TRACE(where(tag));
        RecordingEngine engine(tag.file->bytes);
        ItemHandle data = engine.addTagData(tag.dataStart, tag.dataStart + tag.length - 1, tag.code);
        tagloom::decodeTagData(&engine, data, tagweave::completeProfile());
        std::vector<Item> items = engine.tree(data);
        std::vector<Item> endEdges = itemsNamed(items, "EndEdges");
        // The match is on the prefix "Offset" at depth 1, so the first matching item is found
        // whether its label is "Offset" (DefineMorphShape) or "Offset (35)" (DefineMorphShape2).
        auto offset = std::find_if(items.begin(), items.end(),
                                   [](const Item& item) { return item.depth == 1 && item.name.rfind("Offset", 0) == 0; });
        // Each tag must yield exactly one EndEdges item, so endEdges[0] is the end shape.
        ASSERT_EQ(endEdges.size(), 1u);
        ASSERT_NE(offset, items.end());
        // The offset's four bytes are read little-endian straight from the file. The top byte is
        // widened to uint32_t before its 24-bit shift because a uint8_t promotes to int, and
        // shifting a value of 0x80 or more by 24 would overflow int.
        uint32_t value = tag.file->bytes[offset->start] | tag.file->bytes[offset->start + 1] << 8 |
                         tag.file->bytes[offset->start + 2] << 16 | uint32_t{tag.file->bytes[offset->start + 3]} << 24;
        // The offset counts from the byte after its own last byte. In kMorphShape that is 7 + 1 +
        // 30 = 38, the first byte of the end edges.
        EXPECT_EQ(endEdges[0].start, offset->end + 1 + value);
    }
}

} // namespace
