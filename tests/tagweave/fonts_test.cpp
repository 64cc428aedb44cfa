// Fonts: DefineFontInfo, DefineFont2 and DefineFont3 (offset, glyph, code and layout
// tables, narrow and wide), fonts without glyphs, DefineFont4, alignment zones, font
// names and text settings; malformed fonts and the fonts of the corpus.
#include <gtest/gtest.h>

#include "media_cases.h"

using namespace testing_support;
namespace tag = tagloom::tag;
namespace weave = tagweave::tag;

namespace {

// One item per label over the flags byte `at`.
Items flagItems(int64_t at, const std::vector<std::string>& labels) {
    // The labels become items over the same byte, in the order given, which each caller makes the
    // order of the bits from the top.
    Items items;
    for (const std::string& label : labels) items.push_back({1, label, at, at});
    return items;
}

// From the top, the flag byte 1-0-0-1-0-0-1-0 reads HasLayout, ShiftJIS, SmallText, ANSI,
// WideOffsets, WideCodes, Italic and Bold. Offsets count from the offset table's first byte at 9,
// so glyph offset 4 lands on 13 and code table offset 6 lands on 15. The glyph byte 0x10 gives 1
// fill index bit and 0 line index bits before the zero end record.
const Bytes kFont2{0x01, 0x00,
                   0b1'0'0'1'0'0'1'0, // layout, ANSI, italic; narrow offsets and codes
                   0x01, 0x02, 'A', 'b', // Latin, name "Ab"
                   0x01, 0x00,        // one glyph
                   0x04, 0x00,        // its offset, past the table and the code table offset
                   0x06, 0x00,        // code table offset
                   0x10, 0x00,        // the glyph: one fill index bit, end record
                   'A',               // its code
                   0x20, 0x03, 0xC8, 0x00, 0xFE, 0xFF, // ascent 800, descent 200, leading -2
                   0x00, 0x04,        // advance 1024
                   0x00,              // empty bounds
                   0x01, 0x00, 'A', 'B', 0xF6, 0xFF}; // one kerning pair, -10

// With wide offsets every offset takes four bytes and every code two. The offset table starts at
// 7, so offsets 12 and 14 put the glyphs at 19 and 21. Code table offset 16 puts the codes at 23,
// where 'a' 0x00 reads as 97.
const Bytes kFont3{0x03, 0x00,
                   0b0'0'0'0'1'1'0'0, // wide offsets and codes
                   0x00, 0x00,        // no language, empty name
                   0x02, 0x00,        // two glyphs
                   0x0C, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, // offsets 12 and 14
                   0x10, 0x00, 0x00, 0x00, // code table offset 16
                   0x00, 0x00, 0x00, 0x00, // two empty glyphs
                   'a', 0x00, 'b', 0x00};

// The glyph is two zero bytes. The first holds both index-bit counts and the second is the end
// record.
Items emptyGlyph(int depth, int64_t at, int k) {
    return {{depth, "GlyphShape " + std::to_string(k), at, at + 1},
            {depth + 1, "Number of fill index bits (0)", at, at},
            {depth + 1, "Number of line index bits (0)", at, at},
            {depth + 1, "EndShapeRecord", at + 1, at + 1}};
}

// These are the eight DefineFont2 flags, all clear, in bit order from the top.
const std::vector<std::string> kNoFont2Flags{"FontFlagsHasLayout (0)",   "FontFlagsShiftJIS (0)",  "FontFlagsSmallText (0)",
                                             "FontFlagsANSI (0)",        "FontFlagsWideOffsets (0)", "FontFlagsWideCodes (0)",
                                             "FontFlagsItalic (0)",      "FontFlagsBold (0)"};
// The name's range 5 to 4 is empty, the form a zero-length field takes, so NumGlyphs begins at 5.
Items noGlyphsHead(const std::vector<std::string>& flags) {
    return concat({{{1, "FontID (1)", 0, 1}},
                   flagItems(2, flags),
                   {{1, "LanguageCode (0=none)", 3, 3}, {1, "FontNameLen (0)", 4, 4}, {1, "FontName", 5, 4},
                    {1, "NumGlyphs (0)", 5, 6}}});
}
// Only the first label, HasLayout, changes. In the case that uses it, bytes 7-8 read as FontAscent
// (1) rather than as a code table offset. No advance or bounds table appears, since there are no
// glyphs.
std::vector<std::string> withLayout(std::vector<std::string> flags) {
    flags[0] = "FontFlagsHasLayout (1)";
    return flags;
}

TEST(Fonts, DefineFont2And3DecodeTheirTables) {
    // In the DefineFont2 case the layout fields follow the code table in this order: ascent,
    // descent, leading, one advance per glyph, the bounds rectangle, then the kerning count and
    // records. Ascent 0x20 0x03 is 800, and the kerning record reads 'A' and 'B' as 65 and 66 and
    // 0xF6 0xFF as -10.
    expectCompleteCases({
        {"DefineFont2: narrow tables, one glyph, the layout with a kerning pair",
         tag::DefineFont2,
         kFont2,
         concat({{{1, "FontID (1)", 0, 1}},
                 flagItems(2, {"FontFlagsHasLayout (1)", "FontFlagsShiftJIS (0)", "FontFlagsSmallText (0)",
                               "FontFlagsANSI (1)", "FontFlagsWideOffsets (0)", "FontFlagsWideCodes (0)",
                               "FontFlagsItalic (1)", "FontFlagsBold (0)"}),
                 {{1, "LanguageCode (1=Latin)", 3, 3},
                  {1, "FontNameLen (2)", 4, 4},
                  {1, "FontName", 5, 6},
                  {1, "NumGlyphs (1)", 7, 8},
                  {1, "OffsetTable", 9, 10},
                  {2, "Offset 0 (4)", 9, 10},
                  {1, "CodeTableOffset (6)", 11, 12},
                  {1, "GlyphShapeTable", 13, 14},
                  {2, "GlyphShape 0", 13, 14},
                  {3, "Number of fill index bits (1)", 13, 13},
                  {3, "Number of line index bits (0)", 13, 13},
                  {3, "EndShapeRecord", 14, 14},
                  {1, "CodeTable", 15, 15},
                  {2, "Code 0 (65)", 15, 15},
                  {1, "FontAscent (800)", 16, 17},
                  {1, "FontDescent (200)", 18, 19},
                  {1, "FontLeading (-2)", 20, 21},
                  {1, "FontAdvanceTable", 22, 23},
                  {2, "Advance (1024)", 22, 23},
                  {1, "FontBoundsTable", 24, 24}},
                 emptyRectangle(2, 24),
                 {{1, "KerningCount (1)", 25, 26},
                  {1, "FontKerningTable", 27, 30},
                  {2, "KerningRecord", 27, 30},
                  {3, "FontKerningCode1 (65)", 27, 27},
                  {3, "FontKerningCode2 (66)", 28, 28},
                  {3, "FontKerningAdjustment (-10)", 29, 30}}}),
         31},
        {"DefineFont3: wide offsets and codes, two glyphs where the offsets point",
         weave::DefineFont3,
         kFont3,
         concat({{{1, "FontID (3)", 0, 1}},
                 flagItems(2, {"FontFlagsHasLayout (0)", "FontFlagsShiftJIS (0)", "FontFlagsSmallText (0)",
                               "FontFlagsANSI (0)", "FontFlagsWideOffsets (1)", "FontFlagsWideCodes (1)",
                               "FontFlagsItalic (0)", "FontFlagsBold (0)"}),
                 {{1, "LanguageCode (0=none)", 3, 3},
                  {1, "FontNameLen (0)", 4, 4},
                  {1, "FontName", 5, 4},
                  {1, "NumGlyphs (2)", 5, 6},
                  {1, "OffsetTable", 7, 14},
                  {2, "Offset 0 (12)", 7, 10},
                  {2, "Offset 1 (14)", 11, 14},
                  {1, "CodeTableOffset (16)", 15, 18},
                  {1, "GlyphShapeTable", 19, 22}},
                 emptyGlyph(2, 19, 0),
                 emptyGlyph(2, 21, 1),
                 {{1, "CodeTable", 23, 26}, {2, "Code 0 (97)", 23, 24}, {2, "Code 1 (98)", 25, 26}}}),
         27},
        // Writers differ on a font without glyphs: some keep CodeTableOffset, some drop it.
        {"no glyphs, with a code table offset", tag::DefineFont2, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00},
         noGlyphsHead(kNoFont2Flags) + Items{{1, "CodeTableOffset (2)", 7, 8}}, 9},
        {"no glyphs, without a code table offset", tag::DefineFont2, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         noGlyphsHead(kNoFont2Flags), 7},
        {"no glyphs with a layout and no code table offset",
         tag::DefineFont2,
         {0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00},
         noGlyphsHead(withLayout(kNoFont2Flags)) + Items{{1, "FontAscent (1)", 7, 8},
                                                         {1, "FontDescent (2)", 9, 10},
                                                         {1, "FontLeading (3)", 11, 12},
                                                         {1, "KerningCount (0)", 13, 14}},
         15},
    });
}

