#include "tag_names.h"

#include <cstring>

namespace vizmora {
namespace {

struct TagName {
    uint32_t code;
    const char* name;
};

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

const char kUnknownPrefix[] = "UnknowTag(";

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

const char* laterTagNameOfLabel(const char* label) {
    if (std::strncmp(label, kUnknownPrefix, sizeof kUnknownPrefix - 1) != 0) return nullptr;
    const char* p = label + sizeof kUnknownPrefix - 1;
    uint32_t code = 0;
    int digits = 0;
    for (; hexDigit(*p) >= 0 && digits < 4; ++p, ++digits) code = code * 16 + static_cast<uint32_t>(hexDigit(*p));
    if (digits == 0 || p[0] != ')' || p[1] != '\0') return nullptr;
    return laterTagName(code);
}

} // namespace vizmora
