// Small readers of the engine's tree through its interface, shared by the printers,
// the checks and the summaries.
#pragma once

#include <cstring>

#include "parse_engine.h"
#include "tree_walk.h"

namespace vizmora {

using quillon::rootOf;
using quillon::walkPreOrder;

inline int32_t childCount(IParseEngine* engine, ItemHandle item) {
    int32_t count = 0;
    engine->GetChildCount(item, &count);
    return count;
}

// The child at the index, or null.
inline ItemHandle childAt(IParseEngine* engine, ItemHandle item, int32_t index) {
    ItemHandle child = nullptr;
    engine->GetChild(item, index, &child);
    return child;
}

// The first child with that label, or null.
inline ItemHandle childNamed(IParseEngine* engine, ItemHandle item, const char* name) {
    int32_t count = childCount(engine, item);
    for (int32_t i = 0; i < count; ++i) {
        ItemHandle child = childAt(engine, item, i);
        if (child && std::strcmp(child->name, name) == 0) return child;
    }
    return nullptr;
}

} // namespace vizmora
