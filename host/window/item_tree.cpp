/*
 * Mirrors the engine's item tree into a tree-view control, inserting entries only as their parents
 * are expanded. Each tree-view entry carries the address of an Entry in entries_, a deque, so
 * later push_backs leave earlier addresses valid. items_ maps an item to its tree handle, and
 * groups_ maps a parent and group index to a group entry's handle. Expanding fills an entry once:
 * an item is opened through the movie and its children are inserted directly or in groups, while a
 * group inserts its slice of children. Labels are supplied on demand by setText. reveal walks down
 * from the top ancestor, expanding each step and opening groups through entryOfChild.
 */
#include "item_tree.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_tree.h"
#include "item_lines.h"

namespace vizmora {
namespace {

// More children than this come in groups of kGroupSize.
const int32_t kLargestFlatList = 2000;
const int32_t kGroupSize = 1000;
// Parent links come from the engine; a chain longer than this is no tree.
const size_t kLongestChain = 1 << 16;

// Shows the byte range from the first child's start to the last child's end, with indices counted
// from 1. For example, first 1000 and count 1000 of 2500 reads "items 1001 to 2000 of 2500". A
// missing child shows 0.
std::string groupLabel(IParseEngine* engine, ItemHandle parent, int32_t first, int32_t count) {
    ItemHandle firstChild = childAt(engine, parent, first);
    ItemHandle lastChild = childAt(engine, parent, first + count - 1);
    char text[96];
    std::snprintf(text, sizeof text, "[%08X..%08X] items %d to %d of %d", firstChild ? firstChild->start : 0u,
                  lastChild ? lastChild->end : 0u, static_cast<int>(first + 1), static_cast<int>(first + count),
                  static_cast<int>(childCount(engine, parent)));
    return text;
}

} // namespace

void ItemTree::clear() {
    // Deleting TVI_ROOT removes every entry. The Entry records are freed only afterwards, because
    // the control holds pointers to them.
    SendMessageW(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    items_.clear();
    groups_.clear();
    entries_.clear();
}

void ItemTree::fill() {
    ItemHandle root = movie_.root();
    if (!root) return;
    // Expanding raises TVN_ITEMEXPANDING, which comes back through notify and fills the entry.
    // That is why the tag list can be looked up in items_ right after.
    expand(insertItem(TVI_ROOT, root));
    auto tags = items_.find(movie_.tagList());
    if (tags != items_.end()) expand(tags->second);
}

LRESULT ItemTree::notify(const NMHDR& header, LPARAM lParam) {
    // The A and W forms of these notifications differ only in the text pointer's type.
    auto* change = reinterpret_cast<NMTREEVIEWW*>(lParam);
    switch (header.code) {
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDINGA:
        // Only expansions of entries that carry an Entry are filled. Returning FALSE lets the
        // expansion proceed.
        if ((change->action & TVE_EXPAND) && change->itemNew.lParam)
            fillEntry(*reinterpret_cast<Entry*>(change->itemNew.lParam), change->itemNew.hItem);
        return FALSE;
    case TVN_GETDISPINFOW:
    case TVN_GETDISPINFOA:
        // The flag tells setText whether the buffer holds wide or narrow characters.
        setText(*reinterpret_cast<NMTVDISPINFOW*>(lParam), header.code == TVN_GETDISPINFOW);
        return 0;
    }
    return 0;
}

ItemHandle ItemTree::itemOf(const NMTREEVIEWW& change) const {
    auto* entry = reinterpret_cast<const Entry*>(change.itemNew.lParam);
    return entry && !entry->isGroup() ? entry->item : nullptr;
}

void ItemTree::reveal(ItemHandle item) {
    std::vector<ItemHandle> chain;
    // Collects the item and its ancestors, nearest first and the top one last, stopping at
    // kLongestChain.
    for (ItemHandle step = item; step && chain.size() < kLongestChain; step = step->parent) chain.push_back(step);
    auto top = items_.find(chain.empty() ? nullptr : chain.back());
    if (top == items_.end()) return;
    HTREEITEM handle = top->second;
    // Walks from the top ancestor down. For the chain [leaf, tag, root], it expands root and finds
    // tag, then expands tag and finds leaf. A chain of one selects the top entry itself.
    for (size_t i = chain.size() - 1; i-- > 0;) {
        expand(handle);
        handle = entryOfChild(chain[i + 1], chain[i]);
        if (!handle) return;
    }
    SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(handle));
    SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(handle));
}

