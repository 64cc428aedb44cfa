// The values vizmora reads from its command line.
#include <gtest/gtest.h>

#include "arguments.h"
#include "swf_format.h"

namespace {

// Each text must be accepted and must set the offset: leading zeros stay decimal, 0x or 0X reads
// hex, and a trailing h or H reads hex in the eight-digit form.
TEST(ParseOffset, ReadsDecimalHexAndTheTextOutputsForm) {
    struct {
        const char* text;
        uint32_t offset;
    } cases[] = {
        {"0", 0},
        {"11", 11},
        {"0100", 100}, // never octal
        {"0x1A", 0x1A},
        {"0X1a", 0x1A},
        {"0000001Ah", 0x1A},
        {"0000001aH", 0x1A},
        {"FFFFFFFFh", 0xFFFFFFFF},
        {"4294967295", 0xFFFFFFFF},
        {"0xFFFFFFFF", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        // Seeding with 12345 lets the "0" case prove that the call wrote the zero itself.
        uint32_t offset = 12345;
        EXPECT_TRUE(vizmora::parseOffset(c.text, &offset)) << c.text;
        EXPECT_EQ(offset, c.offset) << c.text;
    }
}

// Refused: the empty text, stray spaces, signs, bare hex digits, an h suffix on other than eight
// digits, 2^32 in each form, exponent and binary notation.
TEST(ParseOffset, RefusesEverythingElse) {
    const char* cases[] = {"",      "12x",  "-1",        "+1",          "1A",         "0x",         "0x1G",
                           "1Ah",   "1 ",   " 1",        "4294967296",  "0x100000000", "100000000h", "0000001Ah ",
                           "1e3",   "0b10", "999999999999999999999999"};
    for (const char* text : cases) {
        uint32_t offset = 7;
        // The seed 7 must survive a refusal: a refused text leaves the output untouched.
        EXPECT_FALSE(vizmora::parseOffset(text, &offset)) << text;
        EXPECT_EQ(offset, 7u) << text;
    }
}

// K, M and G multiply by powers of 1024 in either case, so 64m is 64 << 20; the limit is
// 0xFFFFFFFF, which is why 4G and 4194304K (both 2^32) fail.
TEST(ParseSize, TakesBinarySuffixesUpToTheOffsetRange) {
    struct {
        const char* text;
        bool valid;
        uint64_t size;
    } cases[] = {
        {"1024", true, 1024},       {"0x400", true, 1024},       {"1K", true, 1024},
        {"64m", true, 64u << 20},   {"1G", true, 1u << 30},      {"3G", true, 3ull << 30},
        {"4294967295", true, 0xFFFFFFFF},
        {"4G", false, 0},           {"4294967296", false, 0},    {"4194304K", false, 0},
        {"", false, 0},             {"G", false, 0},             {"1T", false, 0},
        {"1.5G", false, 0},         {"-1", false, 0},
    };
    for (const auto& c : cases) {
        uint64_t size = 99;
        EXPECT_EQ(vizmora::parseSize(c.text, &size), c.valid) << c.text;
        EXPECT_EQ(size, c.valid ? c.size : 99u) << c.text;
    }
}

// Schemes match without regard to case; httpd.swf begins with http but stays a path.
TEST(ArgumentKind, TellsPathsFromUrls) {
    using vizmora::ArgumentKind;
    EXPECT_EQ(vizmora::argumentKind("movie.swf"), ArgumentKind::Path);
    EXPECT_EQ(vizmora::argumentKind("C:\\movies\\a.swf"), ArgumentKind::Path);
    EXPECT_EQ(vizmora::argumentKind("file:///C:/a.swf"), ArgumentKind::FileUrl);
    EXPECT_EQ(vizmora::argumentKind("FILE:///C:/a.swf"), ArgumentKind::FileUrl);
    EXPECT_EQ(vizmora::argumentKind("http://example.com/a.swf"), ArgumentKind::RemoteUrl);
    EXPECT_EQ(vizmora::argumentKind("HTTPS://example.com/a.swf"), ArgumentKind::RemoteUrl);
    EXPECT_EQ(vizmora::argumentKind("httpd.swf"), ArgumentKind::Path);
}

// With windows set, the slash before C: is dropped and C| becomes C:; without it the slash stays;
// a host part gives two leading slashes; %25 becomes one percent sign that is not decoded again.
TEST(FileUrlPath, DecodesPercentEscapesAndDrives) {
    struct {
        const char* url;
        bool windows;
        const char* path;
    } cases[] = {
        {"file:///C:/Movies/a%20b.swf", true, "C:/Movies/a b.swf"},
        {"file:///C|/Movies/a.swf", true, "C:/Movies/a.swf"},
        {"file:///home/me/%E2%82%AC.swf", false, "/home/me/\xE2\x82\xAC.swf"},
        {"file:///C:/x.swf", false, "/C:/x.swf"},
        {"file://server/share/x.swf", true, "//server/share/x.swf"},
        {"file:///tmp/100%25.swf", false, "/tmp/100%.swf"},
    };
    for (const auto& c : cases) {
        std::string path;
        EXPECT_TRUE(vizmora::fileUrlPath(c.url, c.windows, &path)) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
    // A cut-off escape, non-hex digits and an escape of byte zero are refused.
    const char* malformed[] = {"file:///a%2", "file:///a%zz.swf", "file:///a%00.swf", "file:///a%"};
    for (const char* url : malformed) {
        std::string path;
        EXPECT_FALSE(vizmora::fileUrlPath(url, false, &path)) << url;
    }
}

// The code in the parentheses reads as hex, so 52 names the same tag as laterTagName(82); the
// label must end at the closing parenthesis.
TEST(TagNames, NameTheCodesOfLaterVersionsFromTheLabel) {
    EXPECT_STREQ(vizmora::laterTagNameOfLabel("UnknowTag(52)"), "DoABC");
    EXPECT_STREQ(vizmora::laterTagNameOfLabel("UnknowTag(45)"), "FileAttributes");
    EXPECT_STREQ(vizmora::laterTagNameOfLabel("UnknowTag(5E)"), "PlaceObject4");
    EXPECT_EQ(vizmora::laterTagNameOfLabel("UnknowTag(195)"), nullptr); // no such tag
    EXPECT_EQ(vizmora::laterTagNameOfLabel("UnknowTag(52"), nullptr);
    EXPECT_EQ(vizmora::laterTagNameOfLabel("UnknowTag(52) "), nullptr);
    EXPECT_EQ(vizmora::laterTagNameOfLabel("UnknowTag()"), nullptr);
    EXPECT_EQ(vizmora::laterTagNameOfLabel("tagDoAction"), nullptr);
    EXPECT_EQ(vizmora::laterTagName(82), std::string("DoABC"));
    EXPECT_EQ(vizmora::laterTagName(12), nullptr); // the plug-in names it itself
}

// Only actions the plug-in leaves unnamed get a name here, so Push gives null.
TEST(TagNames, NameTheActionsOfLaterVersions) {
    EXPECT_STREQ(vizmora::laterActionName(0x8E), "DefineFunction2");
    EXPECT_STREQ(vizmora::laterActionName(0x8F), "Try");
    EXPECT_STREQ(vizmora::laterActionName(0x69), "Extends");
    EXPECT_EQ(vizmora::laterActionName(0x96), nullptr); // the plug-in names Push itself
    EXPECT_EQ(vizmora::laterActionName(0xC0), nullptr);
}

} // namespace
