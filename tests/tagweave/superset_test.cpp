// The complete plug-in's tree holds the exact plug-in's tree item for item: the same
// pre-order, ranges, labels, deferred flags and tag codes, with new items only below
// exact ones. Removing the new items gives the exact tree.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "corpus.h"
#include "decode_tag.h"
#include "decoders.h"
#include "tree_walk.h"

namespace {

using testing_support::RecordingEngine;

struct Row {
    int depth;
    std::string label;
    uint32_t start, end, deferred, tagCode;

    bool operator==(const Row& other) const {
        return depth == other.depth && label == other.label && start == other.start && end == other.end &&
               deferred == other.deferred && tagCode == other.tagCode;
    }
};

std::string describe(const Row& row) {
    std::ostringstream text;
    text << "depth " << row.depth << " \"" << row.label << "\" [" << row.start << ".." << row.end << "] deferred "
         << row.deferred << " tag " << row.tagCode;
    return text.str();
}

std::vector<Row> openedTree(const std::vector<uint8_t>& bytes, const tagloom::Profile& profile) {
    RecordingEngine engine(bytes);
    testing_support::parseAndOpenEverything(engine, profile);
    std::vector<Row> rows;
    ItemHandle root = nullptr;
    engine.GetRootItem(&root);
    quillon::walkPreOrder(&engine, root, [&](ItemHandle item, int depth) {
        rows.push_back({depth, std::string(item->name, strnlen(item->name, PARSE_ITEM_NAME_SIZE)), item->start,
                        item->end, item->deferred, item->tagCode});
        return true;
    });
    return rows;
}

// Empty when `complete` is `exact` with only new subtrees added; otherwise where not.
std::string supersetFault(const std::vector<Row>& exact, const std::vector<Row>& complete) {
    size_t next = 0;
    for (size_t at = 0; at < complete.size();) {
        if (next < exact.size() && complete[at] == exact[next]) {
            ++next;
            ++at;
            continue;
        }
        // A new item: its parent must be an exact item already met, and everything
        // below it is new too.
        if (next == 0 || complete[at].depth == 0) return "new item without an exact parent: " + describe(complete[at]);
        int depth = complete[at].depth;
        for (++at; at < complete.size() && complete[at].depth > depth; ++at) {
        }
    }
    if (next == exact.size()) return "";
    return "exact item missing or changed: " + describe(exact[next]);
}

TEST(SupersetTest, CompleteTreeOfEveryCorpusMovieHoldsTheExactTree) {
    for (const testing_support::CorpusFile* file : testing_support::uncompressedCorpusFiles()) {
        std::vector<Row> exact = openedTree(file->bytes, tagloom::exactProfile());
        std::vector<Row> complete = openedTree(file->bytes, tagweave::completeProfile());
        EXPECT_EQ(supersetFault(exact, complete), "") << file->path;
    }
}

TEST(SupersetTest, FaultsAreFound) {
    std::vector<Row> exact{{0, "Whole File", 0, 9, 0, 0}, {1, "Header", 0, 3, 0, 0}, {1, "Tags", 4, 9, 0, 0}};
    std::vector<Row> added = exact;
    added.insert(added.begin() + 2, Row{2, "Extra", 0, 0, 0, 0});
    EXPECT_EQ(supersetFault(exact, added), "");
    std::vector<Row> renamed = exact;
    renamed[1].label = "Head";
    EXPECT_NE(supersetFault(exact, renamed), "");
    std::vector<Row> widened = exact;
    widened[2].end = 10;
    EXPECT_NE(supersetFault(exact, widened), "");
    // An exact item moved below a new one.
    std::vector<Row> moved{exact[0], {1, "New", 0, 3, 0, 0}, {2, "Header", 0, 3, 0, 0}, exact[2]};
    EXPECT_NE(supersetFault(exact, moved), "");
    std::vector<Row> newRoot = exact;
    newRoot.insert(newRoot.begin(), Row{0, "Root", 0, 9, 0, 0});
    EXPECT_NE(supersetFault(exact, newRoot), "");
}

} // namespace