TEST(Fonts, OtherFontTagsDecodeTheirFields) {
    // DefineFontInfo has no glyph count, so its codes run to the tag's end. They take two bytes
    // each when WideCodes, the last flag bit, is set, so 4 bytes give two wide codes and 2 bytes
    // give two narrow ones. DefineFont4's flag byte 00000101 sets HasFontData and Bold, and
    // FontData takes every byte after the name. The zone case reads little-endian halves (0x3C00 =
    // 1.0, 0x3800 = 0.5, 0xC000 = -2.0), and the text settings case reads singles (0x3FC00000 =
    // 1.5, 0xC2C80000 = -100).
    expectCompleteCases({
        {"DefineFontInfo with wide codes to the end of the tag",
         tag::DefineFontInfo,
         {0x01, 0x00, 0x01, 'F', 0b00'0'0'1'0'0'1, 0x41, 0x00, 0x42, 0x00},
         concat({{{1, "FontID (1)", 0, 1}, {1, "FontNameLen (1)", 2, 2}, {1, "FontName", 3, 3}},
                 flagItems(4, {"FontFlagsReserved (0)", "FontFlagsSmallText (0)", "FontFlagsShiftJIS (0)",
                               "FontFlagsANSI (1)", "FontFlagsItalic (0)", "FontFlagsBold (0)",
                               "FontFlagsWideCodes (1)"}),
                 {{1, "CodeTable", 5, 8}, {2, "Code 0 (65)", 5, 6}, {2, "Code 1 (66)", 7, 8}}}),
         9},
        {"DefineFontInfo with narrow codes",
         tag::DefineFontInfo,
         {0x01, 0x00, 0x01, 'F', 0b00'0'0'1'0'0'0, 0x41, 0x42},
         concat({{{1, "FontID (1)", 0, 1}, {1, "FontNameLen (1)", 2, 2}, {1, "FontName", 3, 3}},
                 flagItems(4, {"FontFlagsReserved (0)", "FontFlagsSmallText (0)", "FontFlagsShiftJIS (0)",
                               "FontFlagsANSI (1)", "FontFlagsItalic (0)", "FontFlagsBold (0)",
                               "FontFlagsWideCodes (0)"}),
                 {{1, "CodeTable", 5, 6}, {2, "Code 0 (65)", 5, 5}, {2, "Code 1 (66)", 6, 6}}}),
         7},
        {"DefineFont4",
         weave::DefineFont4,
         {0x05, 0x00, 0b00000'1'0'1, 'F', 'n', 0x00, 'O', 'T', 'T', 'O'},
         concat({{{1, "FontID (5)", 0, 1}},
                 flagItems(2, {"FontFlagsReserved (0)", "FontFlagsHasFontData (1)", "FontFlagsItalic (0)",
                               "FontFlagsBold (1)"}),
                 {{1, "FontName", 3, 5}, {1, "FontData", 6, 9}}}),
         10},
        {"DefineFontAlignZones: half-precision coordinates and ranges",
         weave::DefineFontAlignZones,
         {0x01, 0x00, 0b01'000000, 0x02, 0x00, 0x3C, 0x00, 0x38, 0x00, 0x00, 0x00, 0xC0, 0b000000'1'1},
         {{1, "FontID (1)", 0, 1},
          {1, "CSMTableHint (1=medium)", 2, 2},
          {1, "Reserved (0)", 2, 2},
          {1, "ZoneTable", 3, 12},
          {2, "ZoneRecord 0", 3, 12},
          {3, "NumZoneData (2)", 3, 3},
          {3, "ZoneData", 4, 7},
          {4, "AlignmentCoordinate (1.00)", 4, 5},
          {4, "Range (0.50)", 6, 7},
          {3, "ZoneData", 8, 11},
          {4, "AlignmentCoordinate (0.00)", 8, 9},
          {4, "Range (-2.00)", 10, 11},
          {3, "Reserved (0)", 12, 12},
          {3, "ZoneMaskY (1)", 12, 12},
          {3, "ZoneMaskX (1)", 12, 12}},
         13},
        {"DefineFontName", weave::DefineFontName, {0x01, 0x00, 'A', 'b', 0x00, 'C', 0x00},
         {{1, "FontID (1)", 0, 1}, {1, "FontName", 2, 4}, {1, "FontCopyright", 5, 6}}, 7},
        {"CSMTextSettings: single-precision thickness and sharpness",
         weave::CSMTextSettings,
         {0x02, 0x00, 0b01'010'000, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0xC8, 0xC2, 0x00},
         {{1, "TextID (2)", 0, 1},
          {1, "UseFlashType (1=advanced)", 2, 2},
          {1, "GridFit (2=subpixel)", 2, 2},
          {1, "Reserved (0)", 2, 2},
          {1, "Thickness (1.50)", 3, 6},
          {1, "Sharpness (-100.00)", 7, 10},
          {1, "Reserved (0)", 11, 11}},
         12},
    });
}

TEST(Fonts, TypeTheirFields) {
    // The types follow the flags. kFont2 has narrow offsets and codes, giving UI16 offsets and UI8
    // codes, while kFont3's wide flags give UI32 offsets and UI16 codes. Advances and kerning
    // adjustments are signed 16-bit.
    expectTypes(openComplete(tag::DefineFont2, kFont2).items,
                {{"FontFlagsWideOffsets (0)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 4, 1)},
                 {"LanguageCode (1=Latin)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"FontName", PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING)},
                 {"Offset 0 (4)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
                 {"Code 0 (65)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"FontLeading (-2)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)},
                 {"Advance (1024)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)},
                 {"FontKerningCode1 (65)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"FontKerningAdjustment (-10)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)}});
    expectTypes(openComplete(weave::DefineFont3, kFont3).items,
                {{"Offset 1 (14)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI32)},
                 {"CodeTableOffset (16)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI32)},
                 {"Code 1 (98)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)}});
    // Hint byte 0x00 reads as thin. The two CSMTableHint bits start at position 0, the top of the
    // byte.
    expectTypes(openComplete(weave::DefineFontAlignZones,
                             {0x01, 0x00, 0x00, 0x01, 0x00, 0x3C, 0x00, 0x38, 0x03})
                    .items,
                {{"CSMTableHint (0=thin)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 2)},
                 {"AlignmentCoordinate (1.00)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_FLOAT16)}});
    // GridFit is three bits from position 2, after the two UseFlashType bits.
    expectTypes(openComplete(weave::CSMTextSettings, {0x02, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}).items,
                {{"GridFit (0=none)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 2, 3)},
                 {"Thickness (0.00)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_FLOAT)}});
    // Flag byte 0x04 sets HasFontData, so the single byte after the empty name is FontData, typed
    // as raw bytes.
    expectTypes(openComplete(weave::DefineFont4, {0x05, 0x00, 0x04, 0x00, 0x01}).items,
                {{"FontData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
}

TEST(Fonts, MalformedFontsEndWithinBounds) {
    // These cases check labels rather than offsets. A case passes when each `present` label occurs
    // exactly once and each `absent` label never occurs.
    struct Case {
        const char* name;
        uint32_t code;
        Bytes data;
        std::vector<std::string> present; // labels the decode must show
        std::vector<std::string> absent;  // and must not
    };
    // In the first case the two glyph offsets that fit, at 7-8 and 9-10, are read, and the tag
    // ends before a third. In the second, code table offset 4 counts from the offset table at 7,
    // so the code is read at 11, whose byte is 0, while glyph offset 32767 lies past the tag. The
    // zone case has room for only one ZoneData.
    const std::vector<Case> cases{
        // 65535 glyphs declared in a few bytes: every table stops at the tag's end.
        {"a glyph count far beyond the data",
         tag::DefineFont2,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x04, 0x00},
         {"NumGlyphs (65535)", "Offset 0 (2)", "Offset 1 (4)"},
         {"Offset 2 (0)"}},
        // A glyph offset past the tag: no glyph is read there.
        {"a glyph offset past the tag",
         tag::DefineFont2,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x7F, 0x04, 0x00, 0x00, 'A'},
         {"Offset 0 (32767)", "CodeTableOffset (4)", "Code 0 (0)"},
         {"GlyphShape 0"}},
        // 255 zone data entries in a short tag.
        {"a zone record longer than the tag",
         tagweave::tag::DefineFontAlignZones,
         {0x01, 0x00, 0x00, 0xFF, 0x00, 0x3C, 0x00, 0x38},
         {"NumZoneData (255)", "AlignmentCoordinate (1.00)", "Range (0.50)"},
         {"ZoneRecord 1"}},
        {"DefineFontInfo that ends with its flags", tag::DefineFontInfo, {0x01, 0x00, 0x00, 0x00},
         {"FontFlagsWideCodes (0)"}, {"CodeTable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Item offsets are file-based, so the data ends at kDataStart + data size, the bound every
        // item's start is checked against below.
        std::vector<Item> items = openComplete(c.code, c.data).items;
        for (const std::string& label : c.present) EXPECT_EQ(itemsNamed(items, label).size(), 1u) << label;
        for (const std::string& label : c.absent) EXPECT_TRUE(itemsNamed(items, label).empty()) << label;
        // Tables may declare ranges past the tag, but nothing is read there.
        for (const Item& item : items) EXPECT_LT(item.start, kDataStart + c.data.size()) << item;
    }
}

TEST(Fonts, CorpusFontsDecodeToTheirLastByte) {
    // Each font tag code listed here is checked across the corpus, and each tag must decode
    // through its last byte.
    expectCorpusTagsDecodeToTheirEnd({tag::DefineFontInfo, tag::DefineFont2, weave::DefineFont3, weave::DefineFont4,
                                      weave::DefineFontAlignZones, weave::DefineFontName, weave::CSMTextSettings},
                                     50);
}

} // namespace
