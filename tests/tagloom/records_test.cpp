// The bit reader, the label formatter and the readers of the shared records.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "bit_reader.h"
#include "label.h"
#include "records.h"
#include "recording_engine.h"
#include "swf_builder.h"

using namespace testing_support;
using tagloom::BitReader;
using tagloom::ByteReader;

namespace {

struct BitRead {
    const char* name;
    Bytes bytes;
    std::vector<int> counts; // one read per count; negative counts read signed
    std::vector<int64_t> values;
    uint32_t indexAfter;
    int bitsLeftAfter;
};

// Each read takes bits from the top of the byte, and the index moves lazily: after a read uses up
// a byte, the index stays on that byte with zero bits left and moves only when the next read
// starts. For example, 0x78 is 0111 1000, so five bits give 01111 = 15 and leave 3 bits on byte 0.
// Reading past the end yields zeros while the index keeps going, here to 2 in a one-byte buffer.
TEST(BitReader, ReadsMostSignificantBitFirstWithTheLazyIndex) {
    const BitRead cases[] = {
        {"five bits of 0x78", {0x78}, {5}, {15}, 0, 3},
        {"two nibbles leave the index on the byte", {0xAB, 0x80}, {4, 4}, {0xA, 0xB}, 0, 0},
        {"the next read moves on first", {0xAB, 0x80}, {4, 4, 1}, {0xA, 0xB, 1}, 1, 7},
        {"a field across bytes", {0b0000'0111, 0b1100'0000}, {5, 5}, {0, 0b11111}, 1, 6},
        {"signed 101 is -3", {0b1010'0000}, {-3}, {-3}, 0, 5},
        {"signed 011 is 3", {0b0110'0000}, {-3}, {3}, 0, 5},
        {"signed of 0 bits is 0", {0xFF}, {-0, 0}, {0, 0}, 0, 8},
        {"32 bits", {0xDE, 0xAD, 0xBE, 0xEF}, {32}, {0xDEADBEEF}, 3, 0},
        {"past the end reads zeros", {0xFF}, {8, 8, 8}, {0xFF, 0, 0}, 2, 0},
    };
    // The reads of a case run in order on one reader, so the index and the bits left after them
    // show the state after the last read only.
    for (const BitRead& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader bytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        BitReader bits(bytes, 0);
        for (size_t i = 0; i < c.counts.size(); ++i) {
            int n = c.counts[i];
            // A negative count picks the signed read of -n bits; the unsigned result is widened so
            // that both kinds compare against the same int64 values.
            int64_t value = n < 0 ? bits.readSigned(-n) : static_cast<int64_t>(bits.readUnsigned(n));
            EXPECT_EQ(value, c.values[i]) << "read " << i;
        }
        EXPECT_EQ(bits.index(), c.indexAfter);
        EXPECT_EQ(bits.bitsLeft(), c.bitsLeftAfter);
    }
}

// Align skips the rest of a byte only when some of its bits were read; on a fresh byte it leaves
// the index alone.
TEST(BitReader, AlignMovesOnlyAfterAPartlyReadByte) {
    Bytes data{0xFF, 0xFF};
    ByteReader bytes(data.data(), 2);
    BitReader bits(bytes, 0);
    bits.align();
    EXPECT_EQ(bits.index(), 0u);
    bits.readUnsigned(3);
    // Three bits were read from byte 0, so align moves on to byte 1 and gives it all 8 bits.
    bits.align();
    EXPECT_EQ(bits.index(), 1u);
    EXPECT_EQ(bits.bitsLeft(), 8);
}

// A locale whose decimal separator is a comma (test.sh makes sure Linux has it).
const char* commaLocale() {
#ifdef _WIN32
    // Windows names for a locale whose decimal point is a comma.
    const char* names[] = {"German_Germany.1252", "German", "deu"};
#else
    // POSIX names for such a locale, tried in order.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
#endif
    // setlocale switches the whole process on success, so the first name that works stays in
    // effect for the caller; if none works, the result is null.
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name)) return name;
    return nullptr;
}

// The test proves the comma locale is really active before it formats. With a comma, snprintf
// would write 550,00; formatLabel must still write 550.00, since 11000 * 0.05 = 550.
TEST(Label, FormatsIndependentlyOfTheLocale) {
    char label[64];
    const char* locale = commaLocale();
    ASSERT_NE(locale, nullptr) << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    tagloom::formatLabel(label, sizeof label, "Xmax (%d=%.2f * 20 twips)", 11000, 11000 * 0.05);
    // The C locale is restored before the check, so a failed expectation does not leave later
    // tests under the comma locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ(label, "Xmax (11000=550.00 * 20 twips)") << locale;
}

// Each conversion is shown once: -2, 0x1A as 1A, a string, -0.1 at two places as -0.10, 7 padded
// to 07, and a literal percent. A 100-character string in a 64-byte buffer keeps 63 characters
// plus the terminator.
TEST(Label, FormatsEachPlaceholderAndCutsToTheField) {
    char label[64];
    tagloom::formatLabel(label, sizeof label, "%d|%X|%s|%.2f|%02X|%%", -2, 0x1A, "ab", -0.1, 7);
    EXPECT_STREQ(label, "-2|1A|ab|-0.10|07|%");
    tagloom::formatLabel(label, sizeof label, "%s", std::string(100, 'x').c_str());
    EXPECT_EQ(std::string(label), std::string(63, 'x'));
}

// Fixed-point labels are rounded exactly as the C library rounds, half to even on the
// double's exact value: every twips value up to 1000 pixels either way, at each precision, next to
// what snprintf writes in the C locale, and values that sit right on a half.
TEST(Label, FixedPointRoundsAsTheLibraryDoes) {
    // snprintf serves as the reference, so it must run in the C locale, where the decimal point is
    // a dot.
    std::setlocale(LC_ALL, "C");
    char label[64], expected[64];
    // formatLabel is called with one of four literal formats, one per precision, while the
    // reference uses %.*f with the same precision and value.
    auto check = [&](double value, int precision) {
        tagloom::formatLabel(label, sizeof label, precision == 2 ? "%.2f" : precision == 1 ? "%.1f"
                                                                         : precision == 3 ? "%.3f"
                                                                                          : "%.0f",
                             value);
        std::snprintf(expected, sizeof expected, "%.*f", precision, value);
        ASSERT_STREQ(label, expected) << value << " at precision " << precision;
    };
    // From -20000 to 20000 twips, times 0.05, covers -1000 to 1000 pixels: 40001 values at each of
    // four precisions.
    for (int32_t twips = -20000; twips <= 20000; ++twips)
        for (int precision = 0; precision <= 3; ++precision) check(twips * 0.05, precision);
    // Exact halves such as 0.5, 2.5 and 0.125 test ties, and 2.675 is stored as a double just
    // below the half. The list also has -0.0, subnormals, values near 2^52 and 2^53, and
    // magnitudes of 1e300.
    const double edges[] = {0.5,    1.5,  2.5,    0.125,  0.375, -0.125, 1.0005, 2.675, -0.0,    1e-300,
                            4.9e-324, 1e15, 4503599627370495.5, 9007199254740993.0, 1e300, -1e300, 0.0005, 0.0015};
    for (double value : edges)
        for (int precision = 0; precision <= 3; ++precision) check(value, precision);
    // NaN and negative infinity are written as words with no digits; 0.1 at six places gives
    // 0.100000.
    tagloom::formatLabel(label, sizeof label, "%.2f|%.2f|%.6f", std::nan(""), -HUGE_VAL, 0.1);
    EXPECT_STREQ(label, "nan|-inf|0.100000");
}

// The compiler checks literal formats; one that reaches the formatter at run time with
// a conversion it does not know stops a checked build and is written as it stands in
// any other.
TEST(Label, AnUnknownConversionFailsLoudlyInCheckedBuilds) {
    char label[16];
    // The format is held in a std::string, so the compiler cannot check it the way it checks a
    // literal.
    std::string format = "a%qb";
#ifdef NDEBUG
    // Without checks, the unknown conversion is copied into the label unchanged.
    tagloom::formatLabel(label, sizeof label, format.c_str(), 0);
    EXPECT_STREQ(label, "a%qb");
#else
    // In a checked build, the process must die with a message that matches "unknown conversion
    // %q".
    EXPECT_DEATH(tagloom::formatLabel(label, sizeof label, format.c_str(), 0), "unknown conversion %q");
#endif
}

// read is a record reader. It takes the context, the parent item and the record's offset, and
// returns the offset just past the record. next is that offset measured from the record's start.
struct RecordCase {
    const char* name;
    uint32_t (*read)(tagloom::DecodeContext&, ItemHandle, uint32_t);
    Bytes bytes;
    std::vector<Item> items; // offsets relative to the record
    uint32_t next;
};

// The last argument of readColor selects the record: 2 gives a three-byte RGB item ending at
// offset + 2, and 3 gives a four-byte RGBA item ending at offset + 3.
uint32_t readRgb(tagloom::DecodeContext& d, ItemHandle p, uint32_t o) { return tagloom::readColor(d, p, o, 2); }
uint32_t readRgba(tagloom::DecodeContext& d, ItemHandle p, uint32_t o) { return tagloom::readColor(d, p, o, 3); }

// Traces: 0x78 is 01111 000, so the rectangle has Nbits 15, and 11000 twips is shown as 550.00. In
// the translation-only matrix, 0x0A gives two zero flags and TranslateBits 00101 = 5; X is 00011 =
// 3 and Y is 11101 = -3. Those 17 bits take 3 bytes. In the colour transform, 0xE6 gives both
// flags and 1001 = 9 bits, and 1 0000 0000 read as signed nine bits is -256.
TEST(Records, DecodeIntoItemsWithTheRangesOfTheirBits) {
    const RecordCase cases[] = {
        {"frame rectangle",
         tagloom::readRectangle,
         {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00},
         {{1, "Rectangle", 0, 8},
          {2, "Nbits (15)", 0, 0},
          {2, "Xmin (0=0.00 * 20 twips)", 0, 2},
          {2, "Xmax (11000=550.00 * 20 twips)", 2, 4},
          {2, "Ymin (0=0.00 * 20 twips)", 4, 6},
          {2, "Ymax (8000=400.00 * 20 twips)", 6, 8}},
         9},
        {"small signed rectangle",
         tagloom::readRectangle,
         {0b00011'001, 0b110'011'10, 0b0'0000000},
         {{1, "Rectangle", 0, 2},
          {2, "Nbits (3)", 0, 0},
          {2, "Xmin (1=0.05 * 20 twips)", 0, 0},
          {2, "Xmax (-2=-0.10 * 20 twips)", 0, 1},
          {2, "Ymin (3=0.15 * 20 twips)", 1, 1},
          {2, "Ymax (-4=-0.20 * 20 twips)", 1, 2}},
         3},
        {"empty matrix",
         tagloom::readMatrix,
         {0x00},
         {{1, "Matrix", 0, 0},
          {2, "HasScale = 0", 0, 0},
          {2, "HasRotate = 0", 0, 0},
          {2, "TranslateBits = 0", 0, 0},
          {2, "TranslateX = 0", 0, 0},
          {2, "TranslateY = 0", 0, 0}},
         1},
        {"translation only",
         tagloom::readMatrix,
         {0x0A, 0x3E, 0x80},
         {{1, "Matrix", 0, 2},
          {2, "HasScale = 0", 0, 0},
          {2, "HasRotate = 0", 0, 0},
          {2, "TranslateBits = 5", 0, 0},
          {2, "TranslateX = 3", 0, 1},
          {2, "TranslateY = -3", 1, 2}},
         3},
        {"scale without rotation",
         tagloom::readMatrix,
         {0xC9, 0x00, 0x00, 0x40, 0x00, 0x00},
         {{1, "Matrix", 0, 5},
          {2, "HasScale = 1", 0, 0},
          {2, "ScaleBits = 18", 0, 0},
          {2, "ScaleX = 65536", 0, 2},
          {2, "ScaleY = 65536", 2, 5},
          {2, "HasRotate = 0", 5, 5},
          {2, "TranslateBits = 0", 5, 5},
          {2, "TranslateX = 0", 5, 5},
          {2, "TranslateY = 0", 5, 5}},
         6},
        {"scale and rotation read as two's complement of their width",
         tagloom::readMatrix,
         BitWriter().bits(1, 1).bits(3, 5).bits(0b111, 3).bits(0b100, 3).bits(1, 1).bits(2, 5).bits(0b11, 2).bits(0b01, 2)
             .bits(2, 5).signedBits(-1, 2).signedBits(1, 2).bytes(),
         {{1, "Matrix", 0, 3},
          {2, "HasScale = 1", 0, 0},
          {2, "ScaleBits = 3", 0, 0},
          {2, "ScaleX = -1", 0, 1},
          {2, "ScaleY = -4", 1, 1},
          {2, "HasRotate = 1", 1, 1},
          {2, "RotateBits = 2", 1, 2},
          {2, "RotateX = -1", 2, 2},
          {2, "RotateY = 1", 2, 2},
          {2, "TranslateBits = 2", 2, 3},
          {2, "TranslateX = -1", 3, 3},
          {2, "TranslateY = 1", 3, 3}},
         4},
        {"mirrored: a scale of -1.0 in 16.16",
         tagloom::readMatrix,
         BitWriter().bits(1, 1).bits(18, 5).signedBits(-65536, 18).signedBits(65536, 18).bits(0, 1).bits(0, 5).bytes(),
         {{1, "Matrix", 0, 5},
          {2, "HasScale = 1", 0, 0},
          {2, "ScaleBits = 18", 0, 0},
          {2, "ScaleX = -65536", 0, 2},
          {2, "ScaleY = 65536", 2, 5},
          {2, "HasRotate = 0", 5, 5},
          {2, "TranslateBits = 0", 5, 5},
          {2, "TranslateX = 0", 5, 5},
          {2, "TranslateY = 0", 5, 5}},
         6},
        {"skewed: negative rotate terms, scale and rotate of zero bits",
         tagloom::readMatrix,
         BitWriter().bits(1, 1).bits(0, 5).bits(1, 1).bits(17, 5).signedBits(-32768, 17).signedBits(-65536, 17)
             .bits(0, 5).bytes(),
         {{1, "Matrix", 0, 6},
          {2, "HasScale = 1", 0, 0},
          {2, "ScaleBits = 0", 0, 0},
          {2, "ScaleX = 0", 0, 0},
          {2, "ScaleY = 0", 0, 0},
          {2, "HasRotate = 1", 0, 0},
          {2, "RotateBits = 17", 0, 1},
          {2, "RotateX = -32768", 1, 3},
          {2, "RotateY = -65536", 3, 5},
          {2, "TranslateBits = 0", 5, 6},
          {2, "TranslateX = 0", 6, 6},
          {2, "TranslateY = 0", 6, 6}},
         7},
        {"empty colour transform",
         tagloom::readColorTransform,
         {0x00},
         {{1, "ColorTransform", 0, 0},
          {2, "HasAddTerms(0)", 0, 0},
          {2, "HasMultTerms(0)", 0, 0},
          {2, "Bits in each value field(0)", 0, 0}},
         1},
        {"colour transform with both groups: 256 in nine bits is -256",
         tagloom::readColorTransform,
         {0xE6, 0x01, 0x00, 0x80, 0x01, 0x40, 0xA0, 0x50},
         {{1, "ColorTransform", 0, 0},
          {2, "HasAddTerms(1)", 0, 0},
          {2, "HasMultTerms(1)", 0, 0},
          {2, "Bits in each value field(9)", 0, 0},
          {2, "RedMultTerm(-256)", 1, 1},
          {2, "GreenMultTerm(-256)", 2, 2},
          {2, "BlueMultTerm(-256)", 4, 4},
          {2, "RedAddTerm(5)", 5, 5},
          {2, "GreenAddTerm(5)", 6, 6},
          {2, "BlueAddTerm(5)", 7, 7}},
         8},
        {"colour transform ending on a byte boundary",
         tagloom::readColorTransform,
         BitWriter().bits(0, 1).bits(1, 1).bits(6, 4).bits(1, 6).bits(2, 6).bits(3, 6).bytes(),
         {{1, "ColorTransform", 0, 0},
          {2, "HasAddTerms(0)", 0, 0},
          {2, "HasMultTerms(1)", 0, 0},
          {2, "Bits in each value field(6)", 0, 0},
          {2, "RedMultTerm(1)", 1, 1},
          {2, "GreenMultTerm(2)", 2, 2},
          {2, "BlueMultTerm(3)", 2, 2}},
         3},
        {"alpha colour transform, add terms only, two bits each",
         tagloom::readColorTransformWithAlpha,
         BitWriter().bits(1, 1).bits(0, 1).bits(2, 4).bits(1, 2).bits(2, 2).bits(3, 2).bits(0, 2).bytes(),
         {{1, "ColorTransformWithAlpha", 0, 0},
          {2, "HasAddTerms(1)", 0, 0},
          {2, "HasMultTerms(0)", 0, 0},
          {2, "Bits in each value field(2)", 0, 0},
          {2, "RedAddTerm(1)", 0, 0},
          {2, "GreenAddTerm(-2)", 1, 1},
          {2, "BlueAddTerm(-1)", 1, 1},
          {2, "AlphaAddTerm(0)", 1, 1}},
         2},
        {"darkening alpha colour transform: negative add terms",
         tagloom::readColorTransformWithAlpha,
         BitWriter().bits(1, 1).bits(0, 1).bits(6, 4).signedBits(-20, 6).signedBits(-20, 6).signedBits(-20, 6)
             .signedBits(0, 6).bytes(),
         {{1, "ColorTransformWithAlpha", 0, 0},
          {2, "HasAddTerms(1)", 0, 0},
          {2, "HasMultTerms(0)", 0, 0},
          {2, "Bits in each value field(6)", 0, 0},
          {2, "RedAddTerm(-20)", 1, 1},
          {2, "GreenAddTerm(-20)", 2, 2},
          {2, "BlueAddTerm(-20)", 2, 2},
          {2, "AlphaAddTerm(0)", 3, 3}},
         4},
        {"alpha colour transform: a multiplier of 1.0 in ten bits, a half alpha, a negative blue",
         tagloom::readColorTransformWithAlpha,
         BitWriter().bits(0, 1).bits(1, 1).bits(10, 4).bits(256, 10).bits(256, 10).signedBits(-1, 10).bits(128, 10)
             .bytes(),
         {{1, "ColorTransformWithAlpha", 0, 0},
          {2, "HasAddTerms(0)", 0, 0},
          {2, "HasMultTerms(1)", 0, 0},
          {2, "Bits in each value field(10)", 0, 0},
          {2, "RedMultTerm(256)", 1, 1},
          {2, "GreenMultTerm(256)", 3, 3},
          {2, "BlueMultTerm(-1)", 4, 4},
          {2, "AlphaMultTerm(128)", 5, 5}},
         6},
        {"RGB", readRgb, {1, 2, 3}, {{1, "RGB", 0, 2}}, 3},
        {"RGBA", readRgba, {1, 2, 3, 4}, {{1, "RGBA", 0, 3}}, 4},
    };
    // Each record starts five bytes into a buffer padded with 0xEE, so a reader that ignored its
    // offset and began at 0 would show up, and every expected range is moved by the same five.
    const uint32_t at = 5;
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer(at, 0xEE);
        buffer.insert(buffer.end(), c.bytes.begin(), c.bytes.end());
        RecordingEngine engine(buffer);
        // The parent covers the whole buffer, padding included.
        ItemHandle parent = engine.addTagData(0, static_cast<uint32_t>(buffer.size() - 1), 0);
        tagloom::DecodeContext context(&engine, 1000);
        // The reader returns an absolute offset, so the expected value is the padding plus the
        // record's length.
        EXPECT_EQ(c.read(context, parent, at), at + c.next);
        std::vector<Item> expected = c.items;
        for (Item& item : expected) item.start += at, item.end += at;
        EXPECT_EQ(engine.tree(parent), expected);
    }
}

// A 16-bit count is 10000 in the top five bits, so the first byte begins 1000 0. Five count bits
// plus four 16-bit fields make 69 bits, which take 9 bytes. The edge values are -1, 32767
// (1638.35) and -32768 (-1638.40).
TEST(Records, AWideRectangleTakesSixteenBitCoordinates) {
    Bytes data = rectangle(16, -1, 0x7FFF, -32768, 0);
    ASSERT_EQ(data[0] >> 3, 16); // the count field alone is 0x80
    RecordingEngine engine(data);
    ItemHandle parent = engine.addTagData(0, static_cast<uint32_t>(data.size() - 1), 0);
    tagloom::DecodeContext context(&engine, 1000);
    EXPECT_EQ(tagloom::readRectangle(context, parent, 0), 9u);
    std::vector<Item> items = engine.tree(parent);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].name, "Nbits (16)");
    EXPECT_EQ(items[2].name, "Xmin (-1=-0.05 * 20 twips)");
    EXPECT_EQ(items[3].name, "Xmax (32767=1638.35 * 20 twips)");
    EXPECT_EQ(items[4].name, "Ymin (-32768=-1638.40 * 20 twips)");
}

