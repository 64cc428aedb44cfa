#include "records.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "field_cursor.h"

namespace tagloom {
namespace {

// The bytes of each filter after its type byte, by type (DropShadow, Blur, Glow,
// Bevel, GradientGlow, Convolution, ColorMatrix, GradientBevel): a fixed part, and for
// the gradient filters five bytes per colour (the count is their first byte), for the
// convolution four per matrix cell (its width and height are its first two bytes).
uint64_t noGrowth(const ByteReader&, uint32_t) { return 0; }
uint64_t perGradientColor(const ByteReader& bytes, uint32_t body) { return 5ull * bytes.u8(body); }
uint64_t perMatrixCell(const ByteReader& bytes, uint32_t body) {
    return 4ull * bytes.u8(body) * bytes.u8(advance(body, 1));
}

struct FilterSize {
    uint32_t fixedBytes;
    uint64_t (*growth)(const ByteReader& bytes, uint32_t body);
};
const FilterSize kFilterSizes[] = {
    {23, noGrowth}, {9, noGrowth},       {15, noGrowth}, {27, noGrowth},
    {20, perGradientColor}, {15, perMatrixCell}, {80, noGrowth}, {20, perGradientColor},
};

const char* const kMultTerms[] = {"RedMultTerm(%d)", "GreenMultTerm(%d)", "BlueMultTerm(%d)", "AlphaMultTerm(%d)"};
const char* const kAddTerms[] = {"RedAddTerm(%d)", "GreenAddTerm(%d)", "BlueAddTerm(%d)", "AlphaAddTerm(%d)"};

// Multiply and add terms are signed: a darkening add term is negative, and a
// multiplier of 256 (1.0 in 8.8 fixed point) needs ten bits.
uint32_t readTransform(DecodeContext& context, ItemHandle parent, uint32_t offset, const char* label, int terms) {
    BitFieldCursor bits(context, offset);
    ItemHandle transform = context.out.add(parent, offset, offset, "%s", label);
    uint32_t hasAddTerms = bits.readUnsignedOnLastByte(transform, 1, "HasAddTerms(%d)");
    uint32_t hasMultTerms = bits.readUnsignedOnLastByte(transform, 1, "HasMultTerms(%d)");
    int valueBits = static_cast<int>(bits.readUnsignedOnLastByte(transform, 4, "Bits in each value field(%d)"));
    // The add flag comes first, but the multiply terms come first in the data.
    for (int i = 0; hasMultTerms && i < terms; ++i) bits.readSignedOnLastByte(transform, valueBits, kMultTerms[i]);
    for (int i = 0; hasAddTerms && i < terms; ++i) bits.readSignedOnLastByte(transform, valueBits, kAddTerms[i]);
    bits.align();
    return bits.index();
}

} // namespace

uint32_t readRectangle(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    BitFieldCursor bits(context, offset);
    Group rectangle(context.out, parent, offset, "Rectangle");
    int valueBits = static_cast<int>(bits.readUnsigned(rectangle.handle(), 5, "Nbits (%d)"));
    for (const char* label : {"Xmin (%d=%.2f * 20 twips)", "Xmax (%d=%.2f * 20 twips)", "Ymin (%d=%.2f * 20 twips)",
                              "Ymax (%d=%.2f * 20 twips)"}) {
        uint32_t start = bits.index();
        uint64_t position = bits.bitPosition();
        int32_t twips = bits.rawSigned(valueBits);
        bits.describeBits(PARSE_FIELD_SB, position, valueBits, start);
        context.out.add(rectangle.handle(), start, bits.index(), label, twips, twips * 0.05);
    }
    bits.align();
    rectangle.close(bits.index() - 1);
    return bits.index();
}

// Scale and rotate are signed 16.16 numbers, the translation signed twips: a mirrored
// character has a negative scale.
uint32_t readMatrix(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    BitFieldCursor bits(context, offset);
    Group matrix(context.out, parent, offset, "Matrix");
    ItemHandle m = matrix.handle();
    if (bits.readUnsigned(m, 1, "HasScale = %d")) {
        int scaleBits = static_cast<int>(bits.readUnsigned(m, 5, "ScaleBits = %d"));
        bits.readFixedBits(m, scaleBits, "ScaleX = %d");
        bits.readFixedBits(m, scaleBits, "ScaleY = %d");
    }
    if (bits.readUnsigned(m, 1, "HasRotate = %d")) {
        int rotateBits = static_cast<int>(bits.readUnsigned(m, 5, "RotateBits = %d"));
        bits.readFixedBits(m, rotateBits, "RotateX = %d");
        bits.readFixedBits(m, rotateBits, "RotateY = %d");
    }
    int translateBits = static_cast<int>(bits.readUnsigned(m, 5, "TranslateBits = %d"));
    bits.readSigned(m, translateBits, "TranslateX = %d");
    bits.readSigned(m, translateBits, "TranslateY = %d");
    bits.align();
    matrix.close(bits.index() - 1);
    return bits.index();
}

uint32_t readColorTransform(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    return readTransform(context, parent, offset, "ColorTransform", 3);
}

uint32_t readColorTransformWithAlpha(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    return readTransform(context, parent, offset, "ColorTransformWithAlpha", 4);
}

uint64_t filterSize(const ByteReader& bytes, uint32_t offset) {
    uint32_t type = bytes.u8(offset);
    if (type >= std::size(kFilterSizes)) return 0;
    const FilterSize& size = kFilterSizes[type];
    return 1 + size.fixedBytes + size.growth(bytes, advance(offset, 1));
}

uint32_t filterListEnd(const ByteReader& bytes, uint32_t offset, uint32_t end) {
    uint32_t count = bytes.u8(offset);
    uint64_t next = uint64_t{offset} + 1;
    for (uint32_t filter = 0; filter < count && next < end; ++filter) {
        uint64_t size = filterSize(bytes, static_cast<uint32_t>(next));
        if (size == 0) return end; // its size, and so the list's end, is unknown
        next += size;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(next, end));
}

uint32_t readFilterList(DecodeContext& context, ItemHandle parent, uint32_t offset, uint32_t end, const char* label) {
    uint32_t listEnd = filterListEnd(context.bytes, offset, end);
    ItemHandle list = context.out.add(parent, offset, listEnd - 1, "%s", label);
    if (context.profile.decodeFilterList && list) context.profile.decodeFilterList(context, list, offset, listEnd);
    return listEnd;
}

uint32_t readColor(DecodeContext& context, ItemHandle parent, uint32_t offset, int shapeVersion) {
    FieldCursor fields(context, parent, offset);
    if (shapeVersion == 3)
        fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)).field(4, "RGBA");
    else
        fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGB)).field(3, "RGB");
    return fields.offset();
}

} // namespace tagloom
