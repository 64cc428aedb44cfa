// DefineShape, DefineShape2 and DefineShape3: the shape id, the bounds, the fill and
// line style arrays and the bit-packed shape records up to the end record. The three
// tags share one decoder; their shape version decides only the width of every colour
// (RGBA in version 3, RGB otherwise), new styles inside the records included. Shape
// version 4 (DefineShape4, of the complete plug-in) has RGBA colours too, the
// LINESTYLE2 line style and a gradient's spread and interpolation modes.
#include "bit_fields.h"
#include "field_cursor.h"
#include "records.h"
#include "shape_records.h"
#include "tag_table.h"

namespace tagloom {
namespace {

// Decodes a fill style after its type byte; returns the offset just past the style.
using FillKindDecoder = uint32_t (*)(DecodeContext& context, ItemHandle fillStyle, uint32_t offset, int version);

uint32_t readGradient(DecodeContext& context, ItemHandle fillStyle, uint32_t offset, int version);
uint32_t readFocalGradient(DecodeContext& context, ItemHandle fillStyle, uint32_t offset, int version);
uint32_t readBitmapFill(DecodeContext& context, ItemHandle fillStyle, uint32_t offset, int version);
uint32_t readStyleColor(DecodeContext& context, ItemHandle parent, uint32_t offset, int version);

struct FillStyleTypeEntry {
    uint8_t typeCode;
    const char* name;
    FillKindDecoder read;
};

const FillStyleTypeEntry kFillStyleTypes[] = {
    {0x00, "solid fill", readStyleColor},
    {0x10, "linear gradient fill", readGradient},
    {0x12, "radial gradient fill", readGradient},
    {0x40, "tiled bitmap fill", readBitmapFill},
    {0x41, "clipped bitmap fill", readBitmapFill},
    // SWF 8 and later, in all three shape tags.
    {0x13, "focal radial gradient fill", readFocalGradient},
    {0x42, "non-smoothed tiled bitmap fill", readBitmapFill},
    {0x43, "non-smoothed clipped bitmap fill", readBitmapFill},
};

// The five bits after a record's type bit. In an edge the top one tells straight from
// curved and the low four are NumBits; in a style change each names an optional field.
constexpr uint32_t kStraightEdge = 0x10;
constexpr uint32_t kNumBits = 0x0F;
constexpr uint32_t kNewStyles = 0x10;
constexpr uint32_t kLineStyle = 0x08;
constexpr uint32_t kFillStyle1 = 0x04;
constexpr uint32_t kFillStyle0 = 0x02;
constexpr uint32_t kMoveTo = 0x01;

// Each flag with its bit after the record's type bit.
struct StyleChangeFlag {
    uint32_t mask;
    int bit;
    const char* label;
};

const StyleChangeFlag kStyleChangeFlags[] = {
    {kNewStyles, 1, "StateNewStyles(%d)"},   {kLineStyle, 2, "StateLineStyle(%d)"},
    {kFillStyle1, 3, "StateFillStyle1(%d)"}, {kFillStyle0, 4, "StateFillStyle0(%d)"},
    {kMoveTo, 5, "StateMoveTo(%d)"},
};

// LINESTYLE2's two flag bytes.
const char* const kCapStyleNames[] = {"round", "no cap", "square", "unknown"};
const char* const kJoinStyleNames[] = {"round", "bevel", "miter", "unknown"};
const ValueNames kCapStyles = valueNames(kCapStyleNames);
const ValueNames kJoinStyles = valueNames(kJoinStyleNames);

const ByteBitField kLineStyle2FirstByte[] = {
    {0, 2, "StartCapStyle (%d=%s)", &kCapStyles},
    {2, 2, "JoinStyle (%d=%s)", &kJoinStyles},
    {4, 1, "HasFillFlag (%d)"},
    {5, 1, "NoHScaleFlag (%d)"},
    {6, 1, "NoVScaleFlag (%d)"},
    {7, 1, "PixelHintingFlag (%d)"},
};
const ByteBitField kLineStyle2SecondByte[] = {
    {0, 5, "Reserved (%d)"},
    {5, 1, "NoClose (%d)"},
    {6, 2, "EndCapStyle (%d=%s)", &kCapStyles},
};

// A gradient's count byte from shape version 4 on; before it the whole byte is the count.
const char* const kSpreadModeNames[] = {"pad", "reflect", "repeat", "reserved"};
const char* const kInterpolationModeNames[] = {"normal RGB", "linear RGB", "reserved", "reserved"};
const ValueNames kSpreadModes = valueNames(kSpreadModeNames);
const ValueNames kInterpolationModes = valueNames(kInterpolationModeNames);

const ByteBitField kGradientCountByte[] = {
    {0, 2, "SpreadMode (%d=%s)", &kSpreadModes},
    {2, 2, "InterpolationMode (%d=%s)", &kInterpolationModes},
    {4, 4, "NumGradients (%d)"},
};
constexpr uint8_t kNumGradients = 0x0F;

const char* const kCurveDeltas[] = {"ControlDeltaX(%d)", "ControlDeltaY(%d)", "AnchorDeltaX(%d)", "AnchorDeltaY(%d)"};

uint32_t colorWidth(int version) { return version >= 3 ? 4 : 3; }
uint32_t colorType(int version) { return version >= 3 ? PARSE_FIELD_RGBA : PARSE_FIELD_RGB; }

// The records of one shape: the cursor they share and the widths of the style indexes.
// The cursor runs on from record to record without aligning; only new styles move it
// to a whole byte and start it afresh.
struct ShapeRecords {
    DecodeContext& context;
    int version;
    BitFieldCursor bits;
    uint32_t fillIndexBits = 0;
    uint32_t lineIndexBits = 0;
    uint64_t header = 0; // the bit position of the current record's type bit
};

// Describes the next item as `count` bits of the current record's header, `bit` bits
// after its type bit; the item lies on the byte that holds the header's last bit.
void describeHeaderBits(ShapeRecords& shape, int bit, int count) {
    shape.bits.describeBits(PARSE_FIELD_UB, shape.header + static_cast<uint64_t>(bit), count, shape.bits.index());
}

uint32_t readUnsignedField(ShapeRecords& shape, ItemHandle parent, uint32_t count, const char* label) {
    return shape.bits.readUnsigned(parent, static_cast<int>(count), label);
}

int32_t readSignedField(ShapeRecords& shape, ItemHandle parent, uint32_t count, const char* label) {
    return shape.bits.readSigned(parent, static_cast<int>(count), label);
}

// ---- Style arrays (whole bytes) ----

// The count field of a style array: one byte, or the byte 0xFF and a 16-bit count.
// Leaves the cursor after it and returns the count. The extended count (0xFF, then a
// UI16) is no one type: it is shown as bytes.
uint32_t readStyleCount(FieldCursor& styles, const char* label) {
    bool extended = styles.peek() == 0xFF;
    uint32_t count = extended ? styles.bytes().u16(advance(styles.offset(), 1)) : styles.peek();
    styles.as(PARSE_FIELD_BYTES_OF(extended ? PARSE_FIELD_BYTES : PARSE_FIELD_UI8)).field(extended ? 3 : 1, "%s", label);
    return count;
}

// Version 4 has RGBA colours as version 3 has.
uint32_t readStyleColor(DecodeContext& context, ItemHandle parent, uint32_t offset, int version) {
    return readColor(context, parent, offset, version >= 3 ? 3 : version);
}

const FillStyleTypeEntry* lookupFillStyleType(uint8_t typeCode) {
    for (const FillStyleTypeEntry& row : kFillStyleTypes)
        if (row.typeCode == typeCode) return &row;
    return nullptr;
}

// A type byte without a row ends the fill style on that byte without moving on: the
// rest of the array, and then the line style array, are read from the same byte.
uint32_t readFillStyle(DecodeContext& context, ItemHandle fillStyles, uint32_t offset, int version,
                       const char* label = "FillStyle") {
    Group fillStyle(context.out, fillStyles, offset, label);
    const FillStyleTypeEntry* type = lookupFillStyleType(context.bytes.u8(offset));
    if (!type) return offset;
    FieldCursor fields(context, fillStyle.handle(), offset);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)).field(1, "FillStyleType (%s)", type->name);
    fields.record(type->read, version);
    fillStyle.close(fields.offset() - 1);
    return fields.offset();
}

