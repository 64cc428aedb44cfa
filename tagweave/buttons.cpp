// DefineButton and DefineButtonCxform. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodeDefineButton(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineButtonCxform(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
