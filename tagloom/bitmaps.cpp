// Bitmap tags: DefineBits, JPEGTables, DefineBitsLossless(2) and DefineBitsJPEG2/3.
// The decoders show the header fields and mark the image data as raw ranges; nothing
// is decompressed and no JPEG data is parsed.
#include "field_cursor.h"
#include "tag_table.h"

namespace tagloom {
namespace {

// Only 8-bit colour-mapped images carry the size of their colour table.
constexpr uint8_t kColorMappedFormat = 3;

// Image data is shown as its bytes.
FieldCursor& raw(FieldCursor& fields) { return fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)); }

// A character id followed by JPEG data up to the end of the tag.
uint32_t decodeIdAndJpeg(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count, const char* idLabel) {
    FieldCursor fields(context, parent, start);
    fields.u16(idLabel);
    raw(fields).through(lastOf(start, count), "JPEGData");
    return advance(start, count);
}

} // namespace

uint32_t decodeDefineBits(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    return decodeIdAndJpeg(context, parent, start, count, "CharacterId");
}

uint32_t decodeJPEGTables(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    raw(fields).field(count, "JPEG encoding table");
    return fields.offset();
}

uint32_t decodeDefineBitsLossless(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterID");
    uint8_t format = fields.u8("BitmapFormat");
    fields.u16("BitmapWidth");
    fields.u16("BitmapHeight");
    if (format == kColorMappedFormat) fields.u8("BitmapColorTableSize");
    raw(fields).through(lastOf(start, count), "ZlibBitmapData");
    return advance(start, count);
}

uint32_t decodeDefineBitsJPEG2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    return decodeIdAndJpeg(context, parent, start, count, "CharacterID");
}

// The JPEG data may claim to run past the tag, but its end must not wrap around to the
// start of the file: the split point saturates at the last offset there is.
uint32_t decodeDefineBitsJPEG3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterID");
    uint32_t alphaDataOffset = fields.u32("AlphaDataOffset");
    raw(fields).field(alphaDataOffset, "JPEGData");
    raw(fields).through(lastOf(start, count), "BitmapAlphaData");
    return advance(start, count);
}

// Both lossless tags have the same layout; the second one's colours carry alpha.
uint32_t decodeDefineBitsLossless2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    return decodeDefineBitsLossless(context, parent, start, count);
}

} // namespace tagloom
