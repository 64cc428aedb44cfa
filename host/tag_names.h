// Names of tag codes that the SWF plug-in labels "UnknowTag(<hex code>)": codes that
// later versions of the format (SWF 7 to SWF 19) brought in.
#pragma once

#include <cstdint>

namespace vizmora {

// The name of a tag code from later versions, or null when the code has none.
const char* laterTagName(uint32_t code);

// For a label "UnknowTag(<hex>)", the later name of that code; null for any other label.
const char* laterTagNameOfLabel(const char* label);

} // namespace vizmora
