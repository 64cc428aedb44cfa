// The host's offset rules against the cases the page's script runs too
// (tests/cases/offsets.json, item_at.json), and the item-at rule on real trees: what
// it answers on a fully opened tree is what the engine's FindItemAt answers on a fresh
// tree opened only where the offset lies, as `vizmora --at` asks it.
#include <gtest/gtest.h>

#include <map>

#include "arguments.h"
#include "corpus.h"
#include "engine_library.h"
#include "engine_tree.h"
#include "item_at.h"
#include "json_value.h"
#include "movie_model.h"

namespace {

using testing_support::JsonValue;
using testing_support::readJsonFile;

std::string casePath(const char* name) { return std::string(QUILLON_CASES) + "/" + name; }

TEST(OffsetSyntax, MatchesTheSharedCases) {
    JsonValue cases = readJsonFile(casePath("offsets.json"))["cases"];
    ASSERT_GT(cases.items.size(), 10u);
    for (const JsonValue& c : cases.items) {
        uint32_t offset = 0;
        bool parsed = vizmora::parseOffset(c["text"].text, &offset);
        EXPECT_EQ(parsed, !c["offset"].isNull()) << c["text"].text;
        if (parsed && !c["offset"].isNull()) {
            EXPECT_EQ(offset, static_cast<uint32_t>(c["offset"].number)) << c["text"].text;
        }
    }
}

TEST(ItemAt, MatchesTheSharedCases) {
    JsonValue cases = readJsonFile(casePath("item_at.json"))["cases"];
    for (const JsonValue& c : cases.items) {
        std::vector<vizmora::TreeRow> rows;
        for (const JsonValue& item : c["items"].items)
            rows.push_back({static_cast<uint32_t>(item[0].number), static_cast<uint32_t>(item[1].number),
                            static_cast<uint32_t>(item[2].number), item[4].boolean});
        for (const JsonValue& answer : c["answers"].items) {
            uint32_t offset = static_cast<uint32_t>(answer[0].number);
            int64_t index = vizmora::itemAt(rows, offset);
            std::string got = index < 0 ? "null" : c["items"][static_cast<size_t>(index)][3].text;
            std::string expected = answer[1].isNull() ? "null" : answer[1].text;
            EXPECT_EQ(got, expected) << c["name"].text << ", offset " << offset;
        }
    }
}

// The whole tree, every deferred item opened, as the page holds it.
std::vector<vizmora::TreeRow> openedRows(IParseEngine* engine, std::vector<ParseItemDesc>* items) {
    std::vector<vizmora::TreeRow> rows;
    quillon::walkPreOrder(engine, quillon::rootOf(engine), [&](ItemHandle item, int depth) {
        if (item->deferred == 1) engine->ParseDeferred(item);
        rows.push_back({static_cast<uint32_t>(depth), item->start, item->end, item->deferred != 0});
        items->push_back(*item);
        return true;
    });
    return rows;
}

TEST(ItemAt, AnswersOnAnOpenedTreeAsTheEngineDoesOnAFreshOne) {
    testing_support::EngineLibrary library(testing_support::engineLibraryBesideProgram());
    ASSERT_TRUE(library.loaded());
    IParseEngine* engine = library.createEngine();
    ASSERT_NE(engine, nullptr);
    size_t files = 0, offsets = 0;
    for (const testing_support::CorpusFile* file : testing_support::uncompressedCorpusFiles()) {
        if (file->bytes.size() < 9 || file->bytes.size() > 200000 || files >= 60) continue;
        ++files;
        vizmora::Movie movie;
        movie.file = file->bytes;
        vizmora::Progress progress(false);
        vizmora::ModelSettings settings;
        settings.itemLimit = 1u << 30;
        vizmora::MovieModel model(engine, movie, settings, progress);
        ASSERT_TRUE(model.parse());
        std::vector<ParseItemDesc> items;
        std::vector<vizmora::TreeRow> rows = openedRows(engine, &items);
        ASSERT_TRUE(model.parse()); // the engine's tree was opened behind the model's back
        // A spread of 50 offsets in each file: each answer is a fresh parse on one side
        // and a scan of the whole opened tree on the other.
        uint32_t step = static_cast<uint32_t>(file->bytes.size() / 50 + 1);
        for (uint32_t offset = 0; offset < file->bytes.size(); offset += step, ++offsets) {
            int64_t index = vizmora::itemAt(rows, offset);
            std::vector<ItemHandle> chain = model.itemAt(offset);
            ASSERT_EQ(index < 0, chain.empty()) << file->path << " at " << offset;
            if (chain.empty()) continue;
            const ParseItemDesc& expected = items[static_cast<size_t>(index)];
            ItemHandle leaf = chain.back();
            EXPECT_EQ(rows[static_cast<size_t>(index)].depth + 1, chain.size()) << file->path << " at " << offset;
            EXPECT_EQ(std::make_tuple(leaf->start, leaf->end, std::string(leaf->name)),
                      std::make_tuple(expected.start, expected.end, std::string(expected.name)))
                << file->path << " at " << offset;
        }
    }
    EXPECT_GT(files, 20u);
    EXPECT_GT(offsets, 1000u);
    engine->Release();
}

} // namespace
