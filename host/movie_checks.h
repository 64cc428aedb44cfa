// Warnings about a movie, found in the bytes and in the tree the engine built from
// them: the header, the tag walk, and every tag whose data has been opened.
#pragma once

#include "movie.h"
#include "parse_engine.h"

namespace vizmora {

// The signature and the header's length field. False when the file is no SWF movie
// (too short, or a signature other than FWS, CWS or ZWS): its "tags" mean nothing.
bool checkHeader(Movie& movie, bool raw);

// The top-level tag walk: tags running past the end of the movie, bytes after End,
// no End tag at all.
void checkTags(IParseEngine* engine, Movie& movie);

// Called once the deferred item `data` has been opened: its decoded items should end
// exactly where its data ends. Tags whose decoders stop early by design (bitmap and
// sound payloads, DefineButton2's actions, DefineMorphShape after its head,
// StartSound's sound info, PlaceObject2's clip actions) are not named for stopping
// early. Tags inside a sprite are checked too, and a spent item budget is named.
void checkOpened(IParseEngine* engine, Movie& movie, ItemHandle data);

// The "Tags" item under the root, or null.
ItemHandle topLevelTags(IParseEngine* engine);

// The code of the tag whose header starts at `offset` of the movie (0 past the end).
uint32_t tagCodeAt(const std::vector<uint8_t>& movie, uint32_t offset);

} // namespace vizmora
