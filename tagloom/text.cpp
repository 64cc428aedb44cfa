// DefineFont, DefineText and DefineFontInfo2. They show structure, not content: one raw
// range per glyph outline, one per text record's glyph entries, and the font name and
// character codes without their text. Groups here get their final range when added.
// DefineText2 (of the complete plug-in) shares DefineText's decoder with RGBA colours.
#include <iterator>

#include "field_cursor.h"
#include "records.h"
#include "tag_table.h"
#include "text_records.h"

namespace tagloom {
namespace {

// A label on some bits of a flags byte: `first` bits below its top bit, `count` wide.
struct FlagsPart {
    int first;
    int count;
    const char* label;
};

// The items on a text record's flags byte. The first, on the record type bit, repeats
// the label of the text's glyph bit count.
const FlagsPart kTextRecordFlags[] = {{0, 1, "GlyphBits"},          {1, 3, "StyleFlagsReserved"},
                                     {4, 1, "StyleFlagsHasFont"},   {5, 1, "StyleFlagsHasColor"},
                                     {6, 1, "StyleFlagsHasYOffset"}, {7, 1, "StyleFlagsHasXOffset"}};

struct TextRecordField {
    uint8_t flag; // the bit of the flags byte that calls for the field
    uint32_t size;
    uint32_t type;
    const char* label;
};

// The optional fields of a text record in the order they are stored: the font flag
// brings the font id and, after the offsets, the height; the x offset comes before the
// y offset although its flag is the lower bit. The colour is RGB in DefineText; its
// size here is DefineText's and grows by the alpha byte in DefineText2.
constexpr uint8_t kHasColor = 0x04;
const TextRecordField kTextRecordFields[] = {
    {0x08, 2, PARSE_FIELD_UI16, "FontID"},  {kHasColor, 3, PARSE_FIELD_RGB, "TextColor"},
    {0x01, 2, PARSE_FIELD_SI16, "XOffset"}, {0x02, 2, PARSE_FIELD_SI16, "YOffset"},
    {0x08, 2, PARSE_FIELD_UI16, "TextHeight"},
};

// All on the one flags byte; the flags' values are not decoded.
const FlagsPart kFontFlags[] = {{0, 2, "FontFlagsReserved"}, {2, 1, "FontFlagsSmallText"}, {3, 1, "FontFlagsShiftJIS"},
                                {4, 1, "FontFlagsANSI"},     {5, 1, "FontFlagsItalic"},    {6, 1, "FontFlagsBold"},
                                {7, 1, "FontFlagsWideCodes"}};

void addFlagsParts(FieldCursor& fields, const FlagsPart* parts, const FlagsPart* end) {
    for (; parts != end; ++parts) fields.flagBits(parts->first, parts->count, "%s", parts->label);
}

// ---- DefineFont ----

// The offsets count only through their differences: glyph k takes offset[k+1] -
// offset[k] bytes, laid end to end from the end of the offset table, and the last
// glyph runs to the end of the tag. A negative difference gives a glyph whose end lies
// before its start, and the next glyph starts that much earlier; glyph k thus starts
// offset[k] bytes after the offset table's start (one less when the first offset is
// odd), never before the tag's data. A glyph that would start past the end of the
// buffer ends the table.
void readGlyphShapes(DecodeContext& context, ItemHandle table, uint32_t offsets, uint32_t glyphs, uint32_t last) {
    int64_t at = int64_t{offsets} + 2 * int64_t{glyphs};
    for (uint32_t k = 0; k < glyphs && context.bytes.inside(static_cast<uint64_t>(at)) && !context.out.stopped();
         ++k) {
        int64_t size = int64_t{context.bytes.u16(offsets + 2 * uint64_t{k + 1})} -
                       int64_t{context.bytes.u16(offsets + 2 * uint64_t{k})};
        uint32_t end = k + 1 == glyphs ? last : static_cast<uint32_t>(at + size - 1);
        context.out.describeNext(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES));
        context.out.add(table, static_cast<uint32_t>(at), end, "GlyphShapeTable %d", k);
        at += size;
    }
}

// ---- DefineText ----

// One text record: the flag items, the fields the flags call for, the glyph count and
// the glyph entries as one range of whole bytes.
void readTextRecord(FieldCursor& fields, uint32_t entryBits, int version) {
    uint8_t flags = fields.peek();
    addFlagsParts(fields, std::begin(kTextRecordFlags), std::end(kTextRecordFlags));
    fields.skip(1);
    for (const TextRecordField& field : kTextRecordFields) {
        if (!(flags & field.flag)) continue;
        bool alpha = field.flag == kHasColor && version >= 2;
        fields.as(PARSE_FIELD_BYTES_OF(alpha ? uint32_t{PARSE_FIELD_RGBA} : field.type))
            .field(field.size + (alpha ? 1 : 0), "%s", field.label);
    }
    uint32_t glyphs = fields.u8("GlyphCount");
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).field((glyphs * entryBits + 7) / 8, "GlyphEntries");
}

} // namespace

uint32_t decodeDefineFont(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t last = lastOf(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("FontID");
    uint32_t offsets = fields.offset();
    uint32_t tableBytes = fields.bytes().u16(offsets);
    uint32_t glyphs = tableBytes / 2; // the first offset is also the size of the offset table
    FieldCursor table = fields.span(lastOf(offsets, tableBytes), "Offset Table");
    for (uint32_t k = 0; k < glyphs && table.more(); ++k)
        table.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)).field(2, "Offset Item %d", k);
    fields.moveTo(advance(offsets, 2 * uint64_t{glyphs}));
    ItemHandle shapes = fields.through(last, "GlyphShapeTable");
    if (glyphs == 0) return offsets;
    readGlyphShapes(context, shapes, offsets, glyphs, last);
    return fields.offset();
}

// The records end at a zero flags byte and nowhere else, so a stream without one runs
// on past the tag; the buffer's end reads as that zero byte.
uint32_t decodeDefineTextOfVersion(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                                   int version) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterID");
    fields.record(readRectangle);
    fields.record(readMatrix);
    uint32_t glyphBits = fields.u8("GlyphBits");
    uint32_t advanceBits = fields.u8("AdvanceBits");
    FieldCursor records = fields.span(lastOf(start, count), "Text Records");
    while (records.peek() != 0 && !context.out.stopped()) readTextRecord(records, glyphBits + advanceBits, version);
    records.u8("EndOfRecordsFlag");
    return records.offset();
}

uint32_t decodeDefineText(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    return decodeDefineTextOfVersion(context, parent, start, count, 1);
}

uint32_t decodeDefineFontInfo2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t last = lastOf(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("FontID");
    uint8_t nameLength = fields.u8("Font Name Len");
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING)).field(nameLength, "Font Name");
    addFlagsParts(fields, std::begin(kFontFlags), std::end(kFontFlags));
    fields.skip(1);
    fields.u8("LanguageCode");
    uint32_t table = fields.offset();
    FieldCursor codes = fields.span(last, "CodeTable");
    if (table > last) return table;
    // Every code is two bytes, the wide-codes flag notwithstanding; an odd last byte
    // still starts a code.
    uint32_t codeCount = (last - table) / 2 + 1;
    for (uint32_t k = 0; k < codeCount && codes.more(); ++k)
        codes.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)).field(2, "Code %d", k);
    return codes.offset();
}

} // namespace tagloom
