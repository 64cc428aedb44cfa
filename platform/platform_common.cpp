/*
 * Platform helpers that need no system call. They build on the per-platform pathSeparator and
 * librarySuffix, so each platform source supplies those two functions and shares these.
 */
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform.h"

namespace platform {

std::string directoryOf(const std::string& path) {
    // With a backslash separator, a directory may end at a backslash, a slash or a drive colon.
    // The separator is kept, so "C:\lib\a.dll" gives "C:\lib\", and a bare name gives an empty
    // string.
    size_t cut = path.find_last_of(pathSeparator() == '\\' ? "\\/:" : "/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool hasLibrarySuffix(const std::string& name) {
    size_t suffixLength = std::strlen(librarySuffix());
    if (name.size() < suffixLength) return false;
    // Compares the tail case-insensitively, so "A.DLL" matches ".dll". The cast to unsigned char
    // keeps tolower defined for bytes above 127.
    return std::equal(name.end() - suffixLength, name.end(), librarySuffix(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

void sortByName(std::vector<DirectoryEntry>& entries) {
    // Orders by plain byte comparison, so upper-case names sort before lower-case ones.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
}

} // namespace platform
