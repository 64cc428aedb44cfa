// The lines vizmora prints for one item.
#include <gtest/gtest.h>

#include <cstring>

#include "item_lines.h"

namespace {

// Builds a bare description. Every field not set here stays zero, including the reserved word, so
// the item has no type.
ParseItemDesc item(uint32_t start, uint32_t end, const char* name, uint32_t deferred = 0, uint32_t tagCode = 0) {
    ParseItemDesc desc{};
    desc.start = start;
    desc.end = end;
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    desc.deferred = deferred;
    desc.tagCode = tagCode;
    return desc;
}

// Numbers print as unsigned 32-bit decimals, so 0xFFFFFFFF reads 4294967295 and never -1. The keys
// always come in this order, and the depth argument goes into the line as given.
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
    // Each case is matched between its neighbouring keys, so the escaped text must be the whole
    // value.
    for (const auto& c : cases) {
        std::string line = vizmora::jsonLine(item(1, 2, c.name), 1);
        EXPECT_NE(line.find(std::string(",\"name\":") + c.escaped + ",\"deferred\""), std::string::npos) << line;
    }
}

// Each level of depth adds two spaces, so depth 3 gives six. The range is two inclusive
// eight-digit uppercase hex offsets. A deferred item gets "  (deferred)" after its name.
TEST(TextLine, IndentsByDepthAndMarksDeferredItems) {
    EXPECT_EQ(vizmora::textLine(item(0, 0x5B, "Whole File"), 0), "[00000000..0000005B] Whole File\n");
    EXPECT_EQ(vizmora::textLine(item(0x17, 0x19, "TagData", 1, 9), 3), "      [00000017..00000019] TagData  (deferred)\n");
}

// An "UnknowTag(n)" label is kept, and a known name is added in brackets after it: 52 gets
// [DoABC], while 195 gets nothing added.
TEST(TextLine, NamesUnknownTagsFromLaterVersionsAndKeepsTheLabel) {
    EXPECT_EQ(vizmora::textLine(item(0x14, 0x19, "UnknowTag(52)"), 2), "    [00000014..00000019] UnknowTag(52)  [DoABC]\n");
    EXPECT_EQ(vizmora::textLine(item(0x14, 0x19, "UnknowTag(195)"), 2), "    [00000014..00000019] UnknowTag(195)\n");
}

// An "Unknow Action" record is named by its code byte, the first of its range.
TEST(TextLine, NamesActionsFromLaterVersionsByTheirCodeByte) {
    // Offsets 0, 3 and 4 hold the first bytes of the cases' ranges: 0x8E, 0x2A and 0xC0.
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
    // Only the label "Unknow Action" triggers the lookup. "ActionData" over the same bytes gets
    // nothing added, and a start of 9 lies past the 7-byte movie.
    for (const auto& c : cases) {
        std::string text;
        {
            // The writer lives in its own block, so it has ended before text is compared.
            vizmora::LineWriter out(&text);
            vizmora::writeTextLine(out, item(c.start, c.end, c.name), 1, {}, nullptr,
                                   vizmora::ByteView{movie, sizeof movie});
        }
        EXPECT_EQ(text, c.line);
    }
    // Without the movie's bytes the record keeps its label alone.
    EXPECT_EQ(vizmora::textLine(item(0, 2, "Unknow Action"), 1), "  [00000000..00000002] Unknow Action\n");
}

// Writes one line at depth 1 with the given style. The leaf's bytes are passed only when a buffer
// is given, so a null buffer gives the plain line.
std::string styledLine(const ParseItemDesc& desc, bool decimal, const uint8_t* buffer, size_t size) {
    std::string text;
    {
        vizmora::LineWriter out(&text);
        vizmora::TextStyle style;
        style.decimal = decimal;
        vizmora::LeafBytes bytes = vizmora::leafBytes(desc, buffer, size);
        vizmora::writeTextLine(out, desc, 1, style, buffer ? &bytes : nullptr, vizmora::ByteView{buffer, size});
    }
    return text;
}

// An item built as item() builds it, but carrying a reserved word, which is what gives it a type.
ParseItemDesc typed(uint32_t start, uint32_t end, const char* name, uint32_t reserved) {
    ParseItemDesc desc = item(start, end, name);
    desc.reserved = reserved;
    return desc;
}

// With decimal set, both ends print as plain decimals with no padding.
TEST(TextLine, ShowsRangesInDecimal) {
    EXPECT_EQ(styledLine(item(0, 4294967295u, "Whole File"), true, nullptr, 0), "  [0..4294967295] Whole File\n");
}

