/*
 * Wraps the platform layer's file calls so that each failure comes back as the text of a system
 * error code rather than the code itself. readAll and writeAll move whole files through stdio
 * streams from platform::openFile, and readAll reads "-" from standard input after switching it to
 * binary mode. kindOf maps the platform's path kind onto Kind, and list uses it for each entry
 * except directory links. errno is set to zero before the calls whose failure is read from it, so
 * an earlier error is not reported as theirs.
 */
#include "host_files.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/platform.h"

namespace vizmora::files {
namespace {

// An error code of 0 falls back to EIO, so a failure is never described with the text for no
// error.
std::string reasonOf(int error) { return std::strerror(error ? error : EIO); }

// Reads until the end of the stream or until more than `limit` bytes came.
bool readStream(std::FILE* stream, uint64_t limit, std::vector<uint8_t>* bytes, bool* tooLarge) {
    // A short read, where fewer bytes come than the 64 KiB chunk holds, means end of stream or an
    // error, and ferror tells the two apart.
    std::vector<uint8_t> chunk(1 << 16);
    for (;;) {
        size_t got = std::fread(chunk.data(), 1, chunk.size(), stream);
        bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
        // The size is checked only after a whole chunk is appended, so up to limit plus 65536
        // bytes are held briefly. The result is ok with tooLarge set and the bytes emptied.
        if (bytes->size() > limit) {
            *tooLarge = true;
            bytes->clear();
            bytes->shrink_to_fit();
            return true;
        }
        if (got < chunk.size()) return !std::ferror(stream);
    }
}

} // namespace

Kind kindOf(const std::string& path) {
    static const Kind kKinds[] = {Kind::Missing, Kind::File, Kind::Directory, Kind::Other};
    // The table is indexed by the platform kind's integer value, so that enum's order must stay
    // Missing, File, Directory, Other.
    return kKinds[static_cast<int>(platform::pathKind(path))];
}

// Opening the path says why it cannot be looked at.
std::string lastError(const std::string& path) {
    // Only a missing path is opened to learn the reason; any path that exists gives "".
    if (kindOf(path) != Kind::Missing) return std::string();
    errno = 0;
    std::FILE* stream = platform::openFile(path, "rb");
    if (stream) std::fclose(stream);
    // If the failed open left errno at 0, the reason falls back to ENOENT.
    return reasonOf(errno ? errno : ENOENT);
}

std::string absolute(const std::string& path) {
    // "" and "-", which stands for standard input, are returned as they are.
    if (path.empty() || path == "-") return path;
    return platform::absolutePath(path);
}

std::string join(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    char last = directory.back();
    // Example: join("out/", "a") gives "out/a"; join("out", "a") gives "out/a" here and "out\a" on
    // Windows, where a trailing '/' or '\' both count.
    bool separated = last == '/';
#ifdef _WIN32
    separated = separated || last == '\\';
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    return separated ? directory + name : directory + separator + name;
}

ReadResult readAll(const std::string& path, uint64_t limit, std::vector<uint8_t>* bytes) {
    ReadResult result;
    bytes->clear();
    if (path == "-") {
        useBinaryStandardInput();
        result.ok = readStream(stdin, limit, bytes, &result.tooLarge);
        if (!result.ok) result.reason = reasonOf(EIO);
        return result;
    }
    std::FILE* stream = platform::openFile(path, "rb");
    if (!stream) {
        result.reason = reasonOf(errno);
        return result;
    }
    // errno is read right after the read and before fclose, which may change it.
    errno = 0;
    result.ok = readStream(stream, limit, bytes, &result.tooLarge);
    int error = errno;
    std::fclose(stream);
    if (!result.ok) result.reason = reasonOf(error == 0 ? EIO : error);
    return result;
}

bool writeAll(const std::string& path, const uint8_t* data, size_t size, std::string* reason) {
    std::FILE* stream = openForWriting(path, reason);
    if (!stream) return false;
    errno = 0;
    bool written = std::fwrite(data, 1, size, stream) == size && std::fflush(stream) == 0;
    // The write's error is taken first; if it was 0, errno after fclose is used, and if that is 0
    // too, EIO.
    int error = errno;
    bool closed = std::fclose(stream) == 0;
    if (written && closed) return true;
    *reason = reasonOf(error ? error : errno);
    return false;
}

std::FILE* openForWriting(const std::string& path, std::string* reason) {
    std::FILE* stream = platform::openFile(path, "wb");
    if (!stream) *reason = reasonOf(errno);
    return stream;
}

// A link to a directory is not gone into, so that a loop of links ends: it is
// listed as Other.
bool list(const std::string& directory, std::vector<Entry>* entries, std::string* reason) {
    entries->clear();
    std::vector<platform::DirectoryEntry> listed;
    errno = 0;
    if (!platform::listDirectory(directory, &listed)) {
        *reason = reasonOf(errno ? errno : EACCES);
        return false;
    }
    for (const platform::DirectoryEntry& entry : listed) {
        // A directory link becomes Other without a lookup; every other entry is classified by
        // looking up its joined path.
        Kind kind = entry.isDirectory && entry.isLink ? Kind::Other : kindOf(join(directory, entry.name));
        entries->push_back({entry.name, kind});
    }
    return true;
}

void useBinaryStandardInput() {
#ifdef _WIN32
    // In text mode the Windows runtime would translate line ends in the movie's bytes.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

} // namespace vizmora::files