uint32_t readGradientCount(FieldCursor& fields, int version) {
    if (version < 4) return fields.u8("NumGradients");
    return readGradientModesAndCount(fields);
}

uint32_t readGradient(DecodeContext& context, ItemHandle fillStyle, uint32_t offset, int version) {
    FieldCursor fields(context, fillStyle, offset);
    fields.record(readMatrix);
    uint32_t gradients = readGradientCount(fields, version);
    for (uint32_t k = 0; k < gradients && fields.moreBefore(UINT32_MAX); ++k) {
        Group record(context.out, fillStyle, fields.offset(), "GradRecord");
        FieldCursor parts = fields.below(record.handle());
        parts.u8("Ratio");
        parts.record(readStyleColor, version);
        record.close(parts.offset() - 1);
        fields.moveTo(parts.offset());
    }
    return fields.offset();
}

// A focal gradient ends with its focal point, a signed 8.8 number of two bytes.
uint32_t readFocalGradient(DecodeContext& context, ItemHandle fillStyle, uint32_t offset, int version) {
    FieldCursor fields(context, fillStyle, readGradient(context, fillStyle, offset, version));
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED8)).field(2, "FocalPoint");
    return fields.offset();
}

uint32_t readBitmapFill(DecodeContext& context, ItemHandle fillStyle, uint32_t offset, int) {
    FieldCursor fields(context, fillStyle, offset);
    fields.u16("BitmapID");
    fields.record(readMatrix);
    return fields.offset();
}

