/*
 * Windows side of the platform interface: paths cross the API as UTF-16, converted from and to the
 * program's UTF-8 by utf16FromUtf8 and utf8FromUtf16. Calls that write a path into a caller's
 * buffer go through filledBuffer, which grows the buffer until the answer fits. Directory listings
 * come from FindFirstFileW and FindNextFileW, whose find data already holds each entry's
 * attributes. Libraries load through LoadLibraryW.
 */
#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "platform_internal.h"

namespace platform {
namespace {

// The name in the find data, as UTF-8.
DirectoryEntry entryOf(const WIN32_FIND_DATAW& found) {
    // Both flags come from the entry itself; a reparse point counts as a link whatever it points
    // to.
    bool isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return {utf8FromUtf16(found.cFileName), isDirectory, isLink};
}

// Calls that fill a buffer and answer the length they need when it is too small.
template <typename Fill>
std::wstring filledBuffer(Fill fill) {
    // MAX_PATH characters plus one for the terminating zero.
    std::wstring text(MAX_PATH + 1, L'\0');
    // Gives up after eight attempts, so an answer that keeps growing yields an empty string
    // instead of looping.
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD length = fill(static_cast<DWORD>(text.size()), &text[0]);
        // Zero means the call failed, so the result is empty.
        if (length == 0) return std::wstring();
        // An answer below the buffer size is the count of characters written, without the zero.
        // Any other answer is the size needed, zero included.
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        // Grows to at least the size asked for and at least doubles. With 261 characters, an
        // answer of 300 gives 522, and one of 600 gives 601.
        text.resize(std::max<size_t>(length + 1, text.size() * 2));
    }
    return std::wstring();
}

} // namespace

const char* librarySuffix() { return ".dll"; }

char pathSeparator() { return '\\'; }

std::string programPath() {
    // GetModuleFileNameW answers the buffer's size, not the length needed, when the name is cut.
    return utf8FromUtf16(filledBuffer([](DWORD size, wchar_t* buffer) {
        DWORD length = GetModuleFileNameW(nullptr, buffer, size);
        // Answering twice the size makes filledBuffer treat a cut name as too small and double the
        // buffer.
        return length >= size ? size + size : length;
    }));
}

bool setCurrentDirectory(const std::string& directory) {
    return SetCurrentDirectoryW(utf16FromUtf8(directory).c_str()) != 0;
}

std::string currentDirectory() {
    // GetCurrentDirectoryW already answers the needed size, zero included, when the buffer is too
    // small, so it fits filledBuffer as is.
    std::string path = utf8FromUtf16(filledBuffer(GetCurrentDirectoryW));
    if (path.empty()) return path;
    if (path.back() != '\\') path += '\\';
    return path;
}

bool listDirectory(const std::string& directory, std::vector<DirectoryEntry>* entries) {
    entries->clear();
    // Either separator may end the directory; only a backslash is added.
    std::string prefix = directory.empty() || directory.back() == '\\' || directory.back() == '/' ? directory
                                                                                                   : directory + '\\';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(utf16FromUtf8(prefix + "*").c_str(), &found);
    // Only a search that found no file counts as success, with an empty list; any other error
    // returns false.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        DirectoryEntry entry = entryOf(found);
        if (entry.name != "." && entry.name != "..") entries->push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    sortByName(*entries);
    return true;
}

std::vector<DirectoryEntry> listLibraries(const std::string& directory) {
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAW found;
    // No separator is added here, so a directory without a trailing one matches names that begin
    // with its last part.
    HANDLE search = FindFirstFileW(utf16FromUtf8(directory + "*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        // The pattern also matches through short names; keep only real ".dll" names.
        DirectoryEntry entry = entryOf(found);
        if (hasLibrarySuffix(entry.name)) entries.push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    sortByName(entries);
    return entries;
}

PathKind pathKind(const std::string& path) {
    DWORD attributes = GetFileAttributesW(utf16FromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Directory;
    // Anything that is neither a directory nor a device counts as a file.
    return attributes & FILE_ATTRIBUTE_DEVICE ? PathKind::Other : PathKind::File;
}

std::string absolutePath(const std::string& path) {
    std::wstring wide = utf16FromUtf8(path);
    // GetFullPathNameW joins a relative path to the current directory and resolves "." and "..".
    // If it fails, the path is returned unchanged.
    std::wstring full = filledBuffer([&wide](DWORD size, wchar_t* buffer) {
        return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
    return full.empty() ? path : utf8FromUtf16(full);
}

std::FILE* openFile(const std::string& path, const char* mode) {
    // _wfopen takes the mode as a wide string too.
    return _wfopen(utf16FromUtf8(path).c_str(), utf16FromUtf8(mode).c_str());
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    int count = 0;
    // When the wide command line parses, argv is not used, because the parsed form keeps
    // characters outside the ANSI code page. Index 0 is the program and is skipped, as in the
    // POSIX version.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    for (int i = 1; i < count; ++i) arguments.push_back(utf8FromUtf16(wide[i]));
    LocalFree(wide);
    return arguments;
}

Module loadLibrary(const std::string& path) { return LoadLibraryW(utf16FromUtf8(path).c_str()); }

std::string lastLoadError() {
    DWORD code = GetLastError();
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == '.')) --length;
    std::string reason(text, length);
    // The result has the form "message (error N)", with "system error" when the system has no text
    // for the code.
    return (reason.empty() ? std::string("system error") : reason) + " (error " + std::to_string(code) + ")";
}

void* findExport(Module module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void freeLibrary(Module module) { FreeLibrary(static_cast<HMODULE>(module)); }

std::wstring utf16FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    // Called twice: first without a buffer to measure the length in UTF-16 units, then to fill a
    // string of exactly that length.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string utf8FromUtf16(const std::wstring& text) {
    if (text.empty()) return std::string();
    // Same two-call pattern, measuring in UTF-8 bytes.
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], length, nullptr,
                        nullptr);
    return narrow;
}

} // namespace platform
