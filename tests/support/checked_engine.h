// The engine's real item store behind a proxy that watches what the plug-in hands it
// and reads the tree back through the interface, for the fuzz entry points and the
// table of hostile inputs. Every broken promise becomes a line in problems().
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "decode_context.h"
#include "parse_engine.h"
#include "swf_builder.h"

namespace trellan {
class Engine;
}

namespace testing_support {

class CheckedEngine : public IParseEngine {
public:
    // The plug-in's decoders run with `profile`: the exact plug-in's, or the complete
    // plug-in's, which extends them.
    explicit CheckedEngine(Bytes bytes, const tagloom::Profile& profile = tagloom::exactProfile());
    virtual ~CheckedEngine();
    CheckedEngine(const CheckedEngine&) = delete;
    CheckedEngine& operator=(const CheckedEngine&) = delete;

    // The file walk, as ParseFile does it; its items stay within a few per byte.
    void parseFile();
    // Every deferred item opened as a host that expands everything would, each
    // opening within its item budget and all of them within the whole buffer's.
    void openEverything();
    // One tag's data [start, start + count) as a deferred item of its own, the root of
    // the tree, opened at once as ParseTagDatas would open it.
    void openTag(uint32_t code, uint32_t start, uint32_t count);

    // Reads the whole tree back through the interface and checks its handles, labels
    // and ranges.
    void checkTree();
    // Releases the engine; it must be the last reference and the last engine.
    void release();

    const std::vector<std::string>& problems() const { return problems_; }
    size_t itemCount() const { return handles_.size(); }
    const Bytes& bytes() const { return bytes_; }

    HRESULT PARSE_CALL QueryInterface(REFIID iid, void** object) override;
    ULONG PARSE_CALL AddRef() override { return 1; }
    ULONG PARSE_CALL Release() override { return 1; }
    HRESULT PARSE_CALL SetData(const uint8_t* data, uint32_t size) override;
    HRESULT PARSE_CALL GetData(const uint8_t** data, uint32_t* size) override;
    HRESULT PARSE_CALL Parse() override { return S_FALSE; }
    HRESULT PARSE_CALL NewItem(ItemHandle* item) override;
    HRESULT PARSE_CALL FreeItem(ItemHandle* item) override;
    HRESULT PARSE_CALL GetRootItem(ItemHandle* item) override;
    HRESULT PARSE_CALL FindItemAt(uint32_t offset, ItemHandle* item) override;
    HRESULT PARSE_CALL GetChildCount(ItemHandle item, int32_t* count) override;
    HRESULT PARSE_CALL GetChild(ItemHandle item, int32_t index, ItemHandle* child) override;
    HRESULT PARSE_CALL AddItem(const ParseItemDesc* desc, ItemHandle* item) override;
    HRESULT PARSE_CALL SetFileType(const char*) override { return S_OK; }
    HRESULT PARSE_CALL SetFilePath(const char*) override { return S_OK; }
    HRESULT PARSE_CALL LoadPlugins() override { return 0; }
    HRESULT PARSE_CALL UnloadPlugins() override { return 0; }
    HRESULT PARSE_CALL ParseDeferred(ItemHandle item) override;

private:
    void fail(const std::string& what);
    bool known(ItemHandle item) const { return handles_.count(item) != 0; }
    void openDeferred(ItemHandle item);
    void checkItem(ItemHandle item, ItemHandle parent);
    void checkRangeInParent(ItemHandle item, ItemHandle parent);

    Bytes bytes_;
    const tagloom::Profile& profile_;
    trellan::Engine* engine_;
    std::unordered_set<ItemHandle> handles_; // every handle AddItem gave out
    std::vector<std::string> problems_;
    uint64_t opened_ = 0; // items added by the openings since the walk
};

// The items the file walk may add for a file of this size.
uint64_t walkItemBound(uint32_t size);

} // namespace testing_support
