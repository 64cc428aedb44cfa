// DefineFont, DefineText and DefineFontInfo2: their items for hand-written data,
// malformed and cut-off data, and the fonts and texts of the corpus.
#include <gtest/gtest.h>

#include <map>

#include "corpus.h"
#include "decode_tag.h"
#include "opened_tag.h"
#include "swf_builder.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {

// The seven items on DefineFontInfo2's flags byte.
Items fontFlags(uint32_t at) {
    // Each flag is a depth-1 item that starts and ends on the same byte `at`, so all seven overlap
    // completely. Their order, Reserved first and WideCodes last, is the order the expected lists
    // require the decoder to emit them in.
    return {{1, "FontFlagsReserved", at, at}, {1, "FontFlagsSmallText", at, at}, {1, "FontFlagsShiftJIS", at, at},
            {1, "FontFlagsANSI", at, at},     {1, "FontFlagsItalic", at, at},    {1, "FontFlagsBold", at, at},
            {1, "FontFlagsWideCodes", at, at}};
}

// The items that open DefineText data with an empty rectangle and matrix (bytes 2 and
// 3) and the two bit counts at 4 and 5.
const Items kTextHead = concat({{{1, "CharacterID", 0, 1}},
                                 emptyRectangle(1, 2),
                                 emptyMatrix(1, 3),
                                 {{1, "GlyphBits", 4, 4}, {1, "AdvanceBits", 5, 5}}});

// The six items on a text record's flags byte.
Items recordFlags(uint32_t at) {
    // These sit at depth 2, inside the Text Records group, and all six again cover only the byte
    // `at`. A data block with several records repeats this set once per record, as the two-record
    // case below shows.
    return {{2, "GlyphBits", at, at},           {2, "StyleFlagsReserved", at, at},
            {2, "StyleFlagsHasFont", at, at},   {2, "StyleFlagsHasColor", at, at},
            {2, "StyleFlagsHasYOffset", at, at}, {2, "StyleFlagsHasXOffset", at, at}};
}

// The first offset, a little-endian word at bytes 2 and 3, fixes the Offset Table's length. With
// 4, the table runs from 2 to 2 + 4 - 1 = 5 and holds two offsets. Glyphs start right after the
// whole offsets. Each glyph takes the difference between its offset and the next one, and the last
// glyph runs to the data's end. So offsets 4 and 6 give glyph 0 at 6..7 and glyph 1 at 8..10. A
// first offset of 0 leaves an empty table (2..1) and gives the rest of the data to
// GlyphShapeTable.
TEST(DefineFont, SplitsTheOffsetTableAndTheGlyphsByTheirOffsets) {
    // The cases pin the edges. An odd first offset of 5 makes the table item 2..6, but only two
    // offsets are read, so the glyphs start at 6. Offsets 6, 10, 8 give glyph 1 a length of 8 - 10
    // = -2, so it spans 12..9 and glyph 2 starts at 10. A first offset of 0xFFFE ends the table at
    // 0xFFFF, yet only the two offsets inside the six bytes are read, and the glyph table spans
    // 0x10000..5 with no glyphs.
    expectTagCases({
        {"two glyphs",
         tag::DefineFont,
         {0x01, 0x00, 0x04, 0x00, 0x06, 0x00, 0x10, 0x00, 0x10, 0x00, 0x00},
         {{1, "FontID", 0, 1},
          {1, "Offset Table", 2, 5},
          {2, "Offset Item 0", 2, 3},
          {2, "Offset Item 1", 4, 5},
          {1, "GlyphShapeTable", 6, 10},
          {2, "GlyphShapeTable 0", 6, 7},
          {2, "GlyphShapeTable 1", 8, 10}},
         11},
        {"no glyphs",
         tag::DefineFont,
         {0x01, 0x00, 0x00, 0x00},
         {{1, "FontID", 0, 1}, {1, "Offset Table", 2, 1}, {1, "GlyphShapeTable", 2, 3}},
         2},
        {"an odd first offset: the table item takes its bytes, the glyphs start after whole offsets",
         tag::DefineFont,
         {0x01, 0x00, 0x05, 0x00, 0x07, 0x00, 0xAA, 0xBB, 0xCC, 0xDD},
         {{1, "FontID", 0, 1},
          {1, "Offset Table", 2, 6},
          {2, "Offset Item 0", 2, 3},
          {2, "Offset Item 1", 4, 5},
          {1, "GlyphShapeTable", 6, 9},
          {2, "GlyphShapeTable 0", 6, 7},
          {2, "GlyphShapeTable 1", 8, 9}},
         10},
        {"a negative difference: the glyph ends before it starts, and the next starts earlier",
         tag::DefineFont,
         {0x01, 0x00, 0x06, 0x00, 0x0A, 0x00, 0x08, 0x00, 1, 2, 3, 4, 5, 6},
         {{1, "FontID", 0, 1},
          {1, "Offset Table", 2, 7},
          {2, "Offset Item 0", 2, 3},
          {2, "Offset Item 1", 4, 5},
          {2, "Offset Item 2", 6, 7},
          {1, "GlyphShapeTable", 8, 13},
          {2, "GlyphShapeTable 0", 8, 11},
          {2, "GlyphShapeTable 1", 12, 9},
          {2, "GlyphShapeTable 2", 10, 13}},
         14},
        {"an offset table of 32767 offsets in a six-byte buffer stops at the buffer's end",
         tag::DefineFont,
         {0x01, 0x00, 0xFE, 0xFF, 0x00, 0x00},
         {{1, "FontID", 0, 1},
          {1, "Offset Table", 2, 0xFFFF},
          {2, "Offset Item 0", 2, 3},
          {2, "Offset Item 1", 4, 5},
          {1, "GlyphShapeTable", 0x10000, 5}},
         6},
    });
}

