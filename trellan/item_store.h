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

    // The children of one parent in order, copied out of its ring so that the count
    // and GetChild are direct for a walk in either direction. The copies of a walk's
    // ancestors are kept one above the other, like the walk's own stack.
    struct ChildIndex {
        const ParseItem* parent;
        ItemNumber lastChild; // the parent's last child when copied: a later one means appends
        size_t first;         // position of the first child in indexed_
        uint32_t count;
    };

    ParseItem* take(ItemNumber& number);
    bool nextBlock();
    ParseItem* itemAt(ItemNumber number) const;
    const ChildIndex* indexOf(const ParseItem* parent);
    template <typename Visit>
    void forEachChild(const ParseItem* parent, Visit visit) const;
    void forgetChildIndex();

    std::vector<Block*> current_; // blocks of the current tree, in the order filled
    std::vector<Block*> retired_; // blocks of the tree before it, never handed out again
    std::vector<Block*> spare_;   // blocks of older trees, handed out again
    uint32_t itemCount_ = 0;      // items of the current tree handed out
    ItemHandle root_ = nullptr;
    std::vector<ChildIndex> childIndexes_;
    std::vector<ItemNumber> indexed_;
    // Where a parent's index may stand in childIndexes_, by a hash of its address; a
    // slot overwritten by another parent only costs indexing that parent again.
    static constexpr size_t kLevelSlots = 256;
    uint8_t levelOf_[kLevelSlots] = {};
};

} // namespace trellan
