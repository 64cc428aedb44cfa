// Morph shapes after their head, and DefineMorphShape2. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t continueDefineMorphShape(DecodeContext&, ItemHandle, uint32_t, uint32_t, uint32_t resume) { return resume; }

uint32_t decodeDefineMorphShape2(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
