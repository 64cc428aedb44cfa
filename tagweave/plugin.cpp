// The complete SWF plug-in's entry points, bound by name by the engine. Its file type
// is one that the type "swf" does not select, so that type keeps reaching the exact
// plug-in whatever the load order.
#include <cstring>

#include "decoders.h"
#include "exports.h"
#include "file_walk.h"

namespace {

const char kFileType[] = "fullswf";

// The engine of the last ParseFile: ParseTagDatas gets no engine of its own.
IParseEngine* currentEngine = nullptr;

} // namespace

QUILLON_EXPORT int32_t GetFileTypeString(char* buffer, int32_t capacity) {
    if (!buffer || capacity < static_cast<int32_t>(sizeof kFileType)) return 0;
    std::memcpy(buffer, kFileType, sizeof kFileType);
    return sizeof kFileType;
}

QUILLON_EXPORT uint32_t ParseFile(IParseEngine* engine) {
    currentEngine = engine;
    if (!engine) return 0;
    try {
        return tagloom::parseFile(engine, tagweave::completeProfile());
    } catch (...) {
        return 0; // no exception crosses into the engine
    }
}

QUILLON_EXPORT uint32_t ParseTagDatas(ItemHandle item) {
    if (!item || !currentEngine) return 0;
    try {
        return tagloom::decodeTagData(currentEngine, item, tagweave::completeProfile());
    } catch (...) {
        return 0;
    }
}
