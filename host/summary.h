// --summary: per movie, its header facts and a count of its tags by label (at top level
// and inside sprites), as a text block or one JSON object per line; and a grand total.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "line_writer.h"
#include "movie.h"
#include "movie_model.h"

namespace vizmora {

struct TagTally {
    uint64_t count = 0;
    uint64_t bytes = 0; // whole tag records, header included
};

using TagTallies = std::map<std::string, TagTally>;

struct MovieSummary {
    std::string file;
    std::string signature;
    uint32_t version = 0;
    uint64_t size = 0;
    uint32_t declaredSize = 0;
    bool hasInflatedSize = false;
    uint64_t inflatedSize = 0;
    bool hasFrameCount = false;
    uint32_t frameCount = 0;
    TagTallies tags;
    TagTallies spriteTags;
    uint64_t trailingBytes = 0; // after the top-level End: no tags, whatever they hold
    std::vector<std::string> warnings;
};

// The summary of a parsed movie: its tags up to the top-level End are opened a batch at
// a time (MovieModel::forEachTagOpened) and counted by label.
MovieSummary summarize(MovieModel& model);

// {"file":…,"signature":…,"version":…,"size":…,"declaredSize":…,"inflatedSize":…,
//  "frameCount":…,"tags":{…},"spriteTags":{…},"trailingBytes":…,"warnings":[…]} and a newline.
void writeSummaryJson(LineWriter& out, const MovieSummary& summary);
void writeSummaryText(LineWriter& out, const MovieSummary& summary);

// The totals over several movies.
struct SummaryTotal {
    uint64_t files = 0;
    uint64_t size = 0;
    uint64_t inflatedSize = 0; // the movies as parsed
    uint64_t warnings = 0;
    uint64_t trailingBytes = 0;
    TagTallies tags;
    TagTallies spriteTags;
    void add(const MovieSummary& summary);
};
void writeTotalText(LineWriter& out, const SummaryTotal& total);

} // namespace vizmora
