/*
 * Builds --summary: summarize reads header facts straight from the file bytes, then goes through
 * every top-level tag via MovieModel::forEachTagOpened and counts each one by label, along with
 * every tag nested inside its sprite data. The results land in label-keyed maps, so the output is
 * sorted by label whatever order the tags came in. The two writers render one movie as a JSON line
 * or as an aligned text block, and SummaryTotal folds several summaries into a grand total written
 * in the same layout.
 */
#include "summary.h"

#include "engine_tree.h"
#include "little_endian.h"
#include "swf_format.h"

namespace vizmora {
namespace {

// The end offset is inclusive: start 10 and end 15 give 6 bytes; an end below the start counts as
// 0 bytes instead of wrapping.
uint64_t recordBytes(ItemHandle tag) { return tag->end >= tag->start ? uint64_t{tag->end} - tag->start + 1 : 0; }

// operator[] creates a zeroed tally the first time a label is seen.
void tally(TagTallies& tallies, ItemHandle tag) {
    TagTally& entry = tallies[tag->name];
    ++entry.count;
    entry.bytes += recordBytes(tag);
}

// Every tag inside a sprite tag, at any depth: tag, its data, the sprite's tag list, tags.
void tallySpriteTags(IParseEngine* engine, ItemHandle tag, TagTallies& tallies) {
    // An explicit stack instead of recursion, so deep nesting does not grow the call stack; the
    // order of visits does not matter, since tallies are keyed by label.
    std::vector<ItemHandle> pending{tag};
    while (!pending.empty()) {
        ItemHandle item = pending.back();
        pending.pop_back();
        // A tag with no data child, or data without a tag list, has no inner tags; the starting
        // tag itself is not counted here, because the caller tallies it at top level.
        ItemHandle data = childNamed(engine, item, swf::kTagDataLabel);
        ItemHandle tags = data ? childNamed(engine, data, swf::kSpriteTagsLabel) : nullptr;
        for (ItemHandle inner : childrenOf(engine, tags)) {
            tally(tallies, inner);
            pending.push_back(inner);
        }
    }
}

void writeTallies(LineWriter& out, const TagTallies& tallies) {
    out.put('{');
    bool first = true;
    for (const auto& [label, entry] : tallies) {
        if (!first) out.put(',');
        first = false;
        out.jsonString(label);
        // The counts 10 and 9 are the lengths of these literals.
        out.put(":{\"count\":", 10);
        out.decimal(entry.count);
        out.put(",\"bytes\":", 9);
        out.decimal(entry.bytes);
        out.put('}');
    }
    out.put('}');
}

void writeRightAligned(LineWriter& out, const std::string& text, size_t width) {
    // At least one space even when the text is wider than the column, so adjacent columns never
    // run together.
    out.spaces(text.size() < width ? width - text.size() : 1);
    out.put(text);
}

// One line per label: the label (with its later name), the count and the bytes.
void writeTallyLines(LineWriter& out, const char* heading, const TagTallies& tallies) {
    if (tallies.empty()) return;
    out.put(heading);
    for (const auto& [label, entry] : tallies) {
        std::string name = label;
        // Names are padded to 46 characters, then the count is right-aligned in 8 and the bytes in
        // 12: "ShowFrame" with count 12 gets 37 spaces, then 6 before "12".
        if (const char* later = laterTagNameOfLabel(label.c_str())) name += std::string("  [") + later + "]";
        out.put("    ", 4);
        out.put(name);
        out.spaces(name.size() < 46 ? 46 - name.size() : 1);
        writeRightAligned(out, std::to_string(entry.count), 8);
        writeRightAligned(out, std::to_string(entry.bytes), 12);
        out.put(" bytes\n", 7);
    }
}

// Bytes after the top-level End are no tags, whatever they hold.
void writeTrailing(LineWriter& out, uint64_t bytes) {
    if (bytes == 0) return;
    out.put("  trailing data: ");
    out.decimal(bytes);
    // Singular for exactly one byte.
    out.put(bytes == 1 ? " byte after the End tag\n" : " bytes after the End tag\n");
}

void mergeTallies(TagTallies& into, const TagTallies& from) {
    for (const auto& [label, entry] : from) {
        TagTally& sum = into[label];
        sum.count += entry.count;
        sum.bytes += entry.bytes;
    }
}

} // namespace

MovieSummary summarize(MovieModel& model) {
    const Movie& movie = model.movie();
    IParseEngine* engine = model.engine();
    MovieSummary summary;
    summary.file = movie.name;
    summary.signature = signatureText(movie.file);
    // The version byte (index 3) and the declared size (bytes 4 to 7) come from the file as read;
    // each is 0 when the file is too short to hold the whole field.
    summary.version = movie.file.size() > 3 ? movie.file[3] : 0;
    summary.size = movie.file.size();
    summary.declaredSize = movie.file.size() >= 8 ? u32At(movie.file, 4) : 0; // only a whole field
    summary.hasInflatedSize = movie.isInflated();
    summary.inflatedSize = movie.inflated.size();
    // The frame count is read from the parsed bytes, since in a compressed file it lies inside the
    // compressed part.
    summary.hasFrameCount = model.isSwf() && swf::frameCount(movie.parsed(), &summary.frameCount);
    // Tag handles live only until the callback returns, so all counting is done inside it.
    model.forEachTagOpened([&](ItemHandle tag) {
        tally(summary.tags, tag);
        tallySpriteTags(engine, tag, summary.spriteTags);
    });
    const swf::TagWalk& walk = model.walk();
    // Trailing bytes are counted only when the walk met an End tag and bytes remain after it;
    // otherwise the count stays 0.
    if (walk.hasEnd && walk.afterEnd < movie.parsed().size()) summary.trailingBytes = movie.parsed().size() - walk.afterEnd;
    for (const Warning& warning : movie.warnings) summary.warnings.push_back(describe(warning));
    return summary;
}

void writeSummaryJson(LineWriter& out, const MovieSummary& summary) {
    out.put("{\"file\":");
    out.utf8JsonString(summary.file);
    out.put(",\"signature\":");
    out.jsonString(summary.signature);
    out.put(",\"version\":");
    out.decimal(summary.version);
    out.put(",\"size\":");
    out.decimal(summary.size);
    out.put(",\"declaredSize\":");
    out.decimal(summary.declaredSize);
    out.put(",\"inflatedSize\":");
    if (summary.hasInflatedSize)
        out.decimal(summary.inflatedSize);
    else
        out.put("null");
    out.put(",\"frameCount\":");
    if (summary.hasFrameCount)
        out.decimal(summary.frameCount);
    else
        out.put("null");
    out.put(",\"tags\":");
    writeTallies(out, summary.tags);
    out.put(",\"spriteTags\":");
    writeTallies(out, summary.spriteTags);
    out.put(",\"trailingBytes\":");
    out.decimal(summary.trailingBytes);
    out.put(",\"warnings\":[");
    for (size_t i = 0; i < summary.warnings.size(); ++i) {
        if (i) out.put(',');
        out.jsonString(summary.warnings[i]);
    }
    out.put("]}\n");
}

void writeSummaryText(LineWriter& out, const MovieSummary& summary) {
    out.put(summary.file);
    out.put('\n');
    out.put("  ");
    out.put(summary.signature);
    out.put(" version ");
    out.decimal(summary.version);
    out.put(", ");
    out.decimal(summary.size);
    out.put(" bytes, declared ");
    out.decimal(summary.declaredSize);
    if (summary.hasInflatedSize) {
        out.put(", inflated ");
        out.decimal(summary.inflatedSize);
    }
    out.put(", frames ");
    if (summary.hasFrameCount)
        out.decimal(summary.frameCount);
    else
        out.put("unknown");
    out.put('\n');
    writeTallyLines(out, "  tags:\n", summary.tags);
    writeTallyLines(out, "  tags inside sprites:\n", summary.spriteTags);
    writeTrailing(out, summary.trailingBytes);
    out.put("  warnings: ");
    out.decimal(summary.warnings.size());
    out.put("\n\n");
}

void SummaryTotal::add(const MovieSummary& summary) {
    ++files;
    size += summary.size;
    // An uncompressed movie adds its file size, so the total counts every movie as parsed.
    inflatedSize += summary.hasInflatedSize ? summary.inflatedSize : summary.size;
    warnings += summary.warnings.size();
    trailingBytes += summary.trailingBytes;
    mergeTallies(tags, summary.tags);
    mergeTallies(spriteTags, summary.spriteTags);
}

void writeTotalText(LineWriter& out, const SummaryTotal& total) {
    out.put("total: ");
    out.decimal(total.files);
    out.put(total.files == 1 ? " file, " : " files, ");
    out.decimal(total.size);
    out.put(" bytes (");
    out.decimal(total.inflatedSize);
    out.put(" bytes as parsed)\n");
    writeTallyLines(out, "  tags:\n", total.tags);
    writeTallyLines(out, "  tags inside sprites:\n", total.spriteTags);
    writeTrailing(out, total.trailingBytes);
    out.put("  warnings: ");
    out.decimal(total.warnings);
    out.put('\n');
}

} // namespace vizmora
