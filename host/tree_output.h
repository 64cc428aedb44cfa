// What vizmora prints of a parsed movie: the tree (whole, or down to a depth), the
// chain of items that holds a byte offset, and the closing notes and warnings.
#pragma once

#include <set>

#include "item_lines.h"
#include "line_writer.h"
#include "movie.h"
#include "parse_engine.h"
#include "progress.h"

namespace vizmora {

struct PrintOptions {
    bool json = false;
    bool expand = false;
    int maxDepth = -1; // -1: every level
    bool bytes = false;
    TextStyle text;
};

// Opens deferred items, each once, and checks what the decoder added.
class Opener {
public:
    Opener(IParseEngine* engine, Movie& movie, Progress& progress)
        : engine_(engine), movie_(movie), progress_(progress) {}
    // Opens the item if it is deferred and not yet open.
    void open(ItemHandle item);
    // Opens every deferred item of the tree.
    void openAll();

private:
    IParseEngine* engine_;
    Movie& movie_;
    Progress& progress_;
    std::set<ItemHandle> opened_;
};

// The tree in pre-order, opening deferred items first with `expand`.
void printTree(IParseEngine* engine, const Movie& movie, const PrintOptions& options, Opener& opener,
               LineWriter& out);

// Opens the deferred items that cover `offset`, nested ones included, and answers the
// leaf that FindItemAt gives, or the deepest item that covers the offset when the
// engine names none; null when no item covers it.
ItemHandle openItemAt(IParseEngine* engine, uint32_t offset, Opener& opener);

// Opens the deferred items that cover `offset`, nested ones included, then prints the
// leaf that FindItemAt gives with its ancestors from "Whole File" down. False, with
// nothing printed, when the offset lies outside the movie.
bool printItemsAt(IParseEngine* engine, const Movie& movie, uint32_t offset, const PrintOptions& options,
                  Opener& opener, LineWriter& out);

// Text: "note: ..." lines for the top of the output.
void printNotes(const Movie& movie, LineWriter& out);
// --json: the closing {"note": ...} and {"warning": ...} objects.
void printClosingObjects(const Movie& movie, LineWriter& out);
// Each warning on stderr, naming the file.
void printWarnings(const Movie& movie);

} // namespace vizmora
