/*
 * Each add method writes its label into the one shared descriptor and hands it to emit, which
 * attaches the pending field description, checks the budget and passes the descriptor to the
 * engine. A missing parent or a stopped emitter skips the item, and a skip still clears the
 * pending description.
 */
#include "emitter.h"

#include <cstring>

#include "label.h"

namespace tagloom {

Emitter::Emitter(IParseEngine* engine, uint64_t budget, bool typed) : engine_(engine), budget_(budget), typed_(typed) {}

ItemHandle Emitter::emit(ItemHandle parent, uint32_t start, uint32_t end, uint32_t deferred, uint32_t tagCode) {
    // The description is taken and cleared before any check, so an item that is refused still uses
    // it up.
    uint32_t fieldInfo = typed_ ? nextInfo_ : 0;
    nextInfo_ = 0;
    if (stopped_ || !engine_) return nullptr;
    // The +1 keeps the last slot for the note: with budget 3, two items are added and the third
    // call writes the note instead. With budget 0, nothing is written.
    if (added_ + 1 >= budget_) {
        spendBudget(parent, start, end);
        return nullptr;
    }
    desc_.start = start;
    desc_.end = end;
    desc_.reserved = fieldInfo;
    desc_.parent = parent;
    desc_.deferred = deferred;
    desc_.tagCode = tagCode;
    ItemHandle handle = nullptr;
    // After a failed AddItem or a null handle, the emitter stops for good; added_ counts only
    // accepted items.
    if (engine_->AddItem(&desc_, &handle) != S_OK || !handle) {
        stopped_ = true;
        return nullptr;
    }
    ++added_;
    return handle;
}

// An item that is not added drops the description meant for it.
ItemHandle Emitter::skipped() {
    nextInfo_ = 0;
    return nullptr;
}

// The last item of the budget says why the decode ends here.
void Emitter::spendBudget(ItemHandle parent, uint32_t start, uint32_t end) {
    stopped_ = true;
    // No note goes under a top-level call, which has no parent, or when even the note's slot is
    // gone.
    if (!parent || added_ >= budget_) return;
    std::strcpy(desc_.name, "Too many items: decoding stops here");
    desc_.start = start;
    desc_.end = end;
    desc_.reserved = 0;
    desc_.parent = parent;
    desc_.deferred = 0;
    desc_.tagCode = 0;
    // stopped_ is already set, so nothing follows this note whether or not it was accepted.
    if (engine_->AddItem(&desc_, nullptr) == S_OK) ++added_;
}

ItemHandle Emitter::add(ItemHandle parent, uint32_t start, uint32_t end, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ItemHandle item = addV(parent, start, end, format, args);
    va_end(args);
    return item;
}

ItemHandle Emitter::addV(ItemHandle parent, uint32_t start, uint32_t end, const char* format, va_list args) {
    if (!parent || stopped_) return skipped();
    formatLabelV(desc_.name, sizeof desc_.name, format, args);
    return emit(parent, start, end, 0, 0);
}

ItemHandle Emitter::addText(ItemHandle parent, uint32_t start, uint32_t end, const char* label, size_t length) {
    if (!parent || stopped_) return skipped();
    // The label is cut to the name size less one byte, so the NUL always fits.
    if (length > sizeof desc_.name - 1) length = sizeof desc_.name - 1;
    std::memcpy(desc_.name, label, length);
    desc_.name[length] = '\0';
    return emit(parent, start, end, 0, 0);
}

ItemHandle Emitter::addWritten(ItemHandle parent, uint32_t start, uint32_t end) {
    if (!parent || stopped_) return skipped();
    // The descriptor's name is used as it stands, so no add may run between writing it and this
    // call.
    return emit(parent, start, end, 0, 0);
}

ItemHandle Emitter::addTopLevel(uint32_t start, uint32_t end, const char* label) {
    // There is no parent check: this is the one item added without a parent.
    if (stopped_) return skipped();
    formatLabel(desc_.name, sizeof desc_.name, "%s", label);
    return emit(nullptr, start, end, 0, 0);
}

ItemHandle Emitter::addDeferred(ItemHandle parent, uint32_t start, uint32_t end, const char* label,
                                uint32_t tagCode) {
    if (!parent || stopped_) return skipped();
    formatLabel(desc_.name, sizeof desc_.name, "%s", label);
    // Only this path sets deferred and tagCode; decodeTagData later reads the tag code back from
    // the item.
    return emit(parent, start, end, 1, tagCode);
}

void Emitter::setEnd(ItemHandle item, uint32_t end) {
    if (item) item->end = end;
}

} // namespace tagloom
