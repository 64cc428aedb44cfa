#include "progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace vizmora {
namespace {

// A line appears only for work that lasts, and changes a few times a second.
const std::chrono::milliseconds kQuietStart(300);
const std::chrono::milliseconds kInterval(100);

} // namespace

Progress::Progress(bool enabled) : enabled_(enabled), started_(std::chrono::steady_clock::now()) {}

Progress::~Progress() { done(); }

bool Progress::stderrIsTerminal() { return isatty(fileno(stderr)) != 0; }

void Progress::show(uint64_t offset, uint64_t size) {
    auto now = std::chrono::steady_clock::now();
    if (now - started_ < kQuietStart || (shown_ && now - lastShown_ < kInterval)) return;
    unsigned percent = size ? static_cast<unsigned>(offset * 100 / size) : 100;
    // Padded to a fixed width so that a shorter line covers a longer one, on any console.
    std::fprintf(stderr, "\rvizmora: %llu tags opened, %u%%%-20s", static_cast<unsigned long long>(opened_),
                 percent > 100 ? 100 : percent, "");
    std::fflush(stderr);
    shown_ = true;
    lastShown_ = now;
}

void Progress::done() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%-70s\r", "");
    std::fflush(stderr);
    shown_ = false;
}

} // namespace vizmora
