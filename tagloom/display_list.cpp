// Display-list and control tags: RemoveObject, SetBackgroundColor, PlaceObject2 with
// the header of its clip actions, RemoveObject2, FrameLabel and ExportAssets.
#include <algorithm>
#include <array>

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
    ItemHandle clipActions = context.out.add(parent, offset, offset, "Clip Actions");
    context.out.add(clipActions, offset, offset + 1, "Reserved");
    offset += 2;
    ItemHandle flags = context.out.add(clipActions, offset, offset + (fourBytes ? 3 : 1), "AllEventFlags");
    BitReader bits(context.bytes, offset);
    size_t rows = fourBytes ? kClipEvents.size() : kClipEventsBeforeVersion6;
    for (size_t row = 0; row < rows; ++row) {
        uint32_t first = bits.index();
        uint32_t value = bits.readUnsigned(static_cast<int>(kClipEvents[row].bits));
        context.out.add(flags, first, bits.index(), "%s(%d)", kClipEvents[row].name, value);
    }
    return bits.index(); // the byte of the last flag, not aligned
}

} // namespace

uint32_t decodeRemoveObject(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    context.out.add(parent, start, start + 1, "CharacterId");
    context.out.add(parent, start + 2, start + 3, "Depth");
    return start + 4;
}

uint32_t decodeSetBackgroundColor(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    context.out.add(parent, start, start, "Red");
    context.out.add(parent, start + 1, start + 1, "Green");
    context.out.add(parent, start + 2, start + 2, "Blue");
    return start + 3;
}

uint32_t decodeRemoveObject2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    context.out.add(parent, start, start + 1, "Depth");
    return start + 2;
}

uint32_t decodeFrameLabel(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    context.out.add(parent, start, start + count - 1, "FrameLabel");
    return start + count;
}

// The pairs are counted by the data length; the count field is only shown.
uint32_t decodeExportAssets(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    context.out.add(parent, start, start + 1, "Number of assets to export");
    uint64_t end = uint64_t{start} + count;
    uint64_t offset = uint64_t{start} + 2;
    for (int index = 0; offset < end && context.bytes.inside(offset) && !context.out.stopped(); ++index) {
        uint32_t at = static_cast<uint32_t>(offset);
        context.out.add(parent, at, at + 1, "Character ID to export (%d)", index);
        offset = readString(context, parent, at + 2, "Identifier for exported character");
    }
    return static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX));
}

// The optional fields follow in this order whatever the order of their flags.
uint32_t decodePlaceObject2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    BitReader bits(context.bytes, start);
    std::array<bool, kPlaceFlags.size()> has{};
    for (size_t flag = 0; flag < kPlaceFlags.size(); ++flag) {
        has[flag] = bits.readUnsigned(1) != 0;
        context.out.add(parent, start, start, kPlaceFlags[flag], has[flag] ? 1 : 0);
    }
    context.out.add(parent, start + 1, start + 2, "Depth");
    uint32_t offset = start + 3;
    if (has[kHasCharacter]) {
        context.out.add(parent, offset, offset + 1, "CharacterId");
        offset += 2;
    }
    if (has[kHasMatrix]) offset = readMatrix(context, parent, offset);
    if (has[kHasColorTransform]) offset = readColorTransformWithAlpha(context, parent, offset);
    if (has[kHasRatio]) {
        context.out.add(parent, offset, offset + 1, "Ratio");
        offset += 2;
    }
    if (has[kHasName]) offset = readString(context, parent, offset, "Name");
    if (has[kHasClipDepth]) {
        context.out.add(parent, offset, offset + 1, "Clip depth");
        offset += 2;
    }
    if (has[kHasClipActions]) offset = readClipActionsHeader(context, parent, offset);
    return offset;
}

} // namespace tagloom
