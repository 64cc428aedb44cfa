// One input of vizmora: the bytes read, the movie handed to the engine (the inflated
// equivalent of a compressed file), and the notes and warnings gathered about it.
// Everything a printer or a page writer needs once the engine has parsed the movie.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "movie_inflate.h"
#include "warning.h"

namespace vizmora {

// "at 0000001Ah: <text>", with " of the compressed file" after the offset when the
// offset is one of the file as read.
std::string describe(const Warning& warning);

struct Movie {
    std::string name;            // as given on the command line; "-" for standard input
    std::vector<uint8_t> file;   // the bytes read
    std::vector<uint8_t> inflated; // the inflated movie; empty when the file is parsed as it is
    Compression compression = Compression::None;
    std::vector<std::string> notes;
    std::vector<Warning> warnings;

    // The bytes handed to the engine; offsets in the tree are offsets of these.
    const std::vector<uint8_t>& parsed() const { return inflated.empty() ? file : inflated; }
    bool isInflated() const { return !inflated.empty(); }
    void warn(uint64_t offset, std::string text) { warnings.push_back({offset, std::move(text), false}); }
};

// Reads a whole file, or standard input for "-", refusing more than `maxSize` bytes
// without reading them all. On failure `error` says why ("cannot read X: <reason>").
bool readInput(const std::string& path, const std::string& name, uint64_t maxSize, std::vector<uint8_t>* bytes,
               std::string* error);

// Inflates a CWS or ZWS movie unless `raw`, and notes it. False with `error` when
// the inflated movie would pass `maxSize`.
bool prepareMovie(Movie& movie, bool raw, uint64_t maxSize, std::string* error);

// The signature as text: printable bytes as they are, others as \xNN.
std::string signatureText(const std::vector<uint8_t>& bytes);

} // namespace vizmora