// An item without a type shows its bytes and nothing it would have to guess.
TEST(TextLine, ShowsTheBytesOfALeafWithoutAType) {
    // Offsets 0..13 hold the first row and offset 14 + k holds the value k. The 31 bytes let one
    // range run past the end.
    const uint8_t buffer[] = {'F', 'W', 'S', 0x06, 0x5C, 0x00, 0x00, 0x00, 'h', 'i', 0, 0x01, 0x02, 0x03,
                              0,   1,   2,   3,    4,    5,    6,    7,    8,   9,   10, 11,   12,   13, 14, 15, 16};
    struct {
        uint32_t start, end;
        const char* shown;
    } cases[] = {
        {3, 3, "06"},                  // one byte: no little-endian guess
        {4, 5, "5C 00"},
        {4, 7, "5C 00 00 00"},
        {8, 10, "68 69 00"},           // text with its NUL: no quoted guess
        {14, 30, "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ... (17 bytes)"},
        {29, 40, "0F 10"},             // cut by the buffer's end: the bytes that are there
    };
    // Ranges are inclusive. 14..30 holds 17 bytes, so the first 16 are shown followed by the
    // count. 29..40 shows only offsets 29 and 30, the last ones in the buffer.
    for (const auto& c : cases) {
        std::string line = styledLine(item(c.start, c.end, "Field"), false, buffer, sizeof buffer);
        EXPECT_EQ(line.substr(line.find("Field")), std::string("Field  : ") + c.shown + "\n") << line;
    }
    // Nothing of the range in the buffer, or an empty range: no bytes at all.
    EXPECT_EQ(styledLine(item(40, 41, "Field"), false, buffer, sizeof buffer), "  [00000028..00000029] Field\n");
    // An end below its start is an empty range. Like a range wholly past the buffer, its line has
    // no colon and no bytes.
    EXPECT_EQ(styledLine(item(5, 4, "Empty"), false, buffer, sizeof buffer), "  [00000005..00000004] Empty\n");
}

// A typed item: its bytes, its type, where its bits lie and the value they hold.
TEST(TextLine, ShowsATypedFieldsPlacementAndValue) {
    // Multi-byte values read little-endian. 43 02 is the word 0x0243, whose bits 0..5 give 3 and
    // whose bits 6..15 give 9. 00 00 C0 3F is the float 1.5, and 00 0C as UFIXED8 is 12.
    const uint8_t buffer[] = {0x43, 0x02, 0x00, 0x0C, 0x00, 0x00, 0xC0, 0x3F, 0x19, 0xCE, 'f', 'o', 0, 0xAA};
    struct {
        ParseItemDesc desc;
        const char* shown;
    } cases[] = {
        {typed(0, 1, "TagLength", PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 0, 6)), "TagLength  : 43 02  UI16 [word bits 0..5] = 3"},
        {typed(0, 1, "TagID(0X9)", PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 6, 10)), "TagID(0X9)  : 43 02  UI16 [word bits 6..15] = 9"},
        {typed(2, 3, "FrameRate", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UFIXED8)), "FrameRate  : 00 0C  UFIXED8 = 12"},
        {typed(4, 7, "Float", PARSE_FIELD_BYTES_OF(PARSE_FIELD_FLOAT)), "Float  : 00 00 C0 3F  FLOAT = 1.5"},
        {typed(8, 9, "Xmax", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 8, 3)), "Xmax  : 19 CE  SB [bits 8..10] = -2"},
        {typed(9, 9, "Term", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, -2, 4)), "Term  : CE  UB [bits -2..1] = 7"},
        {typed(10, 12, "Name", PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING)), "Name  : 66 6F 00  STRING = \"fo\""},
        {typed(13, 13, "Data", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)), "Data  : AA  BYTES"},
        // Past the buffer: no bytes to show, still the type and the value of zeros.
        {typed(20, 21, "Late", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)), "Late  :  SI16 = 0"},
    };
    // Bits count from the top bit of the item's first byte. So Xmax's bits 8..10 are the top three
    // of 0xCE, 110, which as a signed 3-bit field is -2. Term's bits -2..1 reach back into the
    // last two bits of 0x19 (01) and on into 0xCE (11), giving 0111, or 7.
    for (const auto& c : cases) {
        std::string line = styledLine(c.desc, false, buffer, sizeof buffer);
        // Each line is compared from the name on, past its indent and range.
        EXPECT_EQ(line.substr(line.find(c.desc.name)), std::string(c.shown) + "\n") << line;
    }
    // Without --bytes a typed item's line is an untyped one's.
    EXPECT_EQ(vizmora::textLine(typed(2, 3, "FrameRate", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UFIXED8)), 0),
              "[00000002..00000003] FrameRate\n");
}

// Writes one JSON line at depth 4, passing the leaf's bytes only when withBytes is set.
std::string jsonOf(const ParseItemDesc& desc, const uint8_t* buffer, size_t size, bool withBytes) {
    std::string text;
    {
        vizmora::LineWriter out(&text);
        vizmora::LeafBytes bytes = vizmora::leafBytes(desc, buffer, size);
        vizmora::writeJsonLine(out, desc, 4, withBytes ? &bytes : nullptr, vizmora::ByteView{buffer, size});
    }
    return text;
}

