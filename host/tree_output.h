// What vizmora prints of an opened movie: the tree (whole, or down to a depth), the
// chain of items that holds a byte offset, and the closing notes and warnings.
#pragma once

#include "item_lines.h"
#include "line_writer.h"
#include "movie.h"
#include "movie_model.h"

namespace vizmora {

struct PrintOptions {
    bool json = false;
    bool expand = false;
    int maxDepth = -1; // -1: every level
    bool bytes = false;
    TextStyle text;
};

// The tree in pre-order; with `expand`, every deferred item opened when reached, the
// tags a batch at a time (MovieModel::forEachTagOpened).
void printTree(MovieModel& model, const PrintOptions& options, LineWriter& out);

// The item at `offset` (MovieModel::itemAt) with its ancestors from the root down.
// False, with nothing printed, when the offset lies outside the movie.
bool printItemsAt(MovieModel& model, uint32_t offset, const PrintOptions& options, LineWriter& out);

// Text: "note: ..." lines for the top of the output.
void printNotes(const Movie& movie, LineWriter& out);
// --json: the closing {"note": ...} and {"warning": ...} objects; with `nameFile`
// each also holds "file", the movie's name.
void printClosingObjects(const Movie& movie, bool nameFile, LineWriter& out);
// --json with several files: {"file": ...} before a file's lines.
void printFileObject(const Movie& movie, LineWriter& out);
// Each warning on stderr, naming the file.
void printWarnings(const Movie& movie);

} // namespace vizmora
