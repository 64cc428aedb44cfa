// DefineShape4: the shape tags' head with the edge bounds and the stroke flags, then
// the shared shape reader in its fourth version (RGBA colours, LINESTYLE2).
#include "bit_fields.h"
#include "decoders.h"
#include "field_cursor.h"
#include "shape_records.h"

namespace tagweave {
namespace {

using tagloom::ByteBitField;
using tagloom::FieldCursor;

const ByteBitField kShape4Flags[] = {
    {0, 5, "Reserved (%d)"},
    {5, 1, "UsesFillWindingRule (%d)"},
    {6, 1, "UsesNonScalingStrokes (%d)"},
    {7, 1, "UsesScalingStrokes (%d)"},
};

} // namespace

uint32_t decodeDefineShape4(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("ShapeId (%d)");
    fields.record(tagloom::readBounds, "ShapeBounds");
    fields.record(tagloom::readBounds, "EdgeBounds");
    tagloom::readBitFields(fields, kShape4Flags);
    return tagloom::readShapeWithStyle(context, parent, fields.offset(), 4);
}

} // namespace tagweave