// Each record's flags byte chooses its optional fields: 0x01 adds the x offset, 0x02 the y offset
// and 0x04 the three-byte colour, while 0x8F brings every field. A one-byte GlyphCount and
// GlyphEntries follow. GlyphEntries take count × (GlyphBits + AdvanceBits) bits, rounded up to
// whole bytes. In the first case, two glyphs of 8 + 8 bits take 32 bits, which is bytes 19..22.
TEST(DefineText, ShowsTheRecordsAsFlatItemsUpToTheZeroByte) {
    // A zero byte where a record's flags would be ends the list. In the last case, GlyphBits and
    // AdvanceBits are both 255, so 255 glyphs take 255 × 510 = 130050 bits, rounded up to 16257
    // bytes. This puts GlyphEntries and the end flag far past the 12-byte buffer. When the given
    // length (7) is shorter than the records, the Text Records group stops at the data's last
    // byte, 6, while its children run on.
    expectTagCases({
        {"one record with every field",
         tag::DefineText,
         {0x01, 0x00, 0x00, 0x00, 0x08, 0x08,
          0x8F, 0x02, 0x00, 0xFF, 0x00, 0x00, 0x0A, 0x00, 0x14, 0x00, 0xF0, 0x00, // flags, font, colour, x, y, height
          0x02, 0x00, 0x05, 0x01, 0x06,                                           // two glyphs of 16 bits
          0x00},
         concat({kTextHead,
                 {{1, "Text Records", 6, 23}},
                 recordFlags(6),
                 {{2, "FontID", 7, 8},
                  {2, "TextColor", 9, 11},
                  {2, "XOffset", 12, 13},
                  {2, "YOffset", 14, 15},
                  {2, "TextHeight", 16, 17},
                  {2, "GlyphCount", 18, 18},
                  {2, "GlyphEntries", 19, 22},
                  {2, "EndOfRecordsFlag", 23, 23}}}),
         24},
        {"flag 0x01 is the x offset and 0x02 the y offset; glyphs of no bits take no bytes",
         tag::DefineText,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x81, 0x0A, 0x00, 0x00, // x offset, no glyphs
          0x82, 0x14, 0x00, 0x03, // y offset, three glyphs of 0 bits
          0x00},
         concat({kTextHead,
                 {{1, "Text Records", 6, 14}},
                 recordFlags(6),
                 {{2, "XOffset", 7, 8}, {2, "GlyphCount", 9, 9}, {2, "GlyphEntries", 10, 9}},
                 recordFlags(10),
                 {{2, "YOffset", 11, 12},
                  {2, "GlyphCount", 13, 13},
                  {2, "GlyphEntries", 14, 13},
                  {2, "EndOfRecordsFlag", 14, 14}}}),
         15},
        {"three glyphs of 5 + 6 bits take 33 bits, rounded up to 5 bytes",
         tag::DefineText,
         {0x01, 0x00, 0x00, 0x00, 0x05, 0x06, 0x80, 0x03, 1, 2, 3, 4, 5, 0x00},
         concat({kTextHead,
                 {{1, "Text Records", 6, 13}},
                 recordFlags(6),
                 {{2, "GlyphCount", 7, 7}, {2, "GlyphEntries", 8, 12}, {2, "EndOfRecordsFlag", 13, 13}}}),
         14},
        {"no records",
         tag::DefineText,
         {0x01, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00},
         concat({kTextHead, {{1, "Text Records", 6, 6}, {2, "EndOfRecordsFlag", 6, 6}}}),
         7},
        {"records without their zero byte run on past the tag",
         tag::DefineText,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x00},
         concat({kTextHead,
                 {{1, "Text Records", 6, 6}},
                 recordFlags(6),
                 {{2, "XOffset", 7, 8},
                  {2, "GlyphCount", 9, 9},
                  {2, "GlyphEntries", 10, 9},
                  {2, "EndOfRecordsFlag", 10, 10}}}),
         11, 7},
        {"glyph entries cut off by the end of the buffer: its end reads as the zero byte",
         tag::DefineText,
         {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x04, 0x01, 0x02, 0x03, 0xFF, 0x00},
         concat({kTextHead,
                 {{1, "Text Records", 6, 11}},
                 recordFlags(6),
                 {{2, "TextColor", 7, 9},
                  {2, "GlyphCount", 10, 10},
                  {2, "GlyphEntries", 11, 11 + 16257 - 1}, // 255 glyphs of 510 bits
                  {2, "EndOfRecordsFlag", 11 + 16257, 11 + 16257}}}),
         11 + 16257 + 1},
    });
}

