// Control and metadata tags of every version. (to be written: each decoder adds nothing yet)
#include "decoders.h"

namespace tagweave {

uint32_t decodeFreeCharacter(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeProtect(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeEnableDebugger(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeEnableDebugger2(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeImportAssets(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeImportAssets2(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeProductInfo(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDebugID(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeScriptLimits(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeSetTabIndex(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeFileAttributes(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeSymbolClass(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeMetadata(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineScalingGrid(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineSceneAndFrameLabelData(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeDefineBinaryData(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

uint32_t decodeEnableTelemetry(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

} // namespace tagweave