uint32_t readFillStyleArray(DecodeContext& context, ItemHandle parent, uint32_t offset, int version) {
    Group fillStyles(context.out, parent, offset, "FillStyles");
    FieldCursor styles(context, fillStyles.handle(), offset);
    uint32_t count = readStyleCount(styles, "FillStyleCount");
    for (uint32_t k = 0; k < count && styles.moreBefore(UINT32_MAX); ++k)
        styles.moveTo(readFillStyle(context, fillStyles.handle(), styles.offset(), version));
    fillStyles.close(styles.offset() - 1);
    return styles.offset();
}

// LINESTYLE: a width and a colour, of a size known before they are read.
uint32_t readLineStyle(DecodeContext& context, ItemHandle lineStyles, uint32_t offset, int version, uint32_t k) {
    FieldCursor styles(context, lineStyles, offset);
    uint32_t width = colorWidth(version);
    const char* colorLabel = width == 4 ? "LineColor(RGBA)" : "LineColor(RGB)";
    FieldCursor lineStyle = styles.span(lastOf(styles.offset(), 2 + width), "LineStyle%d", k);
    lineStyle.u16("Width of line");
    lineStyle.as(PARSE_FIELD_BYTES_OF(colorType(version))).field(width, "%s", colorLabel);
    return lineStyle.offset();
}

// LINESTYLE2: the width, the flag bytes, the miter limit of a miter join, then a
// colour or, with the fill flag, a whole fill style.
uint32_t readLineStyle2(DecodeContext& context, ItemHandle lineStyles, uint32_t offset, int version, uint32_t k) {
    ItemHandle lineStyle = context.out.add(lineStyles, offset, offset, "LineStyle%d", k);
    FieldCursor fields(context, lineStyle, offset);
    fields.u16("Width");
    uint16_t flags = readLineStyle2Flags(context, lineStyle, fields.offset());
    fields.skip(2);
    if ((flags & kLineStyle2JoinStyle) >> kLineStyle2JoinShift == kMiterJoin)
        fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED8)).field(2, "MiterLimitFactor");
    if (flags & kLineStyle2HasFill)
        fields.moveTo(readFillStyle(context, lineStyle, fields.offset(), version, "FillType"));
    else
        fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)).field(4, "Color");
    context.out.setEnd(lineStyle, fields.offset() - 1);
    return fields.offset();
}

