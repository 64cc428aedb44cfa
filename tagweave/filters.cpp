// Filter lists: the filters of PlaceObject3 and of button records. A FILTERLIST is a
// count byte, then each FILTER: its type byte and the fields of that type.
#include <iterator>

#include "decoders.h"
#include "fields.h"
#include "records.h"

namespace tagweave {
namespace {

// The flags byte that ends most filters, from its top bit down.
const ByteBitField kShadowFlags[] = {
    {0, 1, "InnerShadow (%d)"}, {1, 1, "Knockout (%d)"}, {2, 1, "CompositeSource (%d)"}, {3, 5, "Passes (%d)"}};
const ByteBitField kGlowFlags[] = {
    {0, 1, "InnerGlow (%d)"}, {1, 1, "Knockout (%d)"}, {2, 1, "CompositeSource (%d)"}, {3, 5, "Passes (%d)"}};
const ByteBitField kBevelFlags[] = {{0, 1, "InnerShadow (%d)"},     {1, 1, "Knockout (%d)"}, {2, 1, "CompositeSource (%d)"},
                                {3, 1, "OnTop (%d)"},           {4, 4, "Passes (%d)"}};
const ByteBitField kBlurFlags[] = {{0, 5, "Passes (%d)"}, {5, 3, "Reserved (%d)"}};
const ByteBitField kConvolutionFlags[] = {{0, 6, "Reserved (%d)"}, {6, 1, "Clamp (%d)"}, {7, 1, "PreserveAlpha (%d)"}};

constexpr int kColorMatrixCells = 20;

void blur(FieldCursor& fields) {
    fixed(fields, "BlurX (%.2f)");
    fixed(fields, "BlurY (%.2f)");
}

void angleAndDistance(FieldCursor& fields) {
    fixed(fields, "Angle (%.2f)");
    fixed(fields, "Distance (%.2f)");
}

void dropShadow(FieldCursor& fields, uint32_t) {
    rgba(fields, "DropShadowColor");
    blur(fields);
    angleAndDistance(fields);
    fixed8(fields, "Strength (%.2f)");
    readBitFields(fields, kShadowFlags);
}

void blurFilter(FieldCursor& fields, uint32_t) {
    blur(fields);
    readBitFields(fields, kBlurFlags);
}

void glow(FieldCursor& fields, uint32_t) {
    rgba(fields, "GlowColor");
    blur(fields);
    fixed8(fields, "Strength (%.2f)");
    readBitFields(fields, kGlowFlags);
}

void bevel(FieldCursor& fields, uint32_t) {
    rgba(fields, "ShadowColor");
    rgba(fields, "HighlightColor");
    blur(fields);
    angleAndDistance(fields);
    fixed8(fields, "Strength (%.2f)");
    readBitFields(fields, kBevelFlags);
}

// GradientGlow and GradientBevel: the colours, then their ratios, then a bevel's fields.
void gradientFilter(FieldCursor& fields, uint32_t end) {
    uint8_t colors = fields.u8("NumColors (%d)");
    FieldCursor colorList = fields.span(tagloom::lastOf(fields.offset(), 4ull * colors), "GradientColors");
    for (int i = 0; i < colors && colorList.moreBefore(end); ++i)
        colorList.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)).field(4, "Color %d", i);
    fields.skip(4ull * colors);
    FieldCursor ratios = fields.span(tagloom::lastOf(fields.offset(), colors), "GradientRatios");
    for (int i = 0; i < colors && ratios.moreBefore(end); ++i)
        ratios.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)).field(1, "Ratio %d (%d)", i, ratios.peek());
    fields.skip(colors);
    blur(fields);
    angleAndDistance(fields);
    fixed8(fields, "Strength (%.2f)");
    readBitFields(fields, kBevelFlags);
}

// A matrix of `cells` floats, row by row.
void floatMatrix(FieldCursor& fields, uint32_t cells, uint32_t end) {
    FieldCursor matrix = fields.span(tagloom::lastOf(fields.offset(), 4ull * cells), "Matrix");
    for (uint32_t cell = 0; cell < cells && matrix.moreBefore(end); ++cell)
        matrix.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FLOAT)).field(4, "Value %u (%.2f)", cell, floatAt(matrix));
    fields.skip(4ull * cells);
}

void convolution(FieldCursor& fields, uint32_t end) {
    uint8_t columns = fields.u8("MatrixX (%d)");
    uint8_t rows = fields.u8("MatrixY (%d)");
    float32(fields, "Divisor (%.2f)");
    float32(fields, "Bias (%.2f)");
    floatMatrix(fields, uint32_t{columns} * rows, end);
    rgba(fields, "DefaultColor");
    readBitFields(fields, kConvolutionFlags);
}

void colorMatrix(FieldCursor& fields, uint32_t end) { floatMatrix(fields, kColorMatrixCells, end); }

struct FilterType {
    const char* name;
    void (*decode)(FieldCursor& fields, uint32_t end);
};

// By the type byte's value.
const FilterType kFilterTypes[] = {
    {"DropShadow", dropShadow}, {"Blur", blurFilter},         {"Glow", glow},
    {"Bevel", bevel},           {"GradientGlow", gradientFilter}, {"Convolution", convolution},
    {"ColorMatrix", colorMatrix}, {"GradientBevel", gradientFilter},
};

// One filter, as one item over its bytes. A filter of an unknown type, or one that
// does not fit in the list, shows its bytes up to the list's end undecoded, and the
// list ends there.
uint32_t readFilter(DecodeContext& context, FieldCursor& list, int index, uint32_t end) {
    uint32_t type = list.peek();
    uint64_t size = tagloom::filterSize(context.bytes, list.offset());
    bool known = type < std::size(kFilterTypes);
    const char* name = known ? kFilterTypes[type].name : "Unknown";
    if (size == 0 || uint64_t{list.offset()} + size > end) {
        FieldCursor filter = list.span(end - 1, "Filter %d: %s", index, name);
        filter.u8("FilterID (%d)");
        if (filter.offset() < end) filter.through(end - 1, "FilterData");
        return end;
    }
    FieldCursor filter = list.span(tagloom::lastOf(list.offset(), size), "Filter %d: %s", index, name);
    filter.u8("FilterID (%d)");
    kFilterTypes[type].decode(filter, end);
    return tagloom::advance(list.offset(), size);
}

} // namespace

uint32_t decodeFilterList(DecodeContext& context, ItemHandle list, uint32_t start, uint32_t end) {
    FieldCursor fields(context, list, start);
    uint8_t count = fields.u8("FilterCount (%d)");
    for (int index = 0; index < count && fields.moreBefore(end); ++index)
        fields.moveTo(readFilter(context, fields, index, end));
    return fields.offset();
}

} // namespace tagweave
