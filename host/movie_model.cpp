/*
 * Keeps the engine's tree of one movie and opens its deferred items on demand. The constructor
 * first walks the tag headers itself, which fixes how many bytes the engine gets and how many
 * items to expect. parse() hands those bytes to the engine and resets what was opened; open()
 * parses a deferred item once, counts the items it added, and runs the checks once for each data
 * start. itemAt, itemAtInPlace and forEachTagOpened open items while they search or visit, and
 * pristine_ tells whether the tree still is a fresh parse.
 */
#include "movie_model.h"

#include <algorithm>

#include "engine_tree.h"
#include "item_at.h"
#include "movie_checks.h"

namespace vizmora {
namespace {

// Parent links come from the engine; a chain longer than this is no tree.
const size_t kLongestChain = 1 << 16;
// Openings in one batch: the tree of the batch stays small beside the walk's own.
const uint64_t kSmallestBatch = 1 << 17;

// Both ends are inclusive.
bool covers(ItemHandle item, uint32_t offset) { return item->start <= offset && offset <= item->end; }

// The top item is counted too.
size_t subtreeSize(IParseEngine* engine, ItemHandle top) {
    size_t size = 0;
    walkPreOrder(engine, top, [&](ItemHandle, int) {
        ++size;
        return true;
    });
    return size;
}

} // namespace

std::vector<ItemHandle> childrenOf(IParseEngine* engine, ItemHandle item) {
    std::vector<ItemHandle> children;
    // A null item has no children.
    int32_t count = item ? childCount(engine, item) : 0;
    children.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (ItemHandle child = childAt(engine, item, i)) children.push_back(child);
    return children;
}

MovieModel::MovieModel(IParseEngine* engine, Movie& movie, const ModelSettings& settings, Progress& progress)
    : engine_(engine), movie_(movie), settings_(settings), progress_(progress) {
    countWalk();
}

void MovieModel::countWalk() {
    const std::vector<uint8_t>& bytes = movie_.parsed();
    // The tags can be read only for SWF, and not when a compressed movie is shown raw, because its
    // tags are still compressed.
    bool tagsReadable = settings_.swf && !(settings_.raw && movie_.compression != Compression::None);
    if (!tagsReadable) {
        // Without a walk, the whole file goes to the engine.
        walk_.shownSize = bytes.size();
        return;
    }
    walk_ = swf::walkTags(bytes, bytes.size(), settings_.itemLimit);
    // With upToEnd, the tags are walked again with the End tag's end as the size, so the bytes
    // after End are not part of the walk.
    if (settings_.upToEnd && walk_.hasEnd && walk_.afterEnd < walk_.shownSize)
        walk_ = swf::walkTags(bytes, walk_.afterEnd, settings_.itemLimit);
    shortfall_.cut = walk_.cut;
    shortfall_.firstLeftOut = walk_.firstLeftOut;
}

bool MovieModel::parse() {
    const std::vector<uint8_t>& bytes = movie_.parsed();
    // Only shownSize bytes are handed to the engine.
    engine_->SetData(bytes.data(), static_cast<uint32_t>(walk_.shownSize));
    if (engine_->SetFileType(settings_.fileType.c_str()) != S_OK) return false;
    // Cleared because the parse builds a new tree.
    opened_.clear();
    if (engine_->Parse() != S_OK) return false;
    // The count starts again from the walk's items, and pristine_ marks a tree with nothing opened
    // since the parse.
    items_ = walk_.items;
    pristine_ = true;
    return true;
}

ItemHandle MovieModel::root() const { return rootOf(engine_); }

ItemHandle MovieModel::tagList() const {
    ItemHandle top = root();
    return top ? childNamed(engine_, top, swf::kTagsLabel) : nullptr;
}

size_t MovieModel::open(ItemHandle item, bool counted) {
    // Returns 0 for items that are not deferred and for items already opened.
    if (item->deferred != 1 || opened_.count(item)) return 0;
    if (counted && !hasRoom()) {
        ItemHandle tag = item->parent ? item->parent : item;
        // The tag is recorded as left closed, not opened.
        noteClosed(1, tag->start, tag->name);
        return 0;
    }
    opened_.insert(item);
    pristine_ = false;
    engine_->ParseDeferred(item);
    progress_.tagOpened(item->start, movie_.parsed().size());
    // The opened item itself is not counted; an opening without children adds 0.
    size_t added = childCount(engine_, item) ? subtreeSize(engine_, item) - 1 : 0;
    items_ += added;
    // checked_ is keyed by start, so a tag opened again after a new parse is not checked twice.
    if (settings_.swf && checked_.insert(item->start).second) checkOpened(engine_, movie_, item);
    return added;
}

void MovieModel::noteClosed(uint64_t count, uint64_t tagStart, const std::string& tag) {
    if (count == 0) return;
    // The first tag left closed is remembered for the report.
    if (shortfall_.closed == 0) {
        shortfall_.firstClosedAt = tagStart;
        shortfall_.firstClosedName = tag;
    }
    shortfall_.closed += count;
}

std::vector<ItemHandle> MovieModel::itemAt(uint32_t offset) {
    std::vector<ItemHandle> chain;
    // A tree already changed by openings is replaced by a fresh parse first; an empty chain means
    // the parse failed.
    if (!pristine_ && !parse()) return chain;
    ItemHandle deepest = nullptr;
    int deepestLevel = -1;
    // Descends only through items covering the offset and opens the deferred ones on the way.
    walkPreOrder(engine_, root(), [&](ItemHandle item, int depth) {
        if (!covers(item, offset)) return false;
        open(item, false);
        if (depth > deepestLevel) {
            deepest = item;
            deepestLevel = depth;
        }
        return true;
    });
    ItemHandle leaf = nullptr;
    engine_->FindItemAt(offset, &leaf);
    // The engine's own answer wins; the deepest covering item is the fallback.
    if (!leaf) leaf = deepest;
    // The length cap stops a cycle of parent links from looping forever.
    for (ItemHandle item = leaf; item && chain.size() < kLongestChain; item = item->parent) chain.push_back(item);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

ItemHandle MovieModel::itemAtInPlace(uint32_t offset) {
    std::vector<TreeRow> rows;
    std::vector<ItemHandle> handles;
    std::vector<bool> reached; // by depth: the descent through covering items came here
    walkPreOrder(engine_, root(), [&](ItemHandle item, int depth) {
        // Cutting to `depth` leaves the parent's flag last; depth 0 needs no parent.
        reached.resize(static_cast<size_t>(depth));
        bool here = (depth == 0 || reached.back()) && covers(item, offset);
        reached.push_back(here);
        bool deferred = item->deferred == 1;
        if (deferred && here) open(item, false);
        rows.push_back({static_cast<uint32_t>(depth), item->start, item->end, deferred});
        handles.push_back(item);
        // What an opening that does not cover the offset added is not in the rule's tree.
        return !deferred || here;
    });
    // rows and handles are filled in step, so the index found in rows also picks the handle; a
    // negative index means nothing covers the offset.
    int64_t index = vizmora::itemAt(rows, offset);
    return index < 0 ? nullptr : handles[static_cast<size_t>(index)];
}

std::string MovieModel::valueOf(ItemHandle) const {
    // The field value rule (host/field_value.h: a field's type and bits from its
    // reserved word, read from its bytes) plugs in here; until then the host shows
    // bytes only, through item_lines.
    return std::string();
}

void MovieModel::forEachTagOpened(const std::function<void(ItemHandle tag)>& visit) {
    // At least 131072 items per batch, or a quarter of the walk's items; a walk of 1,000,000 items
    // gives 250,000.
    uint64_t batchLimit = std::max<uint64_t>(kSmallestBatch, walk_.items / 4);
    size_t next = 0;
    for (;;) {
        // The list is fetched again each round because parse() builds a new tree; `next` carries
        // on from where the last batch stopped.
        std::vector<ItemHandle> tags = childrenOf(engine_, tagList());
        uint64_t batch = 0;
        // A started tag is always opened in full, so a batch can pass the limit by one tag's
        // openings.
        for (; next < tags.size() && batch < batchLimit; ++next) {
            walkPreOrder(engine_, tags[next], [&](ItemHandle item, int) {
                batch += open(item, false);
                return true;
            });
            visit(tags[next]);
        }
        // Each batch ends with a new parse, which drops the opened items; a failed parse ends the
        // visit.
        if (next >= tags.size() || !parse()) return;
    }
}

} // namespace vizmora