// The data holds FontID (two bytes), a one-byte name length, the name, the flags byte,
// LanguageCode, and then a table of two-byte codes to the end of the data. A three-byte table
// still yields two codes, the second at 7..8, one byte past the tag. A name length of 9 in a
// four-byte tag puts the flags at 3 + 9 = 12 and leaves an empty code table, 14..3.
TEST(DefineFontInfo2, ShowsTheNameTheFlagsAndTwoByteCodes) {
    // These are the two items every case opens with; where the name, flags and table land depends
    // on the length byte at 2.
    const Items head = {{1, "FontID", 0, 1}, {1, "Font Name Len", 2, 2}};
    // In the last case the declared length, 100, stretches CodeTable to 99, but the codes stop at
    // the 9-byte buffer's end, after two.
    expectTagCases({
        {"a name of four letters and two codes",
         tag::DefineFontInfo2,
         {0x03, 0x00, 0x04, 'A', 'r', 'i', 'l', 0x01, 0x00, 0x41, 0x00, 0x42, 0x00},
         concat({head,
                 {{1, "Font Name", 3, 6}},
                 fontFlags(7),
                 {{1, "LanguageCode", 8, 8}, {1, "CodeTable", 9, 12}, {2, "Code 0", 9, 10}, {2, "Code 1", 11, 12}}}),
         13},
        {"an empty name; a code table of three bytes has two codes, the second reaching past the tag",
         tag::DefineFontInfo2,
         {0x03, 0x00, 0x00, 0x01, 0x00, 0x41, 0x00, 0x42},
         concat({head,
                 {{1, "Font Name", 3, 2}},
                 fontFlags(3),
                 {{1, "LanguageCode", 4, 4}, {1, "CodeTable", 5, 7}, {2, "Code 0", 5, 6}, {2, "Code 1", 7, 8}}}),
         9},
        {"an empty code table",
         tag::DefineFontInfo2,
         {0x03, 0x00, 0x00, 0x01, 0x00},
         concat({head, {{1, "Font Name", 3, 2}}, fontFlags(3),
                 {{1, "LanguageCode", 4, 4}, {1, "CodeTable", 5, 4}}}),
         5},
        {"a name length that carries the code table past the tag",
         tag::DefineFontInfo2,
         {0x03, 0x00, 0x09, 'A'},
         concat({head,
                 {{1, "Font Name", 3, 11}},
                 fontFlags(12),
                 {{1, "LanguageCode", 13, 13}, {1, "CodeTable", 14, 3}}}),
         14},
        {"a declared length past the end of the buffer: the codes stop at the buffer's end",
         tag::DefineFontInfo2,
         {0x03, 0x00, 0x00, 0x01, 0x00, 0x41, 0x00, 0x42, 0x00},
         concat({head,
                 {{1, "Font Name", 3, 2}},
                 fontFlags(3),
                 {{1, "LanguageCode", 4, 4}, {1, "CodeTable", 5, 99}, {2, "Code 0", 5, 6}, {2, "Code 1", 7, 8}}}),
         9, 100},
    });
}

