// The tag table: for every known tag code, the label of its tag item and the decoder
// of its data. It is the one place that says which decoder a tag has.
#pragma once

#include <cstdint>

#include "decode_context.h"

namespace tagloom {

// The tag codes the tag table has rows for, named as the SWF format names them.
namespace tag {
enum Code : uint32_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    FreeCharacter = 3,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JPEGTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJPEG2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    Protect = 24,
    PathsArePostScript = 25,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    SyncFrame = 29,
    FreeAll = 31,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJPEG3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineVideo = 38,
    DefineSprite = 39,
    NameCharacter = 40,
    SerialNumber = 41,
    DefineTextFormat = 42,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    FrameTag = 47,
    DefineFont2 = 48,
    GenCommand = 49,
    DefineCommandObj = 50,
    CharacterSet = 51,
    FontRef = 52,
    ExportAssets = 56,
    ImportAssets = 57,
    EnableDebugger = 58,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    DefineFontInfo2 = 62,
    EnableDebugger2 = 64,
    DefineBitsPtr = 1023,
};
} // namespace tag

struct TagTableEntry {
    tag::Code code;
    TagDataHandler handler;
    const char* name;
};

// The row of the code, or null when the table has none.
const TagTableEntry* lookupTag(uint32_t code);
// Every row in code order, for the tests that run over the whole table.
const TagTableEntry* tagTableBegin();
const TagTableEntry* tagTableEnd();

// Adds nothing and returns its start offset: the decoder of tags that are named only.
uint32_t doNothing(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);

// The sprite handler: the nested tag walk of DefineSprite.
uint32_t decodeDefineSprite(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);

// Shapes and styles.
uint32_t decodeDefineShape(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineShape2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineShape3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// Morph shapes.
uint32_t decodeDefineMorphShape(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// Fonts and text.
uint32_t decodeDefineFont(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineText(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineFontInfo2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// Action records.
uint32_t decodeDoAction(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// Display list and control tags.
uint32_t decodeRemoveObject(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeSetBackgroundColor(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodePlaceObject2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeRemoveObject2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeFrameLabel(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeExportAssets(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// Buttons.
uint32_t decodeDefineButton2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// Sound.
uint32_t decodeDefineSound(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeStartSound(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeSoundStreamHead(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeSoundStreamHead2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
// Bitmaps.
uint32_t decodeDefineBits(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeJPEGTables(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineBitsLossless(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineBitsJPEG2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineBitsJPEG3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);
uint32_t decodeDefineBitsLossless2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);

} // namespace tagloom
