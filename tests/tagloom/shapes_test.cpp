// DefineShape, DefineShape2 and DefineShape3: style arrays, fill kinds, the bit-packed
// records on their one cursor, malformed shapes and the shapes of the corpus.
#include <gtest/gtest.h>

#include <set>

#include "corpus.h"
#include "decode_tag.h"
#include "opened_tag.h"
#include "swf_builder.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {


// The head of a shape with no styles: id 1, an empty rectangle, two empty style
// arrays and index bit counts of 0, which leave the cursor at the end of byte 5.
const Bytes kNoStyles{0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
// Each expected item gives depth, name, first byte and last byte. The bytes are counted from the
// start of the tag data and are inclusive, so the two-byte ShapeID spans 0 to 1. The empty
// rectangle takes byte 2. Both style counts are single zero bytes, and the two 4-bit index bit
// counts share byte 5.
const Items kNoStylesItems = concat({{{1, "ShapeID", 0, 1}},
                                     emptyRectangle(1, 2),
                                     {{1, "FillStyles", 3, 3},
                                      {2, "FillStyleCount", 3, 3},
                                      {1, "LineStyles", 4, 4},
                                      {2, "LineStyleCount", 4, 4},
                                      {1, "Number of fill index bits (0)", 5, 5},
                                      {1, "Number of line index bits (0)", 5, 5}}});

// Each case gives a label, the tag code, the tag data, the expected items and the expected next
// offset. For a whole shape, that offset is the byte that holds the end record, so the shortest
// shape of seven bytes gives 6. A fill type with no row, such as 0x01, reads no byte beyond its
// type. Both FillStyle items therefore sit on byte 4, and the same byte is then read again as a
// line count of 1.
TEST(DefineShape, DecodesStylesAndRecordsItemForItem) {
    // Edge deltas are NumBits plus 2 bits wide. NumBits(2) reads the 4-bit deltas 5 and -5,
    // NumBits(0) reads the 2-bit delta -1, and NumBits(15) reads the 17-bit deltas -65536 and
    // 65535, the full range of a signed 17-bit field. Without the general flag, VertLineFlag picks
    // DeltaY alone (1) or DeltaX alone (0). StateNewStyles moves to the next whole byte and reads
    // new arrays and an index byte, so the next record reads FillStyle1 in 2 bits and LineStyle in
    // 1.
    expectTagCases({
        {"the shortest shape: no styles, then the end record",
         tag::DefineShape,
         join({kNoStyles, {0b000000'00}}),
         concat({kNoStylesItems, {{1, "EndShapeRecord", 6, 6}}}),
         6},
        {"solid fill and line style with RGB colours",
         tag::DefineShape2,
         {0x01, 0x00, 0x00,
          0x01, 0x00, 0xFF, 0x00, 0x00,       // one fill: solid, RGB
          0x01, 0x14, 0x00, 0x00, 0x00, 0xFF, // one line: width 20, RGB
          0x00, 0x00},                        // index bit counts, end record
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 7},
                  {2, "FillStyleCount", 3, 3},
                  {2, "FillStyle", 4, 7},
                  {3, "FillStyleType (solid fill)", 4, 4},
                  {3, "RGB", 5, 7},
                  {1, "LineStyles", 8, 13},
                  {2, "LineStyleCount", 8, 8},
                  {2, "LineStyle0", 9, 13},
                  {3, "Width of line", 9, 10},
                  {3, "LineColor(RGB)", 11, 13},
                  {1, "Number of fill index bits (0)", 14, 14},
                  {1, "Number of line index bits (0)", 14, 14},
                  {1, "EndShapeRecord", 15, 15}}}),
         15},
        {"gradient and bitmap fills",
         tag::DefineShape,
         {0x01, 0x00, 0x00,
          0x02,                                     // two fills
          0x10, 0x00, 0x02,                         // linear gradient, matrix, two records
          0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, // ratio and RGB, twice
          0x41, 0x05, 0x00, 0x00,                   // clipped bitmap 5, matrix
          0x00, 0x00, 0x00},                        // no lines, index bit counts, end record
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 18},
                  {2, "FillStyleCount", 3, 3},
                  {2, "FillStyle", 4, 14},
                  {3, "FillStyleType (linear gradient fill)", 4, 4}},
                 emptyMatrix(3, 5),
                 {{3, "NumGradients", 6, 6},
                  {3, "GradRecord", 7, 10},
                  {4, "Ratio", 7, 7},
                  {4, "RGB", 8, 10},
                  {3, "GradRecord", 11, 14},
                  {4, "Ratio", 11, 11},
                  {4, "RGB", 12, 14},
                  {2, "FillStyle", 15, 18},
                  {3, "FillStyleType (clipped bitmap fill)", 15, 15},
                  {3, "BitmapID", 16, 17}},
                 emptyMatrix(3, 18),
                 {{1, "LineStyles", 19, 19},
                  {2, "LineStyleCount", 19, 19},
                  {1, "Number of fill index bits (0)", 20, 20},
                  {1, "Number of line index bits (0)", 20, 20},
                  {1, "EndShapeRecord", 21, 21}}}),
         21},
        {"focal gradient and non-smoothed bitmap fills of SWF 8",
         tag::DefineShape3,
         {0x01, 0x00, 0x00,
          0x02,                                 // two fills
          0x13, 0x00, 0x01,                     // focal radial gradient, matrix, one record
          0x00, 0xFF, 0x00, 0x00, 0xFF,         // ratio and RGBA
          0x00, 0xFE,                           // focal point
          0x42, 0x07, 0x00, 0x00,               // non-smoothed tiled bitmap 7, matrix
          0x00, 0x00, 0x00},                    // no lines, index bit counts, end record
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 17},
                  {2, "FillStyleCount", 3, 3},
                  {2, "FillStyle", 4, 13},
                  {3, "FillStyleType (focal radial gradient fill)", 4, 4}},
                 emptyMatrix(3, 5),
                 {{3, "NumGradients", 6, 6},
                  {3, "GradRecord", 7, 11},
                  {4, "Ratio", 7, 7},
                  {4, "RGBA", 8, 11},
                  {3, "FocalPoint", 12, 13},
                  {2, "FillStyle", 14, 17},
                  {3, "FillStyleType (non-smoothed tiled bitmap fill)", 14, 14},
                  {3, "BitmapID", 15, 16}},
                 emptyMatrix(3, 17),
                 {{1, "LineStyles", 18, 18},
                  {2, "LineStyleCount", 18, 18},
                  {1, "Number of fill index bits (0)", 19, 19},
                  {1, "Number of line index bits (0)", 19, 19},
                  {1, "EndShapeRecord", 20, 20}}}),
         20},
        {"style counts of 16 bits after the byte 0xFF",
         tag::DefineShape,
         {0x01, 0x00, 0x00,
          0xFF, 0x02, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x04, 0x05, 0x06, // two solid fills
          0xFF, 0x00, 0x00,                                                 // no lines
          0x00, 0x00},
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 13},
                  {2, "FillStyleCount", 3, 5},
                  {2, "FillStyle", 6, 9},
                  {3, "FillStyleType (solid fill)", 6, 6},
                  {3, "RGB", 7, 9},
                  {2, "FillStyle", 10, 13},
                  {3, "FillStyleType (solid fill)", 10, 10},
                  {3, "RGB", 11, 13},
                  {1, "LineStyles", 14, 16},
                  {2, "LineStyleCount", 14, 16},
                  {1, "Number of fill index bits (0)", 17, 17},
                  {1, "Number of line index bits (0)", 17, 17},
                  {1, "EndShapeRecord", 18, 18}}}),
         18},
        {"a fill style type without a row stays on its byte",
         tag::DefineShape,
         {0x01, 0x00, 0x00,
          0x02, 0x01,                   // two fills of type 0x01; the 0x01 is also the line count
          0x05, 0x00, 0x0A, 0x0B, 0x0C, // the line style
          0x00, 0x00},
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 3},
                  {2, "FillStyleCount", 3, 3},
                  {2, "FillStyle", 4, 4},
                  {2, "FillStyle", 4, 4},
                  {1, "LineStyles", 4, 9},
                  {2, "LineStyleCount", 4, 4},
                  {2, "LineStyle0", 5, 9},
                  {3, "Width of line", 5, 6},
                  {3, "LineColor(RGB)", 7, 9},
                  {1, "Number of fill index bits (0)", 10, 10},
                  {1, "Number of line index bits (0)", 10, 10},
                  {1, "EndShapeRecord", 11, 11}}}),
         11},
        {"records of every kind on one cursor (RGBA styles)",
         tag::DefineShape3,
         join({{0x01, 0x00, 0x00,
                0x01, 0x00, 0xFF, 0x00, 0x00, 0x80,       // one fill: solid, RGBA
                0x01, 0x14, 0x00, 0x00, 0x00, 0xFF, 0xFF, // one line: width 20, RGBA
                0x11},                                    // index bit counts 1 and 1
               BitWriter()
                   // style change: line, fill 1, move by 3 bits to (3, -3); fill 1 and line 1
                   .bits(0b0'01101, 6).bits(3, 5).signedBits(3, 3).signedBits(-3, 3).bits(1, 1).bits(1, 1)
                   // general line of 4-bit deltas (5, -5)
                   .bits(0b1'10010, 6).bits(1, 1).signedBits(5, 4).signedBits(-5, 4)
                   // vertical line of a 2-bit delta -1
                   .bits(0b1'10000, 6).bits(0, 1).bits(1, 1).signedBits(-1, 2)
                   // curve of 3-bit deltas
                   .bits(0b1'00001, 6).signedBits(1, 3).signedBits(-1, 3).signedBits(2, 3).signedBits(-2, 3)
                   .bits(0b0'00000, 6) // end
                   .bytes()}),
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 8},
                  {2, "FillStyleCount", 3, 3},
                  {2, "FillStyle", 4, 8},
                  {3, "FillStyleType (solid fill)", 4, 4},
                  {3, "RGBA", 5, 8},
                  {1, "LineStyles", 9, 15},
                  {2, "LineStyleCount", 9, 9},
                  {2, "LineStyle0", 10, 15},
                  {3, "Width of line", 10, 11},
                  {3, "LineColor(RGBA)", 12, 15},
                  {1, "Number of fill index bits (1)", 16, 16},
                  {1, "Number of line index bits (1)", 16, 16},
                  {1, "StyleChangeRecord", 17, 19},
                  {2, "StateNewStyles(0)", 17, 17},
                  {2, "StateLineStyle(1)", 17, 17},
                  {2, "StateFillStyle1(1)", 17, 17},
                  {2, "StateFillStyle0(0)", 17, 17},
                  {2, "StateMoveTo(1)", 17, 17},
                  {2, "MoveBitCount(3)", 17, 18},
                  {2, "MoveDeltaX(3)", 18, 18},
                  {2, "MoveDeltaY(-3)", 18, 19},
                  {2, "FillStyle1(1)", 19, 19},
                  {2, "LineStyle(1)", 19, 19},
                  {1, "StraightEdgeRecord", 20, 21},
                  {2, "StraightFlag(1)", 20, 20},
                  {2, "NumBits(2)", 20, 20},
                  {2, "GeneralLineFlag(1)", 20, 20},
                  {2, "DeltaX(5)", 20, 20},
                  {2, "DeltaY(-5)", 20, 21},
                  {1, "StraightEdgeRecord", 21, 22},
                  {2, "StraightFlag(1)", 21, 21},
                  {2, "NumBits(0)", 21, 21},
                  {2, "GeneralLineFlag(0)", 21, 22},
                  {2, "VertLineFlag(1)", 22, 22},
                  {2, "DeltaY(-1)", 22, 22},
                  {1, "CurvedEdgeRecord", 23, 24},
                  {2, "StraightFlag(0)", 23, 23},
                  {2, "NumBits(1)", 23, 23},
                  {2, "ControlDeltaX(1)", 23, 23},
                  {2, "ControlDeltaY(-1)", 23, 23},
                  {2, "AnchorDeltaX(2)", 23, 24},
                  {2, "AnchorDeltaY(-2)", 24, 24},
                  {1, "EndShapeRecord", 25, 25}}}),
         25},
        {"a horizontal line and the widest coordinates",
         tag::DefineShape,
         join({kNoStyles,
               BitWriter()
                   .bits(0b1'10000, 6).bits(0, 1).bits(0, 1).signedBits(1, 2)                 // horizontal line
                   .bits(0b1'11111, 6).bits(1, 1).signedBits(-65536, 17).signedBits(65535, 17) // 17-bit deltas
                   .bits(0b0'00000, 6)
                   .bytes()}),
         concat({kNoStylesItems,
                 {{1, "StraightEdgeRecord", 6, 7},
                  {2, "StraightFlag(1)", 6, 6},
                  {2, "NumBits(0)", 6, 6},
                  {2, "GeneralLineFlag(0)", 6, 6},
                  {2, "VertLineFlag(0)", 6, 6},
                  {2, "DeltaX(1)", 6, 7},
                  {1, "StraightEdgeRecord", 7, 12},
                  {2, "StraightFlag(1)", 7, 7},
                  {2, "NumBits(15)", 7, 7},
                  {2, "GeneralLineFlag(1)", 7, 8},
                  {2, "DeltaX(-65536)", 8, 10},
                  {2, "DeltaY(65535)", 10, 12},
                  {1, "EndShapeRecord", 13, 13}}}),
         13},
        {"new styles in a version 1 shape, and the index widths they bring",
         tag::DefineShape,
         join({kNoStyles,
               {0b0'10000'00,                      // style change: new styles only, then to the next byte
                0x01, 0x00, 0xAA, 0xBB, 0xCC,      // one solid fill, RGB
                0x01, 0x05, 0x00, 0x0A, 0x0B, 0x0C, // one line style, RGB
                0b0010'0001},                      // fill indexes of 2 bits, line indexes of 1
               BitWriter().bits(0b0'01100, 6).bits(2, 2).bits(1, 1).bits(0b0'00000, 6).bytes()}),
         concat({kNoStylesItems,
                 {{1, "StyleChangeRecord", 6, 18},
                  {2, "StateNewStyles(1)", 6, 6},
                  {2, "StateLineStyle(0)", 6, 6},
                  {2, "StateFillStyle1(0)", 6, 6},
                  {2, "StateFillStyle0(0)", 6, 6},
                  {2, "StateMoveTo(0)", 6, 6},
                  {2, "FillStyles", 7, 11},
                  {3, "FillStyleCount", 7, 7},
                  {3, "FillStyle", 8, 11},
                  {4, "FillStyleType (solid fill)", 8, 8},
                  {4, "RGB", 9, 11},
                  {2, "LineStyles", 12, 17},
                  {3, "LineStyleCount", 12, 12},
                  {3, "LineStyle0", 13, 17},
                  {4, "Width of line", 13, 14},
                  {4, "LineColor(RGB)", 15, 17},
                  {2, "Number of fill index bits (2)", 18, 18},
                  {2, "Number of line index bits (1)", 18, 18},
                  {1, "StyleChangeRecord", 19, 20},
                  {2, "StateNewStyles(0)", 19, 19},
                  {2, "StateLineStyle(1)", 19, 19},
                  {2, "StateFillStyle1(1)", 19, 19},
                  {2, "StateFillStyle0(0)", 19, 19},
                  {2, "StateMoveTo(0)", 19, 19},
                  {2, "FillStyle1(2)", 19, 19},
                  {2, "LineStyle(1)", 19, 20},
                  {1, "EndShapeRecord", 20, 20}}}),
         20},
        {"a move of zero bits and style indexes of zero bits",
         tag::DefineShape,
         join({kNoStyles, BitWriter().bits(0b0'00011, 6).bits(0, 5).bits(0b0'00000, 6).bytes()}),
         concat({kNoStylesItems,
                 {{1, "StyleChangeRecord", 6, 7},
                  {2, "StateNewStyles(0)", 6, 6},
                  {2, "StateLineStyle(0)", 6, 6},
                  {2, "StateFillStyle1(0)", 6, 6},
                  {2, "StateFillStyle0(1)", 6, 6},
                  {2, "StateMoveTo(1)", 6, 6},
                  {2, "MoveBitCount(0)", 6, 7},
                  {2, "MoveDeltaX(0)", 7, 7},
                  {2, "MoveDeltaY(0)", 7, 7},
                  {2, "FillStyle0(0)", 7, 7},
                  {1, "EndShapeRecord", 8, 8}}}),
         8},
    });
}

// Builds a version 1 shape with one fill of each known type. It checks that the FillStyle item
// spans the type byte and every byte the kind reads, that the type label sits alone on byte 4, and
// that the decode ends on the end record after the style.
TEST(DefineShape, EachFillStyleTypeNamesItsRowAndReadsItsKind) {
    // One known fill style type, the bytes its kind reads after the type byte, and the label its
    // type byte should get.
    struct FillCase {
        uint8_t type;
        Bytes rest; // the fill style after its type byte, in a version 1 shape
        const char* label;
    };
    // Each gradient gets a zero matrix byte and a gradient count of 0, and each bitmap gets the
    // two-byte id 1 and a zero matrix byte. The focal gradient's last two bytes are its focal
    // point.
    const FillCase cases[] = {
        {0x00, {0x01, 0x02, 0x03}, "FillStyleType (solid fill)"},
        {0x10, {0x00, 0x00}, "FillStyleType (linear gradient fill)"}, // matrix, no gradient records
        {0x12, {0x00, 0x00}, "FillStyleType (radial gradient fill)"},
        {0x40, {0x01, 0x00, 0x00}, "FillStyleType (tiled bitmap fill)"}, // bitmap id, matrix
        {0x41, {0x01, 0x00, 0x00}, "FillStyleType (clipped bitmap fill)"},
        {0x13, {0x00, 0x00, 0x00, 0x01}, "FillStyleType (focal radial gradient fill)"}, // and a focal point
        {0x42, {0x01, 0x00, 0x00}, "FillStyleType (non-smoothed tiled bitmap fill)"},
        {0x43, {0x01, 0x00, 0x00}, "FillStyleType (non-smoothed clipped bitmap fill)"},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Shape id 1, the empty rectangle byte and a fill count of 1 lead to the type byte. After
        // the style come a line count of 0, the index bit count byte and the end record.
        Bytes body = join({{0x01, 0x00, 0x00, 0x01, c.type}, c.rest, {0x00, 0x00, 0x00}});
        // The last byte of the fill style. The type sits at byte 4, so a solid fill with three
        // colour bytes ends at 7.
        int64_t styleEnd = 4 + static_cast<int64_t>(c.rest.size());
        // openBody reports offsets within its own buffer, where the tag data starts at kDataStart,
        // so the expected next offset adds kDataStart.
        Opened opened = openBody(tag::DefineShape, body);
        EXPECT_EQ(itemsNamed(opened.items, "FillStyle"), absolute({{2, "FillStyle", 4, styleEnd}}));
        EXPECT_EQ(itemsNamed(opened.items, c.label), absolute({{3, c.label, 4, 4}}));
        // The line count, the index bit byte and the end record follow the style, so for the solid
        // fill next is kDataStart + 7 + 3.
        EXPECT_EQ(opened.next, kDataStart + styleEnd + 3);
    }
}

// The buffer ends where the data ends; where a case gives a tag count, the bytes after
// it stand for what follows the tag.
TEST(DefineShape, MalformedShapesEndInsideTheirBoundsAndStillTellWhatTheyRead) {
    // In the first case, NumBits 0001 gives 3-bit deltas, and only one DeltaX bit, a 1, is
    // present. DeltaX reads 100, that is -4, DeltaY reads 0, and the end record comes from the
    // zero byte 8 past the seven-byte buffer. In the second case the tag is 7 bytes long, yet the
    // line and the end record run into byte 7 after it. A 0xFF escape at byte 3 reads its count
    // from zeros at bytes 4 and 5. The style and gradient loops end at the buffer's end rather
    // than running 65535 or 255 times.
    expectTagCases({
        {"no end record before the end of the file: the missing bits read as zeros",
         tag::DefineShape,
         join({kNoStyles, {0b1'10001'1'1}}), // a general line of 3-bit deltas, cut off after one bit of DeltaX
         concat({kNoStylesItems,
                 {{1, "StraightEdgeRecord", 6, 7},
                  {2, "StraightFlag(1)", 6, 6},
                  {2, "NumBits(1)", 6, 6},
                  {2, "GeneralLineFlag(1)", 6, 6},
                  {2, "DeltaX(-4)", 6, 7},
                  {2, "DeltaY(0)", 7, 7},
                  {1, "EndShapeRecord", 8, 8}}}),
         8},
        {"no end record within the tag: the records run on into the bytes after it",
         tag::DefineShape,
         join({kNoStyles, BitWriter().bits(0b1'10000, 6).bits(0, 1).bits(1, 1).signedBits(1, 2).bits(0, 6).bytes()}),
         concat({kNoStylesItems,
                 {{1, "StraightEdgeRecord", 6, 7},
                  {2, "StraightFlag(1)", 6, 6},
                  {2, "NumBits(0)", 6, 6},
                  {2, "GeneralLineFlag(0)", 6, 6},
                  {2, "VertLineFlag(1)", 6, 6},
                  {2, "DeltaY(1)", 6, 7},
                  {1, "EndShapeRecord", 7, 7}}}),
         7,
         7},
        {"a style count escape in the last byte of the buffer",
         tag::DefineShape,
         {0x01, 0x00, 0x00, 0xFF},
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 5},
                  {2, "FillStyleCount", 3, 5},
                  {1, "LineStyles", 6, 6},
                  {2, "LineStyleCount", 6, 6},
                  {1, "Number of fill index bits (0)", 7, 7},
                  {1, "Number of line index bits (0)", 7, 7},
                  {1, "EndShapeRecord", 8, 8}}}),
         8},
        {"a line style count of 65535 with one style in the buffer",
         tag::DefineShape,
         {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x01, 0x02, 0x03},
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 3},
                  {2, "FillStyleCount", 3, 3},
                  {1, "LineStyles", 4, 11},
                  {2, "LineStyleCount", 4, 6},
                  {2, "LineStyle0", 7, 11},
                  {3, "Width of line", 7, 8},
                  {3, "LineColor(RGB)", 9, 11},
                  {1, "Number of fill index bits (0)", 12, 12},
                  {1, "Number of line index bits (0)", 12, 12},
                  {1, "EndShapeRecord", 13, 13}}}),
         13},
        {"a gradient count of 255 with no record in the buffer",
         tag::DefineShape,
         {0x01, 0x00, 0x00, 0x01, 0x10, 0x00, 0xFF},
         concat({{{1, "ShapeID", 0, 1}},
                 emptyRectangle(1, 2),
                 {{1, "FillStyles", 3, 6},
                  {2, "FillStyleCount", 3, 3},
                  {2, "FillStyle", 4, 6},
                  {3, "FillStyleType (linear gradient fill)", 4, 4}},
                 emptyMatrix(3, 5),
                 {{3, "NumGradients", 6, 6},
                  {1, "LineStyles", 7, 7},
                  {2, "LineStyleCount", 7, 7},
                  {1, "Number of fill index bits (0)", 8, 8},
                  {1, "Number of line index bits (0)", 8, 8},
                  {1, "EndShapeRecord", 9, 9}}}),
         9},
    });
}

