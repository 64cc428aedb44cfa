/*
 * Turns what is wrong with a movie into warnings on the Movie. checkHeader looks at the file's
 * size, signature and length field. checkTags compares the engine's top-level tags with the host's
 * own walk of tag headers. checkOpened runs after a deferred data item is opened: it compares how
 * far the decoded children reach with the item's own extent, recurses into sprite tags, and looks
 * for the item-budget label.
 */
#include "movie_checks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine_tree.h"
#include "little_endian.h"
#include "movie_model.h"

namespace vizmora {
namespace {

std::string bytesText(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// One past the last byte an item covers; an empty range covers nothing after its start.
uint64_t extentOf(ItemHandle item) { return item->end >= item->start ? uint64_t{item->end} + 1 : item->start; }

// The data item's parent is its tag; without a parent the word "tag" names it.
std::string tagName(ItemHandle data) { return data->parent ? data->parent->name : "tag"; }

uint32_t tagCodeOf(const Movie& movie, ItemHandle data) {
    // With a parent, the code is read from the tag header at the parent's start in the parsed
    // bytes; otherwise the item's own tagCode is used.
    return data->parent ? swf::tagHeaderAt(movie.parsed(), data->parent->start).code : data->tagCode;
}

void checkDecodedExtent(IParseEngine* engine, Movie& movie, ItemHandle data, uint32_t code) {
    std::vector<ItemHandle> children = childrenOf(engine, data);
    // Nothing was decoded, so there is no extent to compare.
    if (children.empty()) return;
    // Children come in order, so the furthest byte lies on some child or on the chain
    // of last children below the last one.
    uint64_t reached = 0;
    for (ItemHandle item : children) reached = std::max(reached, extentOf(item));
    // Descends through the last child at each level. For example, a last child ending at 40 whose
    // own last child ends at 44 gives reached 45.
    for (ItemHandle last = children.back(); last;) {
        reached = std::max(reached, extentOf(last));
        int32_t below = childCount(engine, last);
        last = below ? childAt(engine, last, below - 1) : nullptr;
    }
    uint64_t end = extentOf(data);
    // Warnings point at the tag's header, not at its data.
    uint32_t tagStart = data->parent ? data->parent->start : data->start;
    // For example, data covering 10..29 has end 30; children reaching 34 give "run 4 bytes past
    // its data".
    if (reached > end) {
        movie.warn(tagStart, tagName(data) + ": its decoded fields run " + bytesText(reached - end) +
                                 " past its data");
    } else if (reached < end && end <= movie.parsed().size() && !swf::stopsEarlyByDesign(code)) {
        movie.warn(tagStart, tagName(data) + ": its decoder stops " + bytesText(end - reached) +
                                 " before the end of its data");
    }
}

void checkBudget(IParseEngine* engine, Movie& movie, ItemHandle data) {
    for (ItemHandle item = data; item;) {
        // The budget label is looked for only along the chain of last children.
        if (std::strcmp(item->name, swf::kBudgetLabel) == 0) {
            movie.warn(item->start, tagName(data) + ": the item budget was reached; decoding stopped here");
            return;
        }
        int32_t count = childCount(engine, item);
        item = count ? childAt(engine, item, count - 1) : nullptr;
    }
}

// checkDecoded and checkSpriteTags call each other, so a sprite nested in a sprite is checked too.
void checkDecoded(IParseEngine* engine, Movie& movie, ItemHandle data);

// The nested tags are asked for in one pass before any is looked into, so that a
// sprite of many tags costs what as many top-level tags cost.
void checkSpriteTags(IParseEngine* engine, Movie& movie, ItemHandle data) {
    // childNamed may find no list; childrenOf then gives no tags.
    ItemHandle tags = childNamed(engine, data, swf::kSpriteTagsLabel);
    for (ItemHandle tag : childrenOf(engine, tags))
        if (ItemHandle nested = childNamed(engine, tag, swf::kTagDataLabel)) checkDecoded(engine, movie, nested);
}

void checkDecoded(IParseEngine* engine, Movie& movie, ItemHandle data) {
    uint32_t code = tagCodeOf(movie, data);
    checkDecodedExtent(engine, movie, data, code);
    if (code == swf::kDefineSprite) checkSpriteTags(engine, movie, data);
}

} // namespace

bool checkHeader(Movie& movie, bool raw) {
    const std::vector<uint8_t>& file = movie.file;
    // Fewer than 8 bytes cannot hold the signature, version and length field.
    if (file.size() < 8) {
        movie.warn(0, "the file holds " + bytesText(file.size()) + ", fewer than a SWF header's 8");
        return false;
    }
    if (swf::signatureOf(file) == swf::Signature::None) {
        movie.warn(0, "the signature \"" + signatureText(file) + "\" is not FWS, CWS or ZWS");
        return false;
    }
    // A raw compressed file's length field counts inflated bytes that are not there, so it is not
    // compared.
    if (raw && movie.compression != Compression::None) return true;
    // Little-endian u32 at offset 4, compared with the bytes the engine parses.
    uint32_t declared = u32At(file, 4);
    uint64_t real = movie.parsed().size();
    if (declared != real)
        movie.warn(4, "the header's length field says " + bytesText(declared) + ", the " +
                          (movie.isInflated() ? "inflated movie has " : "file has ") + bytesText(real));
    return true;
}

void checkTags(IParseEngine* engine, ItemHandle tags, const swf::TagWalk& walk, Movie& movie) {
    const std::vector<uint8_t>& bytes = movie.parsed();
    // Starts at the tag list's start, or at the end of the bytes when there is no list, so the
    // no-End warning has a place even without tags.
    uint64_t lastEnd = tags ? tags->start : bytes.size();
    for (ItemHandle tag : childrenOf(engine, tags)) {
        // Follows the extent of the last tag visited.
        lastEnd = extentOf(tag);
        if (lastEnd > bytes.size())
            movie.warn(tag->start, std::string(tag->name) + " runs " + bytesText(lastEnd - bytes.size()) +
                                       " past the end of the file");
        // What follows End is reported as trailing bytes, not read as tags.
        if (walk.hasEnd && tag->start == walk.endTagAt) break;
    }
    if (walk.hasEnd) {
        // For example, afterEnd 100 in 108 bytes gives "8 bytes follow the End tag".
        if (walk.afterEnd < bytes.size())
            movie.warn(walk.afterEnd, bytesText(bytes.size() - walk.afterEnd) + " follow the End tag");
    } else if (!walk.cut) {
        // The clamp keeps the offset inside the movie when the last tag ran past its end.
        movie.warn(std::min<uint64_t>(lastEnd, bytes.size()), "no End tag: the tags stop here without one");
    }
}

void checkOpened(IParseEngine* engine, Movie& movie, ItemHandle data) {
    checkDecoded(engine, movie, data);
    checkBudget(engine, movie, data);
}

} // namespace vizmora
