/*
 * Turns the command line into an Options value by looking each argument up in one row table, whose
 * rows hold the option's name, whether it takes the next argument, its help and an apply function
 * that stores the value or returns an error message. Arguments that match no row and do not look
 * like options become file arguments. Once every argument is read, a second table of conflicting
 * or dependent options is checked against the names actually given. helpText writes --help from
 * the same rows and the exit-code table, so the parser and the help cannot drift apart.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "arguments.h"

namespace vizmora {

// The complete SWF plug-in: every tag, action and bytecode instruction, each field
// typed. "swf" names the exact plug-in.
const char kDefaultFileType[] = "fullswf";

namespace {

// A pointer to member lets one helper set any of the flag fields (summary, raw, html, help,
// version); a flag never fails, so the result is always "".
std::string setFlag(bool Options::*flag, Options& options) {
    options.*flag = true;
    return "";
}

// Uses the offset syntax of arguments.h; each --at appends, so repeated offsets are kept in the
// order given, duplicates included.
std::string takeOffset(Options& options, const std::string& value) {
    uint32_t offset = 0;
    if (!parseOffset(value, &offset)) return "not an offset: " + value;
    options.offsets.push_back(offset);
    return "";
}

std::string takeDepth(Options& options, const std::string& value) {
    uint32_t depth = 0;
    // Depth shares the offset syntax, so "0x10" means 16; the cap keeps the value within int
    // before the cast.
    if (!parseOffset(value, &depth) || depth > 1000000) return "not a depth: " + value;
    options.print.maxDepth = static_cast<int>(depth);
    return "";
}

std::string takeMaxSize(Options& options, const std::string& value) {
    return parseSize(value, &options.maxSize) ? "" : "not a size up to 4294967295 bytes: " + value;
}

std::string takeMaxItems(Options& options, const std::string& value) {
    return parseSize(value, &options.maxItems) ? "" : "not a number of items: " + value;
}

// typeGiven records that --type was named even when its value equals the default, so later code
// can tell an explicit "fullswf" from the default one.
std::string takeType(Options& options, const std::string& value) {
    if (value.empty()) return "an empty file type";
    options.fileType = value;
    options.typeGiven = true;
    return "";
}

// Two kinds of rule: with `second` set, giving both options is an error; with `second` null,
// giving `first` without `needs` is an error.
struct Conflict {
    const char* first;
    const char* second; // null: `first` needs `needs`
    const char* needs;
    const char* message;
};

// Checked in this order and the first broken rule is reported; the --html rule is split into two
// rows that share one message.
const Conflict kConflicts[] = {
    {"--summary", "--at", nullptr, "--summary and --at do not go together"},
    {"--html", "--summary", nullptr, "--html shows the whole movie: it goes with neither --summary nor --at"},
    {"--html", "--at", nullptr, "--html shows the whole movie: it goes with neither --summary nor --at"},
    {"--raw", "--save-inflated", nullptr, "--raw inflates nothing: it does not go with --save-inflated"},
    {"-o", nullptr, "--html", "-o goes with --html"},
};

// A linear scan of the option table; "-h" resolves to the --help row, so it is recorded under the
// name "--help".
const OptionRow* findRow(const std::string& name) {
    for (const OptionRow& row : kOptionRows)
        if (name == row.name) return &row;
    if (name == "-h") return findRow("--help");
    return nullptr;
}

// `given` holds row names, so aliases are already folded into their rows; "" means no rule is
// broken.
std::string checkConflicts(const std::set<std::string>& given) {
    for (const Conflict& conflict : kConflicts) {
        if (!given.count(conflict.first)) continue;
        if (conflict.second && given.count(conflict.second)) return conflict.message;
        if (conflict.needs && !given.count(conflict.needs)) return conflict.message;
    }
    return "";
}

} // namespace

// Meanings may span lines joined by '\n'; helpText indents each continuation line to column 5.
const std::vector<ExitCodeRow> kExitCodes = {
    {kOk, "every file shown"},
    {kNoPlugin, "no plug-in took a file"},
    {kUsage, "usage error, a file or folder that cannot be read or written, a\n"
             "directory without --summary, a folder without *.swf, or a movie\n"
             "larger than --max-size"},
    {kNoEngine, "the engine library cannot be loaded"},
    {kOffsetOutside, "an --at offset lies outside the movie"},
    {kItemLimit, "a tree would pass --max-items: what fits is shown, and the message\n"
                 "names the first tag left out"},
    {kNotSwf, "a file is not a SWF movie (no FWS, CWS or ZWS signature) and --type\n"
              "names no other type"},
};

// Row order is the order of --help; a non-null second field makes the parser consume the next
// argument as the value.
const std::vector<OptionRow> kOptionRows = {
    {"--json", nullptr,
     "one JSON object per item, in pre-order; notes and warnings\n"
     "follow as {\"note\": ...} and {\"warning\": ...} objects; with\n"
     "several files, each file's lines begin with {\"file\": ...};\n"
     "a typed field adds \"type\", \"value\" and its bits",
     [](Options& o, const std::string&) { o.print.json = true; return std::string(); }},
    {"--expand", nullptr, "open every deferred item (every tag's data) while printing",
     [](Options& o, const std::string&) { o.print.expand = true; return std::string(); }},
    {"--depth", "N", "print items down to depth N only (the root is depth 0)", takeDepth},
    {"--decimal", nullptr, "print ranges in decimal instead of hex",
     [](Options& o, const std::string&) { o.print.text.decimal = true; return std::string(); }},
    {"--bytes", nullptr,
     "show up to 16 bytes of each leaf and, for a typed field,\n"
     "its type, bits and value; in --json a last \"bytes\" key on\n"
     "leaf objects",
     [](Options& o, const std::string&) { o.print.bytes = true; return std::string(); }},
    {"--at", "OFFSET",
     "print only the item at a byte offset and its ancestors;\n"
     "repeatable; the answer depends on the file and the offset\n"
     "alone. OFFSET is decimal (0100 is one hundred), hex with\n"
     "0x (0x1A), or 8 hex digits and h (0000001Ah)",
     takeOffset},
    {"--summary", nullptr,
     "per movie: version, compression, sizes, frame count, tag\n"
     "counts and bytes (top level and inside sprites), trailing\n"
     "data after End, warnings; then a total. Directories are\n"
     "walked for *.swf. With --json: one object per movie",
     [](Options& o, const std::string&) { return setFlag(&Options::summary, o); }},
    {"--raw", nullptr, "hand the engine the file's own bytes, without inflating",
     [](Options& o, const std::string&) { return setFlag(&Options::raw, o); }},
    {"--save-inflated", "OUT", "write the inflated movie to OUT (one input only)",
     [](Options& o, const std::string& value) {
         // The name is stored before the check, but an empty one makes parseOptions fail, so it is
         // never used.
         o.saveInflated = value;
         return value.empty() ? std::string("an empty file name") : std::string();
     }},
    {"--max-size", "N",
     "refuse movies larger than N bytes once inflated (default\n"
     "1G; K, M and G suffixes; at most 4294967295)",
     takeMaxSize},
    {"--max-items", "N",
     "the most items a tree may hold, in every mode (default\n"
     "3000000): a walk or opening that would pass it shows what\n"
     "fits and names the first tag left out",
     takeMaxItems},
    {"--type", "T",
     "the file type handed to the engine (default: fullswf, the\n"
     "complete SWF plug-in; swf: the exact plug-in's tree); a\n"
     "named type takes any file as it is",
     takeType},
    {"--html", nullptr, "write a viewer page (one self-contained HTML file) in\nplace of the tree (one input only)",
     [](Options& o, const std::string&) { return setFlag(&Options::html, o); }},
    {"-o", "OUT", "with --html: write the page to OUT, not to standard output",
     [](Options& o, const std::string& value) {
         o.pageOutput = value;
         return value.empty() ? std::string("an empty file name") : std::string();
     }},
    {"--help", nullptr, "show this help",
     [](Options& o, const std::string&) { return setFlag(&Options::help, o); }},
    {"--version", nullptr, "show the version",
     [](Options& o, const std::string&) { return setFlag(&Options::version, o); }},
};

bool parseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
    std::set<std::string> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const OptionRow* row = findRow(argument);
        if (!row) {
            // A lone "-" (standard input) has length 1 and so is kept as a file, while any longer
            // argument starting with '-' that is not in the table is refused.
            if (argument.size() > 1 && argument[0] == '-') {
                *error = "unknown option " + argument;
                return false;
            }
            options->arguments.push_back(argument);
            continue;
        }
        std::string value;
        if (row->value) {
            // A value option given as the last argument has nothing left to take.
            if (i + 1 >= arguments.size()) {
                *error = "missing value after " + argument;
                return false;
            }
            // The next argument is taken as it is, even when it starts with '-': "-o --raw" writes
            // the page to a file named "--raw".
            value = arguments[++i];
        }
        *error = row->apply(*options, value);
        if (!error->empty()) return false;
        given.insert(row->name);
        // --help and --version stop parsing at once: later arguments are never read and conflicts
        // are not checked, so "--help --bogus" succeeds.
        if (options->help || options->version) return true;
    }
    *error = checkConflicts(given);
    return error->empty();
}

namespace {

// Each line of a help text after the first starts under the first.
void appendIndented(std::string& text, const char* help, size_t column) {
    // `line` steps from the start of one help line to the next; `end` stops on the '\n' or on the
    // terminator.
    for (const char* line = help; *line;) {
        const char* end = line;
        while (*end && *end != '\n') ++end;
        // The first line is not indented, because the caller has already padded the option head
        // out to `column`.
        if (line != help) text.append(column, ' ');
        text.append(line, end);
        text += '\n';
        // After a trailing '\n' the loop ends without adding an empty line: "a\n" yields one line.
        line = *end ? end + 1 : end;
    }
}

} // namespace

std::string helpText() {
    const size_t column = 20;
    std::string text =
        "usage: vizmora [OPTION]... [FILE]...\n"
        "Shows the tree of named byte ranges that the Quillon engine builds for SWF\n"
        "movies. A compressed movie (CWS: zlib, ZWS: LZMA) is inflated first; offsets\n"
        "then refer to the inflated movie. FILE may be - for standard input, or a\n"
        "file:// URL.\n"
        "With no FILE, the sample movie beside vizmora is shown.\n\n";
    for (const OptionRow& row : kOptionRows) {
        std::string head = std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "");
        text += head;
        // The head needs two spaces of gap before the column; otherwise the help starts on its own
        // line. "  --save-inflated OUT" is 21 characters (23 > 20), so its help moves to the next
        // line; "  --json" is 8, so it is padded with 12 spaces.
        if (head.size() + 2 > column) {
            text += '\n';
            text.append(column, ' ');
        } else {
            text.append(column - head.size(), ' ');
        }
        appendIndented(text, row.help, column);
    }
    text += "\nWarnings (on stderr, each naming its offset) never change the exit code.\nExit codes:\n";
    for (const ExitCodeRow& row : kExitCodes) {
        // "  0  " is 5 characters wide for a one-digit code, which matches the indent of 5 given
        // to continuation lines.
        text += "  " + std::to_string(row.code) + "  ";
        appendIndented(text, row.meaning, 5);
    }
    text += "With several files the highest code met is returned.\n";
    return text;
}

} // namespace vizmora
