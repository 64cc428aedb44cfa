// Fetching a movie by http:// or https:// for the viewer window, into the system's
// download cache.
#pragma once

#include <cstdint>
#include <string>

namespace vizmora {

// Downloads `url` (UTF-8) with URLDownloadToCacheFileW and answers the cached file's
// path (UTF-8). The transfer stops once more than `maxSize` bytes have come. False
// with `error` when there is no file to show.
bool downloadToCache(const std::string& url, uint64_t maxSize, std::string* path, std::string* error);

} // namespace vizmora
