// The item tree of one engine: items come from blocks of 128, the store keeps the
// current root, and the items without children are the leaves that FindItemAt searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "parse_item.h"

namespace trellan {

// Numbers an item of the current tree: its position in the order items were handed
// out, plus one, so that 0 names no item. Links are numbers rather than pointers so
// that they take four bytes on every platform.
using ItemNumber = uint32_t;
constexpr ItemNumber kNoItem = 0;

// The engine's node. The descriptor comes first, so an item's handle is its address.
// Children form a ring: the parent names its last child, and the last child's next
// sibling is the first child. An item without a last child is a leaf. Nothing else is
// kept per item: the child count is found by going round the ring (see ChildIndex).
struct ParseItem {
    ParseItemDesc desc;
    ItemNumber lastChild;
    ItemNumber nextSibling;

    static ParseItem* fromHandle(ItemHandle handle) { return reinterpret_cast<ParseItem*>(handle); }
    ItemHandle handle() { return &desc; }
};

constexpr uint32_t kItemsPerBlock = 128;

class ItemStore {
public:
    ItemStore() = default;
    ~ItemStore();
    ItemStore(const ItemStore&) = delete;
    ItemStore& operator=(const ItemStore&) = delete;

    // Copies the descriptor into a new item and links it; false when there is no storage.
    bool add(const ParseItemDesc& desc, ItemHandle* out);
    ItemHandle root() const { return root_; }
    ItemHandle findAt(uint32_t offset) const;
    int32_t childCount(ItemHandle item);
    ItemHandle childAt(ItemHandle item, int32_t index);

    // Ends the tree. Its storage is kept untouched until the clear after next, so no
    // handle of it can come back in the tree that follows; then it is filled again.
    void clear();

    ItemHandle newFreeStanding();
    void freeFreeStanding(ItemHandle item);

    // Blocks held: those of the current tree, of the one before it, and spare ones
    // waiting to be filled again.
    size_t blockCount() const { return current_.size() + retired_.size() + spare_.size(); }
    // Bytes held by the store: blocks, their bookkeeping and the child index.
    size_t bytesHeld() const;

private:
    struct Block {
        ParseItem items[kItemsPerBlock];
    };

    // What the store remembers of one parent's children while a walk is below it: the
    // last child handed out by position (so that the next one is one step round the
    // ring), and, once a walk asks for the count or goes out of order, the children in
    // order, copied out of the ring so that the count and GetChild are direct for a walk
    // in either direction. The entries of a walk's ancestors are kept one above the
    // other, like the walk's own stack.
    struct ChildIndex {
        const ParseItem* parent;
        ItemNumber lastChild; // the parent's last child when copied: a later one means appends
        uint32_t count;       // children copied, from position `first` of indexed_
        size_t first;
        bool copied;
        uint32_t cursorIndex;    // the child last handed out by position ...
        ItemNumber cursorNumber; // ... and its number, or kNoItem
    };

    ParseItem* take(ItemNumber& number);
    bool nextBlock();
    ParseItem* itemAt(ItemNumber number) const;
    ChildIndex* entryOf(const ParseItem* parent, bool search);
    ChildIndex* pushEntry(const ParseItem* parent);
    ChildIndex* indexOf(const ParseItem* parent);
    ItemNumber nextChild(const ParseItem* parent, uint32_t wanted);
    template <typename Visit>
    void forEachChild(const ParseItem* parent, Visit visit) const;
    void forgetChildIndex();

    std::vector<Block*> current_; // blocks of the current tree, in the order filled
    std::vector<Block*> retired_; // blocks of the tree before it, never handed out again
    std::vector<Block*> spare_;   // blocks of older trees, handed out again
    uint32_t itemCount_ = 0;      // items of the current tree handed out
    ItemHandle root_ = nullptr;
    // Ancestors remembered at once; a deeper walk starts over. Below 256: a level slot
    // is one byte.
    static constexpr size_t kIndexedParents = 64;
    ChildIndex childIndexes_[kIndexedParents];
    size_t levels_ = 0; // entries of childIndexes_ in use
    std::vector<ItemNumber> indexed_;
    // Where a parent's entry may stand in childIndexes_, by a hash of its address; a
    // slot overwritten by another parent only costs indexing that parent again.
    static constexpr size_t kLevelSlots = 256;
    uint8_t levelOf_[kLevelSlots] = {};
};

} // namespace trellan
