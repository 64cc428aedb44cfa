// Names of tag codes that the SWF plug-in labels "UnknowTag(<hex code>)": codes that
// later versions of the format (SWF 7 to SWF 19) brought in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vizmora {

// The name of a tag code from later versions, or null when the code has none.
const char* laterTagName(uint32_t code);

// For a label "UnknowTag(<hex>)", the later name of that code; null for any other label.
const char* laterTagNameOfLabel(const char* label);

// The name of an action code that the SWF plug-in labels "Unknow Action", or null.
const char* laterActionName(uint32_t code);

// For an "Unknow Action" record at `start`, the later name of its code, the byte at
// `start` of the movie; null for any other label or a record outside the movie.
const char* laterActionNameOfRecord(const char* label, uint32_t start, const uint8_t* movie, size_t size);

} // namespace vizmora
