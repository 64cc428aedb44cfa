// DefineBits, JPEGTables, DefineBitsLossless(2) and DefineBitsJPEG2/3: header fields
// and the image data as raw ranges.
#include <gtest/gtest.h>

#include "corpus.h"
#include "decode_tag.h"
#include "opened_tag.h"
#include "swf_builder.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {


// Expected items of a lossless bitmap: the fixed seven-byte header, then the colour-table items
// passed in (only a colour-mapped format has one), then the zlib data from dataStart to last. For
// format 3 the table size is byte 7 and the data starts at 8.
std::vector<Expected> lossless(std::vector<Expected> colorTable, int64_t dataStart, int64_t last) {
    std::vector<Expected> items = {{1, "CharacterID", 0, 1},
                                   {1, "BitmapFormat", 2, 2},
                                   {1, "BitmapWidth", 3, 4},
                                   {1, "BitmapHeight", 5, 6}};
    items.insert(items.end(), colorTable.begin(), colorTable.end());
    items.push_back({1, "ZlibBitmapData", dataStart, last});
    return items;
}

// The alpha offset at 2..5 counts from byte 6, so the JPEG data ends just before alphaStart = 6 +
// offset. Offset 3 gives JPEG 6..8 and alpha 9..10; offset 0 gives the empty JPEG range 6..5.
std::vector<Expected> jpeg3(int64_t alphaStart, int64_t last) {
    return {{1, "CharacterID", 0, 1},
            {1, "AlphaDataOffset", 2, 5},
            {1, "JPEGData", 6, alphaStart - 1},
            {1, "BitmapAlphaData", alphaStart, last}};
}

// Width 16 and height 8, each a little-endian 16-bit value.
const Bytes kSize16x8{0x10, 0x00, 0x08, 0x00};

// Every bitmap decoder returns S + N, the offset just past the tag's data.
TEST(BitmapTags, DecodeHeadersAndMarkTheImageData) {
    // In the case with no alpha data, offset 2 covers both remaining bytes, so the alpha range
    // 8..7 is empty and the next offset is still 8.
    std::vector<TagCase> cases = {
        {"DefineBits", tag::DefineBits, {0x01, 0x00, 0xFF, 0xD8, 0xFF, 0xD9},
         {{1, "CharacterId", 0, 1}, {1, "JPEGData", 2, 5}}, 6},
        {"JPEGTables: one item over all of the data", tag::JPEGTables, {0xFF, 0xD8, 0xFF, 0xDB, 0xFF, 0xD9},
         {{1, "JPEG encoding table", 0, 5}}, 6},
        {"DefineBitsJPEG2", tag::DefineBitsJPEG2, {0x02, 0x00, 0xFF, 0xD8, 0xFF, 0xD9},
         {{1, "CharacterID", 0, 1}, {1, "JPEGData", 2, 5}}, 6},
        {"DefineBitsJPEG2 without JPEG data", tag::DefineBitsJPEG2, {0x02, 0x00},
         {{1, "CharacterID", 0, 1}, {1, "JPEGData", 2, 1}}, 2},
        {"lossless, colour-mapped (format 3) with its colour table size", tag::DefineBitsLossless,
         join({{0x03, 0x00, 0x03}, kSize16x8, {0x0F, 0x78, 0x9C, 0x01}}),
         lossless({{1, "BitmapColorTableSize", 7, 7}}, 8, 10), 11},
        {"lossless, 32-bit (format 5)", tag::DefineBitsLossless, join({{0x03, 0x00, 0x05}, kSize16x8, {0x78, 0x9C, 0x01}}),
         lossless({}, 7, 9), 10},
        {"lossless, 15-bit (format 4)", tag::DefineBitsLossless, join({{0x03, 0x00, 0x04}, kSize16x8, {0x78}}),
         lossless({}, 7, 7), 8},
        {"DefineBitsJPEG3 splits at the alpha offset", tag::DefineBitsJPEG3,
         join({{0x04, 0x00}, {0x03, 0x00, 0x00, 0x00}, {0xFF, 0xD8, 0xD9}, {0x78, 0x9C}}), jpeg3(9, 10), 11},
        {"DefineBitsJPEG3 with alpha offset 0", tag::DefineBitsJPEG3,
         join({{0x04, 0x00}, {0x00, 0x00, 0x00, 0x00}, {0x78, 0x9C}}), jpeg3(6, 7), 8},
        {"DefineBitsJPEG3 with no alpha data", tag::DefineBitsJPEG3,
         join({{0x04, 0x00}, {0x02, 0x00, 0x00, 0x00}, {0xFF, 0xD9}}), jpeg3(8, 7), 8},
    };
    expectTagCases(cases);
}

