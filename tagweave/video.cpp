// Video streams and frames. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodeDefineVideoStream(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeVideoFrame(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
