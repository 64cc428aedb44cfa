#include "host_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vizmora::files {
namespace {

std::string reasonOf(int error) { return std::strerror(error ? error : EIO); }

bool isAbsolute(const std::string& path) {
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':') return true;
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
#else
    return !path.empty() && path[0] == '/';
#endif
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
#ifdef _WIN32
    if (!_getcwd(buffer.data(), static_cast<int>(buffer.size()))) return std::string();
#else
    if (!getcwd(buffer.data(), buffer.size())) return std::string();
#endif
    return buffer.data();
}

// Reads until the end of the stream or until more than `limit` bytes came.
bool readStream(std::FILE* stream, uint64_t limit, std::vector<uint8_t>* bytes, bool* tooLarge) {
    std::vector<uint8_t> chunk(1 << 16);
    for (;;) {
        size_t got = std::fread(chunk.data(), 1, chunk.size(), stream);
        bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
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
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return Kind::Missing;
    if (S_ISDIR(info.st_mode)) return Kind::Directory;
    if (S_ISREG(info.st_mode)) return Kind::File;
    return Kind::Other;
}

std::string lastError(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? std::string() : reasonOf(errno);
}

std::string absolute(const std::string& path) {
    if (path.empty() || path == "-" || isAbsolute(path)) return path;
    std::string current = currentDirectory();
    return current.empty() ? path : join(current, path);
}

std::string join(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    char last = directory.back();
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
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) {
        result.reason = reasonOf(errno);
        return result;
    }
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
    int error = errno;
    bool closed = std::fclose(stream) == 0;
    if (written && closed) return true;
    *reason = reasonOf(error ? error : errno);
    return false;
}

std::FILE* openForWriting(const std::string& path, std::string* reason) {
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (!stream) *reason = reasonOf(errno);
    return stream;
}

bool list(const std::string& directory, std::vector<Entry>* entries, std::string* reason) {
    entries->clear();
    DIR* listing = opendir(directory.c_str());
    if (!listing) {
        *reason = reasonOf(errno);
        return false;
    }
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        entries->push_back({name, kindOf(join(directory, name))});
    }
    closedir(listing);
    std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

void useBinaryStandardInput() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

} // namespace vizmora::files
