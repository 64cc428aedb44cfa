// DefineButton2: the header fields and the list of button records, each with its state
// flags, character, depth, matrix and colour transform, and from version 8 on its filter
// list and blend mode. The button's action lists after the record list get no items;
// "ActionOffset" is shown but not followed.
#include "buttons.h"

#include "field_cursor.h"
#include "records.h"
#include "tag_table.h"

namespace tagloom {
namespace {

// The low four bits of a record's flags byte: the states in which the character shows.
// Bits 7 to 4 are shown together as "ButtonReserved".
struct ButtonState {
    int bit;
    const char* label;
};
const ButtonState kButtonStates[] = {
    {3, "ButtonStateHitTest(%d)"},
    {2, "ButtonStateDown(%d)"},
    {1, "ButtonStateOver(%d)"},
    {0, "ButtonStateUp(%d)"},
};

// Bits 4 and 5 of the flags byte, which files before version 8 leave reserved.
constexpr uint8_t kHasFilterList = 0x10;
constexpr uint8_t kHasBlendMode = 0x20;
constexpr uint8_t kFirstVersionWithFilters = 8;

// The filter list and blend mode that may follow a record's colour transform; neither
// is read at or past the end of the tag's data.
void readRecordEffects(DecodeContext& context, FieldCursor& fields, uint8_t flags, uint32_t dataEnd) {
    if (context.fileVersion < kFirstVersionWithFilters) return;
    if ((flags & kHasFilterList) && fields.moreBefore(dataEnd))
        fields.moveTo(readFilterList(context, fields.parent(), fields.offset(), dataEnd));
    if ((flags & kHasBlendMode) && fields.moreBefore(dataEnd)) fields.u8("BlendMode");
}

// One button record at `at`; returns the offset of the byte after its last field.
// The "ButtonRecord" item covers only the flags byte; the fields are its children.
uint32_t readButtonRecord(DecodeContext& context, ItemHandle parent, uint32_t at, uint32_t dataEnd,
                          ButtonRecordLayout layout) {
    FieldCursor fields(context, context.out.add(parent, at, at, "ButtonRecord"), at);
    uint8_t flags = fields.peek();
    fields.flagBits(0, 4, "ButtonReserved");
    for (const ButtonState& state : kButtonStates) fields.flagBits(7 - state.bit, 1, state.label, flags >> state.bit & 1);
    fields.skip(1);
    fields.u16("CharacterID");
    fields.u16("PlaceDepth");
    fields.record(readMatrix);
    if (layout == ButtonRecordLayout::WithoutColorTransform) return fields.offset();
    fields.record(readColorTransformWithAlpha);
    readRecordEffects(context, fields, flags, dataEnd);
    return fields.offset();
}

// The record list from the cursor up to its zero end byte; leaves the cursor just past
// that byte and returns it. A zero byte where a record would begin ends the list, the
// first one included: a button without characters holds the end byte alone, and
// reading it as a record would run into what follows.
//
// Well-formed lists end inside their tag, so no record is read that would start at
// or past the end of the tag's data or of the file: what lies there belongs to the
// next tag. A list that runs out without its end byte is marked with an empty item
// where the byte should have been, and the cursor stays there.
uint32_t readRecordList(DecodeContext& context, FieldCursor& list, uint32_t dataEnd, ButtonRecordLayout layout) {
    while (!context.out.stopped()) {
        if (list.offset() >= dataEnd || !list.bytes().inside(list.offset())) {
            list.field(0, "CharacterEndFlag missing");
            break;
        }
        if (list.peek() == 0) {
            list.u8("CharacterEndFlag");
            break;
        }
        uint32_t next = readButtonRecord(context, list.parent(), list.offset(), dataEnd, layout);
        if (next <= list.offset()) break; // only an offset that wrapped could fail to advance
        list.moveTo(next);
    }
    return list.offset();
}

} // namespace

uint32_t readButtonRecords(DecodeContext& context, ItemHandle parent, uint32_t offset, uint32_t dataEnd,
                           ButtonRecordLayout layout) {
    FieldCursor list(context, parent, offset);
    return readRecordList(context, list, dataEnd, layout);
}

uint32_t decodeDefineButton2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("ButtonId");
    fields.u8("TrackAsMenu");
    fields.u16("ActionOffset");
    return readRecordList(context, fields, advance(start, count), ButtonRecordLayout::WithColorTransform);
}

} // namespace tagloom
