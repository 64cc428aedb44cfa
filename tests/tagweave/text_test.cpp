// DefineText2 through DefineText's decoder with RGBA colours, and DefineEditText with
// its flags, optional fields and layout; malformed text tags and the corpus texts.
#include <gtest/gtest.h>

#include "media_cases.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {

// One text record with a font, a colour and an x offset, two glyphs of 5 bits.
const Bytes kText{0x01, 0x00, 0x00, 0x00, 0x02, 0x03,
                  0b1'000'1'1'0'1,             // record type, font, colour, x offset
                  0x07, 0x00,                  // font 7
                  0x11, 0x22, 0x33, 0x44,      // RGBA in DefineText2
                  0x0A, 0x00, 0xF0, 0x00,      // x offset, height
                  0x02, 0b00001'000, 0b10'000000, // two glyph entries of 2 + 3 bits
                  0x00};

// The first flags byte's labels all sit at offset 3 and the second's at 4. Those bytes come after
// CharacterID and a one-byte empty Bounds rectangle at 2. Labels go from the most significant bit
// down.
Items editFlags(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    Items items;
    for (const std::string& label : first) items.push_back({1, label, 3, 3});
    for (const std::string& label : second) items.push_back({1, label, 4, 4});
    return items;
}

// Both lists spell every flag as 0, for cases where that flags byte is zero.
const std::vector<std::string> kNoFirstFlags{"HasText (0)",  "WordWrap (0)",     "Multiline (0)",    "Password (0)",
                                             "ReadOnly (0)", "HasTextColor (0)", "HasMaxLength (0)", "HasFont (0)"};
const std::vector<std::string> kNoSecondFlags{"HasFontClass (0)", "AutoSize (0)",  "HasLayout (0)", "NoSelect (0)",
                                              "Border (0)",       "WasStatic (0)", "HTML (0)",      "UseOutlines (0)"};

// Fields follow in this order: FontID, FontClass, FontHeight, colour, MaxLength, the layout group,
// VariableName, then InitialText. 0x00F0 gives height 240 and 0xFFFE gives leading -2, both
// little-endian. The 31 bytes end with the terminator of "hi".
const Bytes kFullEditText{0x05, 0x00, 0x00,
                          0b1'0'1'0'0'1'1'1,     // text, multiline, colour, max length, font
                          0b1'0'1'0'0'0'1'0,     // font class, layout, HTML
                          0x06, 0x00, 'F', 0x00, 0xF0, 0x00, // font 6, class "F", height 240
                          0x11, 0x22, 0x33, 0x44, 0x10, 0x00, // colour, max length 16
                          0x02, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFE, 0xFF, // center, margins, indent, leading -2
                          'v', 0x00, 'h', 'i', 0x00};

