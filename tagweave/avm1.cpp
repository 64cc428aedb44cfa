// AVM1 actions beyond the exact decoders: the fields of every action with data that
// the exact action table leaves whole, DoInitAction, the clip action records of
// PlaceObject2 (and of PlaceObject3 through readClipActions) and the condition
// actions of DefineButton2. Action records themselves are always split by the exact
// record loop; the profile's hook brings each record's data here.
#include <cstddef>
#include <iterator>

#include "bit_fields.h"
#include "decoders.h"
#include "field_cursor.h"
#include "tag_table.h"

namespace tagweave {
namespace {

using tagloom::advance;
using tagloom::FieldCursor;
using tagloom::lastOf;

constexpr uint32_t typeOf(uint32_t type) { return PARSE_FIELD_BYTES_OF(type); }

// ---- Flag words ----

// Flag words are read most significant bit first, byte by byte; each row counts its
// first bit from the top of the word's first byte.
using tagloom::ByteBitField;
using tagloom::bitFieldValue;
using tagloom::readBitFieldWord;

// ---- Name tables ----

const char* const kSendVarsMethods[] = {"none", "GET", "POST", "reserved"};
const tagloom::ValueNames kSendVarsNames = tagloom::valueNames(kSendVarsMethods);

const ByteBitField kGetURL2Flags[] = {
    {0, 2, "SendVarsMethod (%d=%s)", &kSendVarsNames},
    {2, 4, "Reserved (%d)"},
    {6, 1, "LoadTargetFlag (%d)"},
    {7, 1, "LoadVariablesFlag (%d)"},
};

enum { kSceneBiasFlag = 1 };
const ByteBitField kGotoFrame2Flags[] = {
    {0, 6, "Reserved (%d)"},
    {6, 1, "SceneBiasFlag (%d)"},
    {7, 1, "PlayFlag (%d)"},
};

const ByteBitField kDefineFunction2Flags[] = {
    {0, 1, "PreloadParentFlag (%d)"},
    {1, 1, "PreloadRootFlag (%d)"},
    {2, 1, "SuppressSuperFlag (%d)"},
    {3, 1, "PreloadSuperFlag (%d)"},
    {4, 1, "SuppressArgumentsFlag (%d)"},
    {5, 1, "PreloadArgumentsFlag (%d)"},
    {6, 1, "SuppressThisFlag (%d)"},
    {7, 1, "PreloadThisFlag (%d)"},
    {8, 7, "Reserved (%d)"},
    {15, 1, "PreloadGlobalFlag (%d)"},
};

enum { kCatchInRegisterFlag = 1 };
const ByteBitField kTryFlags[] = {
    {0, 5, "Reserved (%d)"},
    {5, 1, "CatchInRegisterFlag (%d)"},
    {6, 1, "FinallyBlockFlag (%d)"},
    {7, 1, "CatchBlockFlag (%d)"},
};

// The sizes of Try's blocks, in the order of the blocks after the record.
struct TryBlock {
    const char* size;
    const char* block;
};
const TryBlock kTryBlocks[] = {
    {"TrySize (%d)", "TryBlock"},
    {"CatchSize (%d)", "CatchBlock"},
    {"FinallySize (%d)", "FinallyBlock"},
};

// CLIPEVENTFLAGS: two bytes before version 6, four from it. The labels are those of
// the exact plug-in's clip actions header.
enum { kClipEventKeyPress = 18 };
const ByteBitField kClipEvents[] = {
    {0, 1, "ClipEventKeyUp(%d)"},          {1, 1, "ClipEventKeyDown(%d)"},
    {2, 1, "ClipEventMouseUp(%d)"},        {3, 1, "ClipEventMouseDown(%d)"},
    {4, 1, "ClipEventMouseMove(%d)"},      {5, 1, "ClipEventUnload(%d)"},
    {6, 1, "ClipEventEnterFrame(%d)"},     {7, 1, "ClipEventLoad(%d)"},
    {8, 1, "ClipEventDragOver(%d)"},       {9, 1, "ClipEventRollOut(%d)"},
    {10, 1, "ClipEventRollOver(%d)"},      {11, 1, "ClipEventReleaseOutside(%d)"},
    {12, 1, "ClipEventRelease(%d)"},       {13, 1, "ClipEventPress(%d)"},
    {14, 1, "ClipEventInitialize(%d)"},    {15, 1, "ClipEventData(%d)"},
    {16, 5, "Reserved(%d)"},               {21, 1, "ClipEventConstruct(%d)"},
    {22, 1, "ClipEventKeyPress(%d)"},      {23, 1, "ClipEventDragOut(%d)"},
    {24, 8, "Reserved(%d)"},
};
// Files before version 6 have the first two bytes only.
constexpr size_t kClipEventsBeforeVersion6 = 16;

// The first byte's eight transitions, then the key code and the last transition.
const ByteBitField kButtonConditions[] = {
    {0, 1, "CondIdleToOverDown (%d)"},    {1, 1, "CondOutDownToIdle (%d)"},
    {2, 1, "CondOutDownToOverDown (%d)"}, {3, 1, "CondOverDownToOutDown (%d)"},
    {4, 1, "CondOverDownToOverUp (%d)"},  {5, 1, "CondOverUpToOverDown (%d)"},
    {6, 1, "CondOverUpToIdle (%d)"},      {7, 1, "CondIdleToOverUp (%d)"},
    {8, 7, "CondKeyPress (%d)"},          {15, 1, "CondOverDownToIdle (%d)"},
};

// ---- Action data ----

// Each decoder reads one action's fields from the first byte of its data; `end` is
// the end of the record's data. Fields of a fixed layout are read as the format lays
// them out; runs of fields that the data counts stop at `end`.
using ActionFieldsDecoder = void (*)(DecodeContext& context, FieldCursor& fields, uint32_t end);

void decodeStoreRegister(DecodeContext&, FieldCursor& fields, uint32_t) { fields.u8("RegisterNumber (%d)"); }

void decodeSetTarget(DecodeContext&, FieldCursor& fields, uint32_t) { fields.string("TargetName"); }

void decodeGotoLabel(DecodeContext&, FieldCursor& fields, uint32_t) { fields.string("Label"); }

void decodeWaitForFrame2(DecodeContext&, FieldCursor& fields, uint32_t) { fields.u8("SkipCount (%d)"); }

void decodeWith(DecodeContext&, FieldCursor& fields, uint32_t) { fields.u16("Size (%d)"); }

void decodeGetURL2(DecodeContext&, FieldCursor& fields, uint32_t) { readBitFieldWord(fields, 1, kGetURL2Flags); }

void decodeGotoFrame2(DecodeContext&, FieldCursor& fields, uint32_t) {
    uint32_t flags = readBitFieldWord(fields, 1, kGotoFrame2Flags);
    if (bitFieldValue(flags, 1, kGotoFrame2Flags[kSceneBiasFlag])) fields.u16("SceneBias (%d)");
}

// The function's code follows the record; the record loop shows it as the records
// that follow this one.
void decodeDefineFunction2(DecodeContext& context, FieldCursor& fields, uint32_t end) {
    fields.string("FunctionName");
    uint16_t parameterCount = fields.u16("NumParams (%d)");
    fields.u8("RegisterCount (%d)");
    readBitFieldWord(fields, 2, kDefineFunction2Flags);
    if (parameterCount != 0 && fields.moreBefore(end)) {
        tagloom::Group parameters(context.out, fields.parent(), fields.offset(), "Parameters");
        FieldCursor list = fields.below(parameters.handle());
        for (int index = 0; index < parameterCount && list.moreBefore(end); ++index) {
            // The item's end is known once the name is read.
            FieldCursor parameter = list.span(list.offset(), "Parameter%d", index);
            parameter.u8("Register (%d)");
            parameter.string("ParamName");
            context.out.setEnd(parameter.parent(), parameter.offset() - 1);
            list.moveTo(parameter.offset());
        }
        parameters.close(list.offset() - 1);
        fields.moveTo(list.offset());
    }
    fields.u16("CodeSize (%d)");
}

// The three blocks follow the record, one after the other.
void decodeTry(DecodeContext&, FieldCursor& fields, uint32_t end) {
    uint32_t flags = readBitFieldWord(fields, 1, kTryFlags);
    uint16_t sizes[std::size(kTryBlocks)];
    for (size_t i = 0; i < std::size(kTryBlocks); ++i) sizes[i] = fields.u16(kTryBlocks[i].size);
    if (bitFieldValue(flags, 1, kTryFlags[kCatchInRegisterFlag]))
        fields.u8("CatchRegister (%d)");
    else
        fields.string("CatchName");
    FieldCursor block = fields.below(fields.parent());
    block.moveTo(end);
    for (size_t i = 0; i < std::size(kTryBlocks); ++i)
        if (sizes[i] != 0) block.field(sizes[i], "%s", kTryBlocks[i].block);
}

struct ActionFields {
    uint8_t code;
    ActionFieldsDecoder decode;
};

// The actions with data whose data the exact action table does not split.
const ActionFields kActionFields[] = {
    {0x87, decodeStoreRegister}, {0x8B, decodeSetTarget},       {0x8C, decodeGotoLabel},
    {0x8D, decodeWaitForFrame2}, {0x8E, decodeDefineFunction2}, {0x8F, decodeTry},
    {0x94, decodeWith},          {0x9A, decodeGetURL2},         {0x9F, decodeGotoFrame2},
};

// ---- Clip actions ----

uint32_t clipEventFlagsSize(const DecodeContext& context) { return context.fileVersion >= 6 ? 4 : 2; }

// CLIPEVENTFLAGS as a group of its flags; returns the word.
uint32_t readClipEventFlags(DecodeContext& context, FieldCursor& fields, const char* label) {
    uint32_t size = clipEventFlagsSize(context);
    FieldCursor flags = fields.span(lastOf(fields.offset(), size), "%s", label);
    size_t rows = size == 4 ? std::size(kClipEvents) : kClipEventsBeforeVersion6;
    uint32_t word = readBitFieldWord(flags, size, kClipEvents, rows);
    fields.skip(size);
    return word;
}

bool keyPressIn(uint32_t eventFlags, uint32_t size) {
    return size == 4 && bitFieldValue(eventFlags, size, kClipEvents[kClipEventKeyPress]);
}

// Action records from `start` up to `end`, clipped to `limit` (the data's end): a
// record list whose size runs past its tag does not read the next tag as actions.
void readActions(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t end, uint32_t limit) {
    if (end > limit) end = limit;
    if (start < end) tagloom::decodeDoAction(context, parent, start, end - start);
}

// One CLIPACTIONRECORD at the cursor; returns the offset of the next one. Its
// ActionRecordSize counts the key code and the actions.
uint32_t readClipActionRecord(DecodeContext& context, FieldCursor& list, uint32_t dataEnd) {
    uint32_t size = clipEventFlagsSize(context);
    uint32_t recordSize = list.bytes().u32(advance(list.offset(), size));
    uint32_t next = advance(list.offset(), uint64_t{size} + 4 + recordSize);
    FieldCursor record = list.span(next - 1, "ClipActionRecord");
    uint32_t eventFlags = readClipEventFlags(context, record, "EventFlags");
    record.as(typeOf(PARSE_FIELD_UI32)).field(4, "ActionRecordSize (%u)", recordSize);
    if (keyPressIn(eventFlags, size) && record.offset() < next) record.u8("KeyCode (%d)");
    readActions(context, record.parent(), record.offset(), next, dataEnd);
    return next;
}

// CLIPACTIONRECORDs from the cursor up to the end flag, an all-zero event flags word.
// A list that runs out first, at the data's end or past it, is marked with an empty
// item where the end flag should have been.
uint32_t readClipActionRecords(DecodeContext& context, FieldCursor& list, uint32_t dataEnd) {
    uint32_t size = clipEventFlagsSize(context);
    while (list.moreBefore(dataEnd)) {
        uint32_t flags = size == 4 ? list.bytes().u32(list.offset()) : list.bytes().u16(list.offset());
        if (flags == 0) {
            list.as(typeOf(size == 4 ? PARSE_FIELD_UI32 : PARSE_FIELD_UI16)).field(size, "ClipActionEndFlag");
            return list.offset();
        }
        list.moveTo(readClipActionRecord(context, list, dataEnd));
    }
    list.field(0, "ClipActionEndFlag missing");
    return list.offset();
}

// ---- Button condition actions ----

// The size of a BUTTONCONDACTION's header: its size and its condition word.
constexpr uint32_t kCondHeaderSize = 4;

// One BUTTONCONDACTION at the cursor; returns the offset of the next one, or `dataEnd`
// after the last (size 0) and after one whose size does not cover its header.
uint32_t readButtonCondAction(DecodeContext& context, FieldCursor& list, uint32_t dataEnd) {
    uint32_t start = list.offset();
    uint16_t size = list.bytes().u16(start);
    bool last = size == 0 || size < kCondHeaderSize;
    uint32_t end = last ? dataEnd : advance(start, size);
    FieldCursor action = list.span(end - 1, "ButtonCondAction");
    action.u16("CondActionSize (%d)");
    readBitFieldWord(action, 2, kButtonConditions);
    readActions(context, action.parent(), action.offset(), end, dataEnd);
    return end;
}

} // namespace

uint32_t continueActionData(DecodeContext& context, ItemHandle actionData, uint32_t code, uint32_t start,
                            uint32_t length, uint32_t resume) {
    for (const ActionFields& row : kActionFields) {
        if (row.code != code) continue;
        FieldCursor fields(context, actionData, start);
        row.decode(context, fields, advance(start, length));
        return fields.offset();
    }
    return resume;
}

uint32_t decodeDoInitAction(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("SpriteID (%d)");
    if (count <= 2) return fields.offset();
    return tagloom::decodeDoAction(context, parent, fields.offset(), count - 2);
}

// The exact decoder shows the clip actions' reserved word and event flags and stops on
// the byte of the last flag; the records and the end flag follow, below the tag's data.
uint32_t continuePlaceObject2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                              uint32_t resume) {
    bool hasClipActions = (context.bytes.u8(start) & 0x80) != 0;
    if (!hasClipActions || context.out.stopped()) return resume;
    FieldCursor list(context, parent, advance(resume, 1));
    return readClipActionRecords(context, list, advance(start, count));
}

uint32_t readClipActions(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t end) {
    tagloom::Group clipActions(context.out, parent, start, "Clip Actions");
    FieldCursor fields(context, clipActions.handle(), start);
    fields.u16("Reserved (%d)");
    readClipEventFlags(context, fields, "AllEventFlags");
    uint32_t next = readClipActionRecords(context, fields, end);
    clipActions.close(next - 1);
    return next;
}

// The condition actions begin where the button records end. The action offset is
// only asked whether there are any: writers have been seen to get it wrong.
uint32_t continueDefineButton2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                               uint32_t resume) {
    uint16_t actionOffset = context.bytes.u16(advance(start, 3));
    uint32_t dataEnd = advance(start, count);
    if (actionOffset == 0) return resume;
    FieldCursor list(context, parent, resume);
    while (list.moreBefore(dataEnd)) list.moveTo(readButtonCondAction(context, list, dataEnd));
    return list.offset();
}

} // namespace tagweave
