#include "movie.h"

#include <cstdio>

#include "host_files.h"

namespace vizmora {
namespace {

const char* compressionName(Compression compression) {
    static const char* const kNames[] = {"uncompressed", "zlib", "LZMA"};
    return kNames[static_cast<int>(compression)];
}

std::string offsetText(uint64_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "%08llXh", static_cast<unsigned long long>(offset));
    return text;
}

std::string sizeText(uint64_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

} // namespace

std::string describe(const Warning& warning) {
    return "at " + offsetText(warning.offset) + (warning.inFile ? " of the compressed file: " : ": ") + warning.text;
}

std::string signatureText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i < 3 && i < bytes.size(); ++i) {
        uint8_t c = bytes[i];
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
    if (path != "-" && files::kindOf(path) == files::Kind::Directory) {
        *error = name + " is a directory (--summary walks directories)";
        return false;
    }
    files::ReadResult read = files::readAll(path, maxSize, bytes);
    if (!read.ok) {
        *error = "cannot read " + name + ": " + read.reason;
        return false;
    }
    if (read.tooLarge) {
        *error = name + " is larger than the limit of " + sizeText(maxSize) + " (--max-size)";
        return false;
    }
    return true;
}

bool prepareMovie(Movie& movie, bool raw, uint64_t maxSize, std::string* error) {
    movie.compression = compressionOf(movie.file.data(), movie.file.size());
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
    for (Warning& warning : result.warnings) movie.warnings.push_back(std::move(warning));
    if (result.movie.empty()) {
        movie.warn(0, "nothing could be inflated: the file is shown as it is");
        return true;
    }
    movie.inflated = std::move(result.movie);
    movie.notes.push_back(signatureText(movie.file) + " movie inflated (" + compressionName(movie.compression) +
                          ") from " + sizeText(movie.file.size()) + " to " + sizeText(movie.inflated.size()) +
                          ": offsets refer to the inflated movie");
    return true;
}

} // namespace vizmora
