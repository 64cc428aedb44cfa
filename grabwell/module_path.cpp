/*
 * Reads a module's file name through a buffer that grows until the name fits, in ANSI or UTF-16,
 * and turns a path into its short form; a failure gives an empty path, or for shortPath the path
 * it was given.
 */
#include "module_path.h"

namespace grabwell {
namespace {

// GetModuleFileName fills the whole buffer when the name does not fit.
template <typename Text, typename Get>
Text pathOf(HMODULE module, Get get) {
    // Sizes 260, 520 and so on up to 33280; a name that fills even 33280 characters gives an empty
    // path.
    for (DWORD size = MAX_PATH; size <= 0x10000; size *= 2) {
        Text path(size, 0);
        DWORD length = get(module, &path[0], size);
        if (length == 0) return Text();
        if (length < size) {
            path.resize(length);
            return path;
        }
    }
    return Text();
}

} // namespace

std::string modulePath(HMODULE module) { return pathOf<std::string>(module, GetModuleFileNameA); }

std::wstring modulePathWide(HMODULE module) { return pathOf<std::wstring>(module, GetModuleFileNameW); }

std::string shortPath(const std::string& path) {
    DWORD size = GetShortPathNameA(path.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::string shortened(size, '\0');
    DWORD length = GetShortPathNameA(path.c_str(), &shortened[0], size);
    if (length == 0 || length >= size) return path;
    shortened.resize(length);
    return shortened;
}

} // namespace grabwell
