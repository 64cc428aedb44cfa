// Times the engine and the SWF plug-in over the files named on the command line, as
// the peer comparison runs every parser: files read beforehand, one process, one
// engine; each file parsed and every deferred item opened while walking the tree.
// Prints one JSON line with the medians of the repeats, in wall-clock and processor time.
// Usage: engine_files REPEATS FILE...
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine.h"
#include "tree_walk.h"

namespace {

using Bytes = std::vector<uint8_t>;

size_t parseAndOpen(IParseEngine* engine, const Bytes& bytes) {
    engine->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    engine->Parse();
    return quillon::openEverything(engine);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: engine_files REPEATS FILE...\n");
        return 2;
    }
    int repeats = std::max(1, std::atoi(argv[1]));
    std::vector<Bytes> files;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "engine_files: cannot read %s\n", argv[i]);
            return 1;
        }
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    trellan::Engine* engine = new trellan::Engine();
    engine->AddRef();
    const char* type = std::getenv("ENGINE_TYPE"); // the plug-in's file type; "swf" when unset
    engine->SetFileType(type ? type : "swf");
    std::vector<double> times, cpuTimes;
    size_t items = 0;
    for (int r = 0; r < repeats; ++r) {
        auto begin = std::chrono::steady_clock::now();
        std::clock_t cpuBegin = std::clock();
        items = 0;
        for (const Bytes& bytes : files) items += parseAndOpen(engine, bytes);
        cpuTimes.push_back(1000.0 * static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    engine->Release();
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("{\"peer\": \"quillon engine\", \"files\": %zu, \"median_ms\": %.3f, \"median_cpu_ms\": %.3f, "
                "\"min_cpu_ms\": %.3f, \"items\": %zu}\n",
                files.size(), times[times.size() / 2], cpuTimes[cpuTimes.size() / 2], cpuTimes.front(), items);
    return 0;
}
