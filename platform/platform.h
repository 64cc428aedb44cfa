// The few services of the operating system that the engine and the host need:
// loading libraries, the program's own path, the current directory, listing
// directories and opening files. One small implementation file per platform.
//
// Every path and argument here is UTF-8. On Windows the wide-character calls carry
// them, so names outside the ANSI code page work; elsewhere they are the bytes the
// system uses.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The suffix of a loadable library on this platform (".dll" or ".so").
const char* librarySuffix();

// The separator that ends a directory in the paths built here.
char pathSeparator();

// Full path of the process's main program; empty when it cannot be found.
std::string programPath();

// The directory part of a path, ending in the separator; empty when there is none.
std::string directoryOf(const std::string& path);

// Makes the directory the current one; false when it does not exist.
bool setCurrentDirectory(const std::string& directory);

// The current directory, ending in the separator.
std::string currentDirectory();

struct DirectoryEntry {
    std::string name;
    bool isDirectory;
    // A symbolic link or other reparse point: a walk does not go into it.
    bool isLink = false;
};

// The entries of a directory whose name ends in the library suffix (case ignored),
// sorted by name so that load order does not depend on the file system.
std::vector<DirectoryEntry> listLibraries(const std::string& directory);

// Every entry of a directory but "." and "..", sorted by name. False when the
// directory cannot be read.
bool listDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries);

enum class PathKind { Missing, File, Directory, Other };

// What a path names, following links.
PathKind pathKind(const std::string& path);

// The path made absolute against the current directory; the path itself when that fails.
std::string absolutePath(const std::string& path);

// Opens a file as std::fopen does, with the same modes; null with errno set on failure.
std::FILE* openFile(const std::string& path, const char* mode);

// The program's arguments after its name, in UTF-8. On Windows they are read again
// from the wide command line, since argv holds them in the ANSI code page.
std::vector<std::string> utf8Arguments(int argc, char** argv);

using Module = void*;

// Loads a library by its full path; null when it cannot be loaded.
Module loadLibrary(const std::string& path);
// Why the last loadLibrary failed, in the system's words (dlerror, GetLastError).
std::string lastLoadError();
// The export of that exact name, or null.
void* findExport(Module module, const char* name);
void freeLibrary(Module module);

#ifdef _WIN32
// Text between the UTF-8 that the host's code and the engine use and the UTF-16 of
// the system's wide calls. The one place where the two meet.
std::wstring utf16FromUtf8(const std::string& text);
std::string utf8FromUtf16(const std::wstring& text);
#endif

} // namespace platform
