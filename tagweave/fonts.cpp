// Fonts: DefineFontInfo, DefineFont2 and DefineFont3 (one decoder with the font
// version), DefineFont4, the alignment zones, the font name and the text settings.
// Glyph outlines are plain shapes read by the shared shape reader.
#include <cstring>

#include "bit_fields.h"
#include "decoders.h"
#include "field_cursor.h"
#include "records.h"
#include "shape_records.h"

namespace tagweave {
namespace {

using tagloom::advance;
using tagloom::ByteBitField;
using tagloom::FieldCursor;
using tagloom::Group;
using tagloom::lastOf;
using tagloom::ValueNames;

const char* const kLanguageNames[] = {"none", "Latin", "Japanese", "Korean", "Simplified Chinese",
                                      "Traditional Chinese"};

const ByteBitField kFontInfoFlags[] = {
    {0, 2, "FontFlagsReserved (%d)"}, {2, 1, "FontFlagsSmallText (%d)"}, {3, 1, "FontFlagsShiftJIS (%d)"},
    {4, 1, "FontFlagsANSI (%d)"},     {5, 1, "FontFlagsItalic (%d)"},    {6, 1, "FontFlagsBold (%d)"},
    {7, 1, "FontFlagsWideCodes (%d)"},
};
constexpr uint8_t kInfoWideCodes = 0x01;

const ByteBitField kFont2Flags[] = {
    {0, 1, "FontFlagsHasLayout (%d)"}, {1, 1, "FontFlagsShiftJIS (%d)"},   {2, 1, "FontFlagsSmallText (%d)"},
    {3, 1, "FontFlagsANSI (%d)"},      {4, 1, "FontFlagsWideOffsets (%d)"}, {5, 1, "FontFlagsWideCodes (%d)"},
    {6, 1, "FontFlagsItalic (%d)"},    {7, 1, "FontFlagsBold (%d)"},
};
// The rows in kFont2Flags sit at offsets 0, 4 and 5 counted from bit 7, which gives the masks
// 0x80, 0x08 and 0x04 below.
constexpr uint8_t kHasLayout = 0x80;
constexpr uint8_t kWideOffsets = 0x08;
constexpr uint8_t kWideCodes = 0x04;

const ByteBitField kFont4Flags[] = {
    {0, 5, "FontFlagsReserved (%d)"},
    {5, 1, "FontFlagsHasFontData (%d)"},
    {6, 1, "FontFlagsItalic (%d)"},
    {7, 1, "FontFlagsBold (%d)"},
};

// The two-bit CSMTableHint field can hold 0 to 3, and these four names give each of those values a
// name.
const char* const kTableHintNames[] = {"thin", "medium", "thick", "unknown"};
const ValueNames kTableHints = tagloom::valueNames(kTableHintNames);
const ByteBitField kAlignZonesFlags[] = {
    {0, 2, "CSMTableHint (%d=%s)", &kTableHints},
    {2, 6, "Reserved (%d)"},
};
// The two masks are the byte's low two bits: offset 6 is bit 1 (Y) and offset 7 is bit 0 (X).
const ByteBitField kZoneMaskFlags[] = {
    {0, 6, "Reserved (%d)"},
    {6, 1, "ZoneMaskY (%d)"},
    {7, 1, "ZoneMaskX (%d)"},
};

// The tables match the widths of their fields in kTextSettingsFlags: four names for the two-bit
// renderer field and eight for the three-bit grid fit, so every value has a name.
const char* const kRendererNames[] = {"normal", "advanced", "unknown", "unknown"};
const char* const kGridFitNames[] = {"none", "pixel", "subpixel", "unknown", "unknown", "unknown", "unknown",
                                     "unknown"};
const ValueNames kRenderers = tagloom::valueNames(kRendererNames);
const ValueNames kGridFits = tagloom::valueNames(kGridFitNames);
const ByteBitField kTextSettingsFlags[] = {
    {0, 2, "UseFlashType (%d=%s)", &kRenderers},
    {2, 3, "GridFit (%d=%s)", &kGridFits},
    {5, 3, "Reserved (%d)"},
};

FieldCursor& typed(FieldCursor& fields, uint32_t type) { return fields.as(PARSE_FIELD_BYTES_OF(type)); }

// IEEE 754 binary32 and binary16, for the labels.
double floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Decodes binary16 by hand. A subnormal is fraction/1024 times 2^-14, and a normal number is (1 +
// fraction/1024) times 2^(exponent-15). For example, 0x3C00 has exponent 15 and fraction 0, which
// gives 32768/32768 = 1.0, and 0xC000 gives -2.0. A NaN, which has exponent 31 and a nonzero
// fraction, is shown as 0.0.
double halfOf(uint16_t bits) {
    int exponent = bits >> 10 & 0x1F;
    double fraction = bits & 0x3FF;
    double magnitude = exponent == 0    ? fraction / 1024.0 / 16384.0
                       : exponent == 31 ? (fraction ? 0.0 : 65504.0) // shown as the largest finite value
                                        : (1.0 + fraction / 1024.0) * static_cast<double>(1u << exponent) / 32768.0;
    return bits & 0x8000 ? -magnitude : magnitude;
}

void floatField(FieldCursor& fields, const char* label) {
    // The value is read at the cursor before field() takes its 4 bytes, so the label shows the
    // bytes that the item covers.
    double value = floatOf(fields.bytes().u32(fields.offset()));
    typed(fields, PARSE_FIELD_FLOAT).field(4, label, value);
}

void halfField(FieldCursor& fields, const char* label) {
    double value = halfOf(fields.bytes().u16(fields.offset()));
    typed(fields, PARSE_FIELD_FLOAT16).field(2, label, value);
}

// The byte is peeked before the item is added, so the name matches it: 2 gives "Japanese" and 9
// gives "unknown".
void languageCode(FieldCursor& fields) {
    uint8_t code = fields.peek();
    const char* name = code < sizeof kLanguageNames / sizeof *kLanguageNames ? kLanguageNames[code] : "unknown";
    typed(fields, PARSE_FIELD_UI8).field(1, "LanguageCode (%d=%s)", code, name);
}

// A name stored with its length byte before it, without a terminating zero.
void countedName(FieldCursor& fields) {
    uint8_t length = fields.u8("FontNameLen (%d)");
    // The name item covers exactly `length` bytes and no zero follows it, so the cursor moves on
    // by that count.
    typed(fields, PARSE_FIELD_STRING).field(length, "FontName");
}

// Unsigned fields whose size (1, 2 or 4 bytes) a font's wide flags choose; the label
// shows the value, after the index in a table.
uint32_t valueOfSize(const FieldCursor& fields, uint32_t size) {
    // Reads at the cursor without moving it. Any size other than 4 or 2 reads a single byte.
    const tagloom::ByteReader& bytes = fields.bytes();
    return size == 4 ? bytes.u32(fields.offset()) : size == 2 ? bytes.u16(fields.offset()) : bytes.u8(fields.offset());
}

uint32_t typeOfSize(uint32_t size) {
    return size == 4 ? PARSE_FIELD_UI32 : size == 2 ? PARSE_FIELD_UI16 : PARSE_FIELD_UI8;
}

uint32_t sizedField(FieldCursor& fields, uint32_t size, const char* label) {
    uint32_t value = valueOfSize(fields, size);
    typed(fields, typeOfSize(size)).field(size, label, value);
    return value;
}

// The label takes two arguments, the index and then the value, as in "Offset %d (%u)".
uint32_t indexedField(FieldCursor& fields, uint32_t size, const char* label, uint32_t k) {
    uint32_t value = valueOfSize(fields, size);
    typed(fields, typeOfSize(size)).field(size, label, k, value);
    return value;
}

// ---- DefineFont2 and DefineFont3 ----

struct FontLayout {
    // Shared by the DefineFont2 and DefineFont3 readers. decodeFont builds it only after the flags
    // are read, because they choose both sizes, and sets `glyphs` after NumGlyphs is read.
    DecodeContext& context;
    ItemHandle parent;
    uint32_t end;       // the tag's end
    uint32_t glyphs;    // NumGlyphs
    uint32_t offsetSize; // 4 with FontFlagsWideOffsets, else 2
    uint32_t codeSize;   // 2 with FontFlagsWideCodes, else 1
};

// The offsets are counted from the offset table's start, CodeTableOffset among them.
void readOffsetTable(FontLayout& font, FieldCursor& fields) {
    uint32_t size = font.offsetSize;
    // The span covers all glyphs × size bytes even when that runs past the tag. Items are added
    // only for entries that start before `end`. The skip that follows still moves by the full
    // size, and decodeFont checks for that. For example, 3 glyphs with wide offsets make a 12-byte
    // table.
    FieldCursor table = fields.span(lastOf(fields.offset(), uint64_t{font.glyphs} * size), "OffsetTable");
    for (uint32_t k = 0; k < font.glyphs && table.moreBefore(font.end); ++k)
        indexedField(table, size, "Offset %d (%u)", k);
    fields.skip(uint64_t{font.glyphs} * size);
}

uint32_t offsetAt(const FontLayout& font, uint32_t tableStart, uint32_t k) {
    // Reads entry k straight from the bytes, so it adds no item. The 64-bit sum keeps a large
    // index from wrapping before the read.
    uint64_t at = uint64_t{tableStart} + uint64_t{k} * font.offsetSize;
    return font.offsetSize == 4 ? font.context.bytes.u32(at) : font.context.bytes.u16(at);
}

// Each glyph is read where its offset points; the table ends where the last glyph does.
uint32_t readGlyphShapes(FontLayout& font, uint32_t tableStart, uint32_t from) {
    Group table(font.context.out, font.parent, from, "GlyphShapeTable");
    uint32_t last = from;
    for (uint32_t k = 0; k < font.glyphs && !font.context.out.stopped(); ++k) {
        // Offsets count from tableStart: with the table at 100, an offset of 8 puts the glyph at
        // 108. The first glyph outside the tag or the data ends the loop, and the glyphs after it
        // are not shown.
        uint32_t at = advance(tableStart, offsetAt(font, tableStart, k));
        if (at >= font.end || !font.context.bytes.inside(at)) break;
        // The glyph's item is added with a one-byte extent and given its true end once readShape
        // reports where the shape stopped.
        ItemHandle glyph = font.context.out.add(table.handle(), at, at, "GlyphShape %d", k);
        uint32_t next = tagloom::readShape(font.context, glyph, at, 1);
        font.context.out.setEnd(glyph, next - 1);
        last = next;
    }
    table.close(last - 1);
    return last;
}

void readCodeTable(FontLayout& font, FieldCursor& fields) {
    uint32_t size = font.codeSize;
    FieldCursor table = fields.span(lastOf(fields.offset(), uint64_t{font.glyphs} * size), "CodeTable");
    for (uint32_t k = 0; k < font.glyphs && table.moreBefore(font.end); ++k) indexedField(table, size, "Code %d (%u)", k);
    fields.skip(uint64_t{font.glyphs} * size);
}

void readKerningRecord(FontLayout& font, FieldCursor& fields) {
    // A record spans 4 bytes with one-byte codes, or 6 bytes with wide codes.
    FieldCursor record = fields.span(lastOf(fields.offset(), 2 * font.codeSize + 2), "KerningRecord");
    sizedField(record, font.codeSize, "FontKerningCode1 (%u)");
    sizedField(record, font.codeSize, "FontKerningCode2 (%u)");
    record.s16("FontKerningAdjustment (%d)");
    fields.moveTo(record.offset());
}

// The per-glyph tables of the layout, which a font without glyphs leaves out.
void readGlyphMetrics(FontLayout& font, FieldCursor& fields) {
    // The advances have a fixed size, so they get a span. The rectangles vary in size, so their
    // group is closed only after they are read. Both move the cursor to where reading stopped, so
    // a tag cut short goes on from there.
    FieldCursor advances = fields.span(lastOf(fields.offset(), uint64_t{font.glyphs} * 2), "FontAdvanceTable");
    for (uint32_t k = 0; k < font.glyphs && advances.moreBefore(font.end); ++k) advances.s16("Advance (%d)");
    fields.moveTo(advances.offset());
    Group bounds(font.context.out, fields.parent(), fields.offset(), "FontBoundsTable");
    FieldCursor rectangles = fields.below(bounds.handle());
    for (uint32_t k = 0; k < font.glyphs && rectangles.moreBefore(font.end); ++k)
        rectangles.record(tagloom::readRectangle);
    bounds.close(rectangles.offset() - 1);
    fields.moveTo(rectangles.offset());
}

void readLayout(FontLayout& font, FieldCursor& fields) {
    fields.u16("FontAscent (%d)");
    fields.u16("FontDescent (%d)");
    fields.s16("FontLeading (%d)");
    if (font.glyphs != 0) readGlyphMetrics(font, fields);
    uint32_t kernings = fields.u16("KerningCount (%d)");
    // A count of zero adds no FontKerningTable group.
    if (kernings == 0) return;
    Group kerning(font.context.out, fields.parent(), fields.offset(), "FontKerningTable");
    FieldCursor records = fields.below(kerning.handle());
    for (uint32_t k = 0; k < kernings && records.moreBefore(font.end); ++k) readKerningRecord(font, records);
    kerning.close(records.offset() - 1);
    fields.moveTo(records.offset());
}

// Some writers leave CodeTableOffset out of a font without glyphs: it is there only
// when the tag has room for it beside the layout that follows.
bool hasCodeTableOffset(const FontLayout& font, const FieldCursor& fields, bool layout) {
    // With no glyphs, the glyph tables are left out of the layout. It is then only FontAscent,
    // FontDescent, FontLeading and KerningCount, 8 bytes in all. With narrow offsets and a layout,
    // the offset field therefore needs 2 + 8 = 10 bytes of room.
    if (font.glyphs != 0) return true;
    uint64_t room = uint64_t{font.end} - fields.offset();
    return room >= font.offsetSize + (layout ? 8u : 0u);
}

uint32_t decodeFont(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    // The path runs through the header, the offset table, CodeTableOffset, the glyph shapes, the
    // code table and then the optional layout. Each step stops the font when the cursor has
    // reached the tag's end.
    FieldCursor fields(context, parent, start);
    fields.u16("FontID (%d)");
    uint8_t flags = tagloom::readBitFields(fields, kFont2Flags);
    languageCode(fields);
    countedName(fields);
    FontLayout font{context, parent, advance(start, count), 0, flags & kWideOffsets ? 4u : 2u, flags & kWideCodes ? 2u : 1u};
    font.glyphs = fields.u16("NumGlyphs (%d)");
    // This is the base for every offset, CodeTableOffset included.
    uint32_t tableStart = fields.offset();
    // A table that the glyph count carries past the tag's end ends the font there.
    if (font.glyphs != 0) readOffsetTable(font, fields);
    if (fields.offset() >= font.end) return fields.offset();
    if (hasCodeTableOffset(font, fields, flags & kHasLayout)) {
        // CodeTableOffset has the same width as the table's entries.
        uint32_t codeTableOffset = sizedField(fields, font.offsetSize, "CodeTableOffset (%u)");
        if (font.glyphs != 0) {
            // The glyph shapes start right after CodeTableOffset.
            readGlyphShapes(font, tableStart, fields.offset());
            // The code table is found by its offset rather than after the last glyph, so any bytes
            // between the two get no item.
            fields.moveTo(advance(tableStart, codeTableOffset));
            if (fields.offset() >= font.end) return fields.offset();
            readCodeTable(font, fields);
        }
    }
    if ((flags & kHasLayout) && fields.offset() < font.end) readLayout(font, fields);
    return fields.offset();
}

} // namespace

// Without a glyph count, the code table runs to the end of the tag.
uint32_t decodeDefineFontInfo(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = advance(start, count);
    // Unlike DefineFont2, the flags byte here follows the name.
    FieldCursor fields(context, parent, start);
    fields.u16("FontID (%d)");
    countedName(fields);
    bool wide = tagloom::readBitFields(fields, kFontInfoFlags) & kInfoWideCodes;
    if (fields.offset() >= end) return fields.offset();
    FieldCursor table = fields.span(end - 1, "CodeTable");
    // Codes are read until the tag ends: 6 bytes with wide codes give three codes.
    for (uint32_t k = 0; table.moreBefore(end); ++k) indexedField(table, wide ? 2 : 1, "Code %d (%u)", k);
    return table.offset();
}

uint32_t decodeDefineFont2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    return decodeFont(context, parent, start, count);
}

// DefineFont3's outlines are drawn on a grid twenty times finer; the layout is the same.
uint32_t decodeDefineFont3(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    return decodeFont(context, parent, start, count);
}

uint32_t decodeDefineFont4(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    // The name ends with a zero here, unlike the counted names, and all bytes after it are shown
    // as one FontData item.
    uint32_t end = advance(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("FontID (%d)");
    tagloom::readBitFields(fields, kFont4Flags);
    fields.string("FontName");
    if (fields.offset() >= end) return fields.offset();
    typed(fields, PARSE_FIELD_BYTES).through(end - 1, "FontData");
    return fields.offset();
}

// One zone record per glyph of the font, to the end of the tag.
uint32_t decodeDefineFontAlignZones(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    // No record count is stored, so records are read until the tag's end. Each record is
    // NumZoneData, then 4 bytes per zone (two binary16 values), then a mask byte.
    uint32_t end = advance(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("FontID (%d)");
    tagloom::readBitFields(fields, kAlignZonesFlags);
    Group table(context.out, parent, fields.offset(), "ZoneTable");
    FieldCursor zones = fields.below(table.handle());
    for (uint32_t k = 0; zones.moreBefore(end); ++k) {
        ItemHandle record = context.out.add(table.handle(), zones.offset(), zones.offset(), "ZoneRecord %d", k);
        FieldCursor parts = zones.below(record);
        uint32_t zoneData = parts.u8("NumZoneData (%d)");
        for (uint32_t z = 0; z < zoneData && parts.moreBefore(end); ++z) {
            FieldCursor data = parts.span(lastOf(parts.offset(), 4), "ZoneData");
            halfField(data, "AlignmentCoordinate (%.2f)");
            halfField(data, "Range (%.2f)");
            parts.moveTo(data.offset());
        }
        // A record cut short by the tag's end gets no mask item.
        if (parts.moreBefore(end)) tagloom::readBitFields(parts, kZoneMaskFlags);
        context.out.setEnd(record, parts.offset() - 1);
        zones.moveTo(parts.offset());
    }
    table.close(zones.offset() - 1);
    return zones.offset();
}

// The count is not used: the tag is two zero-terminated strings after the ID.
uint32_t decodeDefineFontName(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("FontID (%d)");
    fields.string("FontName");
    fields.string("FontCopyright");
    return fields.offset();
}

// The fields have a fixed size, 12 bytes in all, so the count is not needed.
uint32_t decodeCSMTextSettings(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("TextID (%d)");
    tagloom::readBitFields(fields, kTextSettingsFlags);
    floatField(fields, "Thickness (%.2f)");
    floatField(fields, "Sharpness (%.2f)");
    fields.u8("Reserved (%d)");
    return fields.offset();
}

} // namespace tagweave
