// The engine's tree in the viewer's tree view (SysTreeView32). Items are inserted as
// their parents are expanded, and a deferred item is opened then; an item with very
// many children gets them in groups of a thousand, each inserted when expanded, so
// that a movie of a hundred thousand tags opens at once.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <map>
#include <unordered_map>
#include <utility>

#include "opened_movie.h"

namespace vizmora {

class ItemTree {
public:
    ItemTree(HWND tree, OpenedMovie& movie) : tree_(tree), movie_(movie) {}

    // Empties the view; call it while the items it shows still exist.
    void clear();
    // Shows the movie's root, expanded, and its top-level tags.
    void fill();

    // The notifications of the tree view that concern the items: expanding one fills
    // it, and the text of each is asked for when it is drawn. Answers for WM_NOTIFY.
    LRESULT notify(const NMHDR& header, LPARAM lParam);
    // The item of a tree view entry; null for a group.
    ItemHandle itemOf(const NMTREEVIEWW& change) const;

    // Inserts and expands what leads to the item and selects it.
    void reveal(ItemHandle item);

private:
    // What one entry of the tree view shows: an item, or a group of an item's children.
    struct Entry {
        ItemHandle item;    // the item; for a group, the parent of its items
        int32_t first = 0;  // a group: the index of its first child
        int32_t count = -1; // a group: how many children it holds; -1 for an item
        bool filled = false;
        bool isGroup() const { return count >= 0; }
    };

    HTREEITEM insert(HTREEITEM parent, const Entry& entry, bool hasChildren);
    HTREEITEM insertItem(HTREEITEM parent, ItemHandle item);
    void fillEntry(Entry& entry, HTREEITEM handle);
    void expand(HTREEITEM handle);
    // The tree view entry of an item whose parent is filled, opening its group.
    HTREEITEM entryOfChild(ItemHandle parent, ItemHandle child);
    void setText(NMTVDISPINFOW& info, bool wideText) const;

    HWND tree_;
    OpenedMovie& movie_;
    std::deque<Entry> entries_; // the tree view holds pointers to these
    std::unordered_map<ItemHandle, HTREEITEM> items_;
    std::map<std::pair<ItemHandle, int32_t>, HTREEITEM> groups_;
};

} // namespace vizmora
