// The one way items reach the engine. The emitter fills the descriptor, formats the
// label, hands back handles, writes group ends and counts a budget of items. After a
// failed AddItem, or once the budget is spent, it adds nothing more: no child goes
// under a missing handle, no end is written through one, and decoders see stopped()
// and unwind.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "label.h"
#include "parse_engine.h"

namespace tagloom {

class Emitter {
public:
    // `budget` is the number of items this emitter may add, the note that says the
    // budget is spent included. A typed emitter writes each field's type and bit
    // placement into `reserved`; an untyped one leaves it 0.
    Emitter(IParseEngine* engine, uint64_t budget, bool typed = false);

    // The type and placement (contract/field_type.h) of the next item added; used
    // once, then cleared, so an item added without one carries none.
    void describeNext(uint32_t fieldInfo) { nextInfo_ = fieldInfo; }
    bool typed() const { return typed_; }

    // Adds a child of `parent` with a printf-style label. Returns its handle, or null
    // when the parent is missing, the emitter has stopped or AddItem failed.
    ItemHandle add(ItemHandle parent, uint32_t start, uint32_t end, const char* format, ...)
        TAGLOOM_LABEL_FORMAT(5, 6);
    ItemHandle addV(ItemHandle parent, uint32_t start, uint32_t end, const char* format, va_list args)
        TAGLOOM_LABEL_FORMAT(5, 0);
    // Adds a child whose label is already written: `length` characters of `label`,
    // cut to fit as a formatted one would be.
    ItemHandle addText(ItemHandle parent, uint32_t start, uint32_t end, const char* label, size_t length);
    // The descriptor's label, for a caller that writes the next item's label in place
    // (PARSE_ITEM_NAME_SIZE bytes with its NUL) and adds the item with addWritten():
    // nothing else may be added in between.
    char* labelBuffer() { return desc_.name; }
    ItemHandle addWritten(ItemHandle parent, uint32_t start, uint32_t end);
    // Adds the top-level item (no parent).
    ItemHandle addTopLevel(uint32_t start, uint32_t end, const char* label);
    // Adds a top-level tag's deferred data item that carries its tag code.
    ItemHandle addDeferred(ItemHandle parent, uint32_t start, uint32_t end, const char* label, uint32_t tagCode);
    // Writes a group's final end through its handle; nothing when the handle is missing.
    void setEnd(ItemHandle item, uint32_t end);

    // True once the decode must unwind: AddItem failed or the budget is spent.
    bool stopped() const { return stopped_; }
    uint64_t added() const { return added_; }

private:
    ItemHandle emit(ItemHandle parent, uint32_t start, uint32_t end, uint32_t deferred, uint32_t tagCode);
    ItemHandle skipped();
    void spendBudget(ItemHandle parent, uint32_t start, uint32_t end);

    IParseEngine* engine_;
    uint64_t budget_;
    uint64_t added_ = 0;
    bool stopped_ = false;
    bool typed_;
    uint32_t nextInfo_ = 0;
    ParseItemDesc desc_{};
};

// A group item whose end is known only after its children: added with a provisional
// end (its start), closed once they are decoded.
class Group {
public:
    Group(Emitter& out, ItemHandle parent, uint32_t start, const char* label)
        : out_(out), handle_(out.add(parent, start, start, "%s", label)) {}
    ItemHandle handle() const { return handle_; }
    void close(uint32_t end) { out_.setEnd(handle_, end); }

private:
    Emitter& out_;
    ItemHandle handle_;
};

} // namespace tagloom
