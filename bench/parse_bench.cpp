// Speed and memory of the engine and the SWF plug-in together, as a host drives them:
// parse, then open every deferred item while walking the tree. Files are already in
// memory; one engine serves every parse of a benchmark, as in a host that shows
// several files.
//
// - the uncompressed movies of the shared corpus, one after another;
// - a large movie made of the corpus's well-formed top-level tags, repeated;
// - movies of 100,000 and 1,000,000 such tags, to show how cost grows;
// - the bytes the store holds per item, and the pages repeated parses fault in;
// - the corpus, its ActionScript 3 movies and the store's bytes per item through the
//   complete plug-in (argument 1) beside the exact one (argument 0).
//
// Rates are per second of processor time (Google Benchmark's default): the machine
// is shared, and wall-clock time there measures the neighbours as much as the code.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "corpus.h"
#include "engine.h"
#include "tree_walk.h"

using namespace testing_support;

namespace {

// The well-formed top-level tags of every uncompressed corpus file, End excepted.
const std::vector<Bytes>& corpusTopLevelTags() {
    static const std::vector<Bytes> tags = [] {
        std::set<uint32_t> every;
        for (uint32_t code = 1; code < 1024; ++code) every.insert(code); // End would close sprites early
        std::vector<Bytes> found;
        for (const CorpusTag& tag : corpusTags(every)) {
            if (tag.spriteDepth) continue;
            const Bytes& file = tag.file->bytes;
            found.emplace_back(file.begin() + tag.offset, file.begin() + tag.dataStart + tag.length);
        }
        return found;
    }();
    return tags;
}

// A movie of `count` tags, taking in turn the corpus tags of at most 64 bytes: large
// tags open into thousands of items each, and the 1,000,000-tag movie must stay well
// within the memory of the machine with two trees held.
Bytes movieOfTags(size_t count) {
    std::vector<Bytes> tags;
    for (const Bytes& tag : corpusTopLevelTags())
        if (tag.size() <= 64) tags.push_back(tag);
    std::vector<Bytes> chosen;
    chosen.reserve(count);
    for (size_t i = 0; i < count; ++i) chosen.push_back(tags[i % tags.size()]);
    return movie(chosen);
}

// The corpus tags repeated until the movie passes 64 MiB.
const Bytes& largeMovie() {
    static const Bytes bytes = [] {
        Bytes once = join(corpusTopLevelTags());
        std::vector<Bytes> copies;
        size_t size = 0;
        while (size < (64u << 20)) {
            copies.push_back(once);
            size += once.size();
        }
        return movie(copies);
    }();
    return bytes;
}

// The file types of the two plug-ins, by benchmark argument.
const char* const kPluginTypes[] = {"swf", "fullswf"};

struct EngineHolder {
    trellan::Engine* engine = new trellan::Engine();
    explicit EngineHolder(const char* type = kPluginTypes[0]) {
        engine->AddRef();
        engine->SetFileType(type);
    }
    explicit EngineHolder(const Bytes& bytes) : EngineHolder() { setData(bytes); }
    ~EngineHolder() { engine->Release(); }
    void setData(const Bytes& bytes) const { engine->SetData(bytes.data(), static_cast<uint32_t>(bytes.size())); }
};

// Pre-order walk as the host does it, opening each deferred item on reaching it;
// returns the number of items.
size_t parseAndOpen(IParseEngine* engine) {
    engine->Parse();
    return quillon::openEverything(engine);
}

void reportItems(benchmark::State& state, size_t itemsPerIteration) {
    state.counters["items"] = static_cast<double>(itemsPerIteration);
    state.counters["items_per_second"] = benchmark::Counter(
        static_cast<double>(itemsPerIteration) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Resident memory of the process now, in bytes.
double residentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    return 0;
}

// Parses and opens every file on one engine of the argument's plug-in, as a host that
// shows a collection does.
void parseAndOpenFiles(benchmark::State& state, const std::vector<const CorpusFile*>& files) {
    const char* type = kPluginTypes[state.range(0)];
    EngineHolder holder(type);
    size_t items = 0, bytes = 0;
    auto pass = [&] {
        items = bytes = 0;
        for (const CorpusFile* file : files) {
            holder.setData(file->bytes);
            items += parseAndOpen(holder.engine);
            bytes += file->bytes.size();
        }
    };
    // Warm, as in a host that has shown files before: one pass first, so that the
    // timed ones fill blocks the store holds (the first pass faults them in).
    pass();
    for (auto _ : state) pass();
    state.SetLabel(type);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(files.size());
    reportItems(state, items);
}

void BM_CorpusParseAndOpen(benchmark::State& state) { parseAndOpenFiles(state, uncompressedCorpusFiles()); }
BENCHMARK(BM_CorpusParseAndOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The movies that are mostly ActionScript 3 bytecode (DoABC): the inflated twins of
// the npm packages' movies and the Haxe compiler's output.
void BM_BytecodeMoviesParseAndOpen(benchmark::State& state) {
    std::vector<const CorpusFile*> files;
    for (const CorpusFile* file : uncompressedCorpusFiles())
        if (file->path.find("/npm/") != std::string::npos || file->path.find("/haxe/") != std::string::npos)
            files.push_back(file);
    parseAndOpenFiles(state, files);
}
BENCHMARK(BM_BytecodeMoviesParseAndOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Warm: the engine parsed the movie before, so the store fills blocks it holds.
void BM_LargeMovieParseAndOpen(benchmark::State& state) {
    EngineHolder holder(largeMovie());
    size_t items = parseAndOpen(holder.engine);
    parseAndOpen(holder.engine);
    for (auto _ : state) items = parseAndOpen(holder.engine);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largeMovie().size()));
    reportItems(state, items);
}
BENCHMARK(BM_LargeMovieParseAndOpen)->Unit(benchmark::kMillisecond);

void BM_LargeMovieParseOnly(benchmark::State& state) {
    EngineHolder holder(largeMovie());
    holder.engine->Parse();
    holder.engine->Parse();
    for (auto _ : state) benchmark::DoNotOptimize(holder.engine->Parse());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largeMovie().size()));
}
BENCHMARK(BM_LargeMovieParseOnly)->Unit(benchmark::kMillisecond);

