// The formatters behind every line vizmora prints.
#include <gtest/gtest.h>

#include <limits>

#include "line_writer.h"

namespace {

template <typename Write>
std::string written(Write write, size_t capacity = 4096) {
    std::string text;
    {
        vizmora::LineWriter out(&text, capacity);
        write(out);
    }
    return text;
}

TEST(LineWriter, FormatsNumbers) {
    struct {
        uint64_t value;
        const char* decimal;
    } cases[] = {{0, "0"}, {9, "9"}, {10, "10"}, {99, "99"}, {100, "100"}, {4294967295u, "4294967295"},
                 {std::numeric_limits<uint64_t>::max(), "18446744073709551615"}};
    for (const auto& c : cases) EXPECT_EQ(written([&](auto& out) { out.decimal(c.value); }), c.decimal);
    EXPECT_EQ(written([](auto& out) { out.hex8(0); }), "00000000");
    EXPECT_EQ(written([](auto& out) { out.hex8(0xDEADBEEF); }), "DEADBEEF");
    EXPECT_EQ(written([](auto& out) {
                  out.hex2(0xAB);
                  out.hex2(0x0C, false);
              }),
              "AB0c");
}

TEST(LineWriter, EscapesJsonStrings) {
    EXPECT_EQ(written([](auto& out) { out.jsonString(std::string("a\"b\\c\n\x7F\xFF\0z", 10)); }),
              "\"a\\\"b\\\\c\\u000a\\u007f\\u00ff\\u0000z\"");
}

TEST(LineWriter, KeepsEveryByteAcrossManyFlushes) {
    // A small buffer flushes thousands of times, and one piece is larger than it.
    std::string expected;
    std::string text = written(
        [&](auto& out) {
            for (uint32_t i = 0; i < 5000; ++i) {
                out.hex8(i);
                out.put(' ');
                out.decimal(i);
                out.put('\n');
                expected += [&] {
                    char line[32];
                    std::snprintf(line, sizeof line, "%08X %u\n", i, i);
                    return std::string(line);
                }();
            }
            std::string big(100, 'x');
            out.put(big);
            expected += big;
            out.spaces(3);
            expected += "   ";
        },
        16);
    EXPECT_EQ(text, expected);
}

} // namespace
