#include "records.h"

#include <initializer_list>

#include "field_cursor.h"

namespace tagloom {
namespace {

// A colour transform's items cover only the byte that holds the field's last bit.
uint32_t readFlag(DecodeContext& context, BitReader& bits, ItemHandle parent, int count, const char* label) {
    uint32_t value = bits.readUnsigned(count);
    context.out.add(parent, bits.index(), bits.index(), label, value);
    return value;
}

// Multiply and add terms are signed: a darkening add term is negative, and a
// multiplier of 256 (1.0 in 8.8 fixed point) needs ten bits.
void readTerm(DecodeContext& context, BitReader& bits, ItemHandle parent, int count, const char* label) {
    int32_t value = bits.readSigned(count);
    context.out.add(parent, bits.index(), bits.index(), label, value);
}

const char* const kMultTerms[] = {"RedMultTerm(%d)", "GreenMultTerm(%d)", "BlueMultTerm(%d)", "AlphaMultTerm(%d)"};
const char* const kAddTerms[] = {"RedAddTerm(%d)", "GreenAddTerm(%d)", "BlueAddTerm(%d)", "AlphaAddTerm(%d)"};

uint32_t readTransform(DecodeContext& context, ItemHandle parent, uint32_t offset, const char* label, int terms) {
    BitReader bits(context.bytes, offset);
    ItemHandle transform = context.out.add(parent, offset, offset, "%s", label);
    uint32_t hasAddTerms = readFlag(context, bits, transform, 1, "HasAddTerms(%d)");
    uint32_t hasMultTerms = readFlag(context, bits, transform, 1, "HasMultTerms(%d)");
    int valueBits = static_cast<int>(readFlag(context, bits, transform, 4, "Bits in each value field(%d)"));
    // The add flag comes first, but the multiply terms come first in the data.
    for (int i = 0; hasMultTerms && i < terms; ++i) readTerm(context, bits, transform, valueBits, kMultTerms[i]);
    for (int i = 0; hasAddTerms && i < terms; ++i) readTerm(context, bits, transform, valueBits, kAddTerms[i]);
    bits.align();
    return bits.index();
}

} // namespace

uint32_t readUnsignedField(DecodeContext& context, BitReader& bits, ItemHandle parent, int count, const char* label) {
    uint32_t start = bits.index();
    uint32_t value = bits.readUnsigned(count);
    context.out.add(parent, start, bits.index(), label, value);
    return value;
}

int32_t readSignedField(DecodeContext& context, BitReader& bits, ItemHandle parent, int count, const char* label) {
    uint32_t start = bits.index();
    int32_t value = bits.readSigned(count);
    context.out.add(parent, start, bits.index(), label, value);
    return value;
}

uint32_t readRectangle(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    BitReader bits(context.bytes, offset);
    Group rectangle(context.out, parent, offset, "Rectangle");
    int valueBits = static_cast<int>(readUnsignedField(context, bits, rectangle.handle(), 5, "Nbits (%d)"));
    for (const char* label : {"Xmin (%d=%.2f * 20 twips)", "Xmax (%d=%.2f * 20 twips)", "Ymin (%d=%.2f * 20 twips)",
                              "Ymax (%d=%.2f * 20 twips)"}) {
        uint32_t start = bits.index();
        int32_t twips = bits.readSigned(valueBits);
        context.out.add(rectangle.handle(), start, bits.index(), label, twips, twips * 0.05);
    }
    bits.align();
    rectangle.close(bits.index() - 1);
    return bits.index();
}

// Scale and rotate are signed 16.16 numbers, the translation signed twips: a mirrored
// character has a negative scale.
uint32_t readMatrix(DecodeContext& context, ItemHandle parent, uint32_t offset) {
    BitReader bits(context.bytes, offset);
    Group matrix(context.out, parent, offset, "Matrix");
    ItemHandle m = matrix.handle();
    if (readUnsignedField(context, bits, m, 1, "HasScale = %d")) {
        int scaleBits = static_cast<int>(readUnsignedField(context, bits, m, 5, "ScaleBits = %d"));
        readSignedField(context, bits, m, scaleBits, "ScaleX = %d");
        readSignedField(context, bits, m, scaleBits, "ScaleY = %d");
    }
    if (readUnsignedField(context, bits, m, 1, "HasRotate = %d")) {
        int rotateBits = static_cast<int>(readUnsignedField(context, bits, m, 5, "RotateBits = %d"));
        readSignedField(context, bits, m, rotateBits, "RotateX = %d");
        readSignedField(context, bits, m, rotateBits, "RotateY = %d");
    }
    int translateBits = static_cast<int>(readUnsignedField(context, bits, m, 5, "TranslateBits = %d"));
    readSignedField(context, bits, m, translateBits, "TranslateX = %d");
    readSignedField(context, bits, m, translateBits, "TranslateY = %d");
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
