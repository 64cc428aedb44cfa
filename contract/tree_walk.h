// The pre-order walk of an engine's tree that every host makes, through the engine's
// interface only. The stack is explicit, since a plug-in may build trees of any depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "parse_engine.h"

namespace quillon {

namespace detail {

// The children of an item are asked for together, last to first, and wait on the stack
// above a mark that leaves the item once they are done (when there is a leave step).
template <bool kLeaves, typename Enter, typename Leave>
void walk(IParseEngine* engine, ItemHandle top, Enter& enter, Leave& leave) {
    struct Step {
        ItemHandle item;
        int depth;
        bool leaving;
    };
    std::vector<Step> pending;
    if (top) pending.push_back({top, 0, false});
    while (!pending.empty()) {
        Step step = pending.back();
        pending.pop_back();
        if (step.leaving || !enter(step.item, step.depth)) {
            leave(step.item, step.depth);
            continue;
        }
        if (kLeaves) pending.push_back({step.item, step.depth, true});
        int32_t count = 0;
        engine->GetChildCount(step.item, &count);
        for (int32_t i = count; i-- > 0;) {
            ItemHandle child = nullptr;
            engine->GetChild(step.item, i, &child);
            if (child) pending.push_back({child, step.depth + 1, false});
        }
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