// The two lossless tags open the same way: for each format, the items (compared without fieldInfo)
// and the next offset match.
TEST(BitmapTags, BothLosslessTagsOpenIntoTheSameItems) {
    for (uint8_t format : {3, 4, 5}) {
        SCOPED_TRACE(static_cast<int>(format));
        // For format 3 the byte 0x0F is the colour table size; for formats 4 and 5 it is the first
        // byte of the zlib data.
        Bytes data = join({{0x03, 0x00, format}, kSize16x8, {0x0F, 0x78, 0x9C}});
        Opened lossless = openBody(tag::DefineBitsLossless, data);
        Opened withAlpha = openBody(tag::DefineBitsLossless2, data);
        EXPECT_EQ(withAlpha.items, lossless.items);
        EXPECT_EQ(withAlpha.next, lossless.next);
    }
}

// Ranges come from the fixed layout and the declared sizes; bytes missing at the end of
// the file read as zero.
TEST(BitmapTags, MalformedTagsKeepTheirDeclaredRanges) {
    // Offset 0x10 puts alphaStart at 6+16 = 22, past the eight data bytes, so JPEG runs 6..21 and
    // the alpha range 22..7 is empty. In the cut-off case the offset's missing bytes read as zero,
    // so the offset is 1 and alpha starts at 7. A one-byte lossless tag reads its absent format
    // byte as zero, so it gets no colour table item.
    std::vector<TagCase> cases = {
        {"alpha offset past the tag: the JPEG data runs past it", tag::DefineBitsJPEG3,
         join({{0x04, 0x00}, {0x10, 0x00, 0x00, 0x00}, {0xFF, 0xD9}}), jpeg3(22, 7), 8},
        // An offset near 4 GiB must not wrap the split point around to the file's start.
        {"alpha offset that would wrap", tag::DefineBitsJPEG3, join({{0x04, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xD9}}),
         jpeg3(int64_t{UINT32_MAX} - kDataStart, 7), 8},
        {"DefineBitsJPEG3 cut off inside its alpha offset", tag::DefineBitsJPEG3, {0x04, 0x00, 0x01}, jpeg3(7, 2), 3},
        {"lossless of one byte", tag::DefineBitsLossless, {0x03}, lossless({}, 7, 0), 1},
        {"lossless cut off after a colour-mapped format byte", tag::DefineBitsLossless2, {0x03, 0x00, 0x03},
         lossless({{1, "BitmapColorTableSize", 7, 7}}, 8, 2), 3},
        {"DefineBits of one byte", tag::DefineBits, {0x01}, {{1, "CharacterId", 0, 1}, {1, "JPEGData", 2, 0}}, 1},
    };
    expectTagCases(cases);
}

// All corpus tags of the six bitmap kinds that carry data; none may produce an item outside that
// data.
TEST(BitmapTags, EveryCorpusBitmapTagOpensInsideItsData) {
    std::vector<CorpusTag> tags = corpusTagsWithData({tag::DefineBits, tag::JPEGTables, tag::DefineBitsLossless, tag::DefineBitsJPEG2,
                                              tag::DefineBitsJPEG3, tag::DefineBitsLossless2});
    ASSERT_FALSE(tags.empty());
    for (const CorpusTag& tag : tags) {
        SCOPED_TRACE(where(tag));
        Opened opened = openCorpusTag(tag);
        expectItemsInsideTheData(tag, opened.items);
        ASSERT_FALSE(opened.items.empty());
        // The items tile the data: each starts right after the one before, the last ends
        // at the tag's last byte.
        uint32_t expectedStart = tag.dataStart;
        for (const Item& item : opened.items) {
            EXPECT_EQ(item.start, expectedStart) << item;
            expectedStart = item.end + 1;
        }
        EXPECT_EQ(expectedStart, tag.dataStart + tag.length);
        // The decoder's returned offset must be the same one-past-the-end offset that the tiling
        // reached.
        EXPECT_EQ(opened.next, tag.dataStart + tag.length);
    }
}

} // namespace
