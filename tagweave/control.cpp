// Control and metadata tags of every version.
#include <cstdio>

#include "decoders.h"
#include "fields.h"
#include "records.h"

namespace tagweave {
namespace {

using tagloom::advance;

// FileAttributes' first byte, from its top bit down; three more reserved bytes follow.
const ByteBitField kFileAttributes[] = {
    {0, 1, "Reserved (%d)"},     {1, 1, "UseDirectBlit (%d)"}, {2, 1, "UseGPU (%d)"},    {3, 1, "HasMetadata (%d)"},
    {4, 1, "ActionScript3 (%d)"}, {5, 2, "Reserved (%d)"},     {7, 1, "UseNetwork (%d)"},
};

constexpr uint32_t kUuidBytes = 16;
constexpr uint32_t kPasswordHashBytes = 32;
constexpr int kMaxEncodedU32Bytes = 5;

// The bytes of the EncodedU32 at the cursor (a set top bit says another byte follows,
// five at most, none at or past `end`) and its value, low seven bits first.
struct EncodedU32 {
    uint32_t size;
    uint32_t value;
};
EncodedU32 encodedU32At(const FieldCursor& fields, uint32_t end) {
    EncodedU32 number{0, 0};
    for (uint8_t byte = 0x80; (byte & 0x80) && number.size < kMaxEncodedU32Bytes; ++number.size) {
        uint32_t at = advance(fields.offset(), number.size);
        if (number.size > 0 && at >= end) break;
        byte = fields.bytes().u8(at);
        number.value |= static_cast<uint32_t>(byte & 0x7F) << (7 * number.size);
    }
    return number;
}

uint32_t encodedU32(FieldCursor& fields, uint32_t end, const char* label) {
    EncodedU32 number = encodedU32At(fields, end);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_ENCODEDU32)).field(number.size, label, number.value);
    return number.value;
}

// "2013-05-01 12:00:00 UTC" for milliseconds since 1970, by the proleptic Gregorian
// calendar (days to civil date as in Howard Hinnant's algorithm), the same on every
// platform and for any 64-bit count.
void formatDate(char* text, size_t size, uint64_t milliseconds) {
    uint64_t seconds = milliseconds / 1000;
    uint64_t days = seconds / 86400 + 719468; // from 0000-03-01
    uint64_t era = days / 146097;
    uint64_t dayOfEra = days % 146097;
    uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    uint64_t shiftedMonth = (5 * dayOfYear + 2) / 153; // March is 0
    unsigned day = static_cast<unsigned>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    unsigned month = static_cast<unsigned>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    unsigned year = static_cast<unsigned>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0)); // below 600 million
    unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
    std::snprintf(text, size, "%04u-%02u-%02u %02u:%02u:%02u UTC", year, month, day, secondOfDay / 3600,
                  secondOfDay / 60 % 60, secondOfDay % 60);
}

// Tag and name pairs, as ImportAssets and SymbolClass list them.
void tagNamePairs(FieldCursor& fields, uint32_t end) {
    for (int index = 0; fields.moreBefore(end); ++index) {
        fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)).field(2, "Tag %d (%d)", index, fields.bytes().u16(fields.offset()));
        fields.string("Name");
    }
}

// A password (an MD5 hash as text) that the tag may carry.
void optionalPassword(FieldCursor& fields, uint32_t end) {
    if (fields.moreBefore(end)) fields.string("Password");
}

} // namespace

uint32_t decodeFreeCharacter(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterId");
    return fields.offset();
}

uint32_t decodeProtect(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    optionalPassword(fields, advance(start, count));
    return fields.offset();
}

uint32_t decodeEnableDebugger(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    optionalPassword(fields, advance(start, count));
    return fields.offset();
}

uint32_t decodeEnableDebugger2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("Reserved");
    optionalPassword(fields, advance(start, count));
    return fields.offset();
}

