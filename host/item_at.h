// The item at a byte offset, the one rule that `vizmora --at`, the page and the window
// answer by. The engine's FindItemAt gives the first leaf, in the order items were
// added, whose range holds the offset; the host asks it of a tree in which only the
// deferred items that cover the offset have been opened (descending from the root
// through items that cover it), so the answer depends on the file and the offset
// alone. Where no leaf holds the offset, the answer is the deepest item reached by
// that descent (the first in pre-order at that depth).
//
// This file states the rule over a tree already opened further (the page's tree, a
// table of cases): items in pre-order, each deferred item holding what opening it
// added. viewer/offset_rules.js is the same rule for the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vizmora {

struct TreeRow {
    uint32_t depth = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    bool deferred = false; // its children, if any, are what opening it added
};

// The index of the item at `offset`, or -1 when no item covers it.
int64_t itemAt(const std::vector<TreeRow>& rows, uint32_t offset);

} // namespace vizmora
