// The complete plug-in's tag table: every tag code of the format with its decoder.
// A tag the exact plug-in decodes runs that decoder first, then, where it stops
// short of the tag's end, a continuation from the offset it returned; a tag the
// exact plug-in leaves whole gets a decoder of its own here.
#include <iterator>

#include "decoders.h"
#include "tag_table.h"

namespace tagweave {
namespace {

namespace exact = tagloom;
namespace code = tagloom::tag;

// The exact decoder, then the continuation from where it stopped.
template <tagloom::TagDataHandler Exact, Continuation More>
uint32_t woven(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t resume = Exact(context, parent, start, count);
    return More(context, parent, start, count, resume);
}

struct WovenTag {
    uint32_t code;
    tagloom::TagDataHandler decode;
};

const WovenTag kTagTable[] = {
    // Tags the exact plug-in decodes to their end, or to where their payload begins.
    {code::DefineShape, exact::decodeDefineShape},
    {code::DefineShape2, exact::decodeDefineShape2},
    {code::DefineShape3, exact::decodeDefineShape3},
    {code::RemoveObject, exact::decodeRemoveObject},
    {code::RemoveObject2, exact::decodeRemoveObject2},
    {code::SetBackgroundColor, exact::decodeSetBackgroundColor},
    {code::ExportAssets, exact::decodeExportAssets},
    {code::DefineFont, exact::decodeDefineFont},
    {code::DefineText, exact::decodeDefineText},
    {code::DefineFontInfo2, exact::decodeDefineFontInfo2},
    {code::DoAction, exact::decodeDoAction},
    {code::DefineSprite, exact::decodeDefineSprite},
    {code::DefineSound, exact::decodeDefineSound},
    {code::SoundStreamHead2, woven<exact::decodeSoundStreamHead2, continueSoundStreamHead2>},
    {code::DefineBits, exact::decodeDefineBits},
    {code::JPEGTables, exact::decodeJPEGTables},
    {code::DefineBitsLossless, exact::decodeDefineBitsLossless},
    {code::DefineBitsJPEG2, exact::decodeDefineBitsJPEG2},
    {code::DefineBitsJPEG3, exact::decodeDefineBitsJPEG3},
    {code::DefineBitsLossless2, exact::decodeDefineBitsLossless2},
    // Tags the exact plug-in stops short of their end.
    {code::PlaceObject2, woven<exact::decodePlaceObject2, continuePlaceObject2>},
    {code::DefineButton2, woven<exact::decodeDefineButton2, continueDefineButton2>},
    {code::DefineMorphShape, woven<exact::decodeDefineMorphShape, continueDefineMorphShape>},
    {code::StartSound, woven<exact::decodeStartSound, continueStartSound>},
    {code::SoundStreamHead, woven<exact::decodeSoundStreamHead, continueSoundStreamHead>},
    {code::FrameLabel, woven<exact::decodeFrameLabel, continueFrameLabel>},
    // Tags the exact plug-in names without decoding.
    {code::FreeCharacter, decodeFreeCharacter},
    {code::PlaceObject, decodePlaceObject},
    {code::DefineButton, decodeDefineButton},
    {code::DefineFontInfo, decodeDefineFontInfo},
    {code::DefineButtonSound, decodeDefineButtonSound},
    {code::SoundStreamBlock, decodeSoundStreamBlock},
    {code::DefineButtonCxform, decodeDefineButtonCxform},
    {code::Protect, decodeProtect},
    {code::DefineText2, decodeDefineText2},
    {code::DefineEditText, decodeDefineEditText},
    {code::SerialNumber, decodeProductInfo},
    {code::DefineFont2, decodeDefineFont2},
    {code::ImportAssets, decodeImportAssets},
    {code::EnableDebugger, decodeEnableDebugger},
    {code::DoInitAction, decodeDoInitAction},
    {code::DefineVideoStream, decodeDefineVideoStream},
    {code::VideoFrame, decodeVideoFrame},
    {code::EnableDebugger2, decodeEnableDebugger2},
    // Tags of later versions of the format.
    {tag::DebugID, decodeDebugID},
    {tag::ScriptLimits, decodeScriptLimits},
    {tag::SetTabIndex, decodeSetTabIndex},
    {tag::FileAttributes, decodeFileAttributes},
    {tag::PlaceObject3, decodePlaceObject3},
    {tag::ImportAssets2, decodeImportAssets2},
    {tag::DoABCDefine, decodeDoABCDefine},
    {tag::DefineFontAlignZones, decodeDefineFontAlignZones},
    {tag::CSMTextSettings, decodeCSMTextSettings},
    {tag::DefineFont3, decodeDefineFont3},
    {tag::SymbolClass, decodeSymbolClass},
    {tag::Metadata, decodeMetadata},
    {tag::DefineScalingGrid, decodeDefineScalingGrid},
    {tag::DoABC, decodeDoABC},
    {tag::DefineShape4, decodeDefineShape4},
    {tag::DefineMorphShape2, decodeDefineMorphShape2},
    {tag::DefineSceneAndFrameLabelData, decodeDefineSceneAndFrameLabelData},
    {tag::DefineBinaryData, decodeDefineBinaryData},
    {tag::DefineFontName, decodeDefineFontName},
    {tag::StartSound2, decodeStartSound2},
    {tag::DefineBitsJPEG4, decodeDefineBitsJPEG4},
    {tag::DefineFont4, decodeDefineFont4},
    {tag::EnableTelemetry, decodeEnableTelemetry},
    {tag::PlaceObject4, decodePlaceObject4},
};

// Codes that only the exact table names (End, ShowFrame, and the generator and
// command tags that carry nothing to decode) fall back to its row.
tagloom::TagDataHandler decoderOf(uint32_t code) {
    for (const WovenTag& row : kTagTable)
        if (row.code == code) return row.decode;
    const tagloom::TagTableEntry* exactRow = tagloom::lookupTag(code);
    return exactRow ? exactRow->handler : nullptr;
}

const tagloom::Profile kCompleteProfile{true, decoderOf, continueActionData, decodeFilterList};

} // namespace

const tagloom::Profile& completeProfile() { return kCompleteProfile; }

} // namespace tagweave
