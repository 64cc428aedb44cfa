// Speed of the plug-in's label formatting, on the label forms that decoders use most:
// a name with one number, a rectangle field with its value in pixels, and a bare name.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "label.h"

namespace {

void BM_LabelWithNumber(benchmark::State& state) {
    char label[64];
    uint32_t value = 0;
    for (auto _ : state) {
        tagloom::formatLabel(label, sizeof label, "CharacterId (%u)", value++);
        benchmark::DoNotOptimize(label);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LabelWithNumber);

void BM_LabelWithFixedPoint(benchmark::State& state) {
    char label[64];
    int32_t twips = -5000;
    for (auto _ : state) {
        tagloom::formatLabel(label, sizeof label, "Xmax (%d=%.2f * 20 twips)", twips, twips * 0.05);
        benchmark::DoNotOptimize(label);
        twips = twips < 20000 ? twips + 7 : -5000;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LabelWithFixedPoint);

void BM_LabelName(benchmark::State& state) {
    char label[64];
    for (auto _ : state) {
        tagloom::formatLabel(label, sizeof label, "%s", "DefineBitsLossless2");
        benchmark::DoNotOptimize(label);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LabelName);

void BM_LabelHexBytes(benchmark::State& state) {
    char label[64];
    uint32_t value = 0;
    for (auto _ : state) {
        tagloom::formatLabel(label, sizeof label, "Color = #%02X%02X%02X", value & 255, (value >> 8) & 255, 7u);
        benchmark::DoNotOptimize(label);
        value += 97;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LabelHexBytes);

} // namespace

BENCHMARK_MAIN();
