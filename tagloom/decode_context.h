// What every decoder works with: the engine, the bounded reader over its buffer and
// the emitter, shared by one opening of a tag (and the nested decodes of a sprite).
#pragma once

#include <cstdint>

#include "bit_reader.h"
#include "byte_reader.h"
#include "emitter.h"
#include "parse_engine.h"

namespace tagloom {

struct DecodeContext;

// The decoder of one tag's data: the parent is the tag's "TagData" item, `start` its
// first byte and `count` its byte count. Returns the offset just past what it decoded.
using TagDataHandler = uint32_t (*)(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count);

// What a plug-in built on these decoders changes in them. The exact profile is the
// plain SWF plug-in's: its own tag table, no field types, no hooks. A plug-in that
// extends it adds only items below the ones these decoders add, never changing them.
struct Profile {
    // Fields carry their type and bit placement in the descriptor's `reserved` word.
    bool typed;
    // The decoder of a tag code's data, or null when the code has none; the nested
    // tags of a sprite are decoded with it too.
    TagDataHandler (*decoderOf)(uint32_t code);
    // Called after an action record's data was split by the action table's decoder:
    // `actionData` is the record's "ActionData" item, `start` and `length` its bytes,
    // `resume` what that decoder returned. Null: nothing more is decoded.
    uint32_t (*continueAction)(DecodeContext& context, ItemHandle actionData, uint32_t code, uint32_t start,
                               uint32_t length, uint32_t resume);
    // Decodes the filters of a filter list (its count byte first) below the list's
    // item; returns the offset past them. Null: the list stays one item.
    uint32_t (*decodeFilterList)(DecodeContext& context, ItemHandle list, uint32_t start, uint32_t end);
};

// The profile of the plain SWF plug-in.
const Profile& exactProfile();

// Where the header keeps the file's version byte, after the three signature letters.
constexpr uint32_t kVersionOffset = 3;

struct DecodeContext {
    DecodeContext(IParseEngine* engine, uint64_t itemBudget, const Profile& profile = exactProfile());

    IParseEngine* engine;
    const Profile& profile;
    ByteReader bytes;
    Emitter out;
    uint8_t fileVersion; // the header's version byte: some layouts grew with the format
    int spriteDepth = 0; // DefineSprite tags being decoded around the current one
};

// Items that one opening of a tag may add: far more than any well-formed tag needs,
// few enough that no input can make the tree grow without bound.
uint64_t itemBudget(uint32_t dataBytes);

// Sprites nested deeper than this still get their tag items but are not decoded.
constexpr int kMaxSpriteDepth = 32;

} // namespace tagloom
