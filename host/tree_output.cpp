/*
 * Prints a movie model's items as text or JSON lines through a LineWriter: the whole tree, the
 * chain of items at a byte offset, and the closing notes and warnings. printItem formats one item,
 * adding its bytes only for leaves under --bytes. printSubtree walks pre-order below one item.
 * printTree splits the walk when the expanded tag list is the root's last child: everything before
 * the list, then each tag that forEachTagOpened hands over.
 */
#include "tree_output.h"

#include <cstdio>
#include <vector>

#include "engine_tree.h"

namespace vizmora {
namespace {

// bytes are filled in only for a leaf under --bytes; otherwise shown is null and the writers get
// no bytes.
void printItem(const MovieModel& model, ItemHandle item, int depth, bool leaf, const PrintOptions& options,
               LineWriter& out) {
    LeafBytes bytes;
    if (options.bytes && leaf) bytes = leafBytes(*item, model.bytes().data(), model.bytes().size());
    const LeafBytes* shown = options.bytes && leaf ? &bytes : nullptr;
    ByteView view{model.bytes().data(), model.bytes().size()};
    if (options.json)
        writeJsonLine(out, *item, depth, shown, view);
    else
        writeTextLine(out, *item, depth, options.text, shown, view);
}

// A maxDepth of -1 never stops. With maxDepth 2, items at depths 0, 1 and 2 are printed, and the
// children of depth 2 are not.
bool deeperShown(const PrintOptions& options, int depth) { return options.maxDepth < 0 || depth < options.maxDepth; }

// Prints `top` and what lies below it; `stopAt` is printed but not gone into.
void printSubtree(MovieModel& model, ItemHandle top, int topDepth, ItemHandle stopAt, bool openOnTheWay,
                  const PrintOptions& options, LineWriter& out) {
    IParseEngine* engine = model.engine();
    walkPreOrder(engine, top, [&](ItemHandle item, int level) {
        int depth = topDepth + level;
        // Opening comes before the line is printed, so that the walk and childCount see the item's
        // deferred children.
        if (openOnTheWay) model.open(item);
        // Only --bytes tells leaves apart; the walk counts the children itself.
        printItem(model, item, depth, options.bytes && childCount(engine, item) == 0, options, out);
        // A false answer keeps the walk out of this item's children.
        return item != stopAt && deeperShown(options, depth);
    });
}

void writeOffsetHeading(LineWriter& out, uint32_t offset) {
    out.put("at ", 3);
    out.hex8(offset);
    out.put("h (", 3);
    out.decimal(offset);
    out.put("):\n", 3);
}

// A null item, or a root with no children, gives false.
bool isLastChildOfRoot(MovieModel& model, ItemHandle item) {
    std::vector<ItemHandle> children = childrenOf(model.engine(), model.root());
    return item && !children.empty() && children.back() == item;
}

} // namespace

void printTree(MovieModel& model, const PrintOptions& options, LineWriter& out) {
    // Without expand, tags is null, so the whole tree is printed in one walk that opens nothing.
    ItemHandle tags = options.expand ? model.tagList() : nullptr;
    if (!isLastChildOfRoot(model, tags)) {
        printSubtree(model, model.root(), 0, nullptr, options.expand, options, out);
        return;
    }
    // The tags come last in pre-order: everything before them, then each tag opened.
    printSubtree(model, model.root(), 0, tags, false, options, out);
    // The root is at depth 0, the tag list at 1 and its tags at 2. With maxDepth 1 the list is
    // printed but its tags are not.
    const int tagDepth = 2;
    if (!deeperShown(options, tagDepth - 1)) return;
    model.forEachTagOpened([&](ItemHandle tag) { printSubtree(model, tag, tagDepth, nullptr, false, options, out); });
}

// An offset past the end gives false. An empty chain gives true with nothing printed, not even the
// heading. The position in the chain is the printed depth.
bool printItemsAt(MovieModel& model, uint32_t offset, const PrintOptions& options, LineWriter& out) {
    if (offset >= model.bytes().size()) return false;
    std::vector<ItemHandle> chain = model.itemAt(offset);
    if (chain.empty()) return true;
    if (!options.json) writeOffsetHeading(out, offset);
    for (size_t i = 0; i < chain.size(); ++i) {
        bool leaf = i + 1 == chain.size() && childCount(model.engine(), chain[i]) == 0;
        printItem(model, chain[i], static_cast<int>(i), leaf, options, out);
    }
    return true;
}

void printNotes(const Movie& movie, LineWriter& out) {
    for (const std::string& note : movie.notes) {
        out.put("note: ", 6);
        out.put(note);
        out.put('\n');
    }
}

void printFileObject(const Movie& movie, LineWriter& out) {
    out.put("{\"file\":", 8);
    out.utf8JsonString(movie.name);
    out.put("}\n", 2);
}

namespace {

// With nameFile, a "file" key comes first, so that each closing object names its movie when
// several are printed.
void writeClosingObject(const Movie& movie, bool nameFile, const char* key, const std::string& text, LineWriter& out) {
    out.put('{');
    if (nameFile) {
        out.put("\"file\":", 7);
        out.utf8JsonString(movie.name);
        out.put(',');
    }
    out.jsonString(key);
    out.put(':');
    out.jsonString(text);
    out.put("}\n", 2);
}

} // namespace

// All notes are printed before any warning.
void printClosingObjects(const Movie& movie, bool nameFile, LineWriter& out) {
    for (const std::string& note : movie.notes) writeClosingObject(movie, nameFile, "note", note, out);
    for (const Warning& warning : movie.warnings) writeClosingObject(movie, nameFile, "warning", describe(warning), out);
}

// Goes to stderr, so the warnings stay out of the text or JSON on standard output.
void printWarnings(const Movie& movie) {
    for (const Warning& warning : movie.warnings)
        std::fprintf(stderr, "vizmora: warning: %s: %s\n", movie.name.c_str(), describe(warning).c_str());
}

} // namespace vizmora
