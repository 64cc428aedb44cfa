// Display-list tags: PlaceObject, PlaceObject3 and PlaceObject4, and the frame label's anchor flag. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodePlaceObject(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodePlaceObject3(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodePlaceObject4(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t continueFrameLabel(DecodeContext&, ItemHandle, uint32_t, uint32_t, uint32_t resume) { return resume; }

} // namespace tagweave