// In kText, GlyphBits 2 and AdvanceBits 3 make each glyph entry five bits, so two entries take ten
// bits and round up to bytes 18 and 19. The record's flags byte 0b10001101 leaves HasYOffset
// clear, so no y offset item appears between XOffset and TextHeight.
TEST(Text, DecodesDefineText2AndDefineEditText) {
    // With every flag zero, only an empty VariableName at 5 follows the flags, and no InitialText.
    // With HasFontClass alone, the class "C" at 5 to 6 is followed by height 0x0140 = 320 even
    // though HasFont is 0.
    expectCompleteCases({
        {"DefineText2: a record's colour carries alpha",
         tag::DefineText2,
         kText,
         concat({{{1, "CharacterID", 0, 1}},
                 emptyRectangle(1, 2),
                 emptyMatrix(1, 3),
                 {{1, "GlyphBits", 4, 4},
                  {1, "AdvanceBits", 5, 5},
                  {1, "Text Records", 6, 20},
                  {2, "GlyphBits", 6, 6},
                  {2, "StyleFlagsReserved", 6, 6},
                  {2, "StyleFlagsHasFont", 6, 6},
                  {2, "StyleFlagsHasColor", 6, 6},
                  {2, "StyleFlagsHasYOffset", 6, 6},
                  {2, "StyleFlagsHasXOffset", 6, 6},
                  {2, "FontID", 7, 8},
                  {2, "TextColor", 9, 12},
                  {2, "XOffset", 13, 14},
                  {2, "TextHeight", 15, 16},
                  {2, "GlyphCount", 17, 17},
                  {2, "GlyphEntries", 18, 19},
                  {2, "EndOfRecordsFlag", 20, 20}}}),
         21},
        {"DefineEditText with every optional field",
         tag::DefineEditText,
         kFullEditText,
         concat({{{1, "CharacterID (5)", 0, 1}, {1, "Bounds", 2, 2}},
                 emptyRectangle(2, 2),
                 editFlags({"HasText (1)", "WordWrap (0)", "Multiline (1)", "Password (0)", "ReadOnly (0)",
                            "HasTextColor (1)", "HasMaxLength (1)", "HasFont (1)"},
                           {"HasFontClass (1)", "AutoSize (0)", "HasLayout (1)", "NoSelect (0)", "Border (0)",
                            "WasStatic (0)", "HTML (1)", "UseOutlines (0)"}),
                 {{1, "FontID (6)", 5, 6},
                  {1, "FontClass", 7, 8},
                  {1, "FontHeight (240)", 9, 10},
                  {1, "TextColor", 11, 14},
                  {1, "MaxLength (16)", 15, 16},
                  {1, "Align (2=center)", 17, 17},
                  {1, "LeftMargin (1)", 18, 19},
                  {1, "RightMargin (2)", 20, 21},
                  {1, "Indent (3)", 22, 23},
                  {1, "Leading (-2)", 24, 25},
                  {1, "VariableName", 26, 27},
                  {1, "InitialText", 28, 30}}}),
         31},
        {"DefineEditText with no optional field", tag::DefineEditText, {0x05, 0x00, 0x00, 0x00, 0x00, 0x00},
         concat({{{1, "CharacterID (5)", 0, 1}, {1, "Bounds", 2, 2}}, emptyRectangle(2, 2),
                 editFlags(kNoFirstFlags, kNoSecondFlags),
                 {{1, "VariableName", 5, 5}}}),
         6},
        {"DefineEditText: a font class alone brings the height too",
         tag::DefineEditText,
         {0x05, 0x00, 0x00, 0x00, 0b1'0000000, 'C', 0x00, 0x40, 0x01, 0x00},
         concat({{{1, "CharacterID (5)", 0, 1}, {1, "Bounds", 2, 2}},
                 emptyRectangle(2, 2),
                 editFlags(kNoFirstFlags, {"HasFontClass (1)", "AutoSize (0)", "HasLayout (0)", "NoSelect (0)",
                                           "Border (0)", "WasStatic (0)", "HTML (0)", "UseOutlines (0)"}),
                 {{1, "FontClass", 5, 6}, {1, "FontHeight (320)", 7, 8}, {1, "VariableName", 9, 9}}}),
         10},
    });
}

TEST(Text, TypesTheirFields) {
    // StyleFlagsReserved is three bits from index 1, just below the record type bit at index 0.
    expectTypes(openComplete(tag::DefineText2, kText).items,
                {{"CharacterID", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
                 {"StyleFlagsReserved", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 1, 3)},
                 {"TextColor", PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)},
                 {"XOffset", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)},
                 {"GlyphEntries", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)},
                 {"EndOfRecordsFlag", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)}});
    // The same record in DefineText: an RGB colour of three bytes.
    std::vector<Item> text = openComplete(tag::DefineText, kText).items;
    // With three colour bytes, TextColor spans 9 to 11, one byte shorter than DefineText2's 9 to
    // 12.
    expectTypes(text, {{"TextColor", PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGB)}});
    EXPECT_EQ(itemsNamed(text, "TextColor").at(0).end, kDataStart + 11);
    // In the second flags byte 0b10100010, the HTML bit is index 6 from the top. FontClass and
    // InitialText are typed as strings running through their zero byte.
    expectTypes(openComplete(tag::DefineEditText, kFullEditText).items,
                {{"HTML (1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 6, 1)},
                 {"FontClass", PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING)},
                 {"TextColor", PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)},
                 {"Align (2=center)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"Leading (-2)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)},
                 {"InitialText", PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING)}});
}

// Cut off by the buffer's end: past it every byte reads as 0, so each string that
// starts there is its terminating zero alone.
TEST(Text, EditTextCutOffByTheBufferEnds) {
    // The five bytes are id 5, an empty Bounds at 2, a first flags byte 0x80 with HasText set, and
    // a zero second byte. VariableName starts at 5, just past the end, and InitialText, present
    // because HasText is 1, starts at 6, so decoding stops at 7.
    Opened opened = openComplete(tag::DefineEditText, {0x05, 0x00, 0x00, 0b1'0000000, 0x00});
    // This guards the end() - 2 slice below against a tree with fewer than two items.
    ASSERT_GE(opened.items.size(), 2u);
    std::vector<Item> last(opened.items.end() - 2, opened.items.end());
    EXPECT_EQ(last, absolute({{1, "VariableName", 5, 5}, {1, "InitialText", 6, 6}}));
    EXPECT_EQ(opened.next, kDataStart + 7);
}

TEST(Text, CorpusTextsDecodeToTheirLastByte) {
    expectCorpusTagsDecodeToTheirEnd({tag::DefineText, tag::DefineText2, tag::DefineEditText}, 60);
}

} // namespace
