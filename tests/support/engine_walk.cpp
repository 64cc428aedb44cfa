/*
 * Lists the engine's items in pre-order from the root, asking the engine to parse each deferred
 * item as it is reached when openDeferred is set.
 */
#include "engine_walk.h"

#include "tree_walk.h"

namespace testing_support {

std::vector<ItemHandle> walkTree(IParseEngine* engine, bool openDeferred) {
    std::vector<ItemHandle> items;
    quillon::walkPreOrder(engine, quillon::rootOf(engine), [&](ItemHandle item, int) {
        items.push_back(item);
        if (openDeferred && item->deferred) engine->ParseDeferred(item);
        return true;
    });
    return items;
}

} // namespace testing_support