uint32_t readLineStyleArray(DecodeContext& context, ItemHandle parent, uint32_t offset, int version) {
    Group lineStyles(context.out, parent, offset, "LineStyles");
    FieldCursor styles(context, lineStyles.handle(), offset);
    uint32_t count = readStyleCount(styles, "LineStyleCount");
    auto read = version >= 4 ? readLineStyle2 : readLineStyle;
    for (uint32_t k = 0; k < count && styles.moreBefore(UINT32_MAX); ++k)
        styles.moveTo(read(context, lineStyles.handle(), styles.offset(), version, k));
    lineStyles.close(styles.offset() - 1);
    return styles.offset();
}

void readIndexBits(ShapeRecords& shape, ItemHandle parent) {
    shape.fillIndexBits = readUnsignedField(shape, parent, 4, "Number of fill index bits (%d)");
    shape.lineIndexBits = readUnsignedField(shape, parent, 4, "Number of line index bits (%d)");
}

// The two style arrays, then the widths of the style indexes on a fresh cursor at the
// next whole byte: at the head of a shape and as the new styles of a style change.
void readStyles(ShapeRecords& shape, ItemHandle parent, uint32_t offset) {
    offset = readFillStyleArray(shape.context, parent, offset, shape.version);
    offset = readLineStyleArray(shape.context, parent, offset, shape.version);
    shape.bits.restartAt(offset);
    readIndexBits(shape, parent);
}

// ---- Shape records (one bit stream) ----
// The record loop has read the six header bits before a record decoder runs, so each
// record's item starts at the byte that holds the last of them.

void readStyleChange(ShapeRecords& shape, ItemHandle parent, uint32_t flags) {
    uint32_t at = shape.bits.index();
    Group record(shape.context.out, parent, at, "StyleChangeRecord");
    ItemHandle fields = record.handle();
    for (const StyleChangeFlag& flag : kStyleChangeFlags) {
        describeHeaderBits(shape, flag.bit, 1);
        shape.context.out.add(fields, at, at, flag.label, (flags & flag.mask) ? 1 : 0);
    }
    if (flags & kMoveTo) {
        uint32_t moveBits = readUnsignedField(shape, fields, 5, "MoveBitCount(%d)");
        readSignedField(shape, fields, moveBits, "MoveDeltaX(%d)");
        readSignedField(shape, fields, moveBits, "MoveDeltaY(%d)");
    }
    // The index widths in force when the record starts; new styles change them for the
    // records that follow.
    if (flags & kFillStyle0) readUnsignedField(shape, fields, shape.fillIndexBits, "FillStyle0(%d)");
    if (flags & kFillStyle1) readUnsignedField(shape, fields, shape.fillIndexBits, "FillStyle1(%d)");
    if (flags & kLineStyle) readUnsignedField(shape, fields, shape.lineIndexBits, "LineStyle(%d)");
    if (flags & kNewStyles) {
        shape.bits.align();
        readStyles(shape, fields, shape.bits.index());
    }
    record.close(shape.bits.index());
}

// The items every edge record starts with, both on the byte of the header's last bit.
void addEdgeHeader(ShapeRecords& shape, ItemHandle record, uint32_t flags) {
    uint32_t at = shape.bits.index();
    describeHeaderBits(shape, 1, 1);
    shape.context.out.add(record, at, at, "StraightFlag(%d)", (flags & kStraightEdge) ? 1 : 0);
    describeHeaderBits(shape, 2, 4);
    shape.context.out.add(record, at, at, "NumBits(%d)", flags & kNumBits);
}

// Coordinates are signed and two bits wider than NumBits says.
uint32_t coordinateBits(uint32_t flags) { return (flags & kNumBits) + 2; }

