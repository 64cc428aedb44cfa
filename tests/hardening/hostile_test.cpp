// Hostile inputs, each with its defined outcome. Every case goes the whole way a host
// takes: the file walk, every tag opened, the tree read back through the interface
// and checked (valid handles, labels with their NUL, items within the budget, ranges
// inside their parents where the decoders promise it), the engine released. In the
// checked build the sanitizers catch any read outside the buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checked_engine.h"
#include "corpus.h"
#include "decoders.h"
#include "platform/platform.h"
#include "plugin_registry.h"

using namespace testing_support;

namespace {

constexpr uint16_t kDefineFont = 10, kDefineShape2 = 22, kDefineText = 11, kDoAction = 12, kDefineButton2 = 34, kDefineSprite = 39,
                   kFrameLabel = 43, kExportAssets = 56, kDefineBitsJPEG3 = 35, kShowFrame = 1, kEnd = 0;

// The slowest case so far, reported at the end of the program: a figure to read, not a
// limit that a slower machine could break.
struct Slowest {
    double milliseconds = 0;
    size_t bytes = 0;
    std::string name;
} slowest;

// The plug-in list stays loaded for the whole program, so that no engine rescans it;
// the directory the test started in stays the current one.
class HoldPlugins : public ::testing::Environment {
public:
    void SetUp() override {
        std::string started = platform::currentDirectory();
        trellan::loadPlugins();
        platform::setCurrentDirectory(started);
    }
    void TearDown() override {
        trellan::unloadPlugins();
        std::printf("slowest case: %.1f ms for %zu bytes, %s\n", slowest.milliseconds, slowest.bytes,
                    slowest.name.c_str());
    }
};
const auto* const holdPlugins = ::testing::AddGlobalTestEnvironment(new HoldPlugins);

struct Outcome {
    std::vector<std::string> problems;
    std::vector<std::string> labels;
    int depth = 0; // of the deepest item, the root at 0
};

// Every case runs through the exact plug-in's decoders and the complete plug-in's.
class HostileInputs : public ::testing::TestWithParam<const tagloom::Profile*> {};

// Parses, opens everything, checks and releases; returns what the checks found and
// every label of the tree.
Outcome run(const Bytes& bytes, const std::string& name) {
    auto began = std::chrono::steady_clock::now();
    CheckedEngine engine(bytes, *HostileInputs::GetParam());
    engine.parseFile();
    engine.openEverything();
    engine.checkTree();
    Outcome outcome;
    struct Visit {
        ItemHandle item;
        int depth;
    };
    std::vector<Visit> pending;
    ItemHandle root = nullptr;
    engine.GetRootItem(&root);
    if (root) pending.push_back({root, 0});
    while (!pending.empty()) {
        Visit visit = pending.back();
        pending.pop_back();
        outcome.labels.push_back(visit.item->name);
        outcome.depth = std::max(outcome.depth, visit.depth);
        int32_t count = 0;
        engine.GetChildCount(visit.item, &count);
        for (int32_t i = 0; i < count; ++i) {
            ItemHandle child = nullptr;
            engine.GetChild(visit.item, i, &child);
            pending.push_back({child, visit.depth + 1});
        }
    }
    engine.release();
    outcome.problems = engine.problems();
    double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (milliseconds > slowest.milliseconds) {
        slowest = {milliseconds, bytes.size(), name};
    }
    return outcome;
}

bool hasLabel(const Outcome& outcome, const std::string& label) {
    return std::find(outcome.labels.begin(), outcome.labels.end(), label) != outcome.labels.end();
}

void expectSound(const Outcome& outcome) {
    for (const std::string& problem : outcome.problems) ADD_FAILURE() << problem;
}

Bytes repeated(const Bytes& unit, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// A movie header with a 15-bit frame rectangle and no tags, then `rest` as it is,
// however it ends.
Bytes movieThen(const Bytes& rest) { return join({movie({}), rest}); }

// A DoABC tag (no flags, an empty name) holding version 46.16 of the bytecode, an
// empty constant pool, then `rest`.
Bytes abcTag(const Bytes& rest) {
    constexpr uint16_t kDoABC = 82;
    return longTag(kDoABC, join({{0, 0, 0, 0, 0}, {0x10, 0, 0x2E, 0}, {0, 0, 0, 0, 0, 0, 0}, rest}));
}

// A bytecode file with one method, no metadata, classes or scripts, and one method
// body holding `code` as declared by `codeLength`, then no exceptions and no traits.
Bytes abcWithCode(const Bytes& codeLength, const Bytes& code) {
    return abcTag(join({{1, 0, 0, 0, 0}, {0, 0, 0}, {1, 0, 1, 1, 0, 1}, codeLength, code, {0, 0}}));
}

// `depth` DefineSprite tags, each the only tag of the one around it, in one pass.
Bytes nestedSprites(size_t depth) {
    Bytes tags(depth * 10, 0);
    for (size_t level = 0; level < depth; ++level) {
        uint8_t* tag = tags.data() + level * 10;
        uint32_t length = static_cast<uint32_t>(tags.size() - level * 10 - 6);
        tag[0] = (kDefineSprite << 6 | 0x3F) & 0xFF;
        tag[1] = (kDefineSprite << 6 | 0x3F) >> 8;
        std::memcpy(tag + 2, &length, 4); // little-endian on every target we build
        tag[6] = 1;                       // sprite id 1, frame count 0
    }
    return movieThen(tags);
}

// A DefineShape2 whose records keep changing style with new style arrays that each
// announce 65,535 fill styles and 65,535 line styles.
Bytes shapeAnnouncingStyles(size_t records) {
    // Style change: type 0, StateNewStyles set; then the arrays' extended counts.
    Bytes change = {0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11};
    Bytes body = join({{1, 0}, rectangle(1, 0, 0, 0, 0), {0, 0, 0x11}, repeated(change, records)});
    return movieThen(longTag(kDefineShape2, body));
}

struct HostileCase {
    std::string name;
    Bytes bytes;
    std::string label; // an item that shows the outcome; empty when soundness is all
};

std::vector<HostileCase> constructedCases() {
    const Bytes tail = {0xFF, 0xFF, 0xFF, 0xFF};
    return {
        // Declared tag lengths.
        {"a long tag declaring 0 bytes", movieThen(join({longTag(kDoAction, {}), shortTag(kEnd)})), "tagDoAction"},
        {"a long-form header cut off before its length", movieThen({0x3F, 0x03, 0x01}), "tagDoAction"},
        {"a short length of 0x3F reads as a long length", movieThen({0x3F, 0x03, 0x3F, 0, 0, 0}), "TagData"},
        {"a length of 0xFFFFFFFF", movieThen(longTagDeclaring(kDoAction, 0xFFFFFFFF, {0x96, 0xFF, 0xFF})), "Push"},
        {"a length that wraps the 32-bit offsets",
         movieThen(longTagDeclaring(kDefineSprite, 0xFFFFFFF0, join({{1, 0, 1, 0}, shortTag(kShowFrame)}))),
         "tagShowFrame"},
        {"a sprite tag whose length wraps inside the sprite",
         movieThen(longTag(kDefineSprite, join({{1, 0, 1, 0}, longTagDeclaring(kDoAction, 0xFFFFFFFA, {0x07})}))),
         "Stop"},
        // Headers.
        {"a 31-bit rectangle in a 10-byte file", {'F', 'W', 'S', 6, 10, 0, 0, 0, 0xF8, 0xFF}, "Nbits (31)"},
        {"a file of three bytes", {'F', 'W', 'S'}, "Header"},
        // Sprites and shapes.
        {"sprites nested 100,000 deep", nestedSprites(100000), "Tags in sprite"},
        {"style changes announcing 65,535 styles again and again", shapeAnnouncingStyles(20000), "FillStyleCount"},
        {"a shape without its end record running to the end of the file",
         movieThen(join({longTagDeclaring(kDefineShape2, 40000, join({{1, 0}, rectangle(1, 0, 0, 0, 0), {0, 0, 0x11}})),
                         repeated({0xFF}, 40000)})),
         "EndShapeRecord"},
        // Decoders that read on past their tag, in a file of many such tags.
        {"many font tags whose offset tables run to the end of the file",
         movieThen(repeated(shortTag(kDefineFont, {1, 0, 0xFE, 0xFF}), 2000)), "Too many items: decoding stops here"},
        // Lists without their end byte.
        {"text records without their end byte",
         movieThen(join({longTagDeclaring(kDefineText, 5000, join({{1, 0}, rectangle(1, 0, 0, 0, 0), {0}, {8, 8}})),
                         repeated({0x8F, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x01, 1, 1}, 300)})),
         "EndOfRecordsFlag"},
        {"button records without their end byte",
         movieThen(longTag(kDefineButton2, join({{1, 0, 0, 0, 0}, repeated({0x0F, 1, 0, 1, 0, 0, 0}, 100)}))),
         "CharacterEndFlag missing"},
        {"action records without their end byte", movieThen(longTag(kDoAction, repeated({0x06}, 1000))), "Play"},
        // Action data past the tag and the file.
        {"Push values past the tag",
         movieThen(join({longTag(kDoAction, {0x96, 0x40, 0x00, 0x00, 'a'}), shortTag(kShowFrame), shortTag(kEnd)})),
         "Push Data"},
        {"Push values past the file", movieThen(longTag(kDoAction, {0x96, 0xFF, 0xFF, 0x06, 1, 2})), "Push Data"},
        {"a Push string without its NUL at the end of the file",
         movieThen(longTag(kDoAction, {0x96, 0x05, 0x00, 0x00, 'a', 'b', 'c'})), "Push Data"},
        {"a constant pool past the tag",
         movieThen(join({longTag(kDoAction, {0x88, 0x20, 0x00, 0x02, 0x00, 'a', 0}), repeated({0x41}, 40)})),
         "Constant Count"},
        {"a constant pool past the file", movieThen(longTag(kDoAction, {0x88, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y'})),
         "Constant0"},
        // Strings without their NUL.
        {"a frame label without its NUL at the end of the file", movieThen(longTag(kFrameLabel, {'a', 'b', 'c'})),
         "tagFrameLabel"},
        {"export names without their NUL at the end of the file",
         movieThen(longTag(kExportAssets, {2, 0, 1, 0, 'x', 'y'})), "tagExportAssets"},
        // Bitmaps.
        {"a DefineBitsJPEG3 alpha offset past the end",
         movieThen(longTag(kDefineBitsJPEG3, join({{1, 0}, tail, {0xFF, 0xD8}}))), "BitmapAlphaData"},
        // ActionScript 3 bytecode: counts and operands past the data.
        {"bytecode declaring 2^30 methods", movieThen(abcTag({0x80, 0x80, 0x80, 0x80, 0x04, 0, 0, 0, 0})), "TagData"},
        {"an instruction stream that ends inside an operand",
         movieThen(abcWithCode({2}, {0x2C, 0x80})), "TagData"},
        {"a lookupswitch with a huge case count",
         movieThen(abcWithCode({12}, {0x1B, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0})), "TagData"},
        {"u30 values of six bytes", movieThen(abcTag({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
         "TagData"},
    };
}

TEST_P(HostileInputs, ConstructedCasesHaveTheirDefinedOutcome) {
    for (const HostileCase& c : constructedCases()) {
        SCOPED_TRACE(c.name);
        Outcome outcome = run(c.bytes, c.name);
        expectSound(outcome);
        EXPECT_TRUE(hasLabel(outcome, c.label)) << "no item \"" << c.label << "\"";
    }
}

TEST_P(HostileInputs, NestedSpritesAreDecodedToABoundedDepth) {
    Outcome outcome = run(nestedSprites(100000), "sprites nested 100,000 deep");
    expectSound(outcome);
    // Whole File, Tags, then per sprite level its tag, data and tag run.
    EXPECT_LT(outcome.depth, 3 + 3 * 40);
    EXPECT_GT(outcome.depth, 3 * 30);
}

// One tag of every code, with data that reads as the largest counts and with data
// that reads as small ones; known codes and unknown ones alike.
TEST_P(HostileInputs, OneTagOfEveryCode) {
    Bytes ascending(64);
    for (size_t i = 0; i < ascending.size(); ++i) ascending[i] = static_cast<uint8_t>(i * 37 + 11);
    for (uint16_t code = 1; code <= 1023; ++code)
        for (const Bytes& data : {repeated({0xFF}, 64), ascending}) {
            std::string name = "tag " + std::to_string(code);
            SCOPED_TRACE(name);
            expectSound(run(movieThen(longTag(code, data)), name));
            expectSound(run(movieThen(longTag(code, Bytes(data.begin(), data.begin() + 3))), name + ", 3 bytes"));
        }
}

// Files of the corpus cut short: every prefix of the small ones, and cut points spread
// over each large one.
constexpr size_t kSmallFile = 1024;
constexpr size_t kCutsPerLargeFile = 8;

TEST_P(HostileInputs, CorpusFilesCutShort) {
    for (const CorpusFile& file : corpusFiles()) {
        const Bytes& whole = file.bytes;
        std::vector<size_t> cuts;
        if (whole.size() < kSmallFile)
            for (size_t n = 0; n < whole.size(); ++n) cuts.push_back(n);
        else
            for (size_t k = 0; k < kCutsPerLargeFile; ++k) cuts.push_back(whole.size() * k / kCutsPerLargeFile + k);
        for (size_t n : cuts) {
            std::string name = file.path + " cut at " + std::to_string(n);
            SCOPED_TRACE(name);
            expectSound(run(Bytes(whole.begin(), whole.begin() + std::min(n, whole.size())), name));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPlugins, HostileInputs,
                         ::testing::Values(&tagloom::exactProfile(), &tagweave::completeProfile()),
                         [](const ::testing::TestParamInfo<const tagloom::Profile*>& info) {
                             return info.param->typed ? std::string("complete") : std::string("exact");
                         });

} // namespace