// Each record brings 4096 fill styles whose type has no row, all on one byte: a few
// hundred bytes ask for some 160000 items, and the item budget ends the decode. The
// budget is set small here so that the test stays light.
TEST(DefineShape, NewStylesWithoutARowAreBoundedByTheItemBudget) {
    // One style change record of 11 bytes. Its flag byte sends the cursor to the next byte, and
    // the 0xFF escape with 0x00 0x10 gives a fill count of 0x1000. The single type byte then
    // serves all of those fills.
    const Bytes record{0b0'10000'00,                 // style change with new styles
                       0xFF, 0x00, 0x10,             // 4096 fill styles ...
                       0x01,                         // ... of type 0x01, which is also the line count
                       0x00, 0x00, 0x00, 0x00, 0x00, // the line style
                       0x00};                        // index bit counts
    // Forty such records follow the style-less head, then a zero byte that would be the end record
    // if the decode reached it.
    Bytes body = kNoStyles;
    for (int i = 0; i < 40; ++i) body = join({body, record});
    body.push_back(0x00);

    // Each record yields a little over 4100 items, so the head and four records fit within 20000,
    // and the fifth record runs into the limit.
    const uint64_t budget = 20000; // enough for four of the records
    RecordingEngine engine(body);
    ItemHandle data = engine.addTagData(0, static_cast<uint32_t>(body.size() - 1), tag::DefineShape);
    // The context counts the items added against the budget, and once the budget is spent its
    // output reports stopped.
    tagloom::DecodeContext context(&engine, budget);
    tagloom::decodeDefineShape(context, data, 0, static_cast<uint32_t>(body.size()));
    std::vector<Item> items = engine.tree(data);
    EXPECT_TRUE(context.out.stopped());
    // The stop notice is itself the last of exactly budget items.
    ASSERT_EQ(items.size(), budget);
    EXPECT_EQ(items.back().name, "Too many items: decoding stops here");
    // Four complete style changes plus the one the budget cut short.
    EXPECT_EQ(itemsNamed(items, "StyleChangeRecord").size(), 5u);
    // The decode never reaches the closing zero byte.
    EXPECT_TRUE(itemsNamed(items, "EndShapeRecord").empty());
}

