// The lines vizmora prints for one item.
#include <gtest/gtest.h>

#include <cstring>

#include "item_lines.h"

namespace {

ParseItemDesc item(uint32_t start, uint32_t end, const char* name, uint32_t deferred = 0, uint32_t tagCode = 0) {
    ParseItemDesc desc{};
    desc.start = start;
    desc.end = end;
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    desc.deferred = deferred;
    desc.tagCode = tagCode;
    return desc;
}

TEST(JsonLine, HasFixedKeysAndUnsignedNumbers) {
    EXPECT_EQ(vizmora::jsonLine(item(0, 107, "Whole File"), 0),
              "{\"depth\":0,\"start\":0,\"end\":107,\"name\":\"Whole File\",\"deferred\":0,\"tagCode\":0}\n");
    EXPECT_EQ(vizmora::jsonLine(item(0, 0xFFFFFFFF, "Whole File"), 0),
              "{\"depth\":0,\"start\":0,\"end\":4294967295,\"name\":\"Whole File\",\"deferred\":0,\"tagCode\":0}\n");
    EXPECT_EQ(vizmora::jsonLine(item(4000000000u, 4000000009u, "TagData", 1, 1023), 3),
              "{\"depth\":3,\"start\":4000000000,\"end\":4000000009,\"name\":\"TagData\",\"deferred\":1,\"tagCode\":1023}\n");
}

TEST(JsonLine, EscapesNames) {
    struct {
        const char* name;
        const char* escaped;
    } cases[] = {
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"tab\there", "\"tab\\u0009here\""},
        {"\x01\x7F\xE9", "\"\\u0001\\u007f\\u00e9\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        std::string line = vizmora::jsonLine(item(1, 2, c.name), 1);
        EXPECT_NE(line.find(std::string(",\"name\":") + c.escaped + ",\"deferred\""), std::string::npos) << line;
    }
}

TEST(TextLine, IndentsByDepthAndMarksDeferredItems) {
    EXPECT_EQ(vizmora::textLine(item(0, 0x5B, "Whole File"), 0), "[00000000..0000005B] Whole File\n");
    EXPECT_EQ(vizmora::textLine(item(0x17, 0x19, "TagData", 1, 9), 3), "      [00000017..00000019] TagData  (deferred)\n");
}

TEST(TextLine, NamesUnknownTagsFromLaterVersionsAndKeepsTheLabel) {
    EXPECT_EQ(vizmora::textLine(item(0x14, 0x19, "UnknowTag(52)"), 2), "    [00000014..00000019] UnknowTag(52)  [DoABC]\n");
    EXPECT_EQ(vizmora::textLine(item(0x14, 0x19, "UnknowTag(195)"), 2), "    [00000014..00000019] UnknowTag(195)\n");
}

// An "Unknow Action" record is named by its code byte, the first of its range.
TEST(TextLine, NamesActionsFromLaterVersionsByTheirCodeByte) {
    const uint8_t movie[] = {0x8E, 0x00, 0x00, 0x2A, 0xC0, 0x00, 0x00};
    struct {
        uint32_t start, end;
        const char* name;
        const char* line;
    } cases[] = {
        {0, 2, "Unknow Action", "  [00000000..00000002] Unknow Action  [DefineFunction2]\n"},
        {3, 3, "Unknow Action", "  [00000003..00000003] Unknow Action  [Throw]\n"},
        {4, 6, "Unknow Action", "  [00000004..00000006] Unknow Action\n"}, // no action has this code
        {0, 2, "ActionData", "  [00000000..00000002] ActionData\n"},
        {9, 9, "Unknow Action", "  [00000009..00000009] Unknow Action\n"}, // outside the movie
    };
    for (const auto& c : cases) {
        std::string text;
        {
            vizmora::LineWriter out(&text);
            vizmora::TextStyle style;
            style.movie = movie;
            style.movieSize = sizeof movie;
            vizmora::writeTextLine(out, item(c.start, c.end, c.name), 1, style);
        }
        EXPECT_EQ(text, c.line);
    }
    // Without the movie's bytes the record keeps its label alone.
    EXPECT_EQ(vizmora::textLine(item(0, 2, "Unknow Action"), 1), "  [00000000..00000002] Unknow Action\n");
}

std::string styledLine(const ParseItemDesc& desc, bool decimal, const uint8_t* buffer, size_t size) {
    std::string text;
    {
        vizmora::LineWriter out(&text);
        vizmora::TextStyle style;
        style.decimal = decimal;
        vizmora::LeafBytes bytes = vizmora::leafBytes(desc, buffer, size);
        vizmora::writeTextLine(out, desc, 1, style, buffer ? &bytes : nullptr);
    }
    return text;
}

TEST(TextLine, ShowsRangesInDecimal) {
    EXPECT_EQ(styledLine(item(0, 4294967295u, "Whole File"), true, nullptr, 0), "  [0..4294967295] Whole File\n");
}

TEST(TextLine, ShowsALeafsBytesAndWhatTheyHold) {
    const uint8_t buffer[] = {'F', 'W', 'S', 0x06, 0x5C, 0x00, 0x00, 0x00, 'h', 'i', 0, 0x01, 0x02, 0x03,
                              0,   1,   2,   3,    4,    5,    6,    7,    8,   9,   10, 11,   12,   13, 14, 15, 16};
    struct {
        uint32_t start, end;
        const char* shown;
    } cases[] = {
        {3, 3, "06 = 6"},                                      // one byte
        {4, 5, "5C 00 = 92"},                                  // u16, little-endian
        {4, 7, "5C 00 00 00 = 92"},                            // u32
        {0, 2, "46 57 53"},                                    // three bytes: no value
        {8, 10, "68 69 00 = \"hi\""},                        // text with its NUL
        {11, 13, "01 02 03"},                                  // not text
        {14, 30, "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ... (17 bytes)"},
        {29, 40, "0F 10 = 4111"},                              // cut by the buffer's end: the bytes that are there
    };
    for (const auto& c : cases) {
        std::string line = styledLine(item(c.start, c.end, "Field"), false, buffer, sizeof buffer);
        EXPECT_NE(line.find(std::string("Field  : ") + c.shown + "\n"), std::string::npos) << line;
    }
    // Nothing of the range in the buffer, or an empty range: no bytes at all.
    EXPECT_EQ(styledLine(item(40, 41, "Field"), false, buffer, sizeof buffer), "  [00000028..00000029] Field\n");
    EXPECT_EQ(styledLine(item(5, 4, "Empty"), false, buffer, sizeof buffer), "  [00000005..00000004] Empty\n");
}

TEST(JsonLine, BytesComeAsALastKey) {
    const uint8_t buffer[] = {0x06, 0xAB, 0xCD};
    std::string text;
    {
        vizmora::LineWriter out(&text);
        ParseItemDesc desc = item(1, 2, "Field");
        vizmora::LeafBytes bytes = vizmora::leafBytes(desc, buffer, sizeof buffer);
        vizmora::writeJsonLine(out, desc, 4, &bytes);
    }
    EXPECT_EQ(text, "{\"depth\":4,\"start\":1,\"end\":2,\"name\":\"Field\",\"deferred\":0,\"tagCode\":0,\"bytes\":\"abcd\"}\n");
}

} // namespace
