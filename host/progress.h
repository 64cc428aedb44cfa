// A progress line on stderr while a large movie is opened: tags opened and how far
// through the movie, rewritten in place and erased when done. Only on a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace vizmora {

class Progress {
public:
    // `enabled` is false when stderr is no terminal: then nothing is ever written.
    explicit Progress(bool enabled);
    ~Progress();
    // One more tag opened, at `offset` of a movie of `size` bytes.
    void tagOpened(uint64_t offset, uint64_t size) {
        ++opened_;
        if (enabled_ && (opened_ & 0x3FF) == 0) show(offset, size);
    }
    // Erases the line, if one was shown.
    void done();

    // Whether stderr is a terminal.
    static bool stderrIsTerminal();

private:
    void show(uint64_t offset, uint64_t size);

    bool enabled_;
    bool shown_ = false;
    uint64_t opened_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_;
};

} // namespace vizmora
