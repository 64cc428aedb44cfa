// Action records: the data of a DoAction tag is a run of records, each a code byte
// and, for codes with bit 7 set, a 16-bit length and that many bytes of data. Every
// record is shown under the name of its action; the data of eight actions is split
// further by the action data decoders below.
#include <algorithm>
#include <array>

#include "field_cursor.h"
#include "records.h"
#include "tag_table.h"

namespace tagloom {
namespace {

uint32_t decodeFrameIndex(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length);
uint32_t decodeUrl(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length);
uint32_t decodeWaitForFrame(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length);
uint32_t decodePush(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length);
uint32_t decodeConstantPool(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length);
uint32_t decodeBranch(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length);
uint32_t decodeFunction(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length);

struct ActionTableEntry {
    uint32_t code;
    TagDataHandler splitData; // splits the record's data; doNothing for most actions
    const char* name;
};

const std::array<ActionTableEntry, 88> kActionTable{{
    {0x00, doNothing, "None"},
    {0x04, doNothing, "NextFrame"},
    {0x05, doNothing, "PrevFrame"},
    {0x06, doNothing, "Play"},
    {0x07, doNothing, "Stop"},
    {0x08, doNothing, "ToggleQuality"},
    {0x09, doNothing, "StopSounds"},
    {0x0A, doNothing, "Add"},
    {0x0B, doNothing, "Subtract"},
    {0x0C, doNothing, "Multiply"},
    {0x0D, doNothing, "Divide"},
    {0x0E, doNothing, "Equals"},
    {0x0F, doNothing, "Less"},
    {0x10, doNothing, "And"},
    {0x11, doNothing, "Or"},
    {0x12, doNothing, "Not"},
    {0x13, doNothing, "StringEquals"},
    {0x14, doNothing, "StringLength"},
    {0x15, doNothing, "StringExtract"},
    {0x17, doNothing, "Pop"},
    {0x18, doNothing, "ToInteger"},
    {0x1C, doNothing, "GetVariable"},
    {0x1D, doNothing, "SetVariable"},
    {0x20, doNothing, "SetTarget2"},
    {0x21, doNothing, "StringAdd"},
    {0x22, doNothing, "GetProperty"},
    {0x23, doNothing, "SetProperty"},
    {0x24, doNothing, "CloneSprite"},
    {0x25, doNothing, "RemoveSprite"},
    {0x26, doNothing, "Trace"},
    {0x27, doNothing, "StartDrag"},
    {0x28, doNothing, "EndDrag"},
    {0x29, doNothing, "StringLess"},
    {0x30, doNothing, "RandomNumber"},
    {0x31, doNothing, "MBStringLength"},
    {0x32, doNothing, "CharToAscii"},
    {0x33, doNothing, "AsciiToChar"},
    {0x34, doNothing, "GetTime"},
    {0x35, doNothing, "MBStringExtract"},
    {0x36, doNothing, "MBCharToAscii"},
    {0x37, doNothing, "MBAsciiToChar"},
    {0x3B, doNothing, "Delete"},
    {0x3C, doNothing, "Var"},
    {0x3D, doNothing, "Call2"},
    {0x3E, doNothing, "Return"},
    {0x3F, doNothing, "Mod"},
    {0x40, doNothing, "New"},
    {0x44, doNothing, "TypeOf"},
    {0x45, doNothing, "TargetPath"},
    {0x46, doNothing, "KeystoStack"},
    {0x47, doNothing, "Add2"},
    {0x48, doNothing, "Less2"},
    {0x49, doNothing, "Equal"},
    {0x4A, doNothing, "Number"},
    {0x4B, doNothing, "String"},
    {0x4C, doNothing, "MakeBoolean"},
    {0x4E, doNothing, "GetMember"},
    {0x4F, doNothing, "SetMember"},
    {0x50, doNothing, "Inc"},
    {0x51, doNothing, "Dec"},
    {0x52, doNothing, "Call3"},
    {0x54, doNothing, "InstanceOf"},
    {0x60, doNothing, "BitAnd"},
    {0x61, doNothing, "BitOR"},
    {0x62, doNothing, "BitXOR"},
    {0x63, doNothing, "ShiftLeft"},
    {0x64, doNothing, "ShiftRight"},
    {0x65, doNothing, "ShiftRightRotate"},
    {0x66, doNothing, "StrictEqual"},
    {0x67, doNothing, "Great"},
    {0x80, doNothing, "HasLength"},
    {0x81, decodeFrameIndex, "GotoFrame"},
    {0x83, decodeUrl, "GetURL"},
    {0x87, doNothing, "StacktopToRegister"},
    {0x8A, decodeWaitForFrame, "WaitForFrame"},
    {0x8B, doNothing, "SetTarget"},
    {0x8C, doNothing, "GotoLabel"},
    {0x94, doNothing, "With"},
    {0x96, decodePush, "Push"},
    {0x88, decodeConstantPool, "ConstantPool"},
    {0x99, decodeBranch, "Jump"},
    {0x9D, decodeBranch, "If"},
    {0x9E, doNothing, "Call"},
    {0x9A, doNothing, "GetURL2"},
    {0x9B, decodeFunction, "DeclareFunc"},
    {0x9F, doNothing, "GotoFrame2"},
    {0x8D, doNothing, "WaitForFrame2"},
    {0xAA, doNothing, "QuickTime"},
}};

// The size of a pushed value, in bytes after its type byte.
enum : uint16_t {
    kUpToNul = 0xFFFF,      // a string with its terminating zero
    kRestOfRecord = 0xFFFE, // a type whose size is unknown: the rest of the Push data
};

struct PushType {
    uint16_t type;
    uint16_t size;
    const char* name;
    uint32_t valueType; // the field type of the value (contract/field_type.h)
};

const std::array<PushType, 10> kPushTypes{{
    {0, kUpToNul, "string", PARSE_FIELD_STRING},
    {1, 4, "float", PARSE_FIELD_FLOAT},
    {2, 0, "NULL", PARSE_FIELD_NONE},
    {3, 0, "unknow", PARSE_FIELD_NONE},
    {4, 1, "register", PARSE_FIELD_UI8},
    {5, 1, "BOOL", PARSE_FIELD_UI8},
    // The high 32-bit word first, then the low one.
    {6, 8, "double", PARSE_FIELD_DOUBLE_SWAPPED},
    {7, 4, "DWORD", PARSE_FIELD_UI32},
    {8, 1, "ConstantPoolString", PARSE_FIELD_UI8},
    // Files with more than 256 constants push their indexes in 16 bits.
    {9, 2, "ConstantPoolString16", PARSE_FIELD_UI16},
}};

// No size is known for the other type bytes, so the values after one cannot be told
// apart: the rest of the Push data is shown as its value.
const PushType kInvalidPushType{0xFFFF, kRestOfRecord, "invalid", PARSE_FIELD_BYTES};

const ActionTableEntry* lookupAction(uint32_t code) {
    auto row = std::find_if(kActionTable.begin(), kActionTable.end(),
                            [code](const ActionTableEntry& entry) { return entry.code == code; });
    return row == kActionTable.end() ? nullptr : &*row;
}

const PushType& lookupPushType(uint8_t type) {
    return type < kPushTypes.size() ? kPushTypes[type] : kInvalidPushType;
}

uint32_t decodeFrameIndex(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t) {
    FieldCursor fields(context, data, start);
    fields.u16("Frame Index %d");
    return fields.offset();
}

uint32_t decodeUrl(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t) {
    FieldCursor fields(context, data, start);
    fields.string("Target URL string");
    fields.string("Target string");
    return fields.offset();
}

uint32_t decodeWaitForFrame(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t) {
    FieldCursor fields(context, data, start);
    fields.u16("Frame to wait for %d");
    fields.u8("Number of actions to skip if frame is not loaded %d");
    return fields.offset();
}

// The last byte of the value after the type byte at `offset`.
uint32_t pushValueLast(const FieldCursor& fields, const PushType& type, uint32_t offset, uint32_t dataEnd) {
    if (type.size == kUpToNul) return fields.bytes().stringEnd(advance(offset, 1));
    if (type.size == kRestOfRecord) return dataEnd - 1;
    return lastOf(advance(offset, 1), type.size);
}

uint32_t decodePush(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length) {
    uint32_t end = advance(start, length);
    FieldCursor values(context, data, start);
    for (int index = 0; values.moreBefore(end); ++index) {
        uint8_t typeByte = values.peek();
        const PushType& type = lookupPushType(typeByte);
        uint32_t last = pushValueLast(values, type, values.offset(), end);
        // The item's end is known once its value is read.
        FieldCursor value = values.span(advance(values.offset(), 1), "Push Item %d", index);
        value.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)).flag("Push Type(%s) bPushType = %d", type.name, typeByte);
        value.skip(1);
        value.as(PARSE_FIELD_BYTES_OF(type.valueType)).through(last, "Push Data");
        context.out.setEnd(value.parent(), last);
        values.moveTo(value.offset());
    }
    return values.offset();
}

