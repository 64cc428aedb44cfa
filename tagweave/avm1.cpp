// AVM1 actions beyond the exact decoders: every action's fields, DoInitAction, clip actions and button condition actions. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t continueActionData(DecodeContext&, ItemHandle, uint32_t, uint32_t, uint32_t, uint32_t resume) { return resume; }

uint32_t decodeDoInitAction(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t continuePlaceObject2(DecodeContext&, ItemHandle, uint32_t, uint32_t, uint32_t resume) { return resume; }

uint32_t readClipActions(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t continueDefineButton2(DecodeContext&, ItemHandle, uint32_t, uint32_t, uint32_t resume) { return resume; }

} // namespace tagweave
