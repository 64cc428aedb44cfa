// DefineText2, through DefineText's decoder with RGBA colours, and DefineEditText.
#include "bit_fields.h"
#include "decoders.h"
#include "field_cursor.h"
#include "shape_records.h"
#include "text_records.h"

namespace tagweave {
namespace {

using tagloom::ByteBitField;
using tagloom::FieldCursor;

// Bit positions count from the byte's top bit, so position 0 (HasText) is 0x80 and position 7
// (HasFont) is 0x01.
const ByteBitField kEditTextFirstFlags[] = {
    {0, 1, "HasText (%d)"},     {1, 1, "WordWrap (%d)"},     {2, 1, "Multiline (%d)"}, {3, 1, "Password (%d)"},
    {4, 1, "ReadOnly (%d)"},    {5, 1, "HasTextColor (%d)"}, {6, 1, "HasMaxLength (%d)"}, {7, 1, "HasFont (%d)"},
};
const ByteBitField kEditTextSecondFlags[] = {
    {0, 1, "HasFontClass (%d)"}, {1, 1, "AutoSize (%d)"}, {2, 1, "HasLayout (%d)"}, {3, 1, "NoSelect (%d)"},
    {4, 1, "Border (%d)"},       {5, 1, "WasStatic (%d)"}, {6, 1, "HTML (%d)"},     {7, 1, "UseOutlines (%d)"},
};
// The flags as one word: the first byte low, the second high.
constexpr uint16_t kHasText = 0x0080;
constexpr uint16_t kHasTextColor = 0x0004;
constexpr uint16_t kHasMaxLength = 0x0002;
constexpr uint16_t kHasFont = 0x0001;
// Second-byte flags sit eight bits up: HasFontClass at position 0 is 0x80 << 8 = 0x8000, HasLayout
// at position 2 is 0x20 << 8 = 0x2000.
constexpr uint16_t kHasFontClass = 0x8000;
constexpr uint16_t kHasLayout = 0x2000;

// Indexed by the Align byte; values 4 and up get the name "unknown".
const char* const kAlignNames[] = {"left", "right", "center", "justify"};

void readLayout(FieldCursor& fields) {
    // Peeked so the label can carry both number and name; the field call below then consumes the
    // byte.
    uint8_t align = fields.peek();
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8))
        .field(1, "Align (%d=%s)", align, align < 4 ? kAlignNames[align] : "unknown");
    fields.u16("LeftMargin (%d)");
    fields.u16("RightMargin (%d)");
    fields.u16("Indent (%d)");
    fields.s16("Leading (%d)");
}

} // namespace

uint32_t decodeDefineText2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    return tagloom::decodeDefineTextOfVersion(context, parent, start, count, 2);
}

// The font height follows a font id or a font class name: players read it for either.
uint32_t decodeDefineEditText(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterID (%d)");
    fields.record(tagloom::readBounds, "Bounds");
    uint16_t flags = tagloom::readBitFields(fields, kEditTextFirstFlags);
    // The second byte is shifted into the high half; the cast drops the int promotion. Example:
    // first byte 0x81, second 0x20 gives 0x2081 (HasText, HasFont, HasLayout).
    flags = static_cast<uint16_t>(flags | tagloom::readBitFields(fields, kEditTextSecondFlags) << 8);
    if (flags & kHasFont) fields.u16("FontID (%d)");
    if (flags & kHasFontClass) fields.string("FontClass");
    // With both FontID and FontClass present, one height follows both.
    if (flags & (kHasFont | kHasFontClass)) fields.u16("FontHeight (%d)");
    if (flags & kHasTextColor) fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGBA)).field(4, "TextColor");
    if (flags & kHasMaxLength) fields.u16("MaxLength (%d)");
    if (flags & kHasLayout) readLayout(fields);
    // VariableName is read whatever the flags say; only the initial text is optional.
    fields.string("VariableName");
    if (flags & kHasText) fields.string("InitialText");
    return fields.offset();
}

} // namespace tagweave
