// What every fuzz entry point shares: the plug-in list held for the whole run, so
// that no engine rescans it, and a stop with the problems when a check failed.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "checked_engine.h"
#include "platform/platform.h"
#include "plugin_registry.h"

// The first load makes the plug-in directory the current one; the fuzzer's paths are
// relative to the directory it was started in, so that one is made current again.
inline void holdPlugins() {
    std::string started = platform::currentDirectory();
    trellan::loadPlugins();
    platform::setCurrentDirectory(started);
}

inline void stopOnProblems(const testing_support::CheckedEngine& engine) {
    if (engine.problems().empty()) return;
    for (const std::string& problem : engine.problems()) std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
}