uint32_t decodeConstantPool(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t length) {
    FieldCursor fields(context, data, start);
    // The strings are counted by the length.
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)).field(2, "Constant Count");
    uint32_t end = advance(start, length);
    for (int index = 0; fields.moreBefore(end); ++index) fields.string("Constant%d", index);
    return fields.offset();
}

uint32_t decodeBranch(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t) {
    FieldCursor fields(context, data, start);
    fields.s16("BranchOffset(%d)");
    return fields.offset();
}

// The function's code is one item over its raw bytes; the record loop goes on to show
// those of them that follow the record as records of their own.
uint32_t decodeFunction(DecodeContext& context, ItemHandle data, uint32_t start, uint32_t) {
    FieldCursor fields(context, data, start);
    fields.string("FunctionName");
    uint16_t parameterCount = fields.u16("Number of parameters");
    if (parameterCount != 0) {
        Group parameters(context.out, data, fields.offset(), "Parameters");
        FieldCursor names = fields.below(parameters.handle());
        for (int index = 0; index < parameterCount && names.moreBefore(UINT32_MAX); ++index)
            names.string("Parameter%d", index);
        parameters.close(names.offset() - 1);
        fields.moveTo(names.offset());
    }
    uint16_t codeSize = fields.u16("CodeSize");
    uint32_t code = fields.offset();
    fields.field(codeSize, "FunctionCode");
    return code;
}

} // namespace

