#include "item_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace trellan {
namespace {

// The label is copied eight bytes at a time up to the word holding its NUL; the bytes
// after the NUL are zero, as in a new item. Byte 63 is always the NUL. Words are read
// little-endian, as on every target: the first byte of the label is the lowest.
void copyName(char* copy, const char* name) {
    constexpr uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    constexpr int kWords = PARSE_ITEM_NAME_SIZE / 8;
    std::memset(copy, 0, PARSE_ITEM_NAME_SIZE);
    for (int word = 0; word < kWords; ++word) {
        uint64_t bytes;
        std::memcpy(&bytes, name + 8 * word, 8);
        if (word == kWords - 1) bytes &= ~(uint64_t(0xFF) << 56);
        uint64_t zeros = (bytes - kLow) & ~bytes & kHigh; // lowest set bit: the first zero byte
        if (zeros) {
            uint64_t first = zeros & (0 - zeros); // the top bit of the first zero byte alone
            bytes &= (first >> 7) - 1;            // keeps the bytes before it
            std::memcpy(copy + 8 * word, &bytes, 8);
            return;
        }
        std::memcpy(copy + 8 * word, &bytes, 8);
    }
}

size_t levelSlot(const ParseItem* parent, size_t slots) {
    uintptr_t address = reinterpret_cast<uintptr_t>(parent);
    return ((address >> 3) ^ (address >> 11)) & (slots - 1);
}

void copyDescriptor(ParseItemDesc& copy, const ParseItemDesc& desc) {
    copy.start = desc.start;
    copy.end = desc.end;
    copyName(copy.name, desc.name);
    copy.reserved = desc.reserved;
    copy.parent = desc.parent;
    copy.deferred = desc.deferred;
    copy.tagCode = desc.tagCode;
}

} // namespace

ItemStore::~ItemStore() {
    for (const std::vector<Block*>* blocks : {&current_, &retired_, &spare_})
        for (Block* block : *blocks) delete block;
}

// Items are written when handed out, not when their block is allocated: a block of a
// tree before last is filled again as it is, and a fresh one is never touched twice.
inline ParseItem* ItemStore::take(ItemNumber& number) {
    uint32_t position = itemCount_ % kItemsPerBlock;
    if (position == 0 && !nextBlock()) return nullptr;
    ParseItem* item = &current_.back()->items[position];
    number = ++itemCount_;
    return item;
}

