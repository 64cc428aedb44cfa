/*
 * Maps tag and action codes that the SWF plug-in labels "UnknowTag(...)" or "Unknow Action" to
 * their names in later versions of the format. Each lookup searches a small fixed table one row at
 * a time. The label functions first check the label's text, then pull the code from it: the hex
 * digits in the parentheses, or the movie's byte at the record's start.
 */
#include "tag_names.h"

#include <cstring>

namespace vizmora {
namespace {

struct TagName {
    uint32_t code;
    const char* name;
};

// A code with no row here, such as 64, gives null from laterTagName.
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

// Matched as a prefix only; the code and the ')' after it are parsed by laterTagNameOfLabel.
const char kUnknownPrefix[] = "UnknowTag(";
const char kUnknownAction[] = "Unknow Action";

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

// start is checked against size before movie[start] is read, so a record that starts past the
// movie gives null.
const char* laterActionNameOfRecord(const char* label, uint32_t start, const uint8_t* movie, size_t size) {
    if (std::strcmp(label, kUnknownAction) != 0 || !movie || start >= size) return nullptr;
    return laterActionName(movie[start]);
}

// "UnknowTag(3F)" gives code 0x3F = 63 and "DebugID". No digits, a fifth digit, or text after ')'
// gives null.
const char* laterTagNameOfLabel(const char* label) {
    if (std::strncmp(label, kUnknownPrefix, sizeof kUnknownPrefix - 1) != 0) return nullptr;
    const char* p = label + sizeof kUnknownPrefix - 1;
    uint32_t code = 0;
    int digits = 0;
    // At most four hex digits are read; a fifth stays under p and fails the ')' check.
    for (; hexDigit(*p) >= 0 && digits < 4; ++p, ++digits) code = code * 16 + static_cast<uint32_t>(hexDigit(*p));
    if (digits == 0 || p[0] != ')' || p[1] != '\0') return nullptr;
    return laterTagName(code);
}

} // namespace vizmora
