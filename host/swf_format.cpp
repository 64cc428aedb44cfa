/*
 * Reads the SWF signature, the header's size, the frame count and the tag headers straight from
 * the movie's bytes, walks the top-level tags to price them in items, and gives names to tag and
 * action codes that the plug-ins leave unnamed. Every read goes through byteAt, which turns an
 * offset past the end into 0, so a short movie never reads out of range. walkTags chains
 * tagHeaderAt from the end of headerSize, adding each tag's item cost before it decides whether
 * the tag fits. The name lookups parse the label text and then search small fixed tables one row
 * at a time.
 */
#include "swf_format.h"

#include <algorithm>
#include <cstring>

namespace vizmora::swf {

const char kTagsLabel[] = "Tags";
const char kTagDataLabel[] = "TagData";
const char kSpriteTagsLabel[] = "Tags in sprite";
const char kBudgetLabel[] = "Too many items: decoding stops here";

namespace {

// A header read wholly past the end gives code 0 and length 0, not an error.
uint32_t byteAt(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return offset < bytes.size() ? bytes[offset] : 0;
}

// Little-endian: the bytes 0x3F 0x01 give 0x013F.
uint32_t u16At(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8;
}

// Two little-endian halves, with the low half first.
uint32_t u32At(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return u16At(bytes, offset) | u16At(bytes, offset + 2) << 16;
}

// Searched one row at a time by stopsEarlyByDesign, so the order of the codes does not matter.
const uint32_t kStopsEarly[] = {
    6, 8, 20, 21, 35, 36, // bitmap payloads
    14, 18, 45,           // sound payloads
    15,                   // StartSound's sound info
    26,                   // PlaceObject2's clip action records
    34,                   // DefineButton2's action lists
    46,                   // DefineMorphShape after its head
};

struct TagName {
    uint32_t code;
    const char* name;
};

// Searched one row at a time by laterTagName; a code with no row, such as 64, gives null.
const TagName kLaterTags[] = {
    {63, "DebugID"},
    {65, "ScriptLimits"},
    {66, "SetTabIndex"},
    {69, "FileAttributes"},
    {70, "PlaceObject3"},
    {71, "ImportAssets2"},
    {72, "DoABCDefine"},
    {73, "DefineFontAlignZones"},
    {74, "CSMTextSettings"},
    {75, "DefineFont3"},
    {76, "SymbolClass"},
    {77, "Metadata"},
    {78, "DefineScalingGrid"},
    {82, "DoABC"},
    {83, "DefineShape4"},
    {84, "DefineMorphShape2"},
    {86, "DefineSceneAndFrameLabelData"},
    {87, "DefineBinaryData"},
    {88, "DefineFontName"},
    {89, "StartSound2"},
    {90, "DefineBitsJPEG4"},
    {91, "DefineFont4"},
    {93, "EnableTelemetry"},
    {94, "PlaceObject4"},
};

// Actions of SWF 5 to 10 that the plug-in's action table has no row for.
const TagName kLaterActions[] = {
    {0x2A, "Throw"},        {0x2B, "CastOp"},        {0x2C, "ImplementsOp"},   {0x2D, "FSCommand2"},
    {0x3A, "Delete2"},      {0x41, "DefineLocal2"},  {0x42, "InitArray"},      {0x43, "InitObject"},
    {0x4D, "StackSwap"},    {0x53, "NewMethod"},     {0x55, "Enumerate2"},     {0x68, "StringGreater"},
    {0x69, "Extends"},      {0x89, "StrictMode"},    {0x8E, "DefineFunction2"}, {0x8F, "Try"},
};

// Matched as a prefix only; the hex code and the closing parenthesis are parsed after it.
const char kUnknownPrefix[] = "UnknowTag(";
// Compared whole with strcmp, so a label must equal it exactly.
const char kUnknownAction[] = "Unknow Action";

// -1 marks a character that is not hex, which also stops the parsing loop at the terminating NUL.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

const char* laterTagName(uint32_t code) {
    for (const TagName& row : kLaterTags)
        if (row.code == code) return row.name;
    return nullptr;
}

const char* laterActionName(uint32_t code) {
    for (const TagName& row : kLaterActions)
        if (row.code == code) return row.name;
    return nullptr;
}

// start is checked against size before the byte is read; that byte is the action code that gets
// looked up.
const char* laterActionNameOfRecord(const char* label, uint32_t start, const uint8_t* movie, size_t size) {
    if (std::strcmp(label, kUnknownAction) != 0 || !movie || start >= size) return nullptr;
    return laterActionName(movie[start]);
}

// "UnknowTag(3F)" gives the digits 3 and F, so code 0x3F = 63 and "DebugID". A fifth digit, or any
// text after ')', makes the label give null.
const char* laterTagNameOfLabel(const char* label) {
    if (std::strncmp(label, kUnknownPrefix, sizeof kUnknownPrefix - 1) != 0) return nullptr;
    const char* p = label + sizeof kUnknownPrefix - 1;
    uint32_t code = 0;
    int digits = 0;
    for (; hexDigit(*p) >= 0 && digits < 4; ++p, ++digits) code = code * 16 + static_cast<uint32_t>(hexDigit(*p));
    if (digits == 0 || p[0] != ')' || p[1] != '\0') return nullptr;
    return laterTagName(code);
}

Signature signatureOf(const uint8_t* data, size_t size) {
    // A size under 3, or a second or third byte other than 'W' and 'S', gives None before the
    // first byte is looked at.
    if (!data || size < 3 || data[1] != 'W' || data[2] != 'S') return Signature::None;
    if (data[0] == 'F') return Signature::Uncompressed;
    if (data[0] == 'C') return Signature::Zlib;
    if (data[0] == 'Z') return Signature::Lzma;
    return Signature::None;
}

// Byte 8 = 0x78 gives n = 15: 65 bits round up to 9 bytes, and (72 >> 3) + 12 = 21, that is 8
// fixed bytes + 9 + 4.
uint32_t headerSize(const std::vector<uint8_t>& movie) {
    if (signatureOf(movie) == Signature::Zlib) return kFixedHeaderSize;
    uint32_t n = byteAt(movie, 8) >> 3;
    return ((4 * n + 12) >> 3) + 12;
}

// *count is left untouched on false; the frame count is the header's last two bytes.
bool frameCount(const std::vector<uint8_t>& movie, uint32_t* count) {
    Signature signature = signatureOf(movie);
    if (signature == Signature::Zlib || signature == Signature::Lzma || movie.size() < 9) return false;
    uint32_t size = headerSize(movie);
    if (size > movie.size()) return false;
    *count = u16At(movie, size - 2);
    return true;
}

// The bytes 0x43 0x02 give word 0x0243: code 9, length 3, and next = offset + 5.
TagHeader tagHeaderAt(const std::vector<uint8_t>& movie, uint64_t offset) {
    TagHeader tag;
    uint32_t word = u16At(movie, offset);
    tag.start = offset;
    tag.code = word >> 6;
    tag.length = word & 0x3F;
    uint64_t dataStart = offset + 2;
    if (tag.length == 0x3F) { // the long form: a u32 length follows
        tag.length = u32At(movie, offset + 2);
        dataStart = offset + 6;
    }
    tag.next = dataStart + tag.length;
    return tag;
}

// items starts at 15, and each tag adds 3, or 4 with data. At itemLimit 22, a tag with data (19)
// and then one without (22) both fit, and the next tag cuts. Only the first End is recorded, and
// the walk goes on past it. Each step moves at least 2 bytes. A CWS movie returns no tags, with
// shownSize = size.
TagWalk walkTags(const std::vector<uint8_t>& movie, uint64_t size, uint64_t itemLimit) {
    TagWalk walk;
    walk.items = kItemsAroundTags;
    walk.shownSize = size;
    if (signatureOf(movie) == Signature::Zlib) return walk; // its tags are one compressed item
    for (uint64_t at = headerSize(movie); at < size;) {
        TagHeader tag = tagHeaderAt(movie, at);
        uint64_t items = kItemsPerTag + (tag.hasData() ? 1 : 0);
        if (walk.items + items > itemLimit) {
            walk.cut = true;
            walk.firstLeftOut = tag;
            walk.shownSize = at;
            return walk;
        }
        walk.items += items;
        ++walk.tags;
        if (tag.code == kEndTag && !walk.hasEnd) {
            walk.hasEnd = true;
            walk.endTagAt = at;
            walk.afterEnd = tag.next;
        }
        // The engine's offsets are 32-bit: a length that would carry the walk past them ends it.
        if (tag.next > 0xFFFFFFFFu) break;
        at = tag.next;
    }
    return walk;
}

// Only ASCII letters are folded, so "SWF" and "FullSwf" match.
bool isSwfFileType(const std::string& type) {
    static const char* const kSwfTypes[] = {"swf", "fullswf"};
    std::string lower = type;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::find(std::begin(kSwfTypes), std::end(kSwfTypes), lower) != std::end(kSwfTypes);
}

bool stopsEarlyByDesign(uint32_t code) {
    return std::find(std::begin(kStopsEarly), std::end(kStopsEarly), code) != std::end(kStopsEarly);
}

} // namespace vizmora::swf
