// Compressed movies inflated into their FWS equivalent: real movies against their
// inflated twins, then broken, cut and oversized streams with their defined outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "compressed_movies.h"
#include "corpus.h"
#include "movie_inflate.h"

namespace {

using testing_support::Bytes;
using vizmora::Compression;
using vizmora::InflatedMovie;
using vizmora::inflateMovie;

// The default limit is 2^30 = 1073741824 bytes, far above any test movie, so only the cases that
// set their own limit ever reach it.
constexpr uint64_t kOneGiB = uint64_t(1) << 30;

// Passes the buffer as pointer and size, so every test inflates exactly the bytes it built;
// `limit` caps the size of the inflated movie.
vizmora::InflatedMovie inflate(const Bytes& bytes, uint64_t limit = kOneGiB) {
    return inflateMovie(bytes.data(), bytes.size(), limit);
}

// Reads bytes 4 to 7 as a little-endian 32-bit length and needs at least 8 bytes. For example,
// bytes 0x33 0 0 0 give 51. The top byte is widened to uint32_t before its shift by 24, so a byte
// of 0x80 or more lands in bit 31 of an unsigned value.
uint32_t lengthField(const Bytes& movie) {
    return movie[4] | movie[5] << 8 | movie[6] << 16 | uint32_t(movie[7]) << 24;
}

// Builds a one-line summary for failure messages, such as "0 bytes, too large" or "20008 bytes; at
// 17: ...", with every warning in order.
std::string describe(const InflatedMovie& result) {
    std::string text = std::to_string(result.movie.size()) + " bytes" + (result.tooLarge ? ", too large" : "");
    for (const auto& warning : result.warnings) text += "; at " + std::to_string(warning.offset) + ": " + warning.text;
    return text;
}

// What every inflation promises, whatever the input.
void expectWellFormed(const InflatedMovie& result, const Bytes& input, uint64_t limit) {
    // A result marked too large must carry no movie, whatever else it says.
    if (result.tooLarge) {
        EXPECT_TRUE(result.movie.empty());
    }
    // An empty movie ends the checks here, so `input[3]` below is read only when a movie came out.
    if (result.movie.empty()) {
        EXPECT_TRUE(result.tooLarge || !result.warnings.empty()) << "an empty movie always says why";
        return;
    }
    // A non-empty movie holds the 8-byte header and at least one body byte. The ASSERT stops the
    // test before memcmp or the length read could run past a shorter one.
    ASSERT_GE(result.movie.size(), 9u);
    EXPECT_EQ(std::memcmp(result.movie.data(), "FWS", 3), 0);
    EXPECT_EQ(result.movie[3], input[3]);
    // The length field must be rewritten to the real size, not copied from the input header.
    EXPECT_EQ(lengthField(result.movie), result.movie.size());
    EXPECT_LE(result.movie.size(), limit);
    for (const auto& warning : result.warnings) EXPECT_LE(warning.offset, input.size()) << warning.text;
}

// The twin of "a/b.swf" is "a/b.fws.swf": the last 4 characters are dropped without checking that
// they are ".swf". The path map is built once, on the first call, from the elements of
// corpusFiles().
const testing_support::CorpusFile* twinOf(const testing_support::CorpusFile& file) {
    static const std::map<std::string, const testing_support::CorpusFile*> byPath = [] {
        std::map<std::string, const testing_support::CorpusFile*> files;
        for (const auto& each : testing_support::corpusFiles()) files[each.path] = &each;
        return files;
    }();
    const std::string suffix = ".swf";
    if (file.path.size() < suffix.size()) return nullptr;
    auto found = byPath.find(file.path.substr(0, file.path.size() - suffix.size()) + ".fws.swf");
    return found == byPath.end() ? nullptr : found->second;
}

// Every compressed corpus movie that has an inflated twin beside it.
std::vector<std::pair<const testing_support::CorpusFile*, const testing_support::CorpusFile*>> compressedWithTwins() {
    std::vector<std::pair<const testing_support::CorpusFile*, const testing_support::CorpusFile*>> pairs;
    for (const auto& file : testing_support::corpusFiles()) {
        // Uncompressed files, the twins among them, are skipped, so each pair is a compressed
        // movie and its FWS twin.
        if (vizmora::compressionOf(file.bytes.data(), file.bytes.size()) == Compression::None) continue;
        if (const auto* twin = twinOf(file)) pairs.push_back({&file, twin});
    }
    return pairs;
}

// Only an exact upper-case "CWS" or "ZWS" signature counts. Lower case, a wrong third letter,
// fewer than 3 bytes or an empty input all give None.
TEST(CompressionOf, ReadsTheSignature) {
    struct {
        const char* bytes;
        Compression compression;
    } cases[] = {
        {"CWS", Compression::Zlib}, {"ZWS\x0a", Compression::Lzma}, {"FWS", Compression::None},
        {"CW", Compression::None},  {"cws", Compression::None},     {"CWX", Compression::None},
        {"", Compression::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vizmora::compressionOf(reinterpret_cast<const uint8_t*>(c.bytes), std::strlen(c.bytes)), c.compression)
            << c.bytes;
    }
    // A null pointer gives None even when the size claims 3 bytes.
    EXPECT_EQ(vizmora::compressionOf(nullptr, 3), Compression::None);
}

// Every compressed movie with a twin must inflate to it byte for byte, with no warnings. `seen`
// counts how many inflations took each compression path.
TEST(CorpusMovies, InflateToExactlyTheirTwins) {
    auto pairs = compressedWithTwins();
    std::map<Compression, int> seen;
    for (const auto& [file, twin] : pairs) {
        InflatedMovie result = inflate(file->bytes);
        EXPECT_EQ(result.movie, twin->bytes) << file->path << ": " << describe(result);
        EXPECT_TRUE(result.warnings.empty()) << file->path << ": " << describe(result);
        EXPECT_FALSE(result.tooLarge) << file->path;
        ++seen[result.compression];
    }
    // Both paths must really have been taken, or this test proves nothing.
    EXPECT_GT(seen[Compression::Zlib], 0);
    EXPECT_GT(seen[Compression::Lzma], 0);
}

// The file is found by its 26-character suffix "/lzma-length-too-large.swf". Its header claims
// 0xFFFFFFFF bytes, yet the inflated movie must match the twin and carry its real length, 51.
TEST(CorpusMovies, LzmaLengthFieldOfFourGiBIsNotTrusted) {
    const auto& files = testing_support::corpusFiles();
    auto file = std::find_if(files.begin(), files.end(), [](const testing_support::CorpusFile& each) {
        return each.path.size() >= 26 && each.path.compare(each.path.size() - 26, 26, "/lzma-length-too-large.swf") == 0;
    });
    ASSERT_NE(file, files.end());
    ASSERT_EQ(lengthField(file->bytes), 0xFFFFFFFFu);
    InflatedMovie result = inflate(file->bytes);
    EXPECT_EQ(result.compression, Compression::Lzma);
    EXPECT_TRUE(result.warnings.empty()) << describe(result);
    ASSERT_NE(twinOf(*file), nullptr);
    EXPECT_EQ(result.movie, twinOf(*file)->bytes);
    EXPECT_EQ(lengthField(result.movie), 51u);
}

// A cut anywhere in a real movie's stream inflates as far as the data goes: a prefix
// of the twin, and one warning that names the end of the file.
TEST(CorpusMovies, CutStreamsInflateToAPrefixOfTheTwin) {
    for (const auto& [file, twin] : compressedWithTwins()) {
        // A ZWS header is 17 bytes, a CWS header 8. The three cuts keep one stream byte, half the
        // stream, or all but the last byte. For a 1000-byte CWS file that is 9, 8 + 992 / 2 = 504,
        // and 999.
        size_t headerSize = file->bytes[0] == 'Z' ? 17 : 8;
        for (size_t keep : {headerSize + 1, headerSize + (file->bytes.size() - headerSize) / 2, file->bytes.size() - 1}) {
            Bytes cut(file->bytes.begin(), file->bytes.begin() + keep);
            InflatedMovie result = inflate(cut);
            expectWellFormed(result, cut, kOneGiB);
            ASSERT_EQ(result.warnings.size(), 1u) << file->path << " cut at " << keep << ": " << describe(result);
            // A cut file must draw exactly one warning, placed at the end of what was kept.
            EXPECT_EQ(result.warnings[0].offset, keep) << result.warnings[0].text;
            EXPECT_NE(result.warnings[0].text.find("cut off"), std::string::npos) << result.warnings[0].text;
            // A cut this early may yield no body at all; then only the warning is checked.
            if (result.movie.empty()) continue;
            ASSERT_LE(result.movie.size(), twin->bytes.size()) << file->path << " cut at " << keep;
            // The comparison starts at byte 8 because the length field of a prefix differs from
            // the twin's.
            EXPECT_TRUE(std::equal(result.movie.begin() + 8, result.movie.end(), twin->bytes.begin() + 8))
                << file->path << " cut at " << keep;
        }
    }
}

// ---- Malformed inputs: one table, each with its defined outcome ----

constexpr uint64_t kAtEnd = UINT64_MAX; // the offset of the end of the input

// `offset` may be kAtEnd, which the test replaces with the input's size. A warning passes if it
// lies between `offset - earlier` and `offset`.
struct ExpectedWarning {
    uint64_t offset;  // or kAtEnd
    const char* text; // the warning starts with this
    // The LZMA decoder finds corrupt data only at the end of the step it is in, and
    // names where that step began: up to this many bytes before `offset`.
    uint64_t earlier = 0;
};

// `input` is a function, so each case builds its bytes only when run. `body` is empty when no
// movie must come out. `limit` defaults to one GiB.
struct MalformedCase {
    const char* name;
    std::function<Bytes()> input;
    Bytes body;         // the movie body expected (a prefix of it when `partial`)
    bool partial;       // the body is cut somewhere inside `body`, never empty
    bool tooLarge;
    std::vector<ExpectedWarning> warnings;
    uint64_t limit = kOneGiB;
};

// A 20000-byte body inflates to 8 + 20000 = 20008 bytes, the figure the limit cases are built
// around.
const Bytes kBody = testing_support::sampleBody(20000);
const Bytes kNothing;

// The three helpers take their bytes by value and return a changed copy. withByte uses at(), so an
// index past the end throws instead of writing.
Bytes cutAfter(Bytes bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

Bytes withByte(Bytes bytes, size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

Bytes withTrailing(Bytes bytes, size_t count) {
    bytes.insert(bytes.end(), count, 0xAB);
    return bytes;
}

// The declared length is set apart from the stream, so the header can claim a length the data does
// not have.
Bytes zwsDeclaring(uint32_t declaredLength, bool endMarker) {
    return testing_support::zwsMovie(10, declaredLength, testing_support::lzmaStream(kBody, endMarker));
}

// These are the sizes of intact movies; the table derives its cut points and trailing-byte offsets
// from them.
size_t cwsSize() { return testing_support::cwsMovie(10, kBody).size(); }
size_t zwsSize(bool endMarker) { return testing_support::zwsMovie(10, kBody, endMarker).size(); }

std::vector<MalformedCase> malformedCases() {
    using namespace testing_support;
    // Table fields in order: name, input, body, partial, tooLarge, warnings, and an optional
    // limit. The zlib offsets follow the stream layout: a wrong header is reported at 8 + 2 = 10,
    // a dictionary request after its 4-byte identifier at 14, and a bad block type at 11. The
    // limit cases use 20007, one byte under the 20008-byte result, and 5, below the 8-byte header.
    return {
        {"no signature at all", [] { return Bytes{}; }, kNothing, false, false, {{0, "not a CWS or ZWS movie"}}},
        {"an FWS movie", [] { return fwsMovie(10, kBody); }, kNothing, false, false, {{0, "not a CWS or ZWS movie"}}},
        {"CWS signature alone", [] { return Bytes{'C', 'W', 'S'}; }, kNothing, false, false,
         {{3, "header cut off after 3 of 8 bytes"}}},
        {"CWS header without stream", [] { return cutAfter(cwsMovie(10, kBody), 8); }, kNothing, false, false,
         {{8, "zlib stream cut off after 0 bytes"}}},
        {"ZWS header without properties", [] { return cutAfter(zwsMovie(10, kBody, true), 12); }, kNothing, false,
         false, {{12, "header cut off after 12 of 17 bytes"}}},
        {"ZWS header without data", [] { return cutAfter(zwsMovie(10, kBody, true), 17); }, kNothing, false, false,
         {{17, "LZMA stream cut off after 0 bytes"}}},
        {"zlib stream cut in half", [] { return cutAfter(cwsMovie(10, kBody), cwsSize() / 2); }, kBody, true, false,
         {{kAtEnd, "zlib stream cut off"}}},
        {"zlib stream without its checksum", [] { return cutAfter(cwsMovie(10, kBody), cwsSize() - 4); }, kBody,
         false, false, {{kAtEnd, "zlib stream cut off after 20000 bytes"}}},
        {"zlib checksum wrong", [] { return withByte(cwsMovie(10, kBody), cwsSize() - 1, 0); }, kBody, false, false,
         {{kAtEnd, "zlib stream corrupt: incorrect data check"}}},
        {"zlib header wrong", [] { return withByte(cwsMovie(10, kBody), 8, 0x79); }, kNothing, false, false,
         {{10, "zlib stream corrupt: incorrect header check"}}},
        {"zlib stream asking for a dictionary",
         [] { return cwsMovieWithStream(10, 30, {0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00}); }, kNothing, false, false,
         {{14, "zlib stream corrupt: it asks for a preset dictionary"}}},
        {"zlib block of a type that does not exist",
         [] { return cwsMovieWithStream(10, 30, {0x78, 0x9C, 0x07, 0, 0, 0}); }, kNothing, false, false,
         {{11, "zlib stream corrupt: invalid block type"}}},
        {"zlib stream holding nothing", [] { return cwsMovieWithStream(10, 8, zlibStream({})); }, kNothing, false,
         false, {{kAtEnd, "the compressed stream holds no movie data"}}},
        {"bytes after the zlib stream", [] { return withTrailing(cwsMovie(10, kBody), 3); }, kBody, false, false,
         {{cwsSize(), "3 bytes after the end of the zlib stream"}}},
        {"LZMA stream cut in half", [] { return cutAfter(zwsMovie(10, kBody, true), zwsSize(true) / 2); }, kBody, true,
         false, {{kAtEnd, "LZMA stream cut off"}}},
        {"LZMA end marker cut off", [] { return cutAfter(zwsMovie(10, kBody, true), zwsSize(true) - 1); }, kBody,
         false, false, {{kAtEnd, "LZMA stream cut off: "}}},
        {"LZMA data corrupt in the middle", [] { return withByte(zwsMovie(10, kBody, true), zwsSize(true) / 2, 0x55); },
         kBody, true, false, {{zwsSize(true) / 2, "LZMA stream corrupt after ", 4096}}},
        {"LZMA range coder starting with a byte other than 0",
         [] { return withByte(zwsMovie(10, kBody, true), 17, 0x80); }, kNothing, false, false,
         {{17 + 5, "LZMA stream corrupt after 0 bytes"}}}, // the range coder starts with 5 bytes
        {"LZMA properties out of range", [] { return withByte(zwsMovie(10, kBody, true), 12, 225); }, kNothing, false,
         false, {{12, "LZMA properties not supported"}}},
        {"LZMA stream without end marker, declared length exact", [] { return zwsMovie(10, kBody, false); }, kBody,
         false, false, {}},
        // The decoder reads the bytes after such a stream as more symbols.
        {"LZMA stream without end marker, bytes after it", [] { return withTrailing(zwsMovie(10, kBody, false), 64); },
         kBody, false, false, {}},
        {"LZMA stream without end marker, cut before the declared length",
         [] { return cutAfter(zwsMovie(10, kBody, false), zwsSize(false) - 40); }, kBody, true, false,
         {{kAtEnd, "LZMA stream cut off"}}},
        {"LZMA stream with end marker, declared length too short",
         [] { return zwsDeclaring(8 + 100, true); }, kBody, false, false, {}},
        {"LZMA stream with end marker, declared length below the header",
         [] { return zwsDeclaring(0, true); }, kBody, false, false, {}},
        {"bytes after the LZMA end marker", [] { return withTrailing(zwsMovie(10, kBody, true), 5); }, kBody, false,
         false, {{zwsSize(true), "5 bytes after the end of the LZMA stream"}}},
        {"LZMA stream holding nothing", [] { return zwsMovie(10, Bytes{}, true); }, kNothing, false, false,
         {{kAtEnd, "the compressed stream holds no movie data"}}},
        {"zlib movie one byte over the limit", [] { return cwsMovie(10, kBody); }, kNothing, false, true, {},
         8 + 20000 - 1},
        {"LZMA movie one byte over the limit", [] { return zwsMovie(10, kBody, true); }, kNothing, false, true, {},
         8 + 20000 - 1},
        {"limit below the header", [] { return cwsMovie(10, kBody); }, kNothing, false, true, {}, 5},
        {"no limit at all", [] { return zwsMovie(10, kBody, false); }, kBody, false, false, {}, UINT64_MAX},
        {"zlib movie exactly at the limit", [] { return cwsMovie(10, kBody); }, kBody, false, false, {}, 8 + 20000},
        {"LZMA movie exactly at the limit", [] { return zwsMovie(10, kBody, false); }, kBody, false, false, {},
         8 + 20000},
    };
}

// Each case runs under SCOPED_TRACE with its name, so a failure names the table row.
TEST(MalformedMovies, HaveTheirDefinedOutcome) {
    for (const MalformedCase& c : malformedCases()) {
        SCOPED_TRACE(c.name);
        Bytes input = c.input();
        InflatedMovie result = inflate(input, c.limit);
        expectWellFormed(result, input, c.limit);
        EXPECT_EQ(result.tooLarge, c.tooLarge);
        // No movie is expected when the case has no body or is too large.
        if (c.body.empty() || c.tooLarge) {
            EXPECT_TRUE(result.movie.empty()) << describe(result);
        } else if (c.partial) {
            // A partial movie must be longer than the header and shorter than the full 8 + body
            // size. Its bytes after the header must match the start of the body.
            ASSERT_GT(result.movie.size(), 8u) << describe(result);
            ASSERT_LT(result.movie.size(), 8 + c.body.size()) << describe(result);
            EXPECT_TRUE(std::equal(result.movie.begin() + 8, result.movie.end(), c.body.begin()));
        } else {
            // A complete movie must equal a freshly built FWS movie with the input's version byte.
            EXPECT_EQ(result.movie, testing_support::fwsMovie(input[3], c.body)) << describe(result);
        }
        // Warnings must match in number and then one by one, in order.
        ASSERT_EQ(result.warnings.size(), c.warnings.size()) << describe(result);
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            uint64_t offset = c.warnings[i].offset == kAtEnd ? input.size() : c.warnings[i].offset;
            EXPECT_LE(result.warnings[i].offset, offset) << result.warnings[i].text;
            // For example, the middle-corruption case expects `zwsSize(true) / 2` with `earlier`
            // 4096, so any warning from 4096 bytes before that offset up to the offset itself
            // passes.
            EXPECT_GE(result.warnings[i].offset + c.warnings[i].earlier, offset) << result.warnings[i].text;
            // rfind starting at position 0 can only match at the start, so this is a prefix test
            // on the warning text.
            EXPECT_EQ(result.warnings[i].text.rfind(c.warnings[i].text, 0), 0u) << result.warnings[i].text;
        }
    }
}

// A stream that would inflate far beyond the limit stops at the limit: the corrupt
// data at its end is never reached, so it draws no warning; with room to spare it does.
TEST(Limit, StopsABombBeforeItsEnd) {
    // 16 MiB of zeros compresses to under 64 KiB, as the ASSERT below checks, so the input is tiny
    // while its output is huge.
    Bytes zeros(16 << 20, 0);
    Bytes zlibBomb = testing_support::cwsMovie(10, zeros);
    // The last four bytes of a zlib stream are its Adler-32 checksum, so flipping the last byte
    // breaks only the end of the stream.
    zlibBomb.back() ^= 0xFF; // the checksum no longer matches
    Bytes lzmaBomb = testing_support::zwsMovie(10, zeros, true);
    lzmaBomb.resize(lzmaBomb.size() - 8); // the end marker is gone
    for (const Bytes* bomb : {&zlibBomb, &lzmaBomb}) {
        SCOPED_TRACE((*bomb)[0] == 'C' ? "zlib" : "LZMA");
        ASSERT_LT(bomb->size(), 64u * 1024);
        // With a 1 MiB limit, inflation stops long before the broken end, so the result is too
        // large, empty and has no warning.
        InflatedMovie stopped = inflate(*bomb, 1 << 20);
        EXPECT_TRUE(stopped.tooLarge);
        EXPECT_TRUE(stopped.movie.empty());
        EXPECT_TRUE(stopped.warnings.empty()) << describe(stopped);
        // With 32 MiB of room, the whole 16 MiB movie fits, so the decoder reaches the broken end
        // and reports exactly one warning.
        InflatedMovie whole = inflate(*bomb, 32 << 20);
        EXPECT_FALSE(whole.tooLarge);
        EXPECT_EQ(whole.warnings.size(), 1u) << describe(whole);
    }
}

} // namespace
