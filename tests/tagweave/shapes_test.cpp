// DefineShape4 through the shared shape reader in its fourth version: the head with
// the edge bounds and stroke flags, LINESTYLE2 with a miter limit or a fill, the
// gradient's modes, new styles inside the records, the bit placement of the records'
// header fields, malformed shapes and the DefineShape4 tags of the corpus.
#include <gtest/gtest.h>

#include "media_cases.h"

using namespace testing_support;

namespace {

constexpr uint32_t kDefineShape4 = tagweave::tag::DefineShape4;

// ShapeId 1, two empty rectangles and the flags byte.
Items shape4Head(const char* flags[4]) {
    return concat({{{1, "ShapeId (1)", 0, 1}, {1, "ShapeBounds", 2, 2}},
                   emptyRectangle(2, 2),
                   {{1, "EdgeBounds", 3, 3}},
                   emptyRectangle(2, 3),
                   {{1, flags[0], 4, 4}, {1, flags[1], 4, 4}, {1, flags[2], 4, 4}, {1, flags[3], 4, 4}}});
}

const char* kNoFlags[4] = {"Reserved (0)", "UsesFillWindingRule (0)", "UsesNonScalingStrokes (0)",
                           "UsesScalingStrokes (0)"};
const char* kWindingAndScaling[4] = {"Reserved (0)", "UsesFillWindingRule (1)", "UsesNonScalingStrokes (0)",
                                     "UsesScalingStrokes (1)"};

const Bytes kMiterShape{0x01, 0x00, 0x00, 0x00,
                        0b00000'1'0'1,             // reserved, winding rule, non-scaling, scaling strokes
                        0x01, 0x00, 0x11, 0x22, 0x33, 0x44, // one solid RGBA fill
                        0x01, 0x14, 0x00,          // one line style, width 20
                        0b10'10'0'1'0'1,           // square start cap, miter join, no fill, NoHScale, PixelHinting
                        0b00000'1'01,              // reserved, NoClose, no end cap
                        0x00, 0x03,                // miter limit 3.0
                        0xAA, 0xBB, 0xCC, 0xDD,    // colour
                        0x11,                      // one fill index bit, one line index bit
                        0x00};                     // end record

const Bytes kFilledLineShape{0x01, 0x00, 0x00, 0x00, 0x00,
                             0x00,                      // no fills
                             0x01, 0x0A, 0x00,          // one line style, width 10
                             0b00'00'1'0'0'0, 0x00,     // round caps and join, a fill
                             0x13, 0x00,                // focal gradient, empty matrix
                             0b01'01'0001,              // reflect, linear RGB, one record
                             0x80, 0x01, 0x02, 0x03, 0x04, // ratio, RGBA
                             0x80, 0xFF,                // focal point -0.5
                             0x00, 0x00};               // index bits, end record

const Bytes kNewStylesShape{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0b0'10000'00,               // style change: new styles, then align
                            0x00, 0x01,                 // no fills, one line style
                            0x01, 0x00, 0x00, 0x00,     // width 1, round, no fill
                            0x01, 0x02, 0x03, 0x04,     // colour
                            0x00, 0x00};                // index bits, end record

// A straight edge of 2-bit deltas, then the end record across a byte boundary.
const Bytes kEdgeShape{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0b1'1'0000'1'0, 0b1'11'00000, 0b0'0000000};  // edge, straight, NumBits 0, general, dx 1, dy -1, end

TEST(DefineShape4, DecodesTheHeadLineStyle2AndGradientModes) {
    expectCompleteCases({
        {"a miter join brings its limit, a line without a fill its RGBA colour",
         kDefineShape4,
         kMiterShape,
         concat({shape4Head(kWindingAndScaling),
                 {{1, "FillStyles", 5, 10},
                  {2, "FillStyleCount", 5, 5},
                  {2, "FillStyle", 6, 10},
                  {3, "FillStyleType (solid fill)", 6, 6},
                  {3, "RGBA", 7, 10},
                  {1, "LineStyles", 11, 21},
                  {2, "LineStyleCount", 11, 11},
                  {2, "LineStyle0", 12, 21},
                  {3, "Width", 12, 13}},
                 lineStyle2Flags(3, 14, {"StartCapStyle (2=square)", "JoinStyle (2=miter)", "HasFillFlag (0)",
                                         "NoHScaleFlag (1)", "NoVScaleFlag (0)", "PixelHintingFlag (1)", "Reserved (0)",
                                         "NoClose (1)", "EndCapStyle (1=no cap)"}),
                 {{3, "MiterLimitFactor", 16, 17},
                  {3, "Color", 18, 21},
                  {1, "Number of fill index bits (1)", 22, 22},
                  {1, "Number of line index bits (1)", 22, 22},
                  {1, "EndShapeRecord", 23, 23}}}),
         24},
        {"a line with a fill holds a whole fill style: a focal gradient with its modes",
         kDefineShape4,
         kFilledLineShape,
         concat({shape4Head(kNoFlags),
                 {{1, "FillStyles", 5, 5},
                  {2, "FillStyleCount", 5, 5},
                  {1, "LineStyles", 6, 20},
                  {2, "LineStyleCount", 6, 6},
                  {2, "LineStyle0", 7, 20},
                  {3, "Width", 7, 8}},
                 lineStyle2Flags(3, 9, {"StartCapStyle (0=round)", "JoinStyle (0=round)", "HasFillFlag (1)",
                                        "NoHScaleFlag (0)", "NoVScaleFlag (0)", "PixelHintingFlag (0)", "Reserved (0)",
                                        "NoClose (0)", "EndCapStyle (0=round)"}),
                 {{3, "FillType", 11, 20}, {4, "FillStyleType (focal radial gradient fill)", 11, 11}},
                 emptyMatrix(4, 12),
                 {{4, "SpreadMode (1=reflect)", 13, 13},
                  {4, "InterpolationMode (1=linear RGB)", 13, 13},
                  {4, "NumGradients (1)", 13, 13},
                  {4, "GradRecord", 14, 18},
                  {5, "Ratio", 14, 14},
                  {5, "RGBA", 15, 18},
                  {4, "FocalPoint", 19, 20},
                  {1, "Number of fill index bits (0)", 21, 21},
                  {1, "Number of line index bits (0)", 21, 21},
                  {1, "EndShapeRecord", 22, 22}}}),
         23},
        {"new styles inside the records are of version 4 too",
         kDefineShape4,
         kNewStylesShape,
         concat({shape4Head(kNoFlags),
                 {{1, "FillStyles", 5, 5},
                  {2, "FillStyleCount", 5, 5},
                  {1, "LineStyles", 6, 6},
                  {2, "LineStyleCount", 6, 6},
                  {1, "Number of fill index bits (0)", 7, 7},
                  {1, "Number of line index bits (0)", 7, 7},
                  {1, "StyleChangeRecord", 8, 19},
                  {2, "StateNewStyles(1)", 8, 8},
                  {2, "StateLineStyle(0)", 8, 8},
                  {2, "StateFillStyle1(0)", 8, 8},
                  {2, "StateFillStyle0(0)", 8, 8},
                  {2, "StateMoveTo(0)", 8, 8},
                  {2, "FillStyles", 9, 9},
                  {3, "FillStyleCount", 9, 9},
                  {2, "LineStyles", 10, 18},
                  {3, "LineStyleCount", 10, 10},
                  {3, "LineStyle0", 11, 18},
                  {4, "Width", 11, 12}},
                 lineStyle2Flags(4, 13, {"StartCapStyle (0=round)", "JoinStyle (0=round)", "HasFillFlag (0)",
                                         "NoHScaleFlag (0)", "NoVScaleFlag (0)", "PixelHintingFlag (0)", "Reserved (0)",
                                         "NoClose (0)", "EndCapStyle (0=round)"}),
                 {{4, "Color", 15, 18},
                  {2, "Number of fill index bits (0)", 19, 19},
                  {2, "Number of line index bits (0)", 19, 19},
                  {1, "EndShapeRecord", 20, 20}}}),
         21},
        {"an edge record and an end record that crosses a byte boundary",
         kDefineShape4,
         kEdgeShape,
         concat({shape4Head(kNoFlags),
                 {{1, "FillStyles", 5, 5},
                  {2, "FillStyleCount", 5, 5},
                  {1, "LineStyles", 6, 6},
                  {2, "LineStyleCount", 6, 6},
                  {1, "Number of fill index bits (0)", 7, 7},
                  {1, "Number of line index bits (0)", 7, 7},
                  {1, "StraightEdgeRecord", 8, 9},
                  {2, "StraightFlag(1)", 8, 8},
                  {2, "NumBits(0)", 8, 8},
                  {2, "GeneralLineFlag(1)", 8, 8},
                  {2, "DeltaX(1)", 8, 9},
                  {2, "DeltaY(-1)", 9, 9},
                  {1, "EndShapeRecord", 10, 10}}}),
         11},
    });
}

TEST(DefineShape4, TypesEveryField) {
    struct Case {
        const char* name;
        const Bytes& data;
        std::vector<TypeCase> types;
    };
    const std::vector<Case> cases{
        {"head and LINESTYLE2",
         kMiterShape,
         {{"ShapeId (1)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
          {"UsesScalingStrokes (1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 7, 1)},
          {"FillStyleCount", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
          {"FillStyleType (solid fill)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
          {"Width", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
          {"JoinStyle (2=miter)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 2, 2)},
          {"EndCapStyle (1=no cap)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 6, 2)},
          {"MiterLimitFactor", PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED8)},
          {"Color", PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)},
          {"EndShapeRecord", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 6)}}},
        {"gradient",
         kFilledLineShape,
         {{"SpreadMode (1=reflect)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 2)},
          {"NumGradients (1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 4, 4)},
          {"Ratio", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
          {"FocalPoint", PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED8)}}},
        {"style change flags: bits after the record's type bit",
         kNewStylesShape,
         {{"StateNewStyles(1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 1, 1)},
          {"StateMoveTo(0)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 5, 1)}}},
        // The end record's item is on the byte of its last bit, five bits after it began.
        {"edge header bits and an end record begun in the byte before its item",
         kEdgeShape,
         {{"StraightFlag(1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 1, 1)},
          {"NumBits(0)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 2, 4)},
          {"DeltaY(-1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 1, 2)},
          {"EndShapeRecord", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, -5, 6)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectTypes(openComplete(kDefineShape4, c.data).items, c.types);
    }
}

// The exact plug-in's shape tags keep their own layout in the complete plug-in: a
// DefineShape3 gradient's count byte stays one item, not three bit fields.
TEST(DefineShape4, EarlierVersionsKeepTheWholeCountByte) {
    Bytes shape3{0x01, 0x00, 0x00, 0x01, 0x10, 0x00, 0x00, /* count 0 */ 0x00, 0x00};
    std::vector<Item> items = openComplete(tagloom::tag::DefineShape3, shape3).items;
    EXPECT_EQ(itemsNamed(items, "NumGradients").size(), 1u);
    EXPECT_TRUE(itemsNamed(items, "SpreadMode (0=pad)").empty());
}

TEST(DefineShape4, MalformedShapesEndWithinBounds) {
    struct Case {
        const char* name;
        Bytes data;
        int64_t next;
        const char* lastItem;
    };
    const std::vector<Case> cases{
        // Past the buffer's end every byte reads 0: an edge bound, flags, empty style
        // arrays, index widths and the end record, all past the data.
        {"cut off after the shape bounds", {0x01, 0x00, 0x00}, 9, "EndShapeRecord"},
        // 0xFFFF line styles, but the buffer ends: the loop stops there.
        {"a style count far larger than the data", {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00},
         0, "EndShapeRecord"},
        // An unknown fill type in a line's fill ends that fill style on its type byte.
        {"a line's fill of an unknown type",
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x08, 0x00, 0x77, 0x00},
         13, "EndShapeRecord"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = openComplete(kDefineShape4, c.data);
        ASSERT_FALSE(opened.items.empty());
        EXPECT_EQ(opened.items.back().name, c.lastItem);
        EXPECT_LT(opened.items.size(), 200u);
        if (c.next) {
            EXPECT_EQ(opened.next, kDataStart + c.next);
        }
    }
}

TEST(DefineShape4, CorpusShapesDecodeToTheirLastByte) {
    expectCorpusTagsDecodeToTheirEnd({kDefineShape4}, 10);
}

} // namespace
