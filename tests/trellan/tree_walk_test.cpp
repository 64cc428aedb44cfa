// The pre-order walk that the host, the tests and the benchmarks share.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recording_engine.h"
#include "tree_walk.h"

namespace {

using testing_support::RecordingEngine;

// Builds a descriptor with only a name and a parent, leaving start and end at zero. snprintf cuts
// a long name to fit the field. The handle that AddItem stores is returned.
ItemHandle add(RecordingEngine& engine, ItemHandle parent, const char* name) {
    ParseItemDesc desc{};
    std::snprintf(desc.name, sizeof desc.name, "%s", name);
    desc.parent = parent;
    ItemHandle item = nullptr;
    engine.AddItem(&desc, &item);
    return item;
}

// root ( a ( a1 a2 ) b ( b1 ) c )
struct SmallTree {
    // The engine must be declared first: members are initialised in declaration order, and every
    // handle below calls add on the engine.
    RecordingEngine engine;
    // Items are added in declaration order, so the root's children read back as a, b, c, and a's
    // children as a1, a2.
    ItemHandle root = add(engine, nullptr, "root");
    ItemHandle a = add(engine, root, "a");
    ItemHandle a1 = add(engine, a, "a1");
    ItemHandle a2 = add(engine, a, "a2");
    ItemHandle b = add(engine, root, "b");
    ItemHandle b1 = add(engine, b, "b1");
    ItemHandle c = add(engine, root, "c");
};

// Formats one step as sign, name and depth; for example, entering a1 at depth 2 gives "+a1@2".
std::string step(char what, ItemHandle item, int depth) {
    return std::string(1, what) + item->name + "@" + std::to_string(depth);
}

TEST(TreeWalk, EntersInPreOrderAndLeavesAfterTheChildren) {
    SmallTree tree;
    std::vector<std::string> steps;
    quillon::walkPreOrder(
        &tree.engine, tree.root,
        [&](ItemHandle item, int depth) {
            steps.push_back(step('+', item, depth));
            return true;
        },
        [&](ItemHandle item, int depth) { steps.push_back(step('-', item, depth)); });
    // Each leave step follows all of that item's descendants, and depth counts levels from the
    // start item, which is 0.
    EXPECT_EQ(steps, (std::vector<std::string>{"+root@0", "+a@1", "+a1@2", "-a1@2", "+a2@2", "-a2@2", "-a@1",
                                               "+b@1", "+b1@2", "-b1@2", "-b@1", "+c@1", "-c@1", "-root@0"}));
}

TEST(TreeWalk, AnItemNotGoneIntoIsLeftAtOnceAndItsChildrenAreNotReached) {
    SmallTree tree;
    std::vector<std::string> steps;
    quillon::walkPreOrder(
        &tree.engine, tree.root,
        [&](ItemHandle item, int depth) {
            steps.push_back(step('+', item, depth));
            // Returning false for a means a is left at once, a1 and a2 are never entered, and the
            // walk goes on to sibling b.
            return item != tree.a;
        },
        [&](ItemHandle item, int depth) { steps.push_back(step('-', item, depth)); });
    EXPECT_EQ(steps, (std::vector<std::string>{"+root@0", "+a@1", "-a@1", "+b@1", "+b1@2", "-b1@2", "-b@1", "+c@1",
                                               "-c@1", "-root@0"}));
}

TEST(TreeWalk, ChildrenAddedWhenAnItemIsEnteredAreWalked) {
    SmallTree tree;
    std::vector<std::string> entered;
    quillon::walkPreOrder(&tree.engine, tree.root, [&](ItemHandle item, int depth) {
        // The child is added inside the enter callback, yet it is still entered at depth 2. This
        // shows that c's children are asked for only after the callback returns. No leave callback
        // is passed here.
        if (item == tree.c) add(tree.engine, tree.c, "opened"); // as opening a deferred item does
        entered.push_back(step('+', item, depth));
        return true;
    });
    EXPECT_EQ(entered,
              (std::vector<std::string>{"+root@0", "+a@1", "+a1@2", "+a2@2", "+b@1", "+b1@2", "+c@1", "+opened@2"}));
}

TEST(TreeWalk, StartsAtAnyItemAndDoesNothingWithoutOne) {
    SmallTree tree;
    std::vector<std::string> entered;
    auto enter = [&](ItemHandle item, int depth) {
        entered.push_back(step('+', item, depth));
        return true;
    };
    // Starting at b gives b depth 0 and reaches only b's subtree, so neither the root nor b's
    // siblings are entered.
    quillon::walkPreOrder(&tree.engine, tree.b, enter);
    EXPECT_EQ(entered, (std::vector<std::string>{"+b@0", "+b1@1"}));
    entered.clear();
    quillon::walkPreOrder(&tree.engine, nullptr, enter);
    EXPECT_TRUE(entered.empty());
}

TEST(TreeWalk, AChainDeeperThanAnyCallStackIsWalked) {
    RecordingEngine engine;
    ItemHandle item = add(engine, nullptr, "root");
    // The walk must not use one call-stack frame per level. The chain is 200000 items below the
    // root, so the deepest depth is 200000, and the leave callback runs 200001 times, counting the
    // root.
    const int depth = 200000;
    for (int i = 0; i < depth; ++i) item = add(engine, item, "inner");
    int deepest = -1;
    size_t left = 0;
    quillon::walkPreOrder(
        &engine, quillon::rootOf(&engine),
        [&](ItemHandle, int at) {
            deepest = std::max(deepest, at);
            return true;
        },
        [&](ItemHandle, int) { ++left; });
    EXPECT_EQ(deepest, depth);
    EXPECT_EQ(left, static_cast<size_t>(depth) + 1);
}

// Opening a deferred item adds one child below it, as a plug-in's decoder would.
class OpeningEngine : public RecordingEngine {
public:
    // Counts each open and adds one "field" child under the item being opened.
    HRESULT PARSE_CALL ParseDeferred(ItemHandle item) override {
        ++opened;
        add(*this, item, "field");
        return S_OK;
    }
    int opened = 0;
};

TEST(TreeWalk, OpeningEverythingOpensEachDeferredItemOnceAndCountsWhatItAdded) {
    OpeningEngine tree;
    ItemHandle top = add(tree, nullptr, "root");
    for (int i = 0; i < 3; ++i) {
        ParseItemDesc desc{};
        std::snprintf(desc.name, sizeof desc.name, "TagData");
        desc.parent = top;
        desc.deferred = 1;
        desc.tagCode = 2;
        tree.AddItem(&desc, nullptr);
    }
    // The count is the items in the tree once everything is opened: 1 root, plus 3 TagData items,
    // plus 1 field each, gives 7. The opened count of 3 shows that each deferred item is opened
    // exactly once.
    EXPECT_EQ(quillon::openEverything(&tree), 7u); // the root, three data items, a field below each
    EXPECT_EQ(tree.opened, 3);
}

} // namespace
