// ActionScript 3 bytecode: DoABC and DoABCDefine. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodeDoABC(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDoABCDefine(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
