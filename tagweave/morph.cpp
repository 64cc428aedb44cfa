// Morph shapes: DefineMorphShape after the head the exact decoder shows, and
// DefineMorphShape2. Both hold start and end styles side by side, then two plain
// shapes, the start edges and the end edges; the second version adds the edge bounds,
// the stroke flags and MORPHLINESTYLE2.
#include "bit_fields.h"
#include "decoders.h"
#include "field_cursor.h"
#include "records.h"
#include "shape_records.h"

namespace tagweave {
namespace {

using tagloom::ByteBitField;
using tagloom::FieldCursor;
using tagloom::Group;

// The shape version the edges are read with: RGBA, as new styles would be.
constexpr int kEdgeShapeVersion = 3;

uint32_t readMorphGradient(DecodeContext& context, ItemHandle fillStyle, uint32_t offset);
uint32_t readMorphFocalGradient(DecodeContext& context, ItemHandle fillStyle, uint32_t offset);
uint32_t readMorphBitmap(DecodeContext& context, ItemHandle fillStyle, uint32_t offset);
uint32_t readMorphSolid(DecodeContext& context, ItemHandle fillStyle, uint32_t offset);

using MorphFillReader = uint32_t (*)(DecodeContext& context, ItemHandle fillStyle, uint32_t offset);

struct MorphFillType {
    uint8_t code;
    const char* name;
    MorphFillReader read;
};

const MorphFillType kMorphFillTypes[] = {
    {0x00, "solid fill", readMorphSolid},
    {0x10, "linear gradient fill", readMorphGradient},
    {0x12, "radial gradient fill", readMorphGradient},
    {0x13, "focal radial gradient fill", readMorphFocalGradient},
    {0x40, "tiled bitmap fill", readMorphBitmap},
    {0x41, "clipped bitmap fill", readMorphBitmap},
    {0x42, "non-smoothed tiled bitmap fill", readMorphBitmap},
    {0x43, "non-smoothed clipped bitmap fill", readMorphBitmap},
};

const ByteBitField kMorphShape2Flags[] = {
    {0, 6, "Reserved (%d)"},
    {6, 1, "UsesNonScalingStrokes (%d)"},
    {7, 1, "UsesScalingStrokes (%d)"},
};

FieldCursor& typed(FieldCursor& fields, uint32_t type) { return fields.as(PARSE_FIELD_BYTES_OF(type)); }

// A group named `label` around one matrix record.
uint32_t readNamedMatrix(DecodeContext& context, ItemHandle parent, uint32_t offset, const char* label) {
    Group matrix(context.out, parent, offset, label);
    uint32_t next = tagloom::readMatrix(context, matrix.handle(), offset);
    matrix.close(next - 1);
    return next;
}

uint32_t readMorphSolid(DecodeContext& context, ItemHandle fillStyle, uint32_t offset) {
    FieldCursor fields(context, fillStyle, offset);
    typed(fields, PARSE_FIELD_RGBA).field(4, "StartColor");
    typed(fields, PARSE_FIELD_RGBA).field(4, "EndColor");
    return fields.offset();
}

// MORPHGRADIENT after the two matrices: the count byte, then start and end records
// side by side.
uint32_t readMorphGradient(DecodeContext& context, ItemHandle fillStyle, uint32_t offset) {
    FieldCursor fields(context, fillStyle, offset);
    fields.record(readNamedMatrix, "StartGradientMatrix");
    fields.record(readNamedMatrix, "EndGradientMatrix");
    // The count byte carries the gradient's modes in its top bits, as a shape's does
    // from SWF 8 on.
    uint32_t gradients = tagloom::readGradientModesAndCount(fields);
    // At most 15 records: the count is four bits.
    for (uint32_t k = 0; k < gradients && fields.more(); ++k) {
        FieldCursor record = fields.span(tagloom::lastOf(fields.offset(), 10), "MorphGradRecord");
        record.u8("StartRatio (%d)");
        typed(record, PARSE_FIELD_RGBA).field(4, "StartColor");
        record.u8("EndRatio (%d)");
        typed(record, PARSE_FIELD_RGBA).field(4, "EndColor");
        fields.moveTo(record.offset());
    }
    return fields.offset();
}

// A focal gradient ends with a focal point for each of the two shapes.
uint32_t readMorphFocalGradient(DecodeContext& context, ItemHandle fillStyle, uint32_t offset) {
    FieldCursor fields(context, fillStyle, readMorphGradient(context, fillStyle, offset));
    typed(fields, PARSE_FIELD_FIXED8).field(2, "StartFocalPoint");
    typed(fields, PARSE_FIELD_FIXED8).field(2, "EndFocalPoint");
    return fields.offset();
}

uint32_t readMorphBitmap(DecodeContext& context, ItemHandle fillStyle, uint32_t offset) {
    FieldCursor fields(context, fillStyle, offset);
    fields.u16("BitmapId (%d)");
    fields.record(readNamedMatrix, "StartBitmapMatrix");
    fields.record(readNamedMatrix, "EndBitmapMatrix");
    return fields.offset();
}

const MorphFillType* lookupMorphFillType(uint8_t code) {
    for (const MorphFillType& row : kMorphFillTypes)
        if (row.code == code) return &row;
    return nullptr;
}

// A type without a row has no known layout: the style ends after its type byte.
uint32_t readMorphFillStyle(DecodeContext& context, ItemHandle parent, uint32_t offset, const char* label) {
    Group fillStyle(context.out, parent, offset, label);
    FieldCursor fields(context, fillStyle.handle(), offset);
    const MorphFillType* type = lookupMorphFillType(fields.peek());
    typed(fields, PARSE_FIELD_UI8).field(1, "FillStyleType (%s)", type ? type->name : "unknown");
    if (type) fields.moveTo(type->read(context, fillStyle.handle(), fields.offset()));
    fillStyle.close(fields.offset() - 1);
    return fields.offset();
}

// The count of a style array: one byte, or 0xFF and a 16-bit count after it.
uint32_t readMorphStyleCount(FieldCursor& fields, const char* label, const char* extendedLabel) {
    uint8_t count = fields.u8(label);
    return count == 0xFF ? fields.u16(extendedLabel) : count;
}

uint32_t readMorphFillStyles(DecodeContext& context, ItemHandle parent, uint32_t offset, uint32_t end) {
    Group styles(context.out, parent, offset, "MorphFillStyles");
    FieldCursor fields(context, styles.handle(), offset);
    uint32_t count = readMorphStyleCount(fields, "FillStyleCount (%d)", "FillStyleCountExtended (%d)");
    for (uint32_t k = 0; k < count && fields.moreBefore(end); ++k)
        fields.moveTo(readMorphFillStyle(context, styles.handle(), fields.offset(), "MorphFillStyle"));
    styles.close(fields.offset() - 1);
    return fields.offset();
}

// MORPHLINESTYLE: both widths, then both colours.
uint32_t readMorphLineStyle(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    FieldCursor fields(context, parent, offset);
    FieldCursor style = fields.span(tagloom::lastOf(offset, 12), "MorphLineStyle");
    style.u16("StartWidth (%d)");
    style.u16("EndWidth (%d)");
    typed(style, PARSE_FIELD_RGBA).field(4, "StartColor");
    typed(style, PARSE_FIELD_RGBA).field(4, "EndColor");
    return style.offset();
}

// MORPHLINESTYLE2: both widths, LINESTYLE2's flag bytes and miter limit, then both
// colours or one morph fill style.
uint32_t readMorphLineStyle2(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    Group style(context.out, parent, offset, "MorphLineStyle2");
    FieldCursor fields(context, style.handle(), offset);
    fields.u16("StartWidth (%d)");
    fields.u16("EndWidth (%d)");
    uint16_t flags = tagloom::readLineStyle2Flags(context, style.handle(), fields.offset());
    fields.skip(2);
    if ((flags & tagloom::kLineStyle2JoinStyle) >> tagloom::kLineStyle2JoinShift == tagloom::kMiterJoin)
        typed(fields, PARSE_FIELD_FIXED8).field(2, "MiterLimitFactor");
    if (flags & tagloom::kLineStyle2HasFill) {
        fields.moveTo(readMorphFillStyle(context, style.handle(), fields.offset(), "FillType"));
    } else {
        typed(fields, PARSE_FIELD_RGBA).field(4, "StartColor");
        typed(fields, PARSE_FIELD_RGBA).field(4, "EndColor");
    }
    style.close(fields.offset() - 1);
    return fields.offset();
}

uint32_t readMorphLineStyles(DecodeContext& context, ItemHandle parent, uint32_t offset, int version, uint32_t end) {
    Group styles(context.out, parent, offset, "MorphLineStyles");
    FieldCursor fields(context, styles.handle(), offset);
    uint32_t count = readMorphStyleCount(fields, "LineStyleCount (%d)", "LineStyleCountExtended (%d)");
    auto read = version == 2 ? readMorphLineStyle2 : readMorphLineStyle;
    for (uint32_t k = 0; k < count && fields.moreBefore(end); ++k)
        fields.moveTo(read(context, styles.handle(), fields.offset()));
    styles.close(fields.offset() - 1);
    return fields.offset();
}

// A plain shape in a group of its own; the edges end on a whole byte.
uint32_t readEdges(DecodeContext& context, ItemHandle parent, uint32_t offset, const char* label) {
    Group edges(context.out, parent, offset, label);
    uint32_t next = tagloom::readShape(context, edges.handle(), offset, kEdgeShapeVersion);
    edges.close(next - 1);
    return next;
}

// The styles and both edge lists. The end edges follow the start edges' end record; the
// head's offset to them agrees on well-formed files. The style arrays stop at the tag's
// end; the edges, like every shape's records, end at their end record alone.
uint32_t readMorphBody(DecodeContext& context, ItemHandle parent, uint32_t offset, uint32_t end, int version) {
    FieldCursor fields(context, parent, offset);
    fields.record(readMorphFillStyles, end);
    fields.record(readMorphLineStyles, version, end);
    fields.record(readEdges, "StartEdges");
    fields.record(readEdges, "EndEdges");
    return fields.offset();
}

} // namespace

// A tag that ends with its head has nothing more to show.
uint32_t continueDefineMorphShape(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                                  uint32_t resume) {
    uint32_t end = tagloom::advance(start, count);
    if (resume >= end) return resume;
    return readMorphBody(context, parent, resume, end, 1);
}

uint32_t decodeDefineMorphShape2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterId (%d)");
    fields.record(tagloom::readBounds, "StartBounds");
    fields.record(tagloom::readBounds, "EndBounds");
    fields.record(tagloom::readBounds, "StartEdgeBounds");
    fields.record(tagloom::readBounds, "EndEdgeBounds");
    tagloom::readBitFields(fields, kMorphShape2Flags);
    fields.u32("Offset (%d)");
    return readMorphBody(context, parent, fields.offset(), tagloom::advance(start, count), 2);
}

} // namespace tagweave
