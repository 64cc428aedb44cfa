// The viewer page: one self-contained HTML file that holds a movie's bytes and its
// whole item tree, with the page's own script and style built into the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "parse_engine.h"
#include "warning.h"

namespace vizmora {

// A warning shown on the page as a link to the byte it names; an offset of the
// compressed file (`inFile`) has no byte on the page and is shown without a link.
using PageWarning = Warning;

struct PageInput {
    std::string fileName;                // shown as the page's title; its directory is dropped
    const uint8_t* bytes = nullptr;      // the movie the engine parsed (inflated when it was compressed)
    size_t size = 0;
    std::vector<PageWarning> warnings;
    std::vector<std::string> notes;      // e.g. that offsets refer to the inflated movie
    size_t itemLimit = 2000000;          // deferred items stay closed once the tree holds this many
};

// The tree as the page stores it: one column per field, one row per item in pre-order.
struct PageTree {
    std::vector<uint32_t> starts, ends, labelIds, tagCodes, depthFlags;
    std::vector<uint32_t> reserved; // each item's reserved word: its field's type and bits
    std::string labels; // each distinct label once: a length byte, then its bytes
    std::unordered_map<std::string, uint32_t> labelIndex;
    size_t limit = 0;
    size_t unopened = 0; // deferred items left closed by the limit

    size_t items() const { return starts.size(); }
};

// Whether row `i` is a deferred item that the limit left closed.
bool isClosedRow(const PageTree& tree, size_t i);

// Opens an item that the engine marks deferred; the host's opener also checks what the
// decoder added.
using OpenItem = std::function<void(ItemHandle)>;

// Walks the parsed engine's tree in pre-order, opening each deferred item when it is
// reached while the tree holds fewer than `limit` items: the tree --json --expand prints.
PageTree openPageTree(IParseEngine* engine, size_t limit, const OpenItem& open);

// Writes the page of an opened tree. Nothing on the page depends on the platform, the
// locale, the time or an address: one input gives one page.
void writeHtmlPage(const PageTree& tree, const PageInput& input, std::FILE* out);

// Both steps, each deferred item opened by the engine alone.
PageTree writeHtmlPage(IParseEngine* engine, const PageInput& input, std::FILE* out);

// The name the page shows for a path: what follows its last '/' or '\'.
std::string baseName(const std::string& path);

// Standard base64 with padding.
std::string base64(const uint8_t* data, size_t size);

} // namespace vizmora
