// libFuzzer entry point: any bytes as a compressed movie, inflated with a size limit in
// force. The first byte picks the signature (odd: CWS, even: ZWS) and the next two are
// read as "WS", so that every input reaches a decoder; real CWS and ZWS movies keep
// their own signature. Built and run like tagloom_fuzz:
//   build/fuzz/bin/inflate_fuzz -max_total_time=600 CORPUS_DIR
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "movie_inflate.h"

namespace {

constexpr uint64_t kLimit = 8 << 20;

void require(bool holds) {
    if (!holds) std::abort();
}

uint32_t lengthField(const std::vector<uint8_t>& movie) {
    return movie[4] | movie[5] << 8 | movie[6] << 16 | uint32_t(movie[7]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> input(data, data + size);
    if (size >= 1) input[0] = (data[0] & 1) ? 'C' : 'Z';
    if (size >= 2) input[1] = 'W';
    if (size >= 3) input[2] = 'S';

    vizmora::InflatedMovie result = vizmora::inflateMovie(input.data(), input.size(), kLimit);

    require(size < 3 || result.compression != vizmora::Compression::None);
    require(!result.tooLarge || result.movie.empty());
    require(!result.movie.empty() || result.tooLarge || !result.warnings.empty());
    for (const auto& warning : result.warnings) require(warning.offset <= size && !warning.text.empty());
    if (result.movie.empty()) return 0;
    require(result.movie.size() > 8 && result.movie.size() <= kLimit);
    require(std::memcmp(result.movie.data(), "FWS", 3) == 0);
    require(result.movie[3] == input[3]);
    require(lengthField(result.movie) == result.movie.size());
    return 0;
}