// The pairs are read up to the end of the data, as the exact plug-in reads
// ExportAssets; the count is shown.
uint32_t decodeImportAssets(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.string("URL");
    fields.u16("Count (%d)");
    tagNamePairs(fields, advance(start, count));
    return fields.offset();
}

uint32_t decodeImportAssets2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.string("URL");
    fields.u8("Reserved (%d)"); // always 1
    fields.u8("Reserved (%d)"); // always 0
    fields.u16("Count (%d)");
    tagNamePairs(fields, advance(start, count));
    return fields.offset();
}

// The exact plug-in names tag 41 tagSerialNumber; the build and the compilation date
// are 64-bit numbers, stored low word first.
uint32_t decodeProductInfo(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u32("ProductID (%d)");
    fields.u32("Edition (%d)");
    fields.u8("MajorVersion (%d)");
    fields.u8("MinorVersion (%d)");
    fields.u32("BuildLow (%u)");
    fields.u32("BuildHigh (%u)");
    uint64_t milliseconds = fields.bytes().u32(fields.offset()) |
                            uint64_t{fields.bytes().u32(advance(fields.offset(), 4))} << 32;
    char date[40];
    formatDate(date, sizeof date, milliseconds);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).field(8, "CompilationDate (%s)", date);
    return fields.offset();
}

uint32_t decodeDebugID(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).field(kUuidBytes, "UUID");
    return fields.offset();
}

uint32_t decodeScriptLimits(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("MaxRecursionDepth (%d)");
    fields.u16("ScriptTimeoutSeconds (%d)");
    return fields.offset();
}

uint32_t decodeSetTabIndex(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("Depth");
    fields.u16("TabIndex (%d)");
    return fields.offset();
}

uint32_t decodeFileAttributes(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    readBitFields(fields, kFileAttributes);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).field(3, "Reserved");
    return fields.offset();
}

uint32_t decodeSymbolClass(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("NumSymbols (%d)");
    tagNamePairs(fields, advance(start, count));
    return fields.offset();
}

uint32_t decodeMetadata(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.string("Metadata");
    return fields.offset();
}

uint32_t decodeDefineScalingGrid(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t) {
    FieldCursor fields(context, parent, start);
    fields.u16("CharacterId");
    tagloom::Group splitter(context.out, parent, fields.offset(), "Splitter");
    fields.moveTo(tagloom::readRectangle(context, splitter.handle(), fields.offset()));
    splitter.close(fields.offset() - 1);
    return fields.offset();
}

// Scenes (frame offset and name) and frame labels (frame number and label), each list
// after its count; the numbers are EncodedU32.
uint32_t decodeDefineSceneAndFrameLabelData(DecodeContext& context, ItemHandle parent, uint32_t start,
                                            uint32_t count) {
    uint32_t end = advance(start, count);
    FieldCursor fields(context, parent, start);
    uint32_t scenes = encodedU32(fields, end, "SceneCount (%u)");
    for (uint32_t scene = 0; scene < scenes && fields.moreBefore(end); ++scene) {
        encodedU32(fields, end, "Offset (%u)");
        fields.string("Name");
    }
    uint32_t labels = fields.moreBefore(end) ? encodedU32(fields, end, "FrameLabelCount (%u)") : 0;
    for (uint32_t label = 0; label < labels && fields.moreBefore(end); ++label) {
        encodedU32(fields, end, "FrameNum (%u)");
        fields.string("FrameLabel");
    }
    return fields.offset();
}

uint32_t decodeDefineBinaryData(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = advance(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("Tag (%d)");
    fields.u32("Reserved");
    if (fields.moreBefore(end)) fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).through(end - 1, "Data");
    return fields.offset();
}

uint32_t decodeEnableTelemetry(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = advance(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("Reserved");
    if (fields.moreBefore(end)) fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).field(kPasswordHashBytes, "PasswordHash");
    return fields.offset();
}

} // namespace tagweave
