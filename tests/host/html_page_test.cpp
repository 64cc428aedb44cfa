// The viewer page as the host writes it: its encodings, what it embeds, and the item
// limit that leaves tags closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "field_type.h"
#include "html_page.h"
#include "recording_engine.h"

namespace {

using testing_support::RecordingEngine;

TEST(Base64, EncodesTheStandardVectors) {
    struct {
        std::string bytes;
        const char* encoded;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\xFD", "//79"}, {std::string("\x00\x10\x83", 3), "ABCD"},
    };
    // The bytes go through uint8_t, so 0xFF is read as 255 and not as a negative char. The case
    // that starts with a zero byte is built with an explicit length, because a plain literal would
    // stop at the NUL.
    for (const auto& c : cases)
        EXPECT_EQ(vizmora::base64(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.encoded);
}

// Slash and backslash both count as separators, even when one path mixes them. A path that ends in
// a separator yields an empty name.
TEST(BaseName, DropsEitherKindOfDirectory) {
    EXPECT_EQ(vizmora::baseName("a/b/movie.swf"), "movie.swf");
    EXPECT_EQ(vizmora::baseName("Z:\\work\\movie.swf"), "movie.swf");
    EXPECT_EQ(vizmora::baseName("Z:/work\\x/movie.swf"), "movie.swf");
    EXPECT_EQ(vizmora::baseName("movie.swf"), "movie.swf");
    EXPECT_EQ(vizmora::baseName("dir/"), "");
}

// Fills one item description and has the recording engine add it. It returns the handle the engine
// wrote, so later items can name it as their parent. Deferred items get tag code 12 and all others
// get 0, which is what the column tests expect in the tag-code column.
ItemHandle add(RecordingEngine& engine, ItemHandle parent, uint32_t start, uint32_t end, const char* name,
               uint32_t deferred = 0, uint32_t reserved = 0) {
    ParseItemDesc desc{};
    desc.reserved = reserved;
    desc.start = start;
    desc.end = end;
    desc.parent = parent;
    desc.deferred = deferred;
    desc.tagCode = deferred ? 12 : 0;
    // The copy stops one byte short and the description was value-initialized, so the name keeps a
    // terminating zero even when it is cut.
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    ItemHandle item = nullptr;
    engine.AddItem(&desc, &item);
    return item;
}

// A root over 10 bytes with three tags, each a group holding a deferred TagData.
void buildTree(RecordingEngine& engine) {
    // Ranges are inclusive. The root spans bytes 0..9 and tag t spans 3t..3t+2, so the tree holds
    // 7 items in pre-order: the root, then each tag followed by its TagData.
    ItemHandle root = add(engine, nullptr, 0, 9, "Whole File");
    for (uint32_t t = 0; t < 3; ++t) {
        ItemHandle tag = add(engine, root, 3 * t, 3 * t + 2, "tagDoAction");
        add(engine, tag, 3 * t, 3 * t + 2, "TagData", 1);
    }
}

// writeHtmlPage writes to a FILE, so the page goes through a real file that is read back whole and
// then deleted. Binary modes keep line endings byte for byte. If the file cannot be created, the
// test fails and the page comes back empty.
std::string pageOf(IParseEngine* engine, const vizmora::PageInput& input, vizmora::PageTree* tree = nullptr) {
    const char* path = "html_page_test.html"; // in the test's working directory, on either system
    std::FILE* file = std::fopen(path, "wb");
    EXPECT_NE(file, nullptr);
    if (!file) return "";
    vizmora::PageTree written = vizmora::writeHtmlPage(engine, input, file);
    // The tree is copied out only when the caller passes somewhere to put it.
    if (tree) *tree = written;
    std::fclose(file);
    std::string page;
    file = std::fopen(path, "rb");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) page.append(buffer, n);
    std::fclose(file);
    std::remove(path);
    return page;
}

// Finds the script element with the given id and returns its body. The body may hold no '<', so
// any unescaped '<' in the embedded text makes the element read as missing, and "(missing)" then
// shows up in the failure message.
std::string element(const std::string& page, const std::string& id) {
    std::smatch match;
    std::regex pattern("<script type=\"[^\"]+\" id=\"" + id + "\">([^<]*)</script>");
    return std::regex_search(page, match, pattern) ? match[1].str() : "(missing)";
}

TEST(HtmlPage, EmbedsInfoWithEveryTextEscapedForAScriptElement) {
    RecordingEngine engine;
    buildTree(engine);
    std::vector<uint8_t> bytes(10, 0x41);
    vizmora::PageInput input;
    input.fileName = "dir\\<a & b>.swf";
    input.bytes = bytes.data();
    input.size = bytes.size();
    input.notes = {"offsets refer to \"the inflated movie\""};
    input.warnings = {{5, "runs past </script>\n\xE9"}};
    std::string page = pageOf(&engine, input);
    EXPECT_EQ(element(page, "movie-info"),
              "{\"file\":\"\\u003ca \\u0026 b\\u003e.swf\",\"size\":10,\"items\":7,\"labels\":3,\"limit\":2000000,"
              "\"unopened\":0,\"notes\":[\"offsets refer to \\\"the inflated movie\\\"\"],"
              "\"warnings\":[{\"offset\":5,\"text\":\"runs past \\u003c/script\\u003e\\u000a\\u00e9\"}]}");
    // Ten bytes of 0x41 encode with two padding characters at the end.
    EXPECT_EQ(element(page, "movie-bytes"), "QUFBQUFBQUFBQQ==");
    EXPECT_NE(page.find("<title>&lt;a &amp; b&gt;.swf - vizmora</title>"), std::string::npos);
    EXPECT_EQ(page.find("{{"), std::string::npos) << "every placeholder is filled";
}

TEST(HtmlPage, StoresTheTreeInColumnsWithEachLabelOnce) {
    RecordingEngine engine;
    buildTree(engine);
    std::vector<uint8_t> bytes(10);
    vizmora::PageInput input;
    input.bytes = bytes.data();
    input.size = bytes.size();
    // In the flag column, the root at depth 0 gives 0. A tag at depth 1 gives 1 << 2 = 4. A
    // TagData at depth 2, opened and deferred, gives 8 | 2 | 1 = 11.
    std::string page = pageOf(&engine, input);
    // Labels: "Whole File", "tagDoAction", "TagData", each after its length byte.
    std::string labels = std::string("\x0AWhole File\x0BtagDoAction\x07TagData");
    EXPECT_EQ(element(page, "movie-labels"), vizmora::base64(reinterpret_cast<const uint8_t*>(labels.data()), labels.size()));
    // Six little-endian u32 columns over seven items in pre-order: start, end, label,
    // tag code, depth << 2 | opened (2) | deferred (1), reserved word.
    std::vector<uint32_t> columns = {0, 0, 0, 3, 3, 6, 6,  9, 2, 2, 5, 5, 8, 8,
                                     0, 1, 2, 1, 2, 1, 2,  0, 0, 12, 0, 12, 0, 12,
                                     0, 4, 11, 4, 11, 4, 11, 0, 0, 0, 0, 0, 0, 0};
    // Each value is split into four bytes, low byte first, and the whole block of columns is then
    // base64-encoded to compare with the page.
    std::vector<uint8_t> bytesOfColumns;
    for (uint32_t value : columns)
        for (int shift = 0; shift < 32; shift += 8) bytesOfColumns.push_back(static_cast<uint8_t>(value >> shift));
    EXPECT_EQ(element(page, "movie-items"), vizmora::base64(bytesOfColumns.data(), bytesOfColumns.size()));
}

// Each item's reserved word, as the plug-in gave it, in a sixth column after the other five.
TEST(HtmlPage, StoresEachItemsReservedWordLast) {
    RecordingEngine engine;
    ItemHandle root = add(engine, nullptr, 0, 3, "Whole File");
    add(engine, root, 0, 1, "TagLength", 0, PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 0, 6));
    add(engine, root, 2, 2, "Flag", 0, PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, -3, 1));
    std::vector<uint8_t> bytes(4);
    vizmora::PageInput input;
    input.bytes = bytes.data();
    input.size = bytes.size();
    std::string page = pageOf(&engine, input);
    // Three items, column after column. The starts are 0, 0, 2 and the ends 3, 1, 2. The label
    // indexes are 0, 1, 2 and the tag codes are all 0. The flags are 0, 4, 4: depth 1 shifted by
    // two, with neither opened nor deferred set. Last come the reserved words exactly as they were
    // passed.
    std::vector<uint32_t> columns = {0, 0, 2,  3, 1, 2,  0, 1, 2,  0, 0, 0,  0, 4, 4,
                                     0, PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 0, 6), PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, -3, 1)};
    std::vector<uint8_t> bytesOfColumns;
    for (uint32_t value : columns)
        for (int shift = 0; shift < 32; shift += 8) bytesOfColumns.push_back(static_cast<uint8_t>(value >> shift));
    EXPECT_EQ(element(page, "movie-items"), vizmora::base64(bytesOfColumns.data(), bytesOfColumns.size()));
}

// The tree always holds 7 items. A limit of 7, equal to the item count, leaves 3 unopened, and a
// limit of 0 also expects 3. A limit of 8, or the 2000000 that movie-info reports when no limit is
// set, leaves none.
TEST(HtmlPage, LeavesTagsClosedOnceTheTreeHoldsTheLimit) {
    struct {
        size_t limit;
        size_t unopened;
    } cases[] = {{7, 3}, {8, 0}, {0, 3}, {2000000, 0}};
    for (const auto& c : cases) {
        RecordingEngine engine;
        buildTree(engine);
        std::vector<uint8_t> bytes(10);
        vizmora::PageInput input;
        input.bytes = bytes.data();
        input.size = bytes.size();
        input.itemLimit = c.limit;
        vizmora::PageTree tree;
        std::string page = pageOf(&engine, input, &tree);
        EXPECT_EQ(tree.items(), 7u);
        EXPECT_EQ(tree.unopened, c.unopened) << "limit " << c.limit;
        // The count is also checked inside movie-info, directly before "notes", so the page and
        // the returned tree must agree.
        EXPECT_NE(element(page, "movie-info").find("\"unopened\":" + std::to_string(c.unopened) + ",\"notes\""),
                  std::string::npos);
    }
}

} // namespace