void readStraightEdge(ShapeRecords& shape, ItemHandle parent, uint32_t flags) {
    Group record(shape.context.out, parent, shape.bits.index(), "StraightEdgeRecord");
    ItemHandle fields = record.handle();
    addEdgeHeader(shape, fields, flags);
    uint32_t bits = coordinateBits(flags);
    if (readUnsignedField(shape, fields, 1, "GeneralLineFlag(%d)")) {
        readSignedField(shape, fields, bits, "DeltaX(%d)");
        readSignedField(shape, fields, bits, "DeltaY(%d)");
    } else {
        // A vertical or horizontal line carries its one delta only.
        bool vertical = readUnsignedField(shape, fields, 1, "VertLineFlag(%d)") != 0;
        readSignedField(shape, fields, bits, vertical ? "DeltaY(%d)" : "DeltaX(%d)");
    }
    record.close(shape.bits.index());
}

void readCurvedEdge(ShapeRecords& shape, ItemHandle parent, uint32_t flags) {
    Group record(shape.context.out, parent, shape.bits.index(), "CurvedEdgeRecord");
    addEdgeHeader(shape, record.handle(), flags);
    for (const char* label : kCurveDeltas) readSignedField(shape, record.handle(), coordinateBits(flags), label);
    record.close(shape.bits.index());
}

// Records until the end record. Nothing but the end record ends the loop, the tag's
// length included; past the end of the buffer the cursor reads zeros, which make an
// end record, and every record adds items, so the item budget bounds the loop as well.
// Returns the byte that holds the end record's last bit.
uint32_t readRecords(ShapeRecords& shape, ItemHandle parent) {
    DecodeContext& context = shape.context;
    while (!context.out.stopped()) {
        shape.header = shape.bits.bitPosition();
        uint32_t isEdge = shape.bits.rawUnsigned(1);
        uint32_t flags = shape.bits.rawUnsigned(5);
        if (isEdge)
            (flags & kStraightEdge ? readStraightEdge : readCurvedEdge)(shape, parent, flags);
        else if (flags)
            readStyleChange(shape, parent, flags);
        else
            break;
    }
    uint32_t end = shape.bits.index();
    describeHeaderBits(shape, 0, 6);
    context.out.add(parent, end, end, "EndShapeRecord");
    return end;
}

// The styles, then the records.
uint32_t decodeShape(DecodeContext& context, ItemHandle parent, uint32_t offset, int version) {
    ShapeRecords shape{context, version, BitFieldCursor(context, offset)};
    readStyles(shape, parent, offset);
    return readRecords(shape, parent);
}

uint32_t decodeShapeTag(DecodeContext& context, ItemHandle parent, uint32_t start, int version) {
    FieldCursor fields(context, parent, start);
    fields.u16("ShapeID");
    fields.record(readRectangle);
    return decodeShape(context, parent, fields.offset(), version);
}

} // namespace

uint32_t readShapeWithStyle(DecodeContext& context, ItemHandle parent, uint32_t offset, int version) {
    return advance(decodeShape(context, parent, offset, version), 1);
}

uint32_t readShape(DecodeContext& context, ItemHandle parent, uint32_t offset, int version) {
    ShapeRecords shape{context, version, BitFieldCursor(context, offset)};
    readIndexBits(shape, parent);
    return advance(readRecords(shape, parent), 1);
}

uint32_t readGradientModesAndCount(FieldCursor& fields) {
    return readBitFields(fields, kGradientCountByte) & kNumGradients;
}

uint16_t readLineStyle2Flags(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    FieldCursor fields(context, parent, offset);
    uint8_t first = readBitFields(fields, kLineStyle2FirstByte);
    uint8_t second = readBitFields(fields, kLineStyle2SecondByte);
    return static_cast<uint16_t>(first | second << 8);
}

// The tag's length is not consulted: the data alone says where the shape ends.
uint32_t decodeDefineShape(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    return decodeShapeTag(context, parent, start, 1);
}

uint32_t decodeDefineShape2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    return decodeShapeTag(context, parent, start, 2);
}

uint32_t decodeDefineShape3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    return decodeShapeTag(context, parent, start, 3);
}

} // namespace tagloom
