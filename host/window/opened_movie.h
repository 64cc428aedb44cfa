// The movie that the viewer window shows: read through the host's own readers,
// inflated, and held in the host's model of an opened movie (movie_model.h), which
// parses it, checks it and opens it further as the user explores it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "movie.h"
#include "movie_model.h"
#include "parse_engine.h"
#include "progress.h"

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

    bool isOpen() const { return model_ != nullptr; }
    const Movie& movie() const { return movie_; }
    IParseEngine* engine() const { return engine_; }
    ItemHandle root() const;
    // The top-level tag list, or null.
    ItemHandle tagList() const;

    // Opens a deferred item, once, and checks what its decoder added.
    void openItem(ItemHandle item);
    // The item at a byte of the movie by the rule `vizmora --at` answers by, opening
    // what covers it in the tree shown; null outside the movie.
    ItemHandle itemAt(uint32_t offset);
    // The next item after `after` in pre-order (from the top when null), wrapping
    // around, whose label holds `text` without regard to case. Opens every deferred
    // item it passes. Null when no label holds it.
    ItemHandle findLabel(const std::string& text, ItemHandle after);

private:
    IParseEngine* engine_;
    Movie movie_;
    Progress progress_{false};
    std::unique_ptr<MovieModel> model_;
};

// The last component of a path or URL, without a URL's query or fragment.
std::string lastComponent(const std::string& pathOrUrl);

} // namespace vizmora
