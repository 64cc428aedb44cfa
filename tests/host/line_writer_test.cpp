// The formatters behind every line vizmora prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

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

// File names: each well-formed UTF-8 sequence as its character's escape (a pair of
// surrogates past U+FFFF), each byte of a malformed one as \u00XX, as in other texts.
TEST(LineWriter, EscapesUtf8TextAsItsCharacters) {
    struct {
        const char* text;
        const char* json;
    } cases[] = {
        {"\xC3\xA9t\xC3\xA9.swf", "\"\\u00e9t\\u00e9.swf\""},                      // two bytes
        {"\xD1\x84\xE4\xB8\xAD", "\"\\u0444\\u4e2d\""},                          // two and three
        {"clip \xF0\x9F\x8E\xAC", "\"clip \\ud83c\\udfac\""},                     // four: surrogates
        {"\xF4\x8F\xBF\xBF", "\"\\udbff\\udfff\""},                               // U+10FFFF, the last
        {"a\"b\\\n", "\"a\\\"b\\\\\\u000a\""},                                     // as in other texts
        {"\xE9t\xE9", "\"\\u00e9t\\u00e9\""},                                      // Latin-1: stray bytes
        {"\xC0\x80", "\"\\u00c0\\u0080\""},                                       // overlong
        {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},                          // a surrogate
        {"\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},             // past U+10FFFF
        {"\xE4\xB8", "\"\\u00e4\\u00b8\""},                                       // cut at the end
        {"\xE4\xB8z", "\"\\u00e4\\u00b8z\""},                                     // cut by a letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written([&](auto& out) { out.utf8JsonString(c.text); }), c.json) << c.text;
        EXPECT_EQ(written([&](auto& out) { out.utf8ScriptJsonString(c.text); }), c.json) << c.text;
    }
    EXPECT_EQ(written([](auto& out) { out.utf8ScriptJsonString("<\xC3\xA9>"); }), "\"\\u003c\\u00e9\\u003e\"");
}

// Every count of digits, at both of its ends, against snprintf.
TEST(LineWriter, FormatsEveryLengthOfNumber) {
    uint64_t power = 1;
    for (int digits = 1; digits <= 20; ++digits) {
        for (uint64_t value : {power, power * 9 + (power - 1), power + 1}) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(value));
            EXPECT_EQ(written([&](auto& out) { out.decimal(value); }), expected);
        }
        if (digits < 20) power *= 10;
    }
}

// A byte that needs an escape, at every place of texts from 1 to 19 bytes (whole
// words, and the bytes after them), among plain letters: each is found, whatever its
// neighbours.
TEST(LineWriter, EscapesEachByteWhereverItLies) {
    struct {
        char byte;
        const char* json;
        const char* script;
    } cases[] = {{'"', "\\\"", "\\\""}, {'\\', "\\\\", "\\\\"}, {'\n', "\\u000a", "\\u000a"},
                 {'\x1F', "\\u001f", "\\u001f"}, {'\x7F', "\\u007f", "\\u007f"}, {'\x80', "\\u0080", "\\u0080"},
                 {'\xFF', "\\u00ff", "\\u00ff"}, {'\0', "\\u0000", "\\u0000"}, {'<', "<", "\\u003c"},
                 {'>', ">", "\\u003e"}, {'&', "&", "\\u0026"}, {' ', " ", " "}, {'~', "~", "~"}};
    for (const auto& c : cases) {
        for (size_t length = 1; length <= 19; ++length) {
            for (size_t at = 0; at < length; ++at) {
                std::string text(length, 'q');
                text[at] = c.byte;
                std::string before(at, 'q'), after(length - 1 - at, 'q');
                EXPECT_EQ(written([&](auto& out) { out.jsonString(text); }), "\"" + before + c.json + after + "\"")
                    << int(c.byte) << " at " << at << " of " << length;
                EXPECT_EQ(written([&](auto& out) { out.scriptJsonString(text); }), "\"" + before + c.script + after + "\"")
                    << int(c.byte) << " at " << at << " of " << length;
            }
        }
    }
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
