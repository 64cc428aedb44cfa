// One opened movie, the model that every view of the host reads: the tree printer,
// --at, the summary, the page writer and the window. It holds the movie (its bytes,
// inflated or raw), the engine's tree and what has been opened in it, and the
// warnings; it states the rules once: the item at an offset (item_at.h), the value of
// a field (valueOf below) and the offset syntax (arguments.h, parseOffset).
//
// It is bounded: the tag headers are counted before the engine walks them, and no
// tree it builds holds more than the item limit: a walk that would pass it is handed
// only the tags that fit, and openings stop there. Views that go through every tag
// (the summary, --expand) open them a batch at a time with a fresh parse between
// batches, so that the engine frees the tree before last and memory stays flat.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "movie.h"
#include "parse_engine.h"
#include "progress.h"
#include "swf_format.h"

namespace vizmora {

struct ModelSettings {
    std::string fileType = "fullswf";
    bool swf = true;          // the file type is the SWF one: the host's SWF knowledge applies
    bool raw = false;         // a compressed file is shown as it is
    uint64_t itemLimit = UINT64_MAX; // the most items one tree may hold
    bool upToEnd = false;     // hand the engine the tags up to the first End only
};

// Why a view shows less than the whole movie.
struct Shortfall {
    bool cut = false;             // the walk stopped before a tag
    swf::TagHeader firstLeftOut;
    uint64_t closed = 0;          // deferred items left closed
    uint64_t firstClosedAt = 0;   // the first of them
    std::string firstClosedName;  // its tag's label
    bool any() const { return cut || closed != 0; }
};

class MovieModel {
public:
    MovieModel(IParseEngine* engine, Movie& movie, const ModelSettings& settings, Progress& progress);

    // Hands the engine the movie, or the part of it that fits, and parses it afresh;
    // false when no plug-in takes the file type.
    bool parse();

    Movie& movie() { return movie_; }
    const std::vector<uint8_t>& bytes() const { return movie_.parsed(); }
    IParseEngine* engine() const { return engine_; }
    const swf::TagWalk& walk() const { return walk_; }
    const Shortfall& shortfall() const { return shortfall_; }
    bool isSwf() const { return settings_.swf; }

    ItemHandle root() const;
    // The top-level tag list, or null.
    ItemHandle tagList() const;

    // Opens a deferred item once and checks what its decoder added; returns the number
    // of items added. With `counted`, only while the tree holds fewer items than the
    // limit; one left closed is noted in the shortfall.
    size_t open(ItemHandle item, bool counted = true);
    // Notes deferred items that a view left closed at the limit, the first of them in `tag`.
    void noteClosed(uint64_t count, uint64_t tagStart, const std::string& tag);
    // Whether the tree may still grow.
    bool hasRoom() const { return items_ < settings_.itemLimit; }

    // ---- the rules ----

    // The item at `offset` with its ancestors, from the root down, on a fresh tree in
    // which only the deferred items covering the offset are opened (item_at.h). Empty
    // when no item covers it. The handles live until the next parse.
    std::vector<ItemHandle> itemAt(uint32_t offset);

    // The item at `offset` by the same rule, answered on the tree as it stands: the
    // deferred items that cover the offset are opened in it, and what other openings
    // added is passed over as the rule says. Nothing is parsed afresh, so the handles a
    // view holds (the window's tree) stay valid. Null when no item covers the offset.
    ItemHandle itemAtInPlace(uint32_t offset);

    // The value of a field, as text, from its reserved word and its bytes; empty when
    // the plug-in gives fields no type. Seam: field_value.h's rule is called here.
    std::string valueOf(ItemHandle item) const;

    // ---- going through every tag ----

    // Calls `visit` for every top-level tag in order, once every deferred item below
    // it is open. Tags are opened a batch at a time; between batches the movie is
    // parsed afresh, so handles live only until `visit` returns.
    void forEachTagOpened(const std::function<void(ItemHandle tag)>& visit);

private:
    void countWalk();

    IParseEngine* engine_;
    Movie& movie_;
    ModelSettings settings_;
    Progress& progress_;
    swf::TagWalk walk_;
    Shortfall shortfall_;
    uint64_t items_ = 0;
    bool pristine_ = false; // nothing opened since the last parse
    std::set<ItemHandle> opened_;
    std::set<uint64_t> checked_; // data items whose decoding was checked, by start
};

// The children of an item, asked for in one pass.
std::vector<ItemHandle> childrenOf(IParseEngine* engine, ItemHandle item);

} // namespace vizmora
