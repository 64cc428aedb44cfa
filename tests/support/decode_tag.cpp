/*
 * Test helpers that run the decoders on a RecordingEngine, either one tag's data under a fresh
 * deferred "TagData" item or the whole file walk followed by opening every deferred item.
 */
#include "decode_tag.h"

#include "file_walk.h"

namespace testing_support {

ItemHandle openTag(RecordingEngine& engine, uint32_t tagCode, uint32_t start, uint32_t count,
                   const tagloom::Profile& profile) {
    // The item covers [start, start + count - 1]; a count of 0 gives the empty range {start, start
    // - 1}.
    ItemHandle data = engine.addTagData(start, start + count - 1, tagCode);
    tagloom::decodeTagData(&engine, data, profile);
    return data;
}

std::vector<Item> decodeTag(uint32_t tagCode, const Bytes& body, uint32_t at, const tagloom::Profile& profile) {
    // The `at` leading zeros make the body's offsets in the buffer equal the absolute offsets a
    // real file would give.
    Bytes buffer(at, 0);
    buffer.insert(buffer.end(), body.begin(), body.end());
    RecordingEngine engine(buffer);
    ItemHandle data = openTag(engine, tagCode, at, static_cast<uint32_t>(body.size()), profile);
    return engine.tree(data);
}

std::vector<Item> itemsNamed(const std::vector<Item>& items, const std::string& name) {
    std::vector<Item> found;
    for (const Item& item : items)
        if (item.name == name) found.push_back(item);
    return found;
}

} // namespace testing_support

namespace testing_support {

// Decoding a deferred item before listing its children puts the items that decoding adds on the
// stack too. The count takes in every visited item, the root and decoded items included.
size_t parseAndOpenEverything(RecordingEngine& engine, const tagloom::Profile& profile) {
    tagloom::parseFile(&engine, profile);
    ItemHandle root = nullptr;
    engine.GetRootItem(&root);
    std::vector<ItemHandle> pending;
    if (root) pending.push_back(root);
    size_t items = 0;
    while (!pending.empty()) {
        ItemHandle item = pending.back();
        pending.pop_back();
        ++items;
        if (item->deferred) tagloom::decodeTagData(&engine, item, profile);
        for (ItemHandle child : engine.childrenOf(item)) pending.push_back(child);
    }
    return items;
}

} // namespace testing_support
