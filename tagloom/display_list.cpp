// Display-list and control tags: RemoveObject, SetBackgroundColor, PlaceObject2 with
// the header of its clip actions, RemoveObject2, FrameLabel and ExportAssets.
#include <array>
#include <cstddef>

#include "field_cursor.h"
#include "records.h"
#include "tag_table.h"

namespace tagloom {
namespace {

// The flag byte of PlaceObject2, from bit 7 down.
const std::array<const char*, 8> kPlaceFlags{{
    "PlaceFlagHasClipActions(%d)",
    "PlaceFlagHasClipDepth(%d)",
    "PlaceFlagHasName(%d)",
    "PlaceFlagHasRatio(%d)",
    "PlaceFlagHasColorTransform(%d)",
    "PlaceFlagHasMatrix(%d)",
    "PlaceFlagHasCharacter(%d)",
    "PlaceFlagMove(%d)",
}};

enum PlaceFlag { kHasClipActions, kHasClipDepth, kHasName, kHasRatio, kHasColorTransform, kHasMatrix, kHasCharacter, kMove };

struct ClipEventEntry {
    uint32_t bits;
    const char* name;
};

// CLIPEVENTFLAGS as files lay them out, each byte from its most significant bit down.
const std::array<ClipEventEntry, 21> kClipEvents{{
    {1, "ClipEventKeyUp"},
    {1, "ClipEventKeyDown"},
    {1, "ClipEventMouseUp"},
    {1, "ClipEventMouseDown"},
    {1, "ClipEventMouseMove"},
    {1, "ClipEventUnload"},
    {1, "ClipEventEnterFrame"},
    {1, "ClipEventLoad"},
    {1, "ClipEventDragOver"},
    {1, "ClipEventRollOut"},
    {1, "ClipEventRollOver"},
    {1, "ClipEventReleaseOutside"},
    {1, "ClipEventRelease"},
    {1, "ClipEventPress"},
    {1, "ClipEventInitialize"},
    {1, "ClipEventData"},
    {5, "Reserved"},
    {1, "ClipEventConstruct"},
    {1, "ClipEventKeyPress"},
    {1, "ClipEventDragOut"},
    {8, "Reserved"},
}};

// Files before version 6 have the first two bytes of flags only.
constexpr size_t kClipEventsBeforeVersion6 = 16;

// The event flags are shown; the clip action records after them are not decoded.
uint32_t readClipActionsHeader(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    bool fourBytes = context.fileVersion >= 6;
    FieldCursor header(context, context.out.add(parent, offset, offset, "Clip Actions"), offset);
    header.u16("Reserved");
    uint32_t eventFlags = header.offset();
    ItemHandle flags = header.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).field(fourBytes ? 4 : 2, "AllEventFlags");
    BitFieldCursor bits(context, eventFlags);
    size_t rows = fourBytes ? kClipEvents.size() : kClipEventsBeforeVersion6;
    for (size_t row = 0; row < rows; ++row) {
        uint32_t first = bits.index();
        uint64_t position = bits.bitPosition();
        int width = static_cast<int>(kClipEvents[row].bits);
        uint32_t value = bits.rawUnsigned(width);
        bits.describeBits(PARSE_FIELD_UB, position, width, first);
        context.out.add(flags, first, bits.index(), "%s(%d)", kClipEvents[row].name, value);
    }
    return bits.index(); // the byte of the last flag, not aligned
}

} // namespace

uint32_t decodeRemoveObject(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterId");
    fields.u16("Depth");
    return fields.offset();
}

uint32_t decodeSetBackgroundColor(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u8("Red");
    fields.u8("Green");
    fields.u8("Blue");
    return fields.offset();
}

uint32_t decodeRemoveObject2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("Depth");
    return fields.offset();
}

uint32_t decodeFrameLabel(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING)).field(count, "FrameLabel");
    return fields.offset();
}

// The pairs are counted by the data length; the count field is only shown.
uint32_t decodeExportAssets(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("Number of assets to export");
    uint32_t end = advance(start, count);
    for (int index = 0; fields.moreBefore(end); ++index) {
        fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)).field(2, "Character ID to export (%d)", index);
        fields.string("Identifier for exported character");
    }
    return fields.offset();
}

// The optional fields follow in this order whatever the order of their flags.
uint32_t decodePlaceObject2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    uint8_t flags = fields.peek();
    std::array<bool, kPlaceFlags.size()> has{};
    for (size_t flag = 0; flag < kPlaceFlags.size(); ++flag) {
        has[flag] = (flags >> (7 - flag) & 1) != 0; // from bit 7 down
        fields.flagBits(static_cast<int>(flag), 1, kPlaceFlags[flag], has[flag] ? 1 : 0);
    }
    fields.skip(1);
    fields.u16("Depth");
    if (has[kHasCharacter]) fields.u16("CharacterId");
    if (has[kHasMatrix]) fields.record(readMatrix);
    if (has[kHasColorTransform]) fields.record(readColorTransformWithAlpha);
    if (has[kHasRatio]) fields.u16("Ratio");
    if (has[kHasName]) fields.string("Name");
    if (has[kHasClipDepth]) fields.u16("Clip depth");
    if (has[kHasClipActions]) fields.record(readClipActionsHeader);
    return fields.offset();
}

} // namespace tagloom
