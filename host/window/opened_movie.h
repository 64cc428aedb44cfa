// The movie that the viewer window shows: read through the host's own readers,
// inflated, parsed by one engine, checked, and opened further as the user explores it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "movie.h"
#include "parse_engine.h"
#include "progress.h"
#include "tree_output.h"

namespace vizmora {

class OpenedMovie {
public:
    // The engine stays the caller's; it must outlive this object.
    explicit OpenedMovie(IParseEngine* engine) : engine_(engine) {}

    // Reads, inflates and parses the file at `path` (absolute, since the engine moves the
    // current directory), shown under `name`. False with `error` when nothing can be
    // shown, a file that is no SWF movie included; the movie shown before is closed.
    bool open(const std::string& path, const std::string& name, uint64_t maxSize, std::string* error);
    void close();

    bool isOpen() const { return opener_ != nullptr; }
    const Movie& movie() const { return movie_; }
    IParseEngine* engine() const { return engine_; }
    ItemHandle root() const;

    // Opens a deferred item, once, and checks what its decoder added.
    void openItem(ItemHandle item);
    // The innermost item at a byte of the movie, opening what covers it, as
    // `vizmora --at` finds it; null outside the movie.
    ItemHandle itemAt(uint32_t offset);
    // The next item after `after` in pre-order (from the top when null), wrapping
    // around, whose label holds `text` without regard to case. Opens every deferred
    // item it passes. Null when no label holds it.
    ItemHandle findLabel(const std::string& text, ItemHandle after);

private:
    IParseEngine* engine_;
    Movie movie_;
    Progress progress_{false};
    std::unique_ptr<Opener> opener_;
};

// The last component of a path or URL, without a URL's query or fragment.
std::string lastComponent(const std::string& pathOrUrl);

} // namespace vizmora
