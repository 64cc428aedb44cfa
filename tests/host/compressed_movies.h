// Builders of CWS and ZWS movies for the inflation tests: the test's own zlib and the
// LZMA SDK encoder make the streams, so a case can pick an end marker, a declared
// length or a cut point that no real writer would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

// A body that compresses but is not trivial: runs, repeats and a pseudo-random part.
Bytes sampleBody(size_t size);

// "FWS", the version, the length field set to the real length, then the body.
Bytes fwsMovie(uint8_t version, const Bytes& body);

// A zlib stream of the bytes, as deflate writes it.
Bytes zlibStream(const Bytes& bytes);

// "CWS", the version, a declared length (by default the real FWS length), then the stream.
Bytes cwsMovie(uint8_t version, const Bytes& body);
Bytes cwsMovieWithStream(uint8_t version, uint32_t declaredLength, const Bytes& stream);

// The 5 property bytes and the raw LZMA data, with or without end marker.
struct LzmaStream {
    Bytes properties;
    Bytes data;
};
LzmaStream lzmaStream(const Bytes& bytes, bool endMarker);

// "ZWS", the version, the declared movie length, the compressed length (of the data
// alone, as real writers count it), the properties, then the data.
Bytes zwsMovie(uint8_t version, uint32_t declaredLength, const LzmaStream& stream);
Bytes zwsMovie(uint8_t version, const Bytes& body, bool endMarker);

} // namespace testing_support