// The loop has no end code: a 0x00 byte is a "None" record and the records go on until
// one ends at or past the end of the data. The next record's offset comes from the
// record's own length, never from what its data decoder read.
uint32_t decodeDoAction(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = advance(start, count);
    FieldCursor records(context, parent, start);
    while (records.moreBefore(end)) {
        uint8_t code = records.peek();
        bool hasData = (code & 0x80) != 0;
        uint16_t length = hasData ? records.bytes().u16(advance(records.offset(), 1)) : 0;
        uint32_t last = lastOf(records.offset(), hasData ? 3 + uint32_t{length} : 1);
        const ActionTableEntry* row = lookupAction(code);
        FieldCursor record = records.span(last, "%s", row ? row->name : "Unknow Action");
        record.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)).field(1, "ActionCode");
        if (hasData) {
            record.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)).field(2, "ActionLength");
            FieldCursor actionData = record.span(last, "ActionData");
            uint32_t resume = row ? row->splitData(context, actionData.parent(), actionData.offset(), length)
                                  : actionData.offset();
            if (context.profile.continueAction)
                context.profile.continueAction(context, actionData.parent(), code, actionData.offset(), length, resume);
        }
        records.moveTo(advance(last, 1));
    }
    return records.offset();
}

} // namespace tagloom
