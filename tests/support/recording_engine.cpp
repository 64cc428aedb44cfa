/*
 * Keeps in memory every item a decoder adds through the parse engine interface, so tests can read
 * the tree back. AddItem copies each descriptor into a node held in a deque, whose elements stay
 * in place as more are added, so a handle (the address of the node's first member) stays valid. A
 * parentless item becomes the root and any other is appended to its parent's child list. The
 * navigation calls and tree() read those lists back, and failAfter_ limits how many more AddItem
 * calls succeed.
 */
#include "recording_engine.h"

#include <cstring>

#include "tree_walk.h"

namespace testing_support {

// Prints as {depth, "name", start, end}, the form gtest shows on a mismatch; fieldInfo is left
// out, as operator== leaves it out.
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << "{" << item.depth << ", \"" << item.name << "\", " << item.start << ", " << item.end << "}";
}

RecordingEngine::RecordingEngine(std::vector<uint8_t> bytes) { setBytes(std::move(bytes)); }

// data_ is taken from bytes_ after the move, so it points at the buffer this engine now owns.
void RecordingEngine::setBytes(std::vector<uint8_t> bytes) {
    bytes_ = std::move(bytes);
    data_ = bytes_.data();
    size_ = static_cast<uint32_t>(bytes_.size());
}

// The descriptor is zero-initialised, so it has no parent and replaces root_. It returns null when
// failAfter has run out, because AddItem then leaves the handle as initialised here.
ItemHandle RecordingEngine::addTagData(uint32_t start, uint32_t end, uint32_t tagCode) {
    ParseItemDesc desc{};
    desc.start = start;
    desc.end = end;
    std::strcpy(desc.name, "TagData");
    desc.deferred = 1;
    desc.tagCode = tagCode;
    ItemHandle item = nullptr;
    AddItem(&desc, &item);
    return item;
}

const std::vector<ItemHandle>& RecordingEngine::childrenOf(ItemHandle item) const {
    return nodeOf(item)->children;
}

// The walk visits `from` itself but skips it in the listing, so its children come out at depth 1.
// The lambda returns true for each item.
std::vector<Item> RecordingEngine::tree(ItemHandle from) const {
    std::vector<Item> items;
    // The walk only reads, through the engine's interface as every host does.
    auto* engine = const_cast<RecordingEngine*>(this);
    quillon::walkPreOrder(engine, from ? from : root_, [&](ItemHandle item, int depth) {
        if (item != from) items.push_back({depth, item->name, item->start, item->end, item->reserved});
        return true;
    });
    return items;
}

// The IID is ignored: every request gets this engine, and reference counting is a no-op.
HRESULT RecordingEngine::QueryInterface(REFIID, void** object) {
    *object = static_cast<IParseEngine*>(this);
    return S_OK;
}

// Only repoints data_ and size_; bytes_ keeps the old contents, so bytes() and GetData may then
// differ.
HRESULT RecordingEngine::SetData(const uint8_t* data, uint32_t size) {
    data_ = data;
    size_ = size;
    return S_OK;
}

HRESULT RecordingEngine::GetData(const uint8_t** data, uint32_t* size) {
    *data = data_;
    *size = size_;
    return S_OK;
}

HRESULT RecordingEngine::NewItem(ItemHandle* item) {
    nodes_.emplace_back();
    *item = &nodes_.back().desc;
    return S_OK;
}

// The node stays in the deque; only the caller's handle is cleared.
HRESULT RecordingEngine::FreeItem(ItemHandle* item) {
    *item = nullptr;
    return S_OK;
}

HRESULT RecordingEngine::GetRootItem(ItemHandle* item) {
    *item = root_;
    return S_OK;
}

// Returns the first leaf, in insertion order, whose inclusive range holds the offset: with an item
// [0, 4] that has a child [3, 4], offset 3 finds the child. It still returns S_OK when nothing
// matches.
HRESULT RecordingEngine::FindItemAt(uint32_t offset, ItemHandle* item) {
    *item = nullptr;
    for (Node& node : nodes_)
        if (node.children.empty() && node.desc.start <= offset && offset <= node.desc.end) {
            *item = &node.desc;
            break;
        }
    return S_OK;
}

HRESULT RecordingEngine::GetChildCount(ItemHandle item, int32_t* count) {
    *count = static_cast<int32_t>(nodeOf(item)->children.size());
    return S_OK;
}

// An index outside [0, count) yields a null child, still with S_OK.
HRESULT RecordingEngine::GetChild(ItemHandle item, int32_t index, ItemHandle* child) {
    const auto& children = nodeOf(item)->children;
    *child = index >= 0 && static_cast<size_t>(index) < children.size() ? children[index] : nullptr;
    return S_OK;
}

HRESULT RecordingEngine::AddItem(const ParseItemDesc* desc, ItemHandle* item) {
    // SIZE_MAX means no limit. After failAfter(2), two adds succeed and every later one returns
    // S_FALSE without touching *item.
    if (failAfter_ == 0) return S_FALSE;
    if (failAfter_ != SIZE_MAX) --failAfter_;
    nodes_.emplace_back();
    Node& node = nodes_.back();
    node.desc = *desc;
    // A name without its terminator is cut to PARSE_ITEM_NAME_SIZE - 1 characters.
    node.desc.name[PARSE_ITEM_NAME_SIZE - 1] = '\0';
    if (desc->parent)
        nodeOf(desc->parent)->children.push_back(&node.desc);
    else
        root_ = &node.desc;
    if (item) *item = &node.desc;
    return S_OK;
}

} // namespace testing_support
