// Inflation of CWS (zlib) and ZWS (LZMA) movies into their FWS equivalent. Both paths
// write into one growing buffer that never trusts a length field of the file: it
// starts small, doubles as the stream yields, and stops one byte past the limit.
#include "movie_inflate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <zlib.h>

#include "LzmaDec.h"

namespace vizmora {
namespace {

constexpr size_t kHeaderSize = 8;      // signature, version, u32 file length
constexpr size_t kZwsHeaderSize = 17;  // the above, u32 compressed length, 5 property bytes
constexpr size_t kZwsPropertiesAt = 12;
constexpr uint64_t kLargestMovie = 0xFFFFFFFF; // the engine's offsets are 32-bit
constexpr uint64_t kSmallestFirstCapacity = 64 * 1024;
constexpr uint64_t kLargestFirstCapacity = 64 * 1024 * 1024;

uint32_t readU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeU32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// The movie being inflated: an FWS header, then the body as the decoder writes it.
// `grow()` doubles the buffer but never beyond the limit plus one byte, so that the
// first byte too many is seen and the stream stops there instead of being inflated to
// its end. The buffer is plain memory grown by realloc: a large block grows in place
// without being copied or cleared, and only the finished movie is copied out once.
class MovieBuffer {
public:
    // The first guess: four times the compressed size, within bounds.
    MovieBuffer(uint8_t version, uint64_t limit, size_t compressedSize) : limit_(limit) {
        uint64_t first = std::clamp<uint64_t>(uint64_t(compressedSize) * 4, kSmallestFirstCapacity, kLargestFirstCapacity);
        capacity_ = size_t(std::min<uint64_t>(first, cap()));
        bytes_ = static_cast<uint8_t*>(std::malloc(capacity_));
        if (!bytes_) throw std::bad_alloc();
        std::memcpy(bytes_, "FWS", 3);
        bytes_[3] = version;
    }
    ~MovieBuffer() { std::free(bytes_); }
    MovieBuffer(const MovieBuffer&) = delete;
    MovieBuffer& operator=(const MovieBuffer&) = delete;

    uint8_t* body() { return bytes_ + kHeaderSize; }
    size_t bodyCapacity() const { return capacity_ - kHeaderSize; }
    size_t bodySize() const { return bodySize_; }
    void setBodySize(size_t size) { bodySize_ = size; }
    bool overLimit() const { return kHeaderSize + uint64_t(bodySize_) > limit_; }

    // False when the buffer may not grow further: it holds the limit plus one byte,
    // or memory ran out (then `outOfMemory()` says so).
    bool grow() {
        // Straight to the limit plus one once doubling reaches the limit, so that the
        // largest buffer is never moved again just to add that one byte.
        uint64_t next = uint64_t(capacity_) * 2;
        if (next >= limit_) next = cap();
        if (next <= capacity_) return false;
        void* grown = next <= std::numeric_limits<size_t>::max() / 2 ? std::realloc(bytes_, size_t(next)) : nullptr;
        if (!grown) {
            outOfMemory_ = true;
            return false;
        }
        bytes_ = static_cast<uint8_t*>(grown);
        capacity_ = size_t(next);
        return true;
    }
    bool outOfMemory() const { return outOfMemory_; }

    // The finished movie: the length field set to its real size. Empty when there is
    // no body or the limit was passed.
    std::vector<uint8_t> finish() {
        if (bodySize_ == 0 || overLimit()) return {};
        writeU32(bytes_ + 4, uint32_t(kHeaderSize + bodySize_));
        return std::vector<uint8_t>(bytes_, bytes_ + kHeaderSize + bodySize_);
    }

private:
    uint64_t cap() const { return std::max<uint64_t>(limit_ + 1, kHeaderSize + 1); }

    uint64_t limit_;
    uint8_t* bytes_ = nullptr;
    size_t capacity_ = 0;
    size_t bodySize_ = 0;
    bool outOfMemory_ = false;
};

struct Inflation {
    InflatedMovie result;