// Every shape of the corpus opens, keeps its items inside its data and has its end
// record in its last byte, except for the one shape whose writer put RGBA colours into
// a DefineShape2.
TEST(DefineShape, CorpusShapesEndWithTheirEndRecordInTheirLastByte) {
    // Every corpus tag that has one of the three shape codes and carries data.
    std::vector<CorpusTag> tags = corpusTagsWithData({tag::DefineShape, tag::DefineShape2, tag::DefineShape3});
    size_t checked = 0;
    for (const CorpusTag& tag : tags) {
        SCOPED_TRACE(where(tag));
        // The set-apart tag is read as DefineShape3, whose RGBA colours match its bytes, and it
        // must then also end on its last data byte.
        if (tag.file->path.find("/freehep/fh_shapes_v7_550x400.swf") != std::string::npos && tag.dataStart == 68) {
            EXPECT_EQ(openData(tag::DefineShape3, tag.file->bytes, tag.dataStart, tag.length).next,
                      tag.dataStart + tag.length - 1);
            continue;
        }
        // The offset of the tag's last data byte, where the end record must lie.
        uint32_t last = tag.dataStart + tag.length - 1;
        Opened shape = openCorpusTag(tag);
        ++checked;
        EXPECT_EQ(shape.next, last);
        EXPECT_EQ(itemsNamed(shape.items, "EndShapeRecord"), (std::vector<Item>{{1, "EndShapeRecord", last, last}}));
        expectItemsInsideTheData(tag, shape.items);
    }
    // Every tag but the set-apart one was checked.
    EXPECT_EQ(checked + 1, tags.size()); // the writer's fault is found and set apart
    // More than 90 shapes must be checked, so a shrunken or unmatched corpus cannot pass with few
    // or no checks.
    EXPECT_GT(checked, 90u);
}

} // namespace