// The children of the first item named `group`, in order.
std::vector<Item> childrenOf(const std::vector<Item>& items, const std::string& group) {
    std::vector<Item> children;
    for (size_t i = 0; i < items.size(); ++i) {
        // Only the first item with the name is used; the break below ends the search once its
        // children are gathered.
        if (items[i].name != group) continue;
        // The group's subtree is every following item deeper than it, and the first item at its
        // depth or shallower ends it. Only items at depth + 1 are collected, so grandchildren such
        // as flag bits are left out.
        for (size_t j = i + 1; j < items.size() && items[j].depth > items[i].depth; ++j)
            if (items[j].depth == items[i].depth + 1) children.push_back(items[j]);
        break;
    }
    // The result is empty when no item has the name or when the group has no children.
    return children;
}

// Children that follow one another without gap or overlap from `first` to `last`.
void expectTiling(const std::vector<Item>& children, uint32_t first, uint32_t last) {
    // An ASSERT inside a void helper returns from the helper only, so the calling test goes on
    // after an empty list is reported.
    ASSERT_FALSE(children.empty());
    uint32_t next = first;
    for (const Item& child : children) {
        // Each child must start one past where the previous one ended. An empty child, whose end
        // is its start minus one, leaves `next` unchanged, so it tiles too. For example, the
        // two-glyph font's children 6..7 and 8..10 move `next` from 6 to 11.
        EXPECT_EQ(child.start, next) << child;
        next = child.end + 1;
    }
    // The last child must end exactly on `last`: a shorter run leaves a gap at the end, and a
    // longer one runs past the data.
    EXPECT_EQ(next, last + 1);
}

// Well-formed fonts lay their glyphs end to end up to the tag's last byte, their
// texts end with the zero byte in the last byte, and their code tables fill the rest.
TEST(FontsAndText, CorpusFontsAndTextsFillTheirDataExactly) {
    std::map<uint32_t, int> opened;
    for (const CorpusTag& tag : corpusTagsWithData({tag::DefineFont, tag::DefineText, tag::DefineFontInfo2})) {
        SCOPED_TRACE(where(tag));
        uint32_t last = tag.dataStart + tag.length - 1;
        Opened decoded = openCorpusTag(tag);
        ++opened[tag.code];
        // The decoder's next position must be exactly one past the data, with no byte left unread
        // and none read beyond it.
        EXPECT_EQ(decoded.next, last + 1);
        expectItemsInsideTheData(tag, decoded.items);
        if (tag.code == tag::DefineFont) {
            std::vector<Item> glyphs = childrenOf(decoded.items, "GlyphShapeTable");
            // The glyphs begin right after the Offset Table's last byte. at(0) throws if there is
            // no such item, and gtest reports that throw as a failure of this test.
            uint32_t first = itemsNamed(decoded.items, "Offset Table").at(0).end + 1;
            // There must be one glyph for each offset read.
            EXPECT_EQ(glyphs.size(), childrenOf(decoded.items, "Offset Table").size());
            expectTiling(glyphs, first, last);
        } else if (tag.code == tag::DefineText) {
            // There must be exactly one end flag, at depth 2, lying on the tag's last data byte.
            EXPECT_EQ(itemsNamed(decoded.items, "EndOfRecordsFlag"),
                      (std::vector<Item>{{2, "EndOfRecordsFlag", last, last}}));
        } else {
            std::vector<Item> codeTable = itemsNamed(decoded.items, "CodeTable");
            ASSERT_EQ(codeTable.size(), 1u);
            // The codes must run without gap from the table's own start to the last data byte; an
            // odd byte would leave a code past it.
            expectTiling(childrenOf(decoded.items, "CodeTable"), codeTable[0].start, last);
        }
    }
    // These counts make the test fail if the corpus held no tag of a kind and the loop checked
    // nothing for it.
    EXPECT_GT(opened[tag::DefineFont], 0);
    EXPECT_GT(opened[tag::DefineText], 0);
    EXPECT_GT(opened[tag::DefineFontInfo2], 0);
}

} // namespace
