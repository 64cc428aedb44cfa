#include "records.h"

#include <initializer_list>

#include "field_cursor.h"

namespace tagloom {
namespace {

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
        int32_t twips = bits.rawSigned(valueBits);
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
        bits.readSigned(m, scaleBits, "ScaleX = %d");
        bits.readSigned(m, scaleBits, "ScaleY = %d");
    }
    if (bits.readUnsigned(m, 1, "HasRotate = %d")) {
        int rotateBits = static_cast<int>(bits.readUnsigned(m, 5, "RotateBits = %d"));
        bits.readSigned(m, rotateBits, "RotateX = %d");
        bits.readSigned(m, rotateBits, "RotateY = %d");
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

uint32_t readColor(DecodeContext& context, ItemHandle parent, uint32_t offset, int shapeVersion) {
    FieldCursor fields(context, parent, offset);
    if (shapeVersion == 3)
        fields.field(4, "RGBA");
    else
        fields.field(3, "RGB");
    return fields.offset();
}

} // namespace tagloom
