// Compressed movies turned into their uncompressed equivalent, so that the engine sees
// the same tree as for the FWS twin. CWS is zlib after the 8-byte header; ZWS is
// "ZWS", the version byte, a u32 uncompressed length, a u32 compressed length, 5 bytes
// of LZMA properties, then raw LZMA data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "warning.h"

namespace vizmora {

enum class Compression { None, Zlib, Lzma };

// What the first three bytes say: "CWS" is zlib, "ZWS" is LZMA, anything else none.
Compression compressionOf(const uint8_t* data, size_t size);

// A problem met while inflating is a Warning at an offset of the compressed file.

struct InflatedMovie {
    Compression compression = Compression::None;
    // "FWS", the original version byte, the u32 length field set to movie.size(), then
    // the inflated body. Empty when nothing could be inflated or the limit was hit.
    std::vector<uint8_t> movie;
    // A corrupt or cut stream inflates as far as it goes and says so here.
    std::vector<Warning> warnings;
    // The inflated movie would grow beyond the limit: an error, `movie` is empty.
    bool tooLarge = false;
};

// Inflates a CWS or ZWS movie (compressionOf() != None). The declared length never
// drives an allocation; the output grows as the stream yields, up to `maxSize` bytes
// of movie (header included), itself never beyond 0xFFFFFFFF.
InflatedMovie inflateMovie(const uint8_t* data, size_t size, uint64_t maxSize);

} // namespace vizmora
