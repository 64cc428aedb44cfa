/*
 * Maps each known tag code to its data decoder and its item label, and offers that mapping in
 * three ways: a lookup by code, begin and end pointers over every row, and a profile whose decoder
 * lookup reads the same table. Tags that are only named get doNothing, which adds no items and
 * reports no data consumed. A code with no row yields null from both the lookup and the profile's
 * decoder function.
 */
#include "tag_table.h"

#include <iterator>

namespace tagloom {
namespace {

// Rows are listed in ascending code order, which tagTableBegin and tagTableEnd pass on to their
// callers. The decoder of a row is used as the handler for that tag's data.
const TagTableEntry kTagTable[] = {
    {tag::End, doNothing, "tagEnd"},
    {tag::ShowFrame, doNothing, "tagShowFrame"},
    {tag::DefineShape, decodeDefineShape, "tagDefineShape"},
    {tag::FreeCharacter, doNothing, "tagFreeCharacter"},
    {tag::PlaceObject, doNothing, "tagPlaceObject"},
    {tag::RemoveObject, decodeRemoveObject, "tagRemoveObject"},
    {tag::DefineBits, decodeDefineBits, "tagDefineBits"},
    {tag::DefineButton, doNothing, "tagDefineButton"},
    {tag::JPEGTables, decodeJPEGTables, "tagJPEGTables"},
    {tag::SetBackgroundColor, decodeSetBackgroundColor, "tagSetBackgroundColor"},
    {tag::DefineFont, decodeDefineFont, "tagDefineFont"},
    {tag::DefineText, decodeDefineText, "tagDefineText"},
    {tag::DoAction, decodeDoAction, "tagDoAction"},
    {tag::DefineFontInfo, doNothing, "tagDefineFontInfo"},
    {tag::DefineSound, decodeDefineSound, "tagDefineSound"},
    {tag::StartSound, decodeStartSound, "tagStartSound"},
    {tag::DefineButtonSound, doNothing, "tagDefineButtonSound"},
    {tag::SoundStreamHead, decodeSoundStreamHead, "tagSoundStreamHead"},
    {tag::SoundStreamBlock, doNothing, "tagSoundStreamBlock"},
    {tag::DefineBitsLossless, decodeDefineBitsLossless, "tagDefineBitsLossless"},
    {tag::DefineBitsJPEG2, decodeDefineBitsJPEG2, "tagDefineBitsJPEG2"},
    {tag::DefineShape2, decodeDefineShape2, "tagDefineShape2"},
    {tag::DefineButtonCxform, doNothing, "tagDefineButtonCxform"},
    {tag::Protect, doNothing, "tagProtect"},
    {tag::PathsArePostScript, doNothing, "tagPathsArePostScript"},
    {tag::PlaceObject2, decodePlaceObject2, "tagPlaceObject2"},
    {tag::RemoveObject2, decodeRemoveObject2, "tagRemoveObject2"},
    {tag::SyncFrame, doNothing, "tagSyncFrame"},
    {tag::FreeAll, doNothing, "tagFreeAll"},
    {tag::DefineShape3, decodeDefineShape3, "tagDefineShape3"},
    {tag::DefineText2, doNothing, "tagDefineText2"},
    {tag::DefineButton2, decodeDefineButton2, "tagDefineButton2"},
    {tag::DefineBitsJPEG3, decodeDefineBitsJPEG3, "tagDefineBitsJPEG3"},
    {tag::DefineBitsLossless2, decodeDefineBitsLossless2, "tagDefineBitsLossless2"},
    {tag::DefineEditText, doNothing, "tagDefineEditText"},
    {tag::DefineVideo, doNothing, "tagDefineVideo"},
    {tag::DefineSprite, decodeDefineSprite, "tagDefineSprite"},
    {tag::NameCharacter, doNothing, "tagNameCharacter"},
    {tag::SerialNumber, doNothing, "tagSerialNumber"},
    {tag::DefineTextFormat, doNothing, "tagDefineTextFormat"},
    {tag::FrameLabel, decodeFrameLabel, "tagFrameLabel"},
    {tag::SoundStreamHead2, decodeSoundStreamHead2, "tagSoundStreamHead2"},
    {tag::DefineMorphShape, decodeDefineMorphShape, "tagDefineMorphShape"},
    {tag::FrameTag, doNothing, "tagFrameTag"},
    {tag::DefineFont2, doNothing, "tagDefineFont2"},
    {tag::GenCommand, doNothing, "tagGenCommand"},
    {tag::DefineCommandObj, doNothing, "tagDefineCommandObj"},
    {tag::CharacterSet, doNothing, "tagCharacterSet"},
    {tag::FontRef, doNothing, "tagFontRef"},
    {tag::ExportAssets, decodeExportAssets, "tagExportAssets"},
    {tag::ImportAssets, doNothing, "tagImportAssets"},
    {tag::EnableDebugger, doNothing, "tagEnableDebugger"},
    {tag::DoInitAction, doNothing, "tagDoInitAction"},
    {tag::DefineVideoStream, doNothing, "stagDefineVideoStream"},
    {tag::VideoFrame, doNothing, "stagVideoFrame"},
    {tag::DefineFontInfo2, decodeDefineFontInfo2, "stagDefineFontInfo2"},
    {tag::EnableDebugger2, doNothing, "tagEnableDebugger2"},
    {tag::DefineBitsPtr, doNothing, "tagDefineBitsPtr"},
};

// Adding or removing a row breaks the build until this count is changed to match.
static_assert(sizeof kTagTable / sizeof kTagTable[0] == 58, "the tag table has 58 rows");

} // namespace

// Scans the rows in order and returns the first whose code matches. For example, 1023 is found
// only at the last row, after all 58 compares, while 16 has no row and yields null.
const TagTableEntry* lookupTag(uint32_t code) {
    for (const TagTableEntry& row : kTagTable)
        if (row.code == code) return &row;
    return nullptr;
}

// The pointers span the whole array, so the distance from begin to end is the row count checked
// above.
const TagTableEntry* tagTableBegin() { return std::begin(kTagTable); }
const TagTableEntry* tagTableEnd() { return std::end(kTagTable); }

// Returning start rather than an offset past the data tells the caller that nothing was read.
uint32_t doNothing(DecodeContext&, ItemHandle, uint32_t start, uint32_t) { return start; }

namespace {

// Gives null, not doNothing, for an unlisted code, so callers can tell an unknown tag from one
// that is only named.
TagDataHandler exactDecoderOf(uint32_t code) {
    const TagTableEntry* row = lookupTag(code);
    return row ? row->handler : nullptr;
}

// Only the decoder lookup is supplied here; the other members are left false or null.
const Profile kExactProfile{false, exactDecoderOf, nullptr, nullptr};

} // namespace

const Profile& exactProfile() { return kExactProfile; }

} // namespace tagloom
