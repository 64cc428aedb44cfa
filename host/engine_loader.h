// The parse engine as every host reaches it: the engine library beside the host
// program, loaded once, and engines made through its exported class factory. The
// library stays loaded for the life of the process, since engines, and the plug-ins
// they loaded, may be released after this object is gone.
#pragma once

#include <string>

#include "parse_engine.h"
#include "platform/platform.h"

namespace vizmora {

class EngineLibrary {
public:
    EngineLibrary() = default;
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    // Loads the engine library beside the host program. False, with `error` naming
    // the library, when it cannot be loaded.
    bool load(std::string* error);

    // A new engine with one reference, through DllGetClassObject and the factory's
    // CreateInstance; null, with `error` naming the library, when none is made.
    IParseEngine* createEngine(std::string* error);

private:
    std::string path_;
    platform::Module module_ = nullptr;
};

} // namespace vizmora