    void warn(uint64_t offset, std::string text) { result.warnings.push_back({offset, std::move(text), true}); }
};

// Sets tooLarge when the body ran past the limit or the memory for it ran out.
void settle(Inflation& inflation, MovieBuffer& movie, uint64_t inputEnd) {
    if (movie.outOfMemory()) {
        inflation.warn(inputEnd, "out of memory after " + std::to_string(movie.bodySize()) + " bytes of movie");
    }
    inflation.result.tooLarge = movie.overLimit() || movie.outOfMemory();
    inflation.result.movie = inflation.result.tooLarge ? std::vector<uint8_t>() : movie.finish();
    if (inflation.result.movie.empty() && !inflation.result.tooLarge && inflation.result.warnings.empty()) {
        inflation.warn(inputEnd, "the compressed stream holds no movie data");
    }
}

// ---- CWS: a zlib stream after the 8-byte header ----

std::string zlibProblem(const z_stream& stream, int status) {
    if (status == Z_NEED_DICT) return "zlib stream corrupt: it asks for a preset dictionary";
    if (status == Z_MEM_ERROR) return "zlib ran out of memory";
    return std::string("zlib stream corrupt: ") + (stream.msg ? stream.msg : "invalid data");
}

// zlib's inflation state, released on every path.
struct ZlibInflater {
    z_stream stream{};
    bool opened = inflateInit(&stream) == Z_OK;

    ZlibInflater() = default;
    ~ZlibInflater() {
        if (opened) inflateEnd(&stream);
    }
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;
};

void inflateZlib(Inflation& inflation, const uint8_t* data, size_t size, MovieBuffer& movie) {
    ZlibInflater inflater;
    if (!inflater.opened) {
        inflation.warn(kHeaderSize, "zlib could not start");
        return;
    }
    z_stream& stream = inflater.stream;
    // zlib counts in uInt: feed the input in pieces that fit.
    const uint8_t* input = data + kHeaderSize;
    size_t inputLeft = size - kHeaderSize;
    int status = Z_OK;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.next_in = const_cast<Bytef*>(input);
            stream.avail_in = uInt(std::min<size_t>(inputLeft, 1u << 30));
            input += stream.avail_in;
            inputLeft -= stream.avail_in;
        }
        if (movie.bodySize() == movie.bodyCapacity() && !movie.grow()) break;
        size_t room = std::min<size_t>(movie.bodyCapacity() - movie.bodySize(), 1u << 30);
        stream.next_out = movie.body() + movie.bodySize();
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        movie.setBodySize(movie.bodySize() + (room - stream.avail_out));
        if (status == Z_STREAM_END || movie.overLimit()) break;
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0) break; // the input ran out
        if (status != Z_OK && status != Z_BUF_ERROR) break;
    }
    uint64_t consumed = kHeaderSize + uint64_t(input - (data + kHeaderSize)) - stream.avail_in;
    if (status == Z_STREAM_END && consumed < size) {
        inflation.warn(consumed, std::to_string(size - consumed) + " bytes after the end of the zlib stream");
    } else if (!movie.overLimit() && !movie.outOfMemory()) {
        if (status == Z_BUF_ERROR || status == Z_OK) {
            inflation.warn(size, "zlib stream cut off after " + std::to_string(movie.bodySize()) + " bytes of movie");
        } else if (status != Z_STREAM_END) {
            inflation.warn(consumed, zlibProblem(stream, status));
        }
    }
}

// ---- ZWS: LZMA data after a 17-byte header ----

void* lzmaAlloc(void*, size_t size) { return std::malloc(size); }
void lzmaFree(void*, void* address) { std::free(address); }
ISzAlloc kLzmaAllocator = {lzmaAlloc, lzmaFree};

// The LZMA decoder's probability tables, released on every path.
struct LzmaDecoder {
    CLzmaDec state;
    SRes opened;

    explicit LzmaDecoder(const uint8_t* properties) {
        LzmaDec_Construct(&state);
        opened = LzmaDec_AllocateProbs(&state, properties, LZMA_PROPS_SIZE, &kLzmaAllocator);
        if (opened == SZ_OK) LzmaDec_Init(&state);
    }
    ~LzmaDecoder() {
        if (opened == SZ_OK) LzmaDec_FreeProbs(&state, &kLzmaAllocator);
    }
    LzmaDecoder(const LzmaDecoder&) = delete;
    LzmaDecoder& operator=(const LzmaDecoder&) = delete;
};

// On corrupt data the decoder drops all it wrote in that call, so it is called for a
// few kilobytes at a time: a corrupt stream still yields everything up to its last step.
constexpr SizeT kLzmaStep = 4096;

