#include "movie_checks.h"

#include <algorithm>
#include <cstring>

#include "engine_tree.h"
#include "little_endian.h"

namespace vizmora {
namespace {

const char kBudgetLabel[] = "Too many items: decoding stops here";
const uint32_t kEndTag = 0;
const uint32_t kDefineSprite = 39;

// Decoders that stop before their tag's data ends by design: what follows is a payload
// or a record list that gets no items.
const uint32_t kStopsEarly[] = {
    6, 8, 20, 21, 35, 36, // bitmap payloads
    14, 18, 45,           // sound payloads
    15,                   // StartSound's sound info
    26,                   // PlaceObject2's clip action records
    34,                   // DefineButton2's action lists
    46,                   // DefineMorphShape after its head
};

bool stopsEarlyByDesign(uint32_t code) {
    return std::find(std::begin(kStopsEarly), std::end(kStopsEarly), code) != std::end(kStopsEarly);
}

std::string bytesText(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// One past the last byte an item covers; an empty range covers nothing after its start.
uint64_t extentOf(ItemHandle item) { return item->end >= item->start ? uint64_t{item->end} + 1 : item->start; }

std::string tagName(ItemHandle data) { return data->parent ? data->parent->name : "tag"; }

void checkDecodedExtent(IParseEngine* engine, Movie& movie, ItemHandle data, uint32_t code) {
    int32_t count = childCount(engine, data);
    if (count == 0) return;
    // Children come in order, so the furthest byte lies on some child or on the chain
    // of last children below the last one.
    uint64_t reached = 0;
    for (int32_t i = 0; i < count; ++i)
        if (ItemHandle item = childAt(engine, data, i)) reached = std::max(reached, extentOf(item));
    for (ItemHandle last = childAt(engine, data, count - 1); last;) {
        reached = std::max(reached, extentOf(last));
        int32_t below = childCount(engine, last);
        last = below ? childAt(engine, last, below - 1) : nullptr;
    }
    uint64_t end = extentOf(data);
    uint32_t tagStart = data->parent ? data->parent->start : data->start;
    if (reached > end) {
        movie.warn(tagStart, tagName(data) + ": its decoded fields run " + bytesText(reached - end) +
                                 " past its data");
    } else if (reached < end && end <= movie.parsed().size() && !stopsEarlyByDesign(code)) {
        movie.warn(tagStart, tagName(data) + ": its decoder stops " + bytesText(end - reached) +
                                 " before the end of its data");
    }
}

void checkBudget(IParseEngine* engine, Movie& movie, ItemHandle data) {
    for (ItemHandle item = data; item;) {
        if (std::strcmp(item->name, kBudgetLabel) == 0) {
            movie.warn(item->start, tagName(data) + ": the item budget was reached; decoding stopped here");
            return;
        }
        int32_t count = childCount(engine, item);
        item = count ? childAt(engine, item, count - 1) : nullptr;
    }
}

void checkDecoded(IParseEngine* engine, Movie& movie, ItemHandle data);

void checkSpriteTags(IParseEngine* engine, Movie& movie, ItemHandle data) {
    ItemHandle tags = childNamed(engine, data, "Tags in sprite");
    if (!tags) return;
    int32_t count = childCount(engine, tags);
    for (int32_t i = 0; i < count; ++i) {
        ItemHandle tag = childAt(engine, tags, i);
        ItemHandle nested = tag ? childNamed(engine, tag, "TagData") : nullptr;
        if (nested) checkDecoded(engine, movie, nested);
    }
}

void checkDecoded(IParseEngine* engine, Movie& movie, ItemHandle data) {
    uint32_t code = data->parent ? tagCodeAt(movie.parsed(), data->parent->start) : data->tagCode;
    checkDecodedExtent(engine, movie, data, code);
    if (code == kDefineSprite) checkSpriteTags(engine, movie, data);
}

} // namespace

uint32_t tagCodeAt(const std::vector<uint8_t>& movie, uint32_t offset) {
    return u16At(movie, offset) >> 6;
}

ItemHandle topLevelTags(IParseEngine* engine) {
    ItemHandle root = rootOf(engine);
    return root ? childNamed(engine, root, "Tags") : nullptr;
}

bool checkHeader(Movie& movie, bool raw) {
    const std::vector<uint8_t>& file = movie.file;
    if (file.size() < 8) {
        movie.warn(0, "the file holds " + bytesText(file.size()) + ", fewer than a SWF header's 8");
        return false;
    }
    std::string signature = signatureText(file);
    if (signature != "FWS" && signature != "CWS" && signature != "ZWS") {
        movie.warn(0, "the signature \"" + signature + "\" is not FWS, CWS or ZWS");
        return false;
    }
    if (raw && movie.compression != Compression::None) return true;
    uint32_t declared = u32At(file, 4);
    uint64_t real = movie.parsed().size();
    if (declared != real)
        movie.warn(4, "the header's length field says " + bytesText(declared) + ", the " +
                          (movie.isInflated() ? "inflated movie has " : "file has ") + bytesText(real));
    return true;
}

void checkTags(IParseEngine* engine, Movie& movie) {
    const std::vector<uint8_t>& bytes = movie.parsed();
    ItemHandle tags = topLevelTags(engine);
    int32_t count = tags ? childCount(engine, tags) : 0;
    ItemHandle end = nullptr;
    uint64_t lastEnd = tags ? tags->start : bytes.size();
    for (int32_t i = 0; i < count; ++i) {
        ItemHandle tag = childAt(engine, tags, i);
        if (!tag) continue;
        lastEnd = extentOf(tag);
        // What follows End is reported as trailing bytes, not read as tags.
        if (!end && lastEnd > bytes.size())
            movie.warn(tag->start, std::string(tag->name) + " runs " + bytesText(lastEnd - bytes.size()) +
                                       " past the end of the file");
        if (!end && tagCodeAt(bytes, tag->start) == kEndTag) end = tag;
    }
    if (!end) {
        movie.warn(std::min<uint64_t>(lastEnd, bytes.size()), "no End tag: the tags stop here without one");
    } else if (extentOf(end) < bytes.size()) {
        movie.warn(extentOf(end), bytesText(bytes.size() - extentOf(end)) + " follow the End tag");
    }
}

void checkOpened(IParseEngine* engine, Movie& movie, ItemHandle data) {
    checkDecoded(engine, movie, data);
    checkBudget(engine, movie, data);
}

} // namespace vizmora
