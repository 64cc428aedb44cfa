// Filter lists: the filters of PlaceObject3 and of button records. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodeFilterList(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
