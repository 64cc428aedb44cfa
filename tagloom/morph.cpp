// DefineMorphShape: only the head of the tag is shown, the character id, the start
// and end bounds and the offset field. The styles and edges that follow stay undivided
// inside the tag data.
#include "field_cursor.h"
#include "records.h"
#include "shape_records.h"
#include "tag_table.h"

namespace tagloom {

uint32_t readBounds(DecodeContext& context, ItemHandle parent, uint32_t offset, const char* label) {
    Group bounds(context.out, parent, offset, label);
    uint32_t next = readRectangle(context, bounds.handle(), offset);
    bounds.close(next - 1);
    return next;
}

// The tag's length is not consulted: a tag too short for its head gets items that
// reach past its data.
uint32_t decodeDefineMorphShape(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("Character ID");
    fields.record(readBounds, "StartBounds");
    fields.record(readBounds, "EndBounds");
    fields.u32("Offset");
    return fields.offset();
}

} // namespace tagloom
