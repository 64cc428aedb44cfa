// The item store and the file type match, tested from inside the engine's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "item_store.h"
#include "plugin_registry.h"

namespace {

using trellan::ItemStore;

ParseItemDesc descriptor(uint32_t start, uint32_t end, ItemHandle parent = nullptr) {
    ParseItemDesc desc{};
    desc.start = start;
    desc.end = end;
    std::strcpy(desc.name, "item");
    desc.parent = parent;
    return desc;
}

// A tree of `count` items: a root and its children.
std::set<ItemHandle> buildTree(ItemStore& store, uint32_t count) {
    std::set<ItemHandle> handles;
    ItemHandle root = nullptr;
    EXPECT_TRUE(store.add(descriptor(0, count), &root));
    handles.insert(root);
    for (uint32_t i = 1; i < count; ++i) {
        ItemHandle item = nullptr;
        EXPECT_TRUE(store.add(descriptor(i, i, root), &item));
        handles.insert(item);
    }
    return handles;
}

TEST(ItemStore, TakesItemsFromBlocksOf128) {
    ItemStore store;
    EXPECT_EQ(store.blockCount(), 0u);
    buildTree(store, 128);
    EXPECT_EQ(store.blockCount(), 1u);
    ItemHandle extra = nullptr;
    EXPECT_TRUE(store.add(descriptor(0, 0, store.root()), &extra));
    EXPECT_EQ(store.blockCount(), 2u);
}

TEST(ItemStore, RepeatedParsesHoldAtMostTheCurrentTreeAndTheOneBefore) {
    ItemStore store;
    const uint32_t sizes[] = {1000, 10, 5000, 5000, 300, 1, 0, 2000};
    std::set<ItemHandle> previous;
    uint32_t previousBlocks = 0, mostForTwoTrees = 0;
    size_t heldAfterFirstRound = 0;
    for (int round = 0; round < 50; ++round) {
        for (uint32_t size : sizes) {
            store.clear();
            std::set<ItemHandle> current = size ? buildTree(store, size) : std::set<ItemHandle>();
            uint32_t blocks = (size + 127) / 128;
            mostForTwoTrees = std::max(mostForTwoTrees, blocks + previousBlocks);
            EXPECT_LE(store.blockCount(), mostForTwoTrees);
            for (ItemHandle item : current) EXPECT_EQ(previous.count(item), 0u);
            previous.swap(current);
            previousBlocks = blocks;
        }
        // Once every size was seen, parses fill the blocks they hold and take no more.
        if (round == 0) heldAfterFirstRound = store.blockCount();
        EXPECT_EQ(store.blockCount(), heldAfterFirstRound) << round;
    }
}

TEST(ItemStore, TheStorageOfTheTreeBeforeLastIsFilledAgain) {
    ItemStore store;
    std::set<ItemHandle> first = buildTree(store, 1000);
    store.clear();
    std::set<ItemHandle> second = buildTree(store, 1000);
    store.clear();
    std::set<ItemHandle> third = buildTree(store, 1000);
    EXPECT_EQ(store.blockCount(), 2u * ((1000 + 127) / 128));
    for (ItemHandle item : third) {
        EXPECT_EQ(second.count(item), 0u);
        EXPECT_EQ(first.count(item), 1u);
    }
    // An item filled again reads as new: no child, and the name without the old tail.
    ItemHandle reused = nullptr;
    ParseItemDesc shortName = descriptor(7, 7);
    std::strcpy(shortName.name, "x");
    store.clear();
    store.clear();
    ASSERT_TRUE(store.add(shortName, &reused));
    EXPECT_EQ(first.count(reused), 1u);
    EXPECT_EQ(store.childCount(reused), 0);
    EXPECT_EQ(std::memcmp(reused->name, "x\0\0\0\0", 6), 0);
    EXPECT_EQ(store.findAt(7), reused);
}

// Whatever the caller's buffer holds after the NUL, the item holds the name and zeros;
// a name that fills the field keeps 63 characters.
TEST(ItemStore, NamesAreCopiedUpToTheirNulAndZeroFilled) {
    ItemStore store;
    for (size_t length = 0; length <= PARSE_ITEM_NAME_SIZE; ++length) {
        ParseItemDesc desc = descriptor(0, 0);
        std::memset(desc.name, '#', sizeof desc.name);
        for (size_t i = 0; i < length && i < sizeof desc.name; ++i) desc.name[i] = static_cast<char>('a' + i % 26);
        if (length < sizeof desc.name) desc.name[length] = '\0';
        ItemHandle item = nullptr;
        ASSERT_TRUE(store.add(desc, &item));
        size_t kept = std::min<size_t>(length, PARSE_ITEM_NAME_SIZE - 1);
        EXPECT_EQ(std::strlen(item->name), kept) << length;
        EXPECT_EQ(std::memcmp(item->name, desc.name, kept), 0) << length;
        for (size_t i = kept; i < PARSE_ITEM_NAME_SIZE; ++i) EXPECT_EQ(item->name[i], '\0') << length << " at " << i;
    }
}

// Children are read back in order whichever way a walk goes: forwards, backwards,
// nested walks that come back to a parent, and children added between two reads.
TEST(ItemStore, ChildrenReadBackInOrderInEveryWalkOrder) {
    ItemStore store;
    ItemHandle root = nullptr;
    ASSERT_TRUE(store.add(descriptor(0, 0), &root));
    std::vector<ItemHandle> children, grandchildren;
    for (uint32_t i = 0; i < 300; ++i) {
        ItemHandle child = nullptr;
        ASSERT_TRUE(store.add(descriptor(i, i, root), &child));
        children.push_back(child);
        for (uint32_t j = 0; j < i % 4; ++j) {
            ItemHandle grandchild = nullptr;
            ASSERT_TRUE(store.add(descriptor(i, i, child), &grandchild));
            grandchildren.push_back(grandchild);
        }
    }
    ASSERT_EQ(store.childCount(root), 300);
    for (int32_t i = 299; i >= 0; --i) EXPECT_EQ(store.childAt(root, i), children[i]) << i;
    size_t nextGrandchild = 0;
    for (int32_t i = 0; i < 300; ++i) {
        ItemHandle child = store.childAt(root, i);
        ASSERT_EQ(child, children[i]) << i;
        for (int32_t j = 0; j < store.childCount(child); ++j)
            EXPECT_EQ(store.childAt(child, j), grandchildren[nextGrandchild++]);
    }
    EXPECT_EQ(nextGrandchild, grandchildren.size());
    for (int32_t i : {7, 150, 3, 298, 0, 299, 42}) EXPECT_EQ(store.childAt(root, i), children[i]) << i;
    ItemHandle late = nullptr;
    ASSERT_TRUE(store.add(descriptor(999, 999, root), &late));
    EXPECT_EQ(store.childAt(root, 150), children[150]);
    EXPECT_EQ(store.childAt(root, 300), late);
    EXPECT_EQ(store.childAt(root, 301), nullptr);
}

// The items below `top` in pre-order, from lists of children.
std::vector<ItemHandle> preOrder(ItemHandle top, std::map<ItemHandle, std::vector<ItemHandle>>& children) {
    std::vector<ItemHandle> order, pending{top};
    while (!pending.empty()) {
        ItemHandle item = pending.back();
        pending.pop_back();
        order.push_back(item);
        const std::vector<ItemHandle>& below = children[item];
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    return order;
}

// The walk that hosts make: a parent's children asked for one at a time, first to
// last, each walked before the next is asked for, until null comes past the last one.
// The tree is wide (every step must find its parent again after the walk below the
// child before), holds a chain deeper than the ancestors the store remembers at once,
// and gains a child of the root half way through the walk.
TEST(ItemStore, ChildrenTakenOneAtATimeWithTheWalkBelowEachInBetween) {
    ItemStore store;
    std::map<ItemHandle, std::vector<ItemHandle>> children;
    auto add = [&](ItemHandle parent) {
        ItemHandle item = nullptr;
        EXPECT_TRUE(store.add(descriptor(0, 0, parent), &item));
        if (parent) children[parent].push_back(item);
        return item;
    };
    ItemHandle root = add(nullptr);
    for (int i = 0; i < 500; ++i) {
        ItemHandle child = add(root);
        for (int j = 0; j < i % 3; ++j) add(add(child));
        if (i == 250)
            for (int depth = 0; depth < 100; ++depth) child = add(child);
    }
    ItemHandle late = nullptr;
    std::vector<ItemHandle> walked{root};
    std::vector<std::pair<ItemHandle, int32_t>> open{{root, 0}};
    while (!open.empty()) {
        auto& [parent, next] = open.back();
        ItemHandle child = store.childAt(parent, next++);
        if (!child) {
            open.pop_back();
            continue;
        }
        walked.push_back(child);
        if (walked.size() == 700) late = add(root); // appended while the walk is below the root
        open.push_back({child, 0});
    }
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(walked, preOrder(root, children));
    EXPECT_EQ(walked.back(), late);
    EXPECT_EQ(store.childCount(root), 501);
}

TEST(ItemStore, AnItemWithChildrenIsNeverFoundAgain) {
    ItemStore store;
    ItemHandle root = nullptr, leaf = nullptr;
    ASSERT_TRUE(store.add(descriptor(0, 99), &root));
    EXPECT_EQ(store.findAt(50), root);
    ASSERT_TRUE(store.add(descriptor(0, 9, root), &leaf));
    EXPECT_EQ(store.findAt(50), nullptr);
    EXPECT_EQ(store.findAt(9), leaf);
}

TEST(ItemStore, ClearingLeavesNoRootAndNoLeaves) {
    ItemStore store;
    buildTree(store, 10);
    store.clear();
    EXPECT_EQ(store.root(), nullptr);
    EXPECT_EQ(store.findAt(5), nullptr);
}

struct TypeMatch {
    const char* declared;
    const char* fileType;
    bool matches;
};

TEST(FileTypeMatch, ATypeMatchesWhenItIsACaseInsensitivePrefixOfAnEntry) {
    const TypeMatch cases[] = {
        {"swf", "swf", true},    {"swf", "SWF", true},      {"swf", "Sw", true},       {"swf", "", true},
        {"swf", "swf2", false},  {"swf", "swf ", false},    {"swf", "*", false},       {"swf", "*.swf", false},
        {"abc;xyz", "ab", true}, {"abc;xyz", "XYZ", true},  {"abc;xyz", "abcx", false}, {"abc;xyz", ";", false},
        {"abc;xyz", "c", false}, {"", "", true},            {"", "*", true},           {"", "*.", true},
        {"", "*.*", true},       {"", "swf", false},        {"", "*.*x", false},       {";abc", "", true},
        {";abc", "a", true},     {"abc;;", "", true},       {"abc;", "abc", true},     {"a.b", "A.B", true},
        {"*.*", "*.*", true},    {"*.*", "x", false},
    };
    for (const TypeMatch& c : cases)
        EXPECT_EQ(trellan::fileTypeMatches(c.declared, c.fileType), c.matches)
            << '"' << c.declared << "\" against \"" << c.fileType << '"';
}

} // namespace
