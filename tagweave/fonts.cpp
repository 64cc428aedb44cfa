// Fonts: DefineFontInfo, DefineFont2 to 4, alignment zones, names and text settings. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodeDefineFontInfo(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineFont2(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineFont3(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineFont4(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineFontAlignZones(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineFontName(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeCSMTextSettings(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