HTREEITEM ItemTree::insert(HTREEITEM parent, const Entry& entry, bool hasChildren) {
    entries_.push_back(entry);
    TVINSERTSTRUCTW insertion{};
    insertion.hParent = parent;
    insertion.hInsertAfter = TVI_LAST;
    insertion.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insertion.item.pszText = LPSTR_TEXTCALLBACKW;
    // The copy in the deque, not the argument, is what the entry points to. The text is asked for
    // later through LPSTR_TEXTCALLBACKW.
    insertion.item.lParam = reinterpret_cast<LPARAM>(&entries_.back());
    insertion.item.cChildren = hasChildren ? 1 : 0;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insertion)));
}

// A deferred item may have children once opened: it gets its button now and is
// opened only when it is expanded.
HTREEITEM ItemTree::insertItem(HTREEITEM parent, ItemHandle item) {
    Entry entry;
    entry.item = item;
    // A deferred item gets an expand button even before it is known to have children.
    HTREEITEM handle = insert(parent, entry, item->deferred == 1 || childCount(movie_.engine(), item) > 0);
    items_[item] = handle;
    return handle;
}

void ItemTree::fillEntry(Entry& entry, HTREEITEM handle) {
    // A second expansion of the same entry does nothing, so children are never inserted twice.
    if (entry.filled) return;
    entry.filled = true;
    IParseEngine* engine = movie_.engine();
    if (entry.isGroup()) {
        for (int32_t i = entry.first; i < entry.first + entry.count; ++i)
            if (ItemHandle child = childAt(engine, entry.item, i)) insertItem(handle, child);
        return;
    }
    // The item is opened before its children are counted, because a deferred item may gain
    // children only once opened.
    movie_.openItem(entry.item);
    int32_t count = childCount(engine, entry.item);
    if (count > kLargestFlatList) {
        // With 2500 children, this makes groups keyed 0, 1 and 2, holding 1000, 1000 and the last
        // 500.
        for (int32_t first = 0; first < count; first += kGroupSize) {
            Entry group;
            group.item = entry.item;
            group.first = first;
            group.count = std::min(kGroupSize, count - first);
            groups_[{entry.item, first / kGroupSize}] = insert(handle, group, true);
        }
    } else {
        for (int32_t i = 0; i < count; ++i)
            if (ItemHandle child = childAt(engine, entry.item, i)) insertItem(handle, child);
    }
    // The zeroed cChildren removes the button from an item that turned out to have no children.
    if (count == 0) {
        TVITEMW change{};
        change.mask = TVIF_CHILDREN | TVIF_HANDLE;
        change.hItem = handle;
        SendMessageW(tree_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change));
    }
}

void ItemTree::expand(HTREEITEM handle) {
    SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(handle));
}

HTREEITEM ItemTree::entryOfChild(ItemHandle parent, ItemHandle child) {
    auto found = items_.find(child);
    if (found != items_.end()) return found->second;
    // In a group: find which by the child's place among its siblings.
    int32_t count = childCount(movie_.engine(), parent);
    // Finds the child's index by scanning its siblings. Index 1500 lies in group 1, and expanding
    // that group inserts the child into items_.
    for (int32_t i = 0; i < count; ++i) {
        if (childAt(movie_.engine(), parent, i) != child) continue;
        auto group = groups_.find({parent, i / kGroupSize});
        if (group == groups_.end()) return nullptr;
        expand(group->second);
        found = items_.find(child);
        return found != items_.end() ? found->second : nullptr;
    }
    return nullptr;
}

void ItemTree::setText(NMTVDISPINFOW& info, bool wideText) const {
    auto* entry = reinterpret_cast<const Entry*>(info.item.lParam);
    if (!(info.item.mask & TVIF_TEXT) || info.item.cchTextMax <= 0 || !entry) return;
    std::string line = entry->isGroup() ? groupLabel(movie_.engine(), entry->item, entry->first, entry->count)
                                        : textLine(*entry->item, 0);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // The length leaves room for the terminating NUL within cchTextMax.
    size_t length = std::min(line.size(), static_cast<size_t>(info.item.cchTextMax - 1));
    // Labels are ASCII; a stray byte shows as the Latin-1 character.
    if (wideText) {
        // Each byte is widened as unsigned char, so that bytes above 0x7F do not turn negative.
        for (size_t i = 0; i < length; ++i) info.item.pszText[i] = static_cast<unsigned char>(line[i]);
        info.item.pszText[length] = L'\0';
    } else {
        char* text = reinterpret_cast<char*>(info.item.pszText);
        std::copy(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(length), text);
        text[length] = '\0';
    }
}

} // namespace vizmora
