/*
 * Reads one input into memory and, for a CWS or ZWS file, inflates it so that the engine parses
 * the uncompressed movie. readInput fills the bytes from a path or from standard input and gives
 * up once more than the size limit has arrived. prepareMovie then takes the compression from the
 * signature, keeps the file as it is or stores the inflated bytes, and adds notes and warnings to
 * the Movie. Warnings that come from inflation keep offsets of the compressed file and are
 * flagged, so describe can say so.
 */
#include "movie.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace vizmora {
namespace {

const char* compressionName(Compression compression) {
    static const char* const kNames[] = {"uncompressed", "zlib", "LZMA"};
    // The table is indexed by the enum's value, so its order must follow Compression: None, Zlib,
    // Lzma.
    return kNames[static_cast<int>(compression)];
}

std::string offsetText(uint64_t offset) {
    char text[24];
    // At least eight upper-case hex digits; offset 26 gives "0000001Ah", and a wider offset prints
    // in full.
    std::snprintf(text, sizeof text, "%08llXh", static_cast<unsigned long long>(offset));
    return text;
}

std::string sizeText(uint64_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

// Reads until the end of the stream or until more than `maxSize` bytes came.
bool readStream(std::FILE* stream, uint64_t maxSize, std::vector<uint8_t>* bytes, bool* tooLarge) {
    std::vector<uint8_t> chunk(1 << 16);
    for (;;) {
        size_t got = std::fread(chunk.data(), 1, chunk.size(), stream);
        bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        // The check comes after the insert, so at most maxSize plus one 64 KiB chunk is held
        // before reading stops; a stream of exactly maxSize bytes passes.
        if (bytes->size() > maxSize) {
            *tooLarge = true;
            return true;
        }
        // A short read means end of file or an error, and ferror tells which; a stream that ends
        // exactly on a chunk edge takes one more fread, which returns 0.
        if (got < chunk.size()) return !std::ferror(stream);
    }
}

} // namespace

std::string describe(const Warning& warning) {
    return "at " + offsetText(warning.offset) + (warning.inFile ? " of the compressed file: " : ": ") + warning.text;
}

std::string signatureText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i < 3 && i < bytes.size(); ++i) {
        uint8_t c = bytes[i];
        // A backslash is escaped too, so it never reads as the start of an escape; bytes 'C', 'W',
        // 0x00 give CW\x00.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

bool readInput(const std::string& path, const std::string& name, uint64_t maxSize, std::vector<uint8_t>* bytes,
               std::string* error) {
    bytes->clear();
    bool tooLarge = false;
    bool read = false;
    if (path == "-") {
#ifdef _WIN32
        // Binary mode keeps Windows from translating line ends or stopping at a 0x1A byte.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        read = readStream(stdin, maxSize, bytes, &tooLarge);
    } else {
        if (platform::pathKind(path) == platform::PathKind::Directory) {
            *error = name + " is a directory (--summary walks directories)";
            return false;
        }
        std::FILE* stream = platform::openFile(path, "rb");
        if (!stream) {
            *error = "cannot read " + name + ": " + std::strerror(errno);
            return false;
        }
        // Cleared so that a read failing without setting errno reports EIO, not an older value; it
        // is saved before fclose can change it.
        errno = 0;
        read = readStream(stream, maxSize, bytes, &tooLarge);
        int reason = errno;
        std::fclose(stream);
        if (!read) {
            *error = "cannot read " + name + ": " + std::strerror(reason ? reason : EIO);
            return false;
        }
    }
    // Only the standard-input path reaches this with a failed read, and it has no errno text.
    if (!read) {
        *error = "cannot read " + name;
        return false;
    }
    if (tooLarge) {
        // The partial bytes are dropped and their memory given back, since the input is refused.
        bytes->clear();
        bytes->shrink_to_fit();
        *error = name + " is larger than the limit of " + sizeText(maxSize) + " (--max-size)";
        return false;
    }
    return true;
}

bool prepareMovie(Movie& movie, bool raw, uint64_t maxSize, std::string* error) {
    movie.compression = compressionOf(movie.file.data(), movie.file.size());
    // An uncompressed movie is parsed from `file` itself, and `inflated` stays empty.
    if (movie.compression == Compression::None) return true;
    if (raw) {
        movie.notes.push_back(std::string("a ") + compressionName(movie.compression) +
                              "-compressed movie shown as it is (--raw): its tags stay compressed");
        return true;
    }
    InflatedMovie result = inflateMovie(movie.file.data(), movie.file.size(), maxSize);
    if (result.tooLarge) {
        *error = movie.name + " inflates to more than the limit of " + sizeText(maxSize) + " (--max-size)";
        return false;
    }
    for (InflateWarning& warning : result.warnings)
        movie.warnings.push_back({warning.offset, std::move(warning.text), true});
    // With `inflated` left empty, parsed() falls back to the compressed bytes.
    if (result.movie.empty()) {
        movie.warn(0, "nothing could be inflated: the file is shown as it is");
        return true;
    }
    movie.inflated = std::move(result.movie);
    // For example: "CWS movie inflated (zlib) from 1000 bytes to 4096 bytes: offsets refer to the
    // inflated movie".
    movie.notes.push_back(signatureText(movie.file) + " movie inflated (" + compressionName(movie.compression) +
                          ") from " + sizeText(movie.file.size()) + " to " + sizeText(movie.inflated.size()) +
                          ": offsets refer to the inflated movie");
    return true;
}

} // namespace vizmora
