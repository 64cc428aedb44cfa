/*
 * Builds SWF movies for the inflation tests in three forms: FWS with the body as it is, CWS with a
 * zlib stream, and ZWS with raw LZMA data and its property bytes. Every builder starts from
 * header(), which writes the signature, the version and a little-endian declared length, and then
 * appends the payload. The overloads that take a body declare 8 + body size, the uncompressed FWS
 * length. The overloads that take a stream let the caller declare any length. Both compressors
 * throw std::runtime_error when they fail, so a bad fixture stops the test.
 */
#include "compressed_movies.h"

#include <cstdlib>
#include <stdexcept>

#include <zlib.h>

#include "LzmaEnc.h"

namespace testing_support {
namespace {

// Writes the low byte first, so 0x12345678 becomes 78 56 34 12.
void appendU32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// Gives the 8-byte header; signature must point at three or more characters.
Bytes header(const char* signature, uint8_t version, uint32_t declaredLength) {
    Bytes bytes(signature, signature + 3);
    bytes.push_back(version);
    appendU32(bytes, declaredLength);
    return bytes;
}

// The LZMA SDK callbacks ignore their allocator argument and pass straight to malloc and free.
void* lzmaAlloc(void*, size_t size) { return std::malloc(size); }
void lzmaFree(void*, void* address) { std::free(address); }
ISzAlloc kAllocator = {lzmaAlloc, lzmaFree};

} // namespace

// In each 1000-byte block, bytes 0 to 299 hold the block index, bytes 300 to 599 hold the phase
// cut to 8 bits, and the rest hold the generator's top byte; for example, i = 1350 gives
// uint8_t(350) = 94.
Bytes sampleBody(size_t size) {
    Bytes body(size);
    uint32_t noise = 12345;
    for (size_t i = 0; i < size; ++i) {
        // The generator advances on every byte, so byte i's noise depends only on i and the fixed
        // seed.
        noise = noise * 1103515245u + 12345u;
        size_t phase = i % 1000;
        body[i] = phase < 300 ? uint8_t(i / 1000) : phase < 600 ? uint8_t(phase) : uint8_t(noise >> 24);
    }
    return body;
}

Bytes fwsMovie(uint8_t version, const Bytes& body) {
    Bytes movie = header("FWS", version, uint32_t(8 + body.size()));
    movie.insert(movie.end(), body.begin(), body.end());
    return movie;
}

Bytes zlibStream(const Bytes& bytes) {
    // compressBound is the worst case, so compress2 cannot run out of room; it writes the real
    // length back into size, and resize trims to it.
    uLongf size = compressBound(uLong(bytes.size()));
    Bytes stream(size);
    if (compress2(stream.data(), &size, bytes.data(), uLong(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress the fixture");
    stream.resize(size);
    return stream;
}

Bytes cwsMovieWithStream(uint8_t version, uint32_t declaredLength, const Bytes& stream) {
    Bytes movie = header("CWS", version, declaredLength);
    movie.insert(movie.end(), stream.begin(), stream.end());
    return movie;
}

Bytes cwsMovie(uint8_t version, const Bytes& body) {
    return cwsMovieWithStream(version, uint32_t(8 + body.size()), zlibStream(body));
}

LzmaStream lzmaStream(const Bytes& bytes, bool endMarker) {
    CLzmaEncProps settings;
    LzmaEncProps_Init(&settings);
    // A fixed level, a 64 KiB dictionary and one thread make the same bytes on every run.
    settings.level = 5;
    settings.dictSize = 1 << 16;
    settings.numThreads = 1;
    // Half again the input plus 1024 bytes leaves room for data that does not compress.
    LzmaStream stream{Bytes(LZMA_PROPS_SIZE), Bytes(bytes.size() + bytes.size() / 2 + 1024)};
    SizeT dataSize = stream.data.size(), propertiesSize = LZMA_PROPS_SIZE;
    if (LzmaEncode(stream.data.data(), &dataSize, bytes.data(), bytes.size(), &settings, stream.properties.data(),
                   &propertiesSize, endMarker ? 1 : 0, nullptr, &kAllocator, &kAllocator) != SZ_OK)
        throw std::runtime_error("LZMA could not compress the fixture");
    stream.data.resize(dataSize);
    return stream;
}

Bytes zwsMovie(uint8_t version, uint32_t declaredLength, const LzmaStream& stream) {
    Bytes movie = header("ZWS", version, declaredLength);
    // This length counts stream.data alone, without the 5 property bytes.
    appendU32(movie, uint32_t(stream.data.size()));
    movie.insert(movie.end(), stream.properties.begin(), stream.properties.end());
    movie.insert(movie.end(), stream.data.begin(), stream.data.end());
    return movie;
}

Bytes zwsMovie(uint8_t version, const Bytes& body, bool endMarker) {
    return zwsMovie(version, uint32_t(8 + body.size()), lzmaStream(body, endMarker));
}

} // namespace testing_support
