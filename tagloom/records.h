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
// RGBA for shape version 3, RGB for every other version.
uint32_t readColor(DecodeContext& context, ItemHandle parent, uint32_t offset, int shapeVersion);

} // namespace tagloom
