// Display-list tags: PlaceObject, PlaceObject3 and PlaceObject4, and the frame label's
// anchor flag.
#include <iterator>

#include "decoders.h"
#include "fields.h"
#include "records.h"

namespace tagweave {
namespace {

using tagloom::advance;
using tagloom::lastOf;

// PlaceObject3's first flags byte, as PlaceObject2's, from bit 7 down.
const ByteBitField kPlaceFlags[] = {
    {0, 1, "PlaceFlagHasClipActions(%d)"}, {1, 1, "PlaceFlagHasClipDepth(%d)"},
    {2, 1, "PlaceFlagHasName(%d)"},        {3, 1, "PlaceFlagHasRatio(%d)"},
    {4, 1, "PlaceFlagHasColorTransform(%d)"}, {5, 1, "PlaceFlagHasMatrix(%d)"},
    {6, 1, "PlaceFlagHasCharacter(%d)"},   {7, 1, "PlaceFlagMove(%d)"},
};
enum : uint8_t {
    kHasClipActions = 0x80,
    kHasClipDepth = 0x40,
    kHasName = 0x20,
    kHasRatio = 0x10,
    kHasColorTransform = 0x08,
    kHasMatrix = 0x04,
    kHasCharacter = 0x02,
};

// Its second flags byte; the opaque background and visibility came with version 11.
const ByteBitField kPlaceFlags3[] = {
    {0, 1, "Reserved(%d)"},
    {1, 1, "PlaceFlagOpaqueBackground(%d)"},
    {2, 1, "PlaceFlagHasVisible(%d)"},
    {3, 1, "PlaceFlagHasImage(%d)"},
    {4, 1, "PlaceFlagHasClassName(%d)"},
    {5, 1, "PlaceFlagHasCacheAsBitmap(%d)"},
    {6, 1, "PlaceFlagHasBlendMode(%d)"},
    {7, 1, "PlaceFlagHasFilterList(%d)"},
};
enum : uint8_t {
    kOpaqueBackground = 0x40,
    kHasVisible = 0x20,
    kHasClassName = 0x08,
    kHasCacheAsBitmap = 0x04,
    kHasBlendMode = 0x02,
    kHasFilterList = 0x01,
};

// By the blend mode byte's value; 0 also means normal.
const char* const kBlendModes[] = {"normal",     "normal", "layer",    "multiply", "screen",
                                   "lighten",    "darken", "difference", "add",    "subtract",
                                   "invert",     "alpha",  "erase",    "overlay",  "hardlight"};

const char* blendModeName(uint8_t mode) { return mode < std::size(kBlendModes) ? kBlendModes[mode] : "unknown"; }

// An optional field is read when its flag is set and it starts inside the tag's data:
// a tag cut short gets no items for the fields it lacks.
bool present(uint8_t flags, uint8_t flag, const FieldCursor& fields, uint32_t end) {
    return (flags & flag) != 0 && fields.moreBefore(end);
}

// PlaceObject3's fields, which PlaceObject4 shares; returns the offset after them.
uint32_t readPlaceObject3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t end) {
    FieldCursor fields(context, parent, start);
    uint8_t has = readBitFields(fields, kPlaceFlags);
    uint8_t has3 = readBitFields(fields, kPlaceFlags3);
    fields.u16("Depth");
    if (present(has3, kHasClassName, fields, end)) fields.string("ClassName");
    if (present(has, kHasCharacter, fields, end)) fields.u16("CharacterId");
    if (present(has, kHasMatrix, fields, end)) fields.record(tagloom::readMatrix);
    if (present(has, kHasColorTransform, fields, end)) fields.record(tagloom::readColorTransformWithAlpha);
    if (present(has, kHasRatio, fields, end)) fields.u16("Ratio");
    if (present(has, kHasName, fields, end)) fields.string("Name");
    if (present(has, kHasClipDepth, fields, end)) fields.u16("ClipDepth");
    if (present(has3, kHasFilterList, fields, end))
        fields.moveTo(tagloom::readFilterList(context, parent, fields.offset(), end, "SurfaceFilterList"));
    if (present(has3, kHasBlendMode, fields, end)) {
        uint8_t mode = fields.peek();
        fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)).field(1, "BlendMode (%d=%s)", mode, blendModeName(mode));
    }
    if (present(has3, kHasCacheAsBitmap, fields, end)) fields.u8("BitmapCache (%d)");
    if (present(has3, kHasVisible, fields, end)) fields.u8("Visible (%d)");
    if (present(has3, kOpaqueBackground, fields, end)) rgba(fields, "BackgroundColor");
    if (present(has, kHasClipActions, fields, end)) fields.moveTo(readClipActions(context, parent, fields.offset(), end));
    return fields.offset();
}

// The FrameLabel item that the exact decoder added last below the tag's data.
ItemHandle lastChild(DecodeContext& context, ItemHandle parent) {
    int32_t count = 0;
    ItemHandle child = nullptr;
    if (context.engine->GetChildCount(parent, &count) != S_OK || count <= 0) return nullptr;
    if (context.engine->GetChild(parent, count - 1, &child) != S_OK) return nullptr;
    return child;
}

} // namespace

// The colour transform is there only when bytes follow the matrix.
uint32_t decodePlaceObject(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = advance(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterId");
    fields.u16("Depth");
    fields.record(tagloom::readMatrix);
    if (fields.moreBefore(end)) fields.record(tagloom::readColorTransform);
    return fields.offset();
}

uint32_t decodePlaceObject3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    return readPlaceObject3(context, parent, start, advance(start, count));
}

// PlaceObject3's fields, then the rest of the tag: AMF data for the placed object.
uint32_t decodePlaceObject4(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = advance(start, count);
    FieldCursor fields(context, parent, readPlaceObject3(context, parent, start, end));
    if (fields.moreBefore(end)) fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).through(end - 1, "AMFData");
    return fields.offset();
}

// From version 6 a byte after the label's zero, when there is one, marks a named anchor.
uint32_t continueFrameLabel(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                            uint32_t resume) {
    uint32_t end = advance(start, count);
    uint32_t zero = context.bytes.stringEnd(start);
    if (zero >= end || advance(zero, 1) >= end || context.out.stopped()) return resume;
    FieldCursor fields(context, lastChild(context, parent), start);
    fields.string("Name");
    fields.u8("NamedAnchorFlag (%d)");
    return fields.offset();
}

} // namespace tagweave
