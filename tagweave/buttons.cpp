// DefineButton and DefineButtonCxform.
#include "buttons.h"
#include "decoders.h"
#include "fields.h"
#include "records.h"
#include "tag_table.h"

namespace tagweave {

// The first button tag: records without a colour transform, their end byte, then the
// actions that run on release, decoded as a DoAction's up to the tag's end.
uint32_t decodeDefineButton(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = tagloom::advance(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("ButtonId");
    fields.moveTo(tagloom::readButtonRecords(context, parent, fields.offset(), end,
                                             tagloom::ButtonRecordLayout::WithoutColorTransform));
    if (!fields.moreBefore(end)) return fields.offset();
    return tagloom::decodeDoAction(context, parent, fields.offset(), end - fields.offset());
}

// One colour transform in the format's layout; Flash MX writes one for each of the
// button's records, so every one up to the tag's end is read.
uint32_t decodeDefineButtonCxform(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = tagloom::advance(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("ButtonId");
    while (fields.moreBefore(end)) fields.record(tagloom::readColorTransform);
    return fields.offset();
}

} // namespace tagweave
