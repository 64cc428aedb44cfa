// Warnings about a movie, found in the bytes and in the tree the engine built from
// them: the header, the tag walk, and every tag whose data has been opened.
#pragma once

#include "movie.h"
#include "parse_engine.h"
#include "swf_format.h"

namespace vizmora {

// The signature and the header's length field. False when the file is no SWF movie
// (too short, or a signature other than FWS, CWS or ZWS): its "tags" mean nothing.
bool checkHeader(Movie& movie, bool raw);

// The top-level tag walk: tags running past the end of the movie, bytes after End,
// no End tag at all. `walk` is the host's own walk of the tag headers; `tags` the
// engine's tag list, for the labels.
void checkTags(IParseEngine* engine, ItemHandle tags, const swf::TagWalk& walk, Movie& movie);

// Called once the deferred item `data` has been opened: its decoded items should end
// exactly where its data ends, except for the tags whose decoders stop early by design
// (swf::stopsEarlyByDesign). Tags inside a sprite are checked too, and a spent item
// budget is named.
void checkOpened(IParseEngine* engine, Movie& movie, ItemHandle data);

} // namespace vizmora
