// Speed of inflating compressed movies: the largest CWS movie of the shared corpus, the
// same movie as ZWS, and how soon a zlib bomb is stopped by the size limit.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "compressed_movies.h"
#include "corpus.h"
#include "movie_inflate.h"

using namespace testing_support;

namespace {

constexpr uint64_t kOneGiB = uint64_t(1) << 30;

const CorpusFile& largestCwsMovie() {
    static const CorpusFile* largest = [] {
        const CorpusFile* found = nullptr;
        for (const CorpusFile& file : corpusFiles()) {
            bool cws = vizmora::compressionOf(file.bytes.data(), file.bytes.size()) == vizmora::Compression::Zlib;
            if (cws && (!found || file.bytes.size() > found->bytes.size())) found = &file;
        }
        return found;
    }();
    return *largest;
}

void inflateRepeatedly(benchmark::State& state, const Bytes& input, uint64_t limit) {
    size_t produced = 0;
    for (auto _ : state) {
        vizmora::InflatedMovie result = vizmora::inflateMovie(input.data(), input.size(), limit);
        produced = result.tooLarge ? limit : result.movie.size();
        benchmark::DoNotOptimize(result.movie.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(produced));
    state.counters["compressed"] = double(input.size());
    state.counters["inflated"] = double(produced);
}

void BM_InflateLargestCwsMovie(benchmark::State& state) {
    inflateRepeatedly(state, largestCwsMovie().bytes, kOneGiB);
}
BENCHMARK(BM_InflateLargestCwsMovie)->Unit(benchmark::kMillisecond);

void BM_InflateLargestMovieAsZws(benchmark::State& state) {
    static const Bytes zws = [] {
        vizmora::InflatedMovie fws = vizmora::inflateMovie(largestCwsMovie().bytes.data(), largestCwsMovie().bytes.size(), kOneGiB);
        return zwsMovie(fws.movie[3], Bytes(fws.movie.begin() + 8, fws.movie.end()), true);
    }();
    inflateRepeatedly(state, zws, kOneGiB);
}
BENCHMARK(BM_InflateLargestMovieAsZws)->Unit(benchmark::kMillisecond);

// 1 GiB of zeros in about a megabyte of zlib, stopped at the limit given as argument.
void BM_ZlibBombStopsAtTheLimit(benchmark::State& state) {
    static const Bytes bomb = cwsMovie(10, Bytes(kOneGiB, 0));
    inflateRepeatedly(state, bomb, uint64_t(state.range(0)) << 20);
}
BENCHMARK(BM_ZlibBombStopsAtTheLimit)->Arg(16)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
