// The text decoder that a later text tag shares.
#pragma once

#include <cstdint>

#include "decode_context.h"

namespace tagloom {

// DefineText and DefineText2 share one decoder; the text version gives the width of a
// record's colour (RGB in version 1, RGBA in version 2).
uint32_t decodeDefineTextOfVersion(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                                   int version);

} // namespace tagloom