// Cost against size: the time per tag of the 1,000,000-tag movie next to that of the
// 100,000-tag one; linear growth keeps their ratio near 10.
void BM_TagWalk(benchmark::State& state) {
    Bytes bytes = movieOfTags(static_cast<size_t>(state.range(0)));
    EngineHolder holder(bytes);
    size_t items = parseAndOpen(holder.engine);
    parseAndOpen(holder.engine);
    for (auto _ : state) items = parseAndOpen(holder.engine);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    reportItems(state, items);
}
BENCHMARK(BM_TagWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What one parse of the large movie holds: the store's own bytes per item, and the
// growth of the process's resident memory per item (the store, the plug-in's
// transient state and the allocator's slack); by the argument's plug-in.
void BM_MemoryPerItem(benchmark::State& state) {
    double storeBytes = 0, residentGrowth = 0;
    size_t items = 0;
    const Bytes& bytes = largeMovie();
    for (auto _ : state) {
        double before = residentBytes();
        EngineHolder holder(kPluginTypes[state.range(0)]);
        holder.setData(bytes);
        items = parseAndOpen(holder.engine);
        residentGrowth = residentBytes() - before;
        storeBytes = static_cast<double>(holder.engine->storeBytes());
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["store_bytes_per_item"] = storeBytes / static_cast<double>(items);
    state.counters["resident_bytes_per_item"] = residentGrowth / static_cast<double>(items);
    state.counters["item_record_bytes"] = static_cast<double>(sizeof(trellan::ParseItem));
}
BENCHMARK(BM_MemoryPerItem)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Parses one movie again and again on one engine: the largest corpus movie (argument
// 0) or a movie of that many small corpus tags. The blocks held stop growing after the
// second parse, and no fresh pages are faulted in per parse.
void BM_RepeatedParses(benchmark::State& state) {
    std::vector<const CorpusFile*> files = uncompressedCorpusFiles();
    const Bytes bytes =
        state.range(0) ? movieOfTags(static_cast<size_t>(state.range(0)))
                       : (*std::max_element(files.begin(), files.end(), [](const CorpusFile* a, const CorpusFile* b) {
                             return a->bytes.size() < b->bytes.size();
                         }))->bytes;
    EngineHolder holder(bytes);
    size_t items = parseAndOpen(holder.engine);
    parseAndOpen(holder.engine);
    size_t held = holder.engine->blockCount();
    size_t most = held;
    long faultsBefore = minorFaults();
    for (auto _ : state) {
        parseAndOpen(holder.engine);
        most = std::max(most, holder.engine->blockCount());
    }
    long faults = minorFaults() - faultsBefore;
    state.counters["blocks_after_two_parses"] = static_cast<double>(held);
    state.counters["blocks_held_at_most"] = static_cast<double>(most);
    state.counters["page_faults_per_parse"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    reportItems(state, items);
}
BENCHMARK(BM_RepeatedParses)->Arg(0)->Iterations(10000);
BENCHMARK(BM_RepeatedParses)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_FindItemAt(benchmark::State& state) {
    EngineHolder holder(largeMovie());
    holder.engine->Parse();
    uint32_t offset = 0;
    for (auto _ : state) {
        ItemHandle item = nullptr;
        holder.engine->FindItemAt(offset, &item);
        benchmark::DoNotOptimize(item);
        offset = (offset + 7919) % static_cast<uint32_t>(largeMovie().size());
    }
}
BENCHMARK(BM_FindItemAt)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
