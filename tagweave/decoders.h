// The decoders of the complete SWF plug-in. Each one either decodes a tag that the
// exact plug-in leaves whole, or continues a tag where the exact plug-in's decoder
// stopped: it is called with what that decoder returned and adds its items after
// the exact ones, below the same parent, so the exact tree is kept item for item.
#pragma once

#include <cstdint>

#include "decode_context.h"
#include "field_type.h"

namespace tagweave {

using tagloom::DecodeContext;

// Continues a tag's data from `resume`, the offset where the exact decoder stopped.
using Continuation = uint32_t (*)(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                                  uint32_t resume);

// The profile that the complete plug-in hands the shared walk and decoders.
const tagloom::Profile& completeProfile();

// The tag codes the exact plug-in's table has no row for.
namespace tag {
enum Code : uint32_t {
    DebugID = 63,
    ScriptLimits = 65,
    SetTabIndex = 66,
    FileAttributes = 69,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DoABCDefine = 72,
    DefineFontAlignZones = 73,
    CSMTextSettings = 74,
    DefineFont3 = 75,
    SymbolClass = 76,
    Metadata = 77,
    DefineScalingGrid = 78,
    DoABC = 82,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineSceneAndFrameLabelData = 86,
    DefineBinaryData = 87,
    DefineFontName = 88,
    StartSound2 = 89,
    DefineBitsJPEG4 = 90,
    DefineFont4 = 91,
    EnableTelemetry = 93,
    PlaceObject4 = 94,
};
} // namespace tag

// ---- ActionScript 3 bytecode (abc.cpp) ----
uint32_t decodeDoABC(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDoABCDefine(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);

// ---- AVM1 actions, clip actions and button actions (avm1.cpp) ----
// The profile's hook: every action record's fields after the exact decoder's.
uint32_t continueActionData(DecodeContext& context, ItemHandle actionData, uint32_t code, uint32_t start,
                            uint32_t length, uint32_t resume);
uint32_t decodeDoInitAction(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// PlaceObject2's clip action records after the event flags the exact decoder shows.
uint32_t continuePlaceObject2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                              uint32_t resume);
// A whole CLIPACTIONS record from `start` (reserved word, all event flags, records,
// end flag) for tags the exact plug-in does not decode (PlaceObject3 and later), as
// one "Clip Actions" group below `parent`. `end` is the end of the tag's data: the
// records' actions are not read past it. Returns the offset after the end flag.
uint32_t readClipActions(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t end);
// DefineButton2's condition actions after the button records.
uint32_t continueDefineButton2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                               uint32_t resume);

// ---- Display list, control tags, buttons and filters (control.cpp, display.cpp,
// buttons.cpp, filters.cpp) ----
uint32_t decodePlaceObject(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodePlaceObject3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodePlaceObject4(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t continueFrameLabel(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                            uint32_t resume);
uint32_t decodeFreeCharacter(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeProtect(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeEnableDebugger(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeEnableDebugger2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeImportAssets(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeImportAssets2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeProductInfo(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDebugID(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeScriptLimits(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeSetTabIndex(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeFileAttributes(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeSymbolClass(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeMetadata(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineScalingGrid(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineSceneAndFrameLabelData(DecodeContext& context, ItemHandle parent, uint32_t start,
                                            uint32_t count);
uint32_t decodeDefineBinaryData(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeEnableTelemetry(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineButton(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineButtonCxform(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// The profile's hook: the filters of a FILTERLIST below its item.
uint32_t decodeFilterList(DecodeContext& context, ItemHandle list, uint32_t start, uint32_t end);

// ---- Shapes, morph shapes, fonts, text, sound, video and bitmaps (shapes.cpp,
// morph.cpp, fonts.cpp, text.cpp, sound.cpp, video.cpp, bitmaps.cpp) ----
uint32_t decodeDefineShape4(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t continueDefineMorphShape(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                                  uint32_t resume);
uint32_t decodeDefineMorphShape2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineFontInfo(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineFont2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineFont3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineFont4(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineFontAlignZones(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineFontName(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeCSMTextSettings(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineText2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineEditText(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t continueStartSound(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                            uint32_t resume);
uint32_t decodeStartSound2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t continueSoundStreamHead(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                                 uint32_t resume);
uint32_t continueSoundStreamHead2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                                  uint32_t resume);
uint32_t decodeSoundStreamBlock(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineButtonSound(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineVideoStream(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeVideoFrame(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineBitsJPEG4(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);

} // namespace tagweave
