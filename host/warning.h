// The one kind of warning the host gathers about a movie, from inflating it to checking
// its tags, and that every view shows.
#pragma once

#include <cstdint>
#include <string>

namespace vizmora {

// A problem in a movie that does not stop the work. `offset` is a byte of the movie
// the engine parsed, or of the file as read when `inFile` is set (inflation problems):
// such an offset has no byte in the views of the inflated movie.
struct Warning {
    uint64_t offset = 0;
    std::string text;
    bool inFile = false;
};

} // namespace vizmora
