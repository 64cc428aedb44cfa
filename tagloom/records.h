// Readers of the records that many tags share. Each adds its items below the parent
// and returns the offset just past the record.
#pragma once

#include <cstdint>

#include "decode_context.h"

namespace tagloom {

// RECT: "Rectangle" with its bit count and four signed coordinates in twips.
uint32_t readRectangle(DecodeContext& context, ItemHandle parent, uint32_t offset);
// MATRIX: optional scale and rotate pairs, then the translation; every value signed.
uint32_t readMatrix(DecodeContext& context, ItemHandle parent, uint32_t offset);
// CXFORM: signed multiply terms, then signed add terms, each group present by its flag.
uint32_t readColorTransform(DecodeContext& context, ItemHandle parent, uint32_t offset);
// CXFORMWITHALPHA: the same with an alpha term in each group.
uint32_t readColorTransformWithAlpha(DecodeContext& context, ItemHandle parent, uint32_t offset);
// The bytes of the FILTER at `offset`, its type byte included; 0 for an unknown type.
uint64_t filterSize(const ByteReader& bytes, uint32_t offset);
// The end of the FILTERLIST at `offset` (its count byte, then each filter's type byte
// and fields), computed from the filters' sizes; never past `end`, and `end` when a
// filter's type is unknown, since its size is then unknown too.
uint32_t filterListEnd(const ByteReader& bytes, uint32_t offset, uint32_t end);
// The FILTERLIST at `offset`, not read past `end`, as one item with the label; a
// profile that decodes filters adds them below it. Returns the list's end.
uint32_t readFilterList(DecodeContext& context, ItemHandle parent, uint32_t offset, uint32_t end,
                        const char* label = "FilterList");
// RGBA for shape version 3, RGB for every other version.
uint32_t readColor(DecodeContext& context, ItemHandle parent, uint32_t offset, int shapeVersion);

} // namespace tagloom
