// A host that runs engines through their whole life, for memcheck: it loads the engine
// library, creates two engines through the exported class factory, parses every file
// given with both, opens every item, parses again, and releases them one after the
// other. The plug-in must stay loaded while any engine lives and be unloaded after the
// last one; a third engine loads it anew. Exits non-zero with a message on any fault.
//
// usage: hardening_lifecycle_host FILE...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "engine_library.h"
#include "engine_walk.h"
#include "platform/platform.h"

namespace {

std::string besideProgram(const std::string& name) { return platform::directoryOf(platform::programPath()) + name; }

#ifdef _WIN32
std::string pluginPath() { return besideProgram("trellan\\tagloom.dll"); }
bool pluginLoaded() { return GetModuleHandleA(pluginPath().c_str()) != nullptr; }
#else
std::string pluginPath() { return besideProgram("trellan/tagloom.so"); }
// RTLD_NOLOAD finds a library only while the process has it loaded.
bool pluginLoaded() {
    void* handle = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}
#endif

int faults = 0;

void expect(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "lifecycle: %s\n", what.c_str());
    ++faults;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parses the bytes, opens every item, parses again and walks the new tree; returns the
// items of the opened tree.
size_t parseTwice(IParseEngine* engine, const std::vector<uint8_t>& bytes, const std::string& path) {
    engine->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    expect(engine->SetFileType("swf") == S_OK, "SetFileType failed");
    expect(engine->Parse() == S_OK, "no plug-in parsed " + path);
    size_t opened = testing_support::walkTree(engine, true).size();
    expect(engine->Parse() == S_OK, "no plug-in parsed " + path + " again");
    size_t again = testing_support::walkTree(engine, false).size();
    expect(again > 0 && again <= opened, path + ": the second parse gave " + std::to_string(again) +
                                             " items, the opened tree " + std::to_string(opened));
    return opened;
}

} // namespace

int main(int argc, char** argv) {
    testing_support::EngineLibrary library(testing_support::engineLibraryBesideProgram());
    if (!library.loaded()) {
        std::fprintf(stderr, "lifecycle: cannot load %s\n", testing_support::engineLibraryBesideProgram().c_str());
        return 2;
    }
    expect(!pluginLoaded(), "the plug-in is loaded before any engine");

    IParseEngine* first = library.createEngine();
    IParseEngine* second = library.createEngine();
    if (!first || !second) {
        std::fprintf(stderr, "lifecycle: the class factory made no engine\n");
        return 2;
    }
    expect(pluginLoaded(), "no plug-in loaded with two engines alive");
    size_t items = 0;
    std::vector<std::vector<uint8_t>> files;
    for (int i = 1; i < argc; ++i) {
        files.push_back(readFile(argv[i]));
        items += parseTwice(first, files.back(), argv[i]);
        items += parseTwice(second, files.back(), argv[i]);
    }
    expect(library.canUnloadNow() == S_FALSE, "DllCanUnloadNow allows unloading with engines alive");
    expect(first->Release() == 0, "the first engine kept references");
    expect(pluginLoaded(), "the plug-in was unloaded while an engine lives");
    expect(second->Release() == 0, "the second engine kept references");
    expect(!pluginLoaded(), "the plug-in stayed loaded after the last engine");
    expect(library.canUnloadNow() == S_OK, "DllCanUnloadNow refuses after the last engine");

    // A new engine after the last one loads the plug-in again.
    IParseEngine* third = library.createEngine();
    expect(third && pluginLoaded(), "a new engine did not load the plug-in again");
    if (third && !files.empty()) items += parseTwice(third, files.front(), argv[1]);
    if (third) third->Release();
    expect(!pluginLoaded(), "the plug-in stayed loaded after the third engine");

    library.unload();
    std::printf("lifecycle: %d files, %zu items opened, %s\n", argc - 1, items, faults ? "FAILED" : "ok");
    return faults ? 1 : 0;
}