// The whole movie buffer is the decoder's dictionary, so no window of the size the
// properties ask for is ever allocated; the buffer only moves when it grows, and the
// decoder's position in it stays the same.
void inflateLzma(Inflation& inflation, const uint8_t* data, size_t size, MovieBuffer& movie) {
    LzmaDecoder decoder(data + kZwsPropertiesAt);
    if (decoder.opened != SZ_OK) {
        inflation.warn(kZwsPropertiesAt, "LZMA properties not supported");
        return;
    }
    CLzmaDec& state = decoder.state;
    const uint8_t* input = data + kZwsHeaderSize;
    size_t inputLeft = size - kZwsHeaderSize;
    SRes result = SZ_OK;
    ELzmaStatus status = LZMA_STATUS_NOT_FINISHED;
    for (;;) {
        if (state.dicPos == movie.bodyCapacity() && !movie.grow()) break;
        state.dic = movie.body();
        state.dicBufSize = movie.bodyCapacity();
        SizeT used = inputLeft;
        SizeT stepEnd = std::min<SizeT>(state.dicBufSize, state.dicPos + kLzmaStep);
        result = LzmaDec_DecodeToDic(&state, stepEnd, input, &used, LZMA_FINISH_ANY, &status);
        input += used;
        inputLeft -= used;
        movie.setBodySize(state.dicPos);
        if (result != SZ_OK || status == LZMA_STATUS_FINISHED_WITH_MARK || movie.overLimit()) break;
        // A full buffer is never the end, even when the decoder guesses it might be:
        // only the end marker or running out of input ends the stream.
        if (status == LZMA_STATUS_NEEDS_MORE_INPUT) break;
    }
    if (status == LZMA_STATUS_FINISHED_WITH_MARK && inputLeft > 0) {
        inflation.warn(size - inputLeft, std::to_string(inputLeft) + " bytes after the end of the LZMA stream");
    }
    if (movie.overLimit() || movie.outOfMemory() || status == LZMA_STATUS_FINISHED_WITH_MARK) return;

    // A stream without end marker stops at the declared length; decoding past it reads
    // the range coder's last bytes as symbols, so whatever came out beyond is dropped.
    // A stream whose end marker was cut off looks just the same, but then the data is
    // shorter than the header's compressed length (which real writers count without
    // the property bytes).
    uint32_t declared = readU32(data + 4);
    if (declared >= kHeaderSize && movie.bodySize() >= declared - kHeaderSize) {
        movie.setBodySize(declared - kHeaderSize);
        uint32_t compressedLength = readU32(data + 8);
        if (size - kZwsHeaderSize < compressedLength) {
            inflation.warn(size, "LZMA stream cut off: " + std::to_string(size - kZwsHeaderSize) + " of the " +
                                     std::to_string(compressedLength) + " bytes its header announces");
        }
        return;
    }
    uint64_t consumed = uint64_t(input - data);
    if (result != SZ_OK) {
        inflation.warn(consumed, "LZMA stream corrupt after " + std::to_string(movie.bodySize()) + " bytes of movie");
    } else {
        inflation.warn(size, "LZMA stream cut off after " + std::to_string(movie.bodySize()) + " bytes of movie");
    }
}

} // namespace

Compression compressionOf(const uint8_t* data, size_t size) {
    if (!data || size < 3 || data[1] != 'W' || data[2] != 'S') return Compression::None;
    if (data[0] == 'C') return Compression::Zlib;
    if (data[0] == 'Z') return Compression::Lzma;
    return Compression::None;
}

InflatedMovie inflateMovie(const uint8_t* data, size_t size, uint64_t maxSize) {
    Inflation inflation;
    inflation.result.compression = compressionOf(data, size);
    if (inflation.result.compression == Compression::None) {
        inflation.warn(0, "not a CWS or ZWS movie");
        return std::move(inflation.result);
    }
    bool zlib = inflation.result.compression == Compression::Zlib;
    size_t headerSize = zlib ? kHeaderSize : kZwsHeaderSize;
    if (size < headerSize) {
        inflation.warn(size, "header cut off after " + std::to_string(size) + " of " + std::to_string(headerSize) + " bytes");
        return std::move(inflation.result);
    }
    try {
        MovieBuffer movie(data[3], std::min(maxSize, kLargestMovie), size);
        if (zlib) {
            inflateZlib(inflation, data, size, movie);
        } else {
            inflateLzma(inflation, data, size, movie);
        }
        settle(inflation, movie, size);
    } catch (const std::bad_alloc&) {
        inflation.result.movie.clear();
        inflation.result.tooLarge = true;
        inflation.warn(size, "out of memory");
    }
    return std::move(inflation.result);
}

} // namespace vizmora
