// Video: DefineVideoStream's head and VideoFrame, whose packet stays one item.
#include "bit_fields.h"
#include "decoders.h"
#include "field_cursor.h"

namespace tagweave {
namespace {

using tagloom::ByteBitField;
using tagloom::FieldCursor;

// Eight names, one for each value of the 3-bit deblocking field, so any value from 0 to 7 has a
// name; 6 and 7 print "unknown".
const char* const kDeblockingNames[] = {"as the packet says", "off", "level 1", "level 2",
                                        "level 3",            "level 4", "unknown", "unknown"};
const tagloom::ValueNames kDeblocking = tagloom::valueNames(kDeblockingNames);

// The widths 4, 3 and 1 cover all eight bits of the single flags byte.
const ByteBitField kVideoFlags[] = {
    {0, 4, "VideoFlagsReserved (%d)"},
    {4, 3, "VideoFlagsDeblocking (%d=%s)", &kDeblocking},
    {7, 1, "VideoFlagsSmoothing (%d)"},
};

const char* const kCodecNames[] = {"unknown",     "JPEG",         "Sorenson H.263",  "Screen video",
                                   "On2 VP6",     "On2 VP6 alpha", "Screen video v2", "AVC"};

} // namespace

// The count is unused: the head is read as fixed fields whatever the tag's length.
uint32_t decodeDefineVideoStream(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterID (%d)");
    fields.u16("NumFrames (%d)");
    fields.u16("Width (%d)");
    fields.u16("Height (%d)");
    tagloom::readBitFields(fields, kVideoFlags);
    // The codec byte is peeked without moving the cursor, so that it can be named before the next
    // line consumes it as one byte.
    uint8_t codec = fields.peek();
    // The table has 8 entries, so a codec byte of 8 or more, such as 9, is named "unknown" rather
    // than read past the end.
    const char* name = codec < sizeof kCodecNames / sizeof *kCodecNames ? kCodecNames[codec] : "unknown";
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)).field(1, "CodecID (%d=%s)", codec, name);
    return fields.offset();
}

uint32_t decodeVideoFrame(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t last = tagloom::lastOf(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("StreamID (%d)");
    fields.u16("FrameNum (%d)");
    // If the two u16 fields already run past last, no VideoData item is added and the offset after
    // the header is returned.
    if (fields.offset() > last) return fields.offset();
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).through(last, "VideoData");
    return fields.offset();
}

} // namespace tagweave
