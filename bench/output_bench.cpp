// Speed of the host's line writer: text and JSON lines for items like those of a real
// tree, written into the large buffer and handed to a sink that only counts bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
void writeLines(benchmark::State& state, WriteLine writeLine) {
    std::vector<ParseItemDesc> items = sampleItems();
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
