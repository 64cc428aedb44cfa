// The viewer page: one self-contained HTML file that holds a movie's bytes and its
// whole item tree, with the page's own script and style built into the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "parse_engine.h"

namespace vizmora {

// A warning shown on the page as a link to the byte it names.
struct PageWarning {
    uint64_t offset;
    std::string text;
};

struct PageInput {
    std::string fileName;                // shown as the page's title; its directory is dropped
    const uint8_t* bytes = nullptr;      // the movie the engine parsed (inflated when it was compressed)
    size_t size = 0;
    std::vector<PageWarning> warnings;
    std::vector<std::string> notes;      // e.g. that offsets refer to the inflated movie
    size_t itemLimit = 2000000;          // deferred items stay closed once the tree holds this many
};

// How the tree was opened for the page.
struct PageTree {
    size_t items = 0;    // items on the page
    size_t unopened = 0; // deferred items left closed by the limit
};

// Opens the deferred items of the parsed engine in pre-order while the tree holds
// fewer than the limit's items, then writes the page. Nothing on the page depends on
// the platform, the locale, the time or an address: one input gives one page.
PageTree writeHtmlPage(IParseEngine* engine, const PageInput& input, std::FILE* out);

// The name the page shows for a path: what follows its last '/' or '\'.
std::string baseName(const std::string& path);

// Standard base64 with padding.
std::string base64(const uint8_t* data, size_t size);

} // namespace vizmora
