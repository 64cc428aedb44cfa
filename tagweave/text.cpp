// DefineText2 and DefineEditText. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodeDefineText2(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineEditText(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