// The range 1..2 picks AB CD, which appear as lowercase hex in a last "bytes" key.
TEST(JsonLine, BytesComeAsALastKey) {
    const uint8_t buffer[] = {0x06, 0xAB, 0xCD};
    EXPECT_EQ(jsonOf(item(1, 2, "Field"), buffer, sizeof buffer, true),
              "{\"depth\":4,\"start\":1,\"end\":2,\"name\":\"Field\",\"deferred\":0,\"tagCode\":0,\"bytes\":\"abcd\"}\n");
}

// Typed items end with their type, value and placement, before "bytes"; the other keys
// keep their order and form.
TEST(JsonLine, TypedItemsAddTypeValueAndPlacement) {
    const uint8_t buffer[] = {0x43, 0x02, 0x19, 0xCE, 0xFF, 0x88, 0x00, 'a', 0xE9, 0};
    const std::string head = "{\"depth\":4,\"start\":";
    // A word field reports its place as shift and width, and a bit field as a [start, width] pair.
    // A byte field has no placement keys, and bytes follow last only when asked for.
    struct {
        ParseItemDesc desc;
        bool withBytes;
        const char* tail; // after "name":...,"deferred":0,"tagCode":0
    } cases[] = {
        {typed(0, 1, "TagLength", PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 0, 6)), false,
         ",\"type\":\"UI16\",\"value\":3,\"shift\":0,\"width\":6}"},
        {typed(2, 3, "Xmax", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 8, 3)), true,
         ",\"type\":\"SB\",\"value\":-2,\"bits\":[8,3],\"bytes\":\"19ce\"}"},
        {typed(3, 3, "Term", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, -2, 4)), false,
         ",\"type\":\"UB\",\"value\":7,\"bits\":[-2,4]}"},
        {typed(4, 6, "Color", PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGB)), false, ",\"type\":\"RGB\",\"value\":\"#FF8800\"}"},
        {typed(7, 9, "Name", PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING)), false, ",\"type\":\"STRING\",\"value\":\"a\\ufffd\"}"},
        {typed(4, 6, "Data", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)), true, ",\"type\":\"BYTES\",\"bytes\":\"ff8800\"}"},
        // A word that names no type the contract knows: today's line.
        {typed(4, 6, "Odd", 0xFFu), false, "}"},
    };
    // The prefix runs through ",\"tagCode\":0", twelve characters past where that text starts. It
    // must equal the start of an untyped item's line over the same range, and what follows must be
    // exactly the case's tail.
    for (const auto& c : cases) {
        std::string line = jsonOf(c.desc, buffer, sizeof buffer, c.withBytes);
        std::string prefix = line.substr(0, line.find(",\"tagCode\":0") + 12);
        EXPECT_EQ(prefix, jsonOf(item(c.desc.start, c.desc.end, c.desc.name), buffer, sizeof buffer, false).substr(0, prefix.size()));
        EXPECT_EQ(line.substr(prefix.size()), std::string(c.tail) + "\n") << line;
    }
}

// The longest lines, written into a buffer of one byte: each piece asks for the room
// it needs, so the buffer grows to hold it and every byte arrives.
TEST(JsonLine, TheLongestLinesFitTheRoomTheyAskFor) {
    // Every number is at its maximum, and every name byte is 0x01, which escapes to six
    // characters, the widest form. This makes the line as long as it can get.
    ParseItemDesc desc = item(0xFFFFFFFFu, 0xFFFFFFFFu, "", 0xFFFFFFFFu, 0xFFFFFFFFu);
    // The last byte stays zero, so the name has one byte fewer than its array.
    std::memset(desc.name, 0x01, sizeof desc.name - 1);
    std::string name;
    for (size_t k = 0; k + 1 < sizeof desc.name; ++k) name += "\\u0001";
    const std::string head = "{\"depth\":2147483647,\"start\":4294967295,\"end\":4294967295,\"name\":\"" + name +
                             "\",\"deferred\":4294967295,\"tagCode\":4294967295";
    struct {
        uint32_t reserved;
        const char* tail;
    } cases[] = {
        {0, "}\n"},
        {PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, -128, 255), ",\"type\":\"SB\",\"value\":0,\"bits\":[-128,255]}\n"},
        {PARSE_FIELD_WORD_OF(PARSE_FIELD_DOUBLE_SWAPPED, 255, 255),
         ",\"type\":\"DOUBLE_SWAPPED\",\"value\":0,\"shift\":255,\"width\":255}\n"},
    };
    // The cases pair no type with the extreme bit placement, and the widest word placement with
    // the longest type name.
    for (const auto& c : cases) {
        desc.reserved = c.reserved;
        std::string text;
        {
            // The writer starts with room for one byte, so each piece must ask for more room
            // before it writes.
            vizmora::LineWriter out(&text, 1);
            vizmora::writeJsonLine(out, desc, 2147483647);
        }
        EXPECT_EQ(text, head + c.tail);
    }
}

} // namespace
