// DefineBitsJPEG4: DefineBitsJPEG3's layout with a deblocking filter parameter. The
// image and its alpha data stay one item each, as the exact plug-in shows bitmaps.
#include "decoders.h"
#include "field_cursor.h"

namespace tagweave {

using tagloom::FieldCursor;

uint32_t decodeDefineBitsJPEG4(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t last = tagloom::lastOf(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterID (%d)");
    uint32_t alphaDataOffset = fields.u32("AlphaDataOffset (%u)");
    double deblock = fields.bytes().u16(fields.offset()) / 256.0;
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UFIXED8)).field(2, "DeblockParam (%.2f)", deblock);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).field(alphaDataOffset, "ImageData");
    // An image that fills the tag, or claims to run past it, leaves no alpha data.
    if (fields.offset() <= last) fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).through(last, "BitmapAlphaData");
    return tagloom::advance(start, count);
}

} // namespace tagweave
