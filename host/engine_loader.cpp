/*
 * Finds the engine library in the host program's directory, under a per-platform file name, and
 * makes engines through its DllGetClassObject export. load must succeed before createEngine can
 * return an engine; without a module createEngine returns null with its error set. Both report
 * failure only through the caller's error string.
 */
#include "engine_loader.h"

#include "exports.h"

namespace vizmora {
namespace {

#ifdef _WIN32
const char kEngineLibrary[] = "trellan.dll";
#else
const char kEngineLibrary[] = "libtrellan.so";
#endif

} // namespace

bool EngineLibrary::load(std::string* error) {
    path_ = platform::directoryOf(platform::programPath()) + kEngineLibrary;
    module_ = platform::loadLibrary(path_);
    if (!module_) *error = "cannot load the engine " + path_ + ": " + platform::lastLoadError();
    return module_ != nullptr;
}

IParseEngine* EngineLibrary::createEngine(std::string* error) {
    *error = "the engine " + path_ + " would not create an engine";
    auto getClassObject = module_ ? reinterpret_cast<DllGetClassObjectFn>(platform::findExport(module_, "DllGetClassObject"))
                                  : nullptr;
    if (!getClassObject) return nullptr;
    IClassFactory* factory = nullptr;
    static const CLSID anyClass = {};
    if (getClassObject(anyClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK || !factory)
        return nullptr;
    IParseEngine* engine = nullptr;
    HRESULT created = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&engine));
    factory->Release();
    if (created != S_OK) return nullptr;
    error->clear();
    return engine;
}

} // namespace vizmora
