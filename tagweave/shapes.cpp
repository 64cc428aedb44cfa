// DefineShape4. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodeDefineShape4(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
