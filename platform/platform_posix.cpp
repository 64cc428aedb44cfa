/*
 * POSIX side of the platform interface: paths stay byte strings with no text conversion, and
 * libraries load through dlopen. listLibraries filters the result of listDirectory down to ".so"
 * names. absolutePath joins onto currentDirectory, which on success ends in '/', so the two
 * strings concatenate directly.
 */
#include <algorithm>

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform_internal.h"

namespace platform {

const char* librarySuffix() { return ".so"; }

char pathSeparator() { return '/'; }

std::string programPath() {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminating zero, so the string is built from the returned length. If
    // readlink fails, the result is empty.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::string();
    return std::string(buffer.data(), static_cast<size_t>(length));
}

bool setCurrentDirectory(const std::string& directory) { return chdir(directory.c_str()) == 0; }

std::string currentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (!getcwd(buffer.data(), buffer.size())) return std::string();
    std::string path(buffer.data());
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool listDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries) {
    entries->clear();
    DIR* listing = opendir(directory.c_str());
    if (!listing) return false;
    // Each entry's full path is needed for lstat and stat; a slash is added when the directory
    // lacks one.
    std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + '/';
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        // lstat tells whether the entry itself is a link, while stat follows it. A link to a
        // directory is therefore both link and directory, and a dangling link is not a directory.
        bool isLink = lstat((prefix + name).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
        bool isDirectory = stat((prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        entries->push_back({name, isDirectory, isLink});
    }
    closedir(listing);
    sortByName(*entries);
    return true;
}

std::vector<DirectoryEntry> listLibraries(const std::string& directory) {
    std::vector<DirectoryEntry> entries;
    // A directory that cannot be opened just leaves the list empty; the failure is not reported.
    listDirectory(directory, &entries);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const DirectoryEntry& entry) { return !hasLibrarySuffix(entry.name); }),
                  entries.end());
    return entries;
}

PathKind pathKind(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
    if (S_ISDIR(info.st_mode)) return PathKind::Directory;
    return S_ISREG(info.st_mode) ? PathKind::File : PathKind::Other;
}

std::string absolutePath(const std::string& path) {
    // Absolute and empty paths come back unchanged. No "." or ".." parts are resolved, so "a/../b"
    // becomes the current directory followed by "a/../b".
    if (path.empty() || path[0] == '/') return path;
    std::string current = currentDirectory();
    return current.empty() ? path : current + path;
}

std::FILE* openFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    // Skips argv[0], the program name. With argc 0, both ends are argv and the list is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

// RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at first call.
// RTLD_LOCAL keeps the library's symbols out of the lookup for later loads.
Module loadLibrary(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

std::string lastLoadError() {
    const char* reason = dlerror();
    // dlerror clears the error it reports, so a second call without a new failure gets the
    // fallback text.
    return reason ? reason : "unknown reason";
}

void* findExport(Module module, const char* name) { return dlsym(module, name); }

void freeLibrary(Module module) { dlclose(module); }

} // namespace platform