bool ItemStore::nextBlock() {
    if (itemCount_ == UINT32_MAX - kItemsPerBlock) return false;
    try {
        // Room first, so that a spare block is never lost to a failed push_back; the
        // room doubles, as reserving one more each time would copy the list per block.
        if (current_.size() == current_.capacity()) current_.reserve(std::max<size_t>(64, 2 * current_.capacity()));
        if (spare_.empty()) {
            current_.push_back(new Block); // left unconstructed: every field is written by add
        } else {
            current_.push_back(spare_.back());
            spare_.pop_back();
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ParseItem* ItemStore::itemAt(ItemNumber number) const {
    if (number == kNoItem || number > itemCount_) return nullptr;
    uint32_t position = number - 1;
    return &current_[position / kItemsPerBlock]->items[position % kItemsPerBlock];
}

// Calls `visit` with each child in order while it returns true. The ring is followed
// from the first child round to the last; a link that names no item of the tree (from
// a handle of an earlier tree) ends it.
template <typename Visit>
void ItemStore::forEachChild(const ParseItem* parent, Visit visit) const {
    ParseItem* last = itemAt(parent->lastChild);
    if (!last) return;
    ItemNumber number = last->nextSibling;
    for (uint64_t steps = 0; steps < itemCount_; ++steps) {
        ParseItem* child = itemAt(number);
        if (!child || !visit(number) || child == last) return;
        number = child->nextSibling;
    }
}

bool ItemStore::add(const ParseItemDesc& desc, ItemHandle* out) {
    ItemNumber number = kNoItem;
    ParseItem* item = take(number);
    if (!item) return false;
    copyDescriptor(item->desc, desc);
    item->lastChild = kNoItem;
    item->nextSibling = number;

    if (desc.parent) {
        // The new child goes after the last one in the parent's ring; the parent has
        // children from now on, so it is no longer a leaf, and never becomes one again.
        ParseItem* parent = ParseItem::fromHandle(desc.parent);
        if (ParseItem* last = itemAt(parent->lastChild)) {
            item->nextSibling = last->nextSibling;
            last->nextSibling = number;
        }
        parent->lastChild = number;
    } else {
        root_ = item->handle();
    }
    if (out) *out = item->handle();
    return true;
}

// The leaves, in the order they were added, are the items without children: one pass
// over the blocks of the tree visits them in that order.
ItemHandle ItemStore::findAt(uint32_t offset) const {
    uint32_t left = itemCount_;
    for (Block* block : current_) {
        uint32_t used = left < kItemsPerBlock ? left : kItemsPerBlock;
        for (uint32_t i = 0; i < used; ++i) {
            ParseItem& item = block->items[i];
            if (item.lastChild == kNoItem && item.desc.start <= offset && offset <= item.desc.end) return item.handle();
        }
        left -= used;
    }
    return nullptr;
}

int32_t ItemStore::childCount(ItemHandle item) {
    if (!item) return 0;
    ParseItem* parent = ParseItem::fromHandle(item);
    if (parent->lastChild == kNoItem) return 0;
    ParseItem* last = itemAt(parent->lastChild);
    if (last && last->nextSibling == parent->lastChild) return 1; // an only child needs no index
    if (const ChildIndex* entry = indexOf(parent)) return static_cast<int32_t>(entry->count);
    // No room for an index: go round the ring.
    uint32_t count = 0;
    forEachChild(parent, [&count](ItemNumber) {
        ++count;
        return true;
    });
    return static_cast<int32_t>(count);
}

ItemHandle ItemStore::childAt(ItemHandle item, int32_t index) {
    if (!item || index < 0) return nullptr;
    ParseItem* child = itemAt(nextChild(ParseItem::fromHandle(item), static_cast<uint32_t>(index)));
    return child ? child->handle() : nullptr;
}

// The number of the parent's child at a position. A walk that takes the children in
// order, one at a time with the walk below each in between, costs one step round the
// ring per child: the first follows the last, and each next one the child handed out
// before it, which the parent's entry remembers from the third child on (most parents
// have one or two). Any other order reads the children copied out of the ring.
ItemNumber ItemStore::nextChild(const ParseItem* parent, uint32_t wanted) {
    ParseItem* last = itemAt(parent->lastChild);
    if (!last) return kNoItem;
    ItemNumber first = last->nextSibling;
    if (wanted == 0) return first;
    ChildIndex* entry = entryOf(parent, wanted > 1);
    ItemNumber before = kNoItem; // the child at wanted - 1, when known without a copy
    if (entry && entry->cursorNumber != kNoItem && entry->cursorIndex + 1 == wanted) {
        before = entry->cursorNumber;
    } else if (wanted == 1) {
        before = first;
    }
    ItemNumber found = kNoItem;
    if (before != kNoItem) {
        if (before == parent->lastChild) return kNoItem; // past the last child
        const ParseItem* child = itemAt(before);
        found = child ? child->nextSibling : kNoItem;
        if (!entry) entry = pushEntry(parent);
    } else if ((entry = indexOf(parent))) {
        if (wanted < entry->count) found = indexed_[entry->first + wanted];
    } else {
        // No room for an index: go round the ring.
        forEachChild(parent, [&wanted, &found](ItemNumber child) {
            if (wanted-- == 0) found = child;
            return found == kNoItem;
        });
        return found;
    }
    if (found != kNoItem) {
        entry->cursorIndex = wanted;
        entry->cursorNumber = found;
    }
    return found;
}

// The parent's entry, or null when it has none. A walk asks for the children of an
// item, then for those of its descendants, then comes back to the item: an entry found
// again drops those made above it since. The level slot finds it at once unless a
// descendant's entry took the slot; then it is looked for from the top of the stack,
// where the walk's ancestors are, nearest first.
ItemStore::ChildIndex* ItemStore::entryOf(const ParseItem* parent, bool search) {
    uint8_t& slot = levelOf_[levelSlot(parent, kLevelSlots)];
    size_t level = slot;
    if (level >= levels_ || childIndexes_[level].parent != parent) {
        if (!search) return nullptr;
        level = levels_;
        while (level > 0 && childIndexes_[level - 1].parent != parent) --level;
        if (level-- == 0) return nullptr;
        slot = static_cast<uint8_t>(level);
    }
    ChildIndex& entry = childIndexes_[level];
    if (entry.copied && entry.lastChild != parent->lastChild) { // children were added since
        entry.copied = false;
        entry.count = 0;
    }
    if (level + 1 < levels_) {
        levels_ = level + 1;
        indexed_.resize(entry.first + entry.count);
    }
    return &entry;
}

// A new entry for the parent, on top of the others.
ItemStore::ChildIndex* ItemStore::pushEntry(const ParseItem* parent) {
    if (levels_ == kIndexedParents) forgetChildIndex();
    ChildIndex& entry = childIndexes_[levels_];
    entry = ChildIndex{parent, parent->lastChild, 0, indexed_.size(), false, 0, kNoItem};
    levelOf_[levelSlot(parent, kLevelSlots)] = static_cast<uint8_t>(levels_++);
    return &entry;
}

// The parent's entry with its children copied, or null when there is no room for them.
ItemStore::ChildIndex* ItemStore::indexOf(const ParseItem* parent) {
    ChildIndex* entry = entryOf(parent, true);
    if (!entry) entry = pushEntry(parent);
    if (entry->copied) return entry;
    try {
        // The entry is on top, so its copy goes at the end of indexed_.
        indexed_.resize(entry->first);
        forEachChild(parent, [this](ItemNumber child) {
            indexed_.push_back(child);
            return true;
        });
    } catch (const std::bad_alloc&) {
        forgetChildIndex();
        return nullptr;
    }
    entry->lastChild = parent->lastChild;
    entry->count = static_cast<uint32_t>(indexed_.size() - entry->first);
    entry->copied = true;
    return entry;
}

void ItemStore::forgetChildIndex() {
    levels_ = 0;
    indexed_.clear();
}

void ItemStore::clear() {
    // Spare blocks are taken from the back: reversed, they are filled again in the
    // order the old tree filled them.
    try {
        spare_.insert(spare_.end(), retired_.rbegin(), retired_.rend());
    } catch (const std::bad_alloc&) {
        for (Block* block : retired_) delete block;
    }
    retired_.clear();
    retired_.swap(current_);
    itemCount_ = 0;
    root_ = nullptr;
    forgetChildIndex();
}

ItemHandle ItemStore::newFreeStanding() {
    ParseItem* item = new (std::nothrow) ParseItem();
    if (!item) return nullptr;
    return item->handle();
}

void ItemStore::freeFreeStanding(ItemHandle item) {
    forgetChildIndex(); // its address may come back as another item
    delete ParseItem::fromHandle(item);
}

size_t ItemStore::bytesHeld() const {
    size_t blockLists = current_.capacity() + retired_.capacity() + spare_.capacity();
    return blockCount() * sizeof(Block) + blockLists * sizeof(Block*) +
           indexed_.capacity() * sizeof(ItemNumber);
}

} // namespace trellan
