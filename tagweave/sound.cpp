// Sound info, StartSound2, stream heads' latency, stream blocks and button sounds. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t continueStartSound(DecodeContext&, ItemHandle, uint32_t, uint32_t, uint32_t resume) { return resume; }

uint32_t decodeStartSound2(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t continueSoundStreamHead(DecodeContext&, ItemHandle, uint32_t, uint32_t, uint32_t resume) { return resume; }

uint32_t decodeSoundStreamBlock(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineButtonSound(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