TEST(Records, ARecordCutOffByTheEndReadsZerosAndStaysInside) {
    // A count of 15 needs 5 + 60 = 65 bits, or 9 bytes, but only 16 bits are present.
    Bytes data{0x78, 0x00}; // a 15-bit rectangle with all but 11 bits missing
    RecordingEngine engine(data);
    ItemHandle parent = engine.addTagData(0, 1, 0);
    tagloom::DecodeContext context(&engine, 1000);
    // The reader still reports the full 9 bytes, and the fields past the data read as zero.
    EXPECT_EQ(tagloom::readRectangle(context, parent, 0), 9u);
    std::vector<Item> items = engine.tree(parent);
    ASSERT_EQ(items.size(), 6u);
    // Ymax keeps its full range of bytes 6 to 8, even though those bytes are past the two-byte
    // buffer.
    EXPECT_EQ(items[5], (Item{2, "Ymax (0=0.00 * 20 twips)", 6, 8}));
}

// With failAfter(0), no Matrix item and none of its children is recorded, and the context's output
// reports that it stopped. Even so, the reader still decodes the bits and returns 3, the full
// length of the translation-only matrix.
TEST(Records, AFailedRecordItemGetsNoChildren) {
    Bytes data{0x0A, 0x3E, 0x80};
    RecordingEngine engine(data);
    ItemHandle parent = engine.addTagData(0, 2, 0);
    engine.failAfter(0);
    tagloom::DecodeContext context(&engine, 1000);
    EXPECT_EQ(tagloom::readMatrix(context, parent, 0), 3u);
    EXPECT_TRUE(engine.tree(parent).empty());
    EXPECT_TRUE(context.out.stopped());
}

} // namespace
