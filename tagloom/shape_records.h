// The shape readers that more than the shape tags use: glyph outlines and morph edges
// are shapes without styles, and a later shape tag grows the line style. Each adds its
// items below the parent and returns the offset just past what it read.
#pragma once

#include <cstdint>

#include "decode_context.h"
#include "field_cursor.h"

namespace tagloom {

// A group named `label` around one rectangle record: a shape's or a morph shape's bounds.
uint32_t readBounds(DecodeContext& context, ItemHandle parent, uint32_t offset, const char* label);

// SHAPEWITHSTYLE of a shape version (1 to 4): the fill and line style arrays, the
// widths of the style indexes and the records up to the end record.
uint32_t readShapeWithStyle(DecodeContext& context, ItemHandle parent, uint32_t offset, int version);
// SHAPE: the widths of the style indexes and the records up to the end record, as a
// glyph outline or a morph shape's edges hold them.
uint32_t readShape(DecodeContext& context, ItemHandle parent, uint32_t offset, int version);

// A gradient's count byte from SWF 8 on (shape version 4, morph gradients): the spread
// and interpolation modes, then the record count in its low four bits, which it returns.
uint32_t readGradientModesAndCount(FieldCursor& fields);

// The two flag bytes that open a LINESTYLE2 or a MORPHLINESTYLE2, one item per bit
// field. Returns them as a little-endian word for the tests below.
uint16_t readLineStyle2Flags(DecodeContext& context, ItemHandle parent, uint32_t offset);
constexpr uint16_t kLineStyle2JoinStyle = 0x30; // of the first byte: 2 is a miter join
constexpr int kLineStyle2JoinShift = 4;
constexpr uint16_t kLineStyle2HasFill = 0x08;   // a fill style in place of the colour
constexpr uint16_t kMiterJoin = 2;

} // namespace tagloom
