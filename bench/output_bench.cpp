// Speed of the host's line writer: text and JSON lines for items like those of a real
// tree, written into the large buffer and handed to a sink that only counts bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "field_type.h"
#include "item_lines.h"
#include "line_writer.h"

namespace {

// Labels as the SWF plug-in writes them, from short field names to long bit fields.
std::vector<ParseItemDesc> sampleItems() {
    const char* labels[] = {"TagData", "tagDefineShape", "TagID(0X2)", "TagLength",
                            "Xmax (11000=550.00 * 20 twips)", "StraightFlag(1)", "MoveDeltaX(1000)",
                            "ActionPush", "UnknowTag(52)", "FillStyleType (solid fill)"};
    std::vector<ParseItemDesc> items;
    uint32_t offset = 0x1234;
    for (int i = 0; i < 1024; ++i) {
        ParseItemDesc item{};
        item.start = offset;
        item.end = offset + static_cast<uint32_t>(i % 37);
        std::strncpy(item.name, labels[i % 10], sizeof item.name - 1);
        item.deferred = i % 13 == 0;
        item.tagCode = item.deferred ? 2 : 0;
        items.push_back(item);
        offset += static_cast<uint32_t>(i % 37) + 1;
    }
    return items;
}

// The same items, each with a field type and placement as a describing plug-in gives
// them: whole-bytes numbers, bit fields, word parts, strings and byte runs.
std::vector<ParseItemDesc> typedItems() {
    const uint32_t kinds[] = {PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16), PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 5, 15),
                              PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 6, 10), PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 3, 1),
                              PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED8), PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING),
                              PARSE_FIELD_BYTES_OF(PARSE_FIELD_DOUBLE), PARSE_FIELD_BITS_OF(PARSE_FIELD_FB, 2, 18),
                              PARSE_FIELD_BYTES_OF(PARSE_FIELD_U30), PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)};
    std::vector<ParseItemDesc> items = sampleItems();
    for (size_t i = 0; i < items.size(); ++i) items[i].reserved = kinds[i % 10];
    return items;
}

// Bytes for the typed items to read: text, zeros, numbers.
const std::vector<uint8_t>& movieBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> made(1 << 16);
        for (size_t i = 0; i < made.size(); ++i) made[i] = static_cast<uint8_t>(i % 7 == 6 ? 0 : 'a' + i % 26);
        return made;
    }();
    return bytes;
}

// A stream that discards what it gets, so that only formatting is measured.
std::FILE* nullStream() {
#ifdef _WIN32
    static std::FILE* stream = std::fopen("NUL", "wb");
#else
    static std::FILE* stream = std::fopen("/dev/null", "wb");
#endif
    return stream;
}

template <typename WriteLine>
void writeLines(benchmark::State& state, WriteLine writeLine, const std::vector<ParseItemDesc>& items = sampleItems()) {
    vizmora::LineWriter out(nullStream());
    int64_t lines = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < items.size(); ++i) writeLine(out, items[i], static_cast<int>(i % 9));
        lines += static_cast<int64_t>(items.size());
    }
    out.flush();
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void TextLines(benchmark::State& state) {
    writeLines(state, [](vizmora::LineWriter& out, const ParseItemDesc& item, int depth) {
        vizmora::writeTextLine(out, item, depth);
    });
}
BENCHMARK(TextLines);

void JsonLines(benchmark::State& state) {
    writeLines(state, [](vizmora::LineWriter& out, const ParseItemDesc& item, int depth) {
        vizmora::writeJsonLine(out, item, depth);
    });
}
BENCHMARK(JsonLines);

// Lines of items whose reserved word gives a type: "type", "value" and the placement
// are added to each.
void TypedJsonLines(benchmark::State& state) {
    vizmora::ByteView movie{movieBytes().data(), movieBytes().size()};
    writeLines(state, [movie](vizmora::LineWriter& out, const ParseItemDesc& item, int depth) {
        vizmora::writeJsonLine(out, item, depth, nullptr, movie);
    }, typedItems());
}
BENCHMARK(TypedJsonLines);

// The way lines were written before: one std::string per line, snprintf for the range.
void StringLinesForComparison(benchmark::State& state) {
    std::vector<ParseItemDesc> items = sampleItems();
    int64_t lines = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < items.size(); ++i) {
            char range[32];
            std::snprintf(range, sizeof range, "[%08lX..%08lX] ", static_cast<unsigned long>(items[i].start),
                          static_cast<unsigned long>(items[i].end));
            std::string line = std::string((i % 9) * 2, ' ') + range + items[i].name + "\n";
            bytes += line.size();
        }
        lines += static_cast<int64_t>(items.size());
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(StringLinesForComparison);

} // namespace

BENCHMARK_MAIN();
