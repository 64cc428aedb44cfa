// The pre-order walk of an engine's tree that every host makes, through the engine's
// interface only. The stack is explicit, since a plug-in may build trees of any depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "parse_engine.h"

namespace quillon {

namespace detail {

// Each item gone into waits on the stack with the position of its next child; its
// children are asked for one at a time, first to last, each walked before the next is
// asked for, until the engine answers null past the last one. An engine then steps
// from one child to the next, and reaches each child as the walk reaches it.
template <bool kLeaves, typename Enter, typename Leave>
void walk(IParseEngine* engine, ItemHandle top, Enter& enter, Leave& leave) {
    struct Open {
        ItemHandle item;
        int depth;
        int32_t next; // position of the child to ask for
    };
    std::vector<Open> open;
    auto reach = [&](ItemHandle item, int depth) {
        if (enter(item, depth)) {
            open.push_back({item, depth, 0});
        } else {
            leave(item, depth);
        }
    };
    if (top) reach(top, 0);
    while (!open.empty()) {
        Open& parent = open.back();
        ItemHandle child = nullptr;
        if (parent.next < INT32_MAX) engine->GetChild(parent.item, parent.next++, &child);
        if (child) {
            reach(child, parent.depth + 1);
            continue;
        }
        Open done = parent;
        open.pop_back();
        if (kLeaves) leave(done.item, done.depth);
    }
}

} // namespace detail

// Walks `top` and everything below it, children in their order. `enter(item, depth)`
// is called on reaching an item and answers whether to go into its children; it may
// open a deferred item first, and the children that adds are walked. `leave(item,
// depth)` follows once its children are done, or at once when it was not gone into.
template <typename Enter, typename Leave>
void walkPreOrder(IParseEngine* engine, ItemHandle top, Enter&& enter, Leave&& leave) {
    detail::walk<true>(engine, top, enter, leave);
}

// The walk with nothing to do on leaving an item.
template <typename Enter>
void walkPreOrder(IParseEngine* engine, ItemHandle top, Enter&& enter) {
    auto nothing = [](ItemHandle, int) {};
    detail::walk<false>(engine, top, enter, nothing);
}

// The root item, or null when the engine has no tree.
inline ItemHandle rootOf(IParseEngine* engine) {
    ItemHandle root = nullptr;
    engine->GetRootItem(&root);
    return root;
}

// Walks the whole tree and opens every deferred item on reaching it, as a host that
// shows everything does. Returns the number of items walked.
inline size_t openEverything(IParseEngine* engine) {
    size_t items = 0;
    walkPreOrder(engine, rootOf(engine), [&](ItemHandle item, int) {
        ++items;
        if (item->deferred == 1) engine->ParseDeferred(item);
        return true;
    });
    return items;
}

} // namespace quillon
