// vizmora's command line from one table: each row gives an option's name, the value it
// takes, its help and its effect. The parser, --help, the README's table and the
// option tests all read these rows; conflicting options come from a second table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tree_output.h"

namespace vizmora {

// The file type the engine is asked for when --type is not given. One constant, so
// that the plug-in the host uses by default is chosen here alone.
extern const char kDefaultFileType[];

// The most items one tree may hold unless --max-items says otherwise: with the
// engine's two trees of about 110 bytes an item, the host stays under about 1 GB.
const uint64_t kDefaultMaxItems = 3000000;
const uint64_t kDefaultMaxSize = uint64_t{1} << 30;

enum ExitCode {
    kOk = 0,
    kNoPlugin = 1,
    kUsage = 2,
    kNoEngine = 3,
    kOffsetOutside = 4,
    kItemLimit = 5,
    kNotSwf = 6,
};

struct ExitCodeRow {
    ExitCode code;
    const char* meaning;
};
extern const std::vector<ExitCodeRow> kExitCodes;

struct Options {
    std::vector<std::string> arguments;
    std::string fileType = kDefaultFileType;
    bool typeGiven = false;
    PrintOptions print;
    std::vector<uint32_t> offsets;
    bool summary = false;
    bool raw = false;
    std::string saveInflated;
    uint64_t maxSize = kDefaultMaxSize;
    bool html = false;
    std::string pageOutput; // empty: standard output
    uint64_t maxItems = kDefaultMaxItems;
    bool help = false;
    bool version = false;
};

struct OptionRow {
    const char* name;  // "--at", "-o"
    const char* value; // what follows it ("OFFSET"), or null for a flag
    const char* help;  // one line, or several joined by '\n'
    // Applies the option; returns an error message, or "" when the value is good.
    std::string (*apply)(Options& options, const std::string& value);
};
extern const std::vector<OptionRow> kOptionRows;

// Parses the arguments after the program name. False with `error` for an unknown
// option, a missing or bad value, or options that do not go together.
bool parseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error);

// The text of --help, written from the tables.
std::string helpText();

} // namespace vizmora
