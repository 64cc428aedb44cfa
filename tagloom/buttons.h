// Button records, shared by DefineButton2 and by the complete plug-in's DefineButton.
#pragma once

#include <cstdint>

#include "decode_context.h"

namespace tagloom {

// DefineButton's records have no colour transform; DefineButton2's have one, and in
// files of version 8 or later an optional filter list and blend mode after it.
enum class ButtonRecordLayout { WithoutColorTransform, WithColorTransform };

// The record list at `offset` up to its zero end byte ("CharacterEndFlag"), below
// `parent`; no record is read that would start at or past `dataEnd`. Returns the
// offset just past the end byte, or where it is missing.
uint32_t readButtonRecords(DecodeContext& context, ItemHandle parent, uint32_t offset, uint32_t dataEnd,
                           ButtonRecordLayout layout);

} // namespace tagloom
