// Bitmaps: DefineBitsJPEG4's head, image and alpha data, malformed alpha offsets, the
// types of the exact bitmap fields, and the bitmap tags of the corpus.
#include <gtest/gtest.h>

#include "media_cases.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {

// DefineBitsJPEG4 comes from tagweave's own tag list, while every other bitmap code in this file
// comes from tagloom's.
constexpr uint32_t kJpeg4 = tagweave::tag::DefineBitsJPEG4;

// AlphaDataOffset counts the image bytes that follow the deblocking field. With 3, the image runs
// from byte 8 to 10 and the alpha data from byte 11 to the last byte, 12, so the tag is 13 bytes
// long.
const Bytes kJpeg4Data{0x01, 0x00, 0x03, 0x00, 0x00, 0x00, // id 1, alpha data after 3 bytes
                       0x80, 0x00,                         // deblocking 0.5
                       0xFF, 0xD8, 0xFF,                   // image data
                       0x78, 0x9C};                        // zlib alpha data

// Each item gives its nesting level, its label, its first byte and its last byte, both inclusive,
// and the label shows the decoded value. The first two cases below share this head.
const Items kJpeg4Head{{1, "CharacterID (1)", 0, 1}, {1, "AlphaDataOffset (3)", 2, 5}, {1, "DeblockParam (0.50)", 6, 7}};

// With offset 3 and 11 bytes, the image ends exactly at byte 10, so no BitmapAlphaData item
// follows it. Offset 16 stretches the image item to bytes 8 to 23 in a tag of 10 bytes.
TEST(Bitmaps, DecodesDefineBitsJPEG4) {
    expectCompleteCases({
        {"image and alpha data", kJpeg4, kJpeg4Data,
         kJpeg4Head + Items{{1, "ImageData", 8, 10}, {1, "BitmapAlphaData", 11, 12}}, 13},
        {"an image that fills the tag leaves no alpha data", kJpeg4,
         {0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x80, 0x00, 0xFF, 0xD8, 0xFF}, kJpeg4Head + Items{{1, "ImageData", 8, 10}},
         11},
        // The image's declared range runs past the tag; nothing is read there and the
        // tag still ends where its length says.
        {"an alpha offset past the tag", kJpeg4, {0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x80, 0x00, 0xFF, 0xD8},
         {{1, "CharacterID (1)", 0, 1}, {1, "AlphaDataOffset (16)", 2, 5}, {1, "DeblockParam (0.50)", 6, 7},
          {1, "ImageData", 8, 23}},
         10},
    });
}

// DefineBitsJPEG3 is fed the JPEG4 bytes, and only the types of its two byte blocks are checked,
// not where they fall.
TEST(Bitmaps, TypeTheirFields) {
    expectTypes(openComplete(kJpeg4, kJpeg4Data).items,
                {{"AlphaDataOffset (3)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI32)},
                 {"DeblockParam (0.50)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UFIXED8)},
                 {"ImageData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)},
                 {"BitmapAlphaData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
    // Format 3 brings in the one-byte BitmapColorTableSize before the zlib data. Only five of the
    // decoded fields are looked up by label here.
    expectTypes(openComplete(tag::DefineBitsLossless, {0x01, 0x00, 0x03, 0x02, 0x00, 0x02, 0x00, 0x01, 0x78}).items,
                {{"CharacterID", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
                 {"BitmapFormat", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"BitmapHeight", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
                 {"BitmapColorTableSize", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"ZlibBitmapData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
    expectTypes(openComplete(tag::DefineBitsJPEG3, kJpeg4Data).items,
                {{"JPEGData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)},
                 {"BitmapAlphaData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
    expectTypes(openComplete(tag::JPEGTables, {0xFF, 0xD8}).items,
                {{"JPEG encoding table", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
    // DefineBits spells its id label CharacterId, unlike the CharacterID of DefineBitsLossless.
    expectTypes(openComplete(tag::DefineBits, {0x01, 0x00, 0xFF}).items,
                {{"CharacterId", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)}, {"JPEGData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
}

// Every corpus tag with one of these six codes has to decode to its last data byte.
// DefineBitsJPEG4 isn't among the codes.
TEST(Bitmaps, CorpusBitmapsDecodeToTheirLastByte) {
    expectCorpusTagsDecodeToTheirEnd({tag::DefineBits, tag::JPEGTables, tag::DefineBitsLossless, tag::DefineBitsJPEG2,
                                      tag::DefineBitsJPEG3, tag::DefineBitsLossless2},
                                     6);
}

} // namespace
