#include "item_at.h"

namespace vizmora {
namespace {

struct Level {
    bool reached;          // it and every ancestor cover the offset: the descent comes here
    bool childrenPresent;  // its children belong to the tree opened for the offset
    int64_t group;         // the opening that added its children: -1 for the file walk
};

bool covers(const TreeRow& row, uint32_t offset) { return row.start <= offset && offset <= row.end; }

} // namespace

// Items are added by the file walk first, then by each opening in pre-order, each
// decoder adding its items in pre-order: the order of addition is (group, index).
int64_t itemAt(const std::vector<TreeRow>& rows, uint32_t offset) {
    std::vector<Level> levels;
    int64_t best = -1, bestGroup = 0;
    int64_t deepest = -1;
    uint32_t deepestDepth = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TreeRow& row = rows[i];
        if (row.depth > levels.size()) continue; // a row without a parent row belongs to no tree
        levels.resize(row.depth);
        const Level* parent = levels.empty() ? nullptr : &levels.back();
        if (parent && !parent->childrenPresent) {
            levels.push_back({false, false, 0});
            continue;
        }
        bool reached = (!parent || parent->reached) && covers(row, offset);
        int64_t group = parent ? parent->group : -1;
        bool childrenPresent = !row.deferred || reached;
        bool hasChildren = i + 1 < rows.size() && rows[i + 1].depth > row.depth;
        bool leaf = !hasChildren || !childrenPresent;
        if (leaf && covers(row, offset) && (best < 0 || group < bestGroup)) {
            best = static_cast<int64_t>(i);
            bestGroup = group;
        }
        if (reached && (deepest < 0 || row.depth > deepestDepth)) {
            deepest = static_cast<int64_t>(i);
            deepestDepth = row.depth;
        }
        levels.push_back({reached, childrenPresent, row.deferred ? static_cast<int64_t>(i) : group});
    }
    return best >= 0 ? best : deepest;
}

} // namespace vizmora
