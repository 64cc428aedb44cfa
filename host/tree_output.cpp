#include "tree_output.h"

#include <cstdio>
#include <vector>

#include "engine_tree.h"
#include "movie_checks.h"

namespace vizmora {
namespace {

// Parent links come from the engine; a chain longer than this is no tree.
const size_t kLongestChain = 1 << 16;

bool covers(ItemHandle item, uint32_t offset) { return item->start <= offset && offset <= item->end; }

void printItem(const Movie& movie, ItemHandle item, int depth, bool leaf, const PrintOptions& options,
               LineWriter& out) {
    LeafBytes bytes;
    if (options.bytes && leaf) bytes = leafBytes(*item, movie.parsed().data(), movie.parsed().size());
    const LeafBytes* shown = options.bytes && leaf ? &bytes : nullptr;
    if (options.json)
        writeJsonLine(out, *item, depth, shown);
    else
        writeTextLine(out, *item, depth, options.text, shown);
}

// The deepest item that covers the offset, opening deferred ones on the way down.
ItemHandle openTowards(IParseEngine* engine, uint32_t offset, Opener& opener) {
    ItemHandle deepest = nullptr;
    int deepestLevel = -1;
    walkPreOrder(engine, rootOf(engine), [&](ItemHandle item, int depth) {
        if (!covers(item, offset)) return false;
        opener.open(item);
        if (depth > deepestLevel) {
            deepest = item;
            deepestLevel = depth;
        }
        return true;
    });
    return deepest;
}

void writeOffsetHeading(LineWriter& out, uint32_t offset) {
    out.put("at ", 3);
    out.hex8(offset);
    out.put("h (", 3);
    out.decimal(offset);
    out.put("):\n", 3);
}

} // namespace

void Opener::open(ItemHandle item) {
    if (item->deferred != 1 || !opened_.insert(item).second) return;
    engine_->ParseDeferred(item);
    progress_.tagOpened(item->start, movie_.parsed().size());
    checkOpened(engine_, movie_, item);
}

void Opener::openAll() {
    walkPreOrder(engine_, rootOf(engine_), [&](ItemHandle item, int) {
        open(item);
        return true;
    });
}

void printTree(IParseEngine* engine, const Movie& movie, const PrintOptions& options, Opener& opener,
               LineWriter& out) {
    walkPreOrder(engine, rootOf(engine), [&](ItemHandle item, int depth) {
        if (options.expand) opener.open(item);
        // Only --bytes tells leaves apart; the walk counts the children itself.
        printItem(movie, item, depth, options.bytes && childCount(engine, item) == 0, options, out);
        return options.maxDepth < 0 || depth < options.maxDepth;
    });
}

ItemHandle openItemAt(IParseEngine* engine, uint32_t offset, Opener& opener) {
    ItemHandle deepest = openTowards(engine, offset, opener);
    ItemHandle leaf = nullptr;
    engine->FindItemAt(offset, &leaf);
    return leaf ? leaf : deepest;
}

bool printItemsAt(IParseEngine* engine, const Movie& movie, uint32_t offset, const PrintOptions& options,
                  Opener& opener, LineWriter& out) {
    if (offset >= movie.parsed().size()) return false;
    ItemHandle leaf = openItemAt(engine, offset, opener);
    if (!leaf) return true;
    std::vector<ItemHandle> chain;
    for (ItemHandle item = leaf; item && chain.size() < kLongestChain; item = item->parent) chain.push_back(item);
    if (!options.json) writeOffsetHeading(out, offset);
    int depth = 0;
    for (size_t i = chain.size(); i-- > 0; ++depth)
        printItem(movie, chain[i], depth, i == 0 && childCount(engine, chain[i]) == 0, options, out);
    return true;
}

void printNotes(const Movie& movie, LineWriter& out) {
    for (const std::string& note : movie.notes) {
        out.put("note: ", 6);
        out.put(note);
        out.put('\n');
    }
}

void printClosingObjects(const Movie& movie, LineWriter& out) {
    for (const std::string& note : movie.notes) {
        out.put("{\"note\":", 8);
        out.jsonString(note);
        out.put("}\n", 2);
    }
    for (const Warning& warning : movie.warnings) {
        out.put("{\"warning\":", 11);
        out.jsonString(describe(warning));
        out.put("}\n", 2);
    }
}

void printWarnings(const Movie& movie) {
    for (const Warning& warning : movie.warnings)
        std::fprintf(stderr, "vizmora: warning: %s: %s\n", movie.name.c_str(), describe(warning).c_str());
}

} // namespace vizmora
