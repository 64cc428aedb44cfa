// Every file system access of the host: reading and writing whole files, what a path
// names, listing a directory and making a path absolute. One place, so that the
// Windows build can switch these few functions to wide-character calls. Nothing here
// throws; failures come back with the system's reason.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vizmora::files {

enum class Kind { Missing, File, Directory, Other };

// What a path names (Other: a fifo, a device, a socket).
Kind kindOf(const std::string& path);

// Why a path cannot be looked at, in the system's words ("" when it can).
std::string lastError(const std::string& path);

// The path made absolute against the current directory; unchanged when it already is.
std::string absolute(const std::string& path);

// Joins a directory and a name with the platform's separator.
std::string join(const std::string& directory, const std::string& name);

struct ReadResult {
    bool ok = false;
    bool tooLarge = false; // more than the limit: nothing is kept
    std::string reason;    // the system's reason when not ok
};

// Reads a whole file, or standard input for "-", stopping once more than `limit`
// bytes came.
ReadResult readAll(const std::string& path, uint64_t limit, std::vector<uint8_t>* bytes);

// Writes a whole file; false with the system's reason.
bool writeAll(const std::string& path, const uint8_t* data, size_t size, std::string* reason);

// Opens a file to write; null with the system's reason.
std::FILE* openForWriting(const std::string& path, std::string* reason);

struct Entry {
    std::string name;
    Kind kind;
};

// The entries of a directory, "." and ".." left out, in name order; false with the
// system's reason when it cannot be listed.
bool list(const std::string& directory, std::vector<Entry>* entries, std::string* reason);

// Standard input read as bytes on systems that tell text from binary.
void useBinaryStandardInput();

} // namespace vizmora::files
