#include "checked_engine.h"

#include <algorithm>
#include <cstring>

#include "decode_context.h"
#include "engine.h"
#include "file_walk.h"

namespace testing_support {
namespace {

std::string describe(ItemHandle item) {
    return "\"" + std::string(item->name, strnlen(item->name, PARSE_ITEM_NAME_SIZE)) + "\" [" +
           std::to_string(item->start) + ", " + std::to_string(item->end) + "]";
}

bool hasNul(const char* name) { return std::memchr(name, 0, PARSE_ITEM_NAME_SIZE) != nullptr; }

// Where the decoders promise that a child lies in its parent's range. An empty range
// {s, s - 1} lies inside when s is at most one past the parent's end.
enum class Promise { None, Inside, StartsInside };

struct RangePromise {
    const char* label; // prefix of the label that carries the promise
    bool ofParent;     // the label is the parent's (for all its children) or the child's
    Promise promise;
};

const RangePromise kRangePromises[] = {
    // The tag walk, at the top level and in sprites: every tag starts inside the run of
    // tags, and its header fields and data lie inside the tag.
    {"Tags", true, Promise::StartsInside},
    {"Tags in sprite", true, Promise::StartsInside},
    {"TagID(", false, Promise::Inside},
    {"TagLength", false, Promise::Inside},
    {"TagData", false, Promise::Inside},
    // An action record holds its code, its length and its data.
    {"ActionCode", false, Promise::Inside},
    {"ActionLength", false, Promise::Inside},
    {"ActionData", false, Promise::Inside},
    // A pushed value holds its type byte and its data.
    {"Push Item ", true, Promise::Inside},
    // Groups closed on the cursor once their records are read: a rectangle, a matrix,
    // morph bounds, function parameters, the line style array, a fill style, a gradient
    // record and the shape records hold everything read for them. (A fill style array
    // does not: a fill style of unknown type is shown on its type byte, past the array.)
    {"Rectangle", true, Promise::Inside},
    {"Matrix", true, Promise::Inside},
    {"StartBounds", true, Promise::Inside},
    {"EndBounds", true, Promise::Inside},
    {"Parameters", true, Promise::Inside},
    {"LineStyles", true, Promise::Inside},
    {"FillStyle", true, Promise::Inside},
    {"GradRecord", true, Promise::Inside},
    {"StyleChangeRecord", true, Promise::Inside},
    {"StraightEdgeRecord", true, Promise::Inside},
    {"CurvedEdgeRecord", true, Promise::Inside},
};

// A label ending in "(" or " " is a prefix; any other must match whole.
bool labelMatches(const char* name, const char* label) {
    size_t length = std::strlen(label);
    bool prefix = label[length - 1] == '(' || label[length - 1] == ' ';
    return prefix ? std::strncmp(name, label, length) == 0 : std::strcmp(name, label) == 0;
}

Promise promiseFor(ItemHandle item, ItemHandle parent) {
    for (const RangePromise& row : kRangePromises)
        if (labelMatches(row.ofParent ? parent->name : item->name, row.label)) return row.promise;
    return Promise::None;
}

} // namespace

uint64_t walkItemBound(uint32_t size) {
    // The header's fields and its rectangle, then at most four items for every tag of
    // at least two bytes.
    return 32 + 2 * uint64_t{size};
}

CheckedEngine::CheckedEngine(Bytes bytes, const tagloom::Profile& profile)
    : bytes_(std::move(bytes)), profile_(profile), engine_(new trellan::Engine()) {
    engine_->AddRef();
    engine_->SetData(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
}

CheckedEngine::~CheckedEngine() {
    if (engine_) engine_->Release();
}

void CheckedEngine::fail(const std::string& what) {
    if (problems_.size() < 20) problems_.push_back(what);
}

void CheckedEngine::parseFile() {
    opened_ = 0;
    size_t before = handles_.size();
    tagloom::parseFile(this, profile_);
    uint64_t added = handles_.size() - before;
    if (added > walkItemBound(static_cast<uint32_t>(bytes_.size())))
        fail("the file walk added " + std::to_string(added) + " items for " + std::to_string(bytes_.size()) +
             " bytes");
}

void CheckedEngine::openDeferred(ItemHandle item) {
    size_t before = handles_.size();
    uint32_t size = static_cast<uint32_t>(bytes_.size());
    tagloom::decodeTagData(this, item, profile_);
    uint64_t count = uint64_t{item->end} - item->start + 1;
    uint64_t present = item->start < bytes_.size() ? bytes_.size() - item->start : 0;
    uint64_t budget = tagloom::itemBudget(static_cast<uint32_t>(std::min(count, present)));
    uint64_t added = handles_.size() - before;
    if (added > budget)
        fail("opening " + describe(item) + " added " + std::to_string(added) + " items, over its budget of " +
             std::to_string(budget));
    // All openings of one file together stay within the budget of the whole buffer.
    opened_ += added;
    if (opened_ > tagloom::itemBudget(size))
        fail("the openings added " + std::to_string(opened_) + " items for " + std::to_string(size) + " bytes");
}

void CheckedEngine::openEverything() {
    std::vector<ItemHandle> pending;
    ItemHandle root = nullptr;
    GetRootItem(&root);
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        ItemHandle item = pending.back();
        pending.pop_back();
        if (item->deferred) openDeferred(item);
        int32_t count = 0;
        GetChildCount(item, &count);
        for (int32_t i = count; i-- > 0;) {
            ItemHandle child = nullptr;
            GetChild(item, i, &child);
            if (child) pending.push_back(child);
        }
    }
}

void CheckedEngine::openTag(uint32_t code, uint32_t start, uint32_t count) {
    if (count == 0) return; // a tag without data gets no data item
    ParseItemDesc desc{};
    desc.start = start;
    desc.end = static_cast<uint32_t>(uint64_t{start} + count - 1);
    std::strcpy(desc.name, "TagData");
    desc.deferred = 1;
    desc.tagCode = code;
    ItemHandle item = nullptr;
    if (AddItem(&desc, &item) != S_OK || !item) return fail("no storage for the data item");
    openDeferred(item);
}

void CheckedEngine::checkRangeInParent(ItemHandle item, ItemHandle parent) {
    Promise promise = promiseFor(item, parent);
    if (promise == Promise::None) return;
    uint64_t lastStart = uint64_t{parent->end} + (item->end + uint64_t{1} == item->start ? 1 : 0);
    bool startInside = parent->start <= item->start && item->start <= lastStart;
    bool endInside = item->end + uint64_t{1} == item->start || item->end <= parent->end;
    if (!startInside || (promise == Promise::Inside && !endInside))
        fail(describe(item) + " lies outside its parent " + describe(parent));
}

void CheckedEngine::checkItem(ItemHandle item, ItemHandle parent) {
    if (!known(item)) return fail("a handle that AddItem never gave out was read back");
    if (!hasNul(item->name)) fail("a label read back without its NUL in 64 bytes");
    if (item->parent != parent) fail(describe(item) + " names another parent than the one it was read from");
    if (parent) checkRangeInParent(item, parent);
}

void CheckedEngine::checkTree() {
    ItemHandle root = nullptr;
    GetRootItem(&root);
    if (!root) return;
    struct Visit {
        ItemHandle item;
        ItemHandle parent;
    };
    std::vector<Visit> pending{{root, nullptr}};
    size_t visited = 0;
    while (!pending.empty()) {
        Visit visit = pending.back();
        pending.pop_back();
        ++visited;
        checkItem(visit.item, visit.parent);
        if (!known(visit.item)) continue;
        int32_t count = -1;
        GetChildCount(visit.item, &count);
        if (count < 0) fail("a negative child count");
        ItemHandle outside = reinterpret_cast<ItemHandle>(1);
        GetChild(visit.item, count, &outside);
        if (outside) fail("GetChild past the last child gave a handle");
        for (int32_t i = count; i-- > 0;) {
            ItemHandle child = nullptr;
            GetChild(visit.item, i, &child);
            if (!child) fail("GetChild gave no handle inside the child count");
            else pending.push_back({child, visit.item});
        }
    }
    if (visited > handles_.size()) fail("the tree holds more items than were added");
    // FindItemAt gives a leaf that holds the offset, or nothing.
    for (uint32_t offset : {0u, static_cast<uint32_t>(bytes_.size() / 2), static_cast<uint32_t>(bytes_.size())}) {
        ItemHandle found = nullptr;
        FindItemAt(offset, &found);
        if (!found) continue;
        int32_t count = 0;
        GetChildCount(found, &count);
        if (!known(found) || found->start > offset || offset > found->end || count != 0)
            fail("FindItemAt(" + std::to_string(offset) + ") gave " + describe(found));
    }
}

void CheckedEngine::release() {
    if (!engine_) return;
    ULONG left = engine_->Release();
    engine_ = nullptr;
    handles_.clear();
    if (left != 0) fail("the engine kept " + std::to_string(left) + " references");
    if (trellan::Engine::liveCount() != 0) fail("an engine outlived its release");
}

HRESULT CheckedEngine::QueryInterface(REFIID, void** object) {
    if (object) *object = static_cast<IParseEngine*>(this);
    return S_OK;
}

HRESULT CheckedEngine::SetData(const uint8_t* data, uint32_t size) { return engine_->SetData(data, size); }

HRESULT CheckedEngine::GetData(const uint8_t** data, uint32_t* size) { return engine_->GetData(data, size); }

HRESULT CheckedEngine::NewItem(ItemHandle* item) { return engine_->NewItem(item); }

HRESULT CheckedEngine::FreeItem(ItemHandle* item) { return engine_->FreeItem(item); }

HRESULT CheckedEngine::GetRootItem(ItemHandle* item) { return engine_->GetRootItem(item); }

HRESULT CheckedEngine::FindItemAt(uint32_t offset, ItemHandle* item) { return engine_->FindItemAt(offset, item); }

HRESULT CheckedEngine::GetChildCount(ItemHandle item, int32_t* count) {
    return engine_->GetChildCount(item, count);
}

HRESULT CheckedEngine::GetChild(ItemHandle item, int32_t index, ItemHandle* child) {
    return engine_->GetChild(item, index, child);
}

HRESULT CheckedEngine::AddItem(const ParseItemDesc* desc, ItemHandle* item) {
    if (!desc) return engine_->AddItem(desc, item);
    if (!hasNul(desc->name)) fail("a label handed to AddItem without its NUL in 64 bytes");
    if (desc->parent && !known(desc->parent)) {
        fail("AddItem under a handle it never gave out");
        return S_FALSE; // the store would write through it
    }
    ItemHandle added = nullptr;
    HRESULT result = engine_->AddItem(desc, &added);
    if (result == S_OK && added) handles_.insert(added);
    if (item) *item = added;
    return result;
}

HRESULT CheckedEngine::ParseDeferred(ItemHandle item) {
    openDeferred(item);
    return S_OK;
}

} // namespace testing_support
