// vizmora: loads the parse engine beside itself, hands it SWF movies (inflating
// compressed ones) and prints their trees, the items at byte offsets, or summaries.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#endif

#include "arguments.h"
#include "engine_library.h"
#include "html_page.h"
#include "line_writer.h"
#include "movie.h"
#include "movie_checks.h"
#include "platform/platform.h"
#include "progress.h"
#include "summary.h"
#include "tree_output.h"

namespace {

using namespace vizmora;

const char kVersion[] = "vizmora 1.0.0 (Quillon SWF parse engine host)\n";

const char kHelp[] =
    "usage: vizmora [OPTION]... [FILE]...\n"
    "Shows the tree of named byte ranges that the Quillon engine builds for SWF movies.\n"
    "A compressed movie (CWS: zlib, ZWS: LZMA) is inflated first; offsets then refer to\n"
    "the inflated movie. FILE may be - for standard input, or a file:// URL.\n"
    "With no FILE, the sample movie beside vizmora is shown.\n"
    "\n"
    "  --json            one JSON object per item, in pre-order; notes and warnings\n"
    "                    follow as {\"note\": ...} and {\"warning\": ...} objects\n"
    "  --expand          open every deferred item (every tag's data) while printing\n"
    "  --depth N         print items down to depth N only (the root is depth 0)\n"
    "  --decimal         print ranges in decimal instead of hex\n"
    "  --bytes           show up to 16 bytes of each leaf and what they hold; in --json\n"
    "                    a last \"bytes\" key on leaf objects\n"
    "  --at OFFSET       print only the item at a byte offset and its ancestors, opening\n"
    "                    what covers it; repeatable. OFFSET is decimal (0100 is one\n"
    "                    hundred), hex with 0x (0x1A), or 8 hex digits and h (0000001Ah)\n"
    "  --summary         per movie: version, compression, sizes, frame count, tag counts\n"
    "                    and bytes (top level and inside sprites), warnings; then a total.\n"
    "                    Directories are walked for *.swf. With --json: one object per\n"
    "                    movie (JSON Lines)\n"
    "  --raw             hand the engine the file's own bytes, without inflating\n"
    "  --save-inflated OUT  write the inflated movie to OUT (one input only)\n"
    "  --max-size N      refuse movies larger than N bytes once inflated (default 1G;\n"
    "                    K, M and G suffixes; at most 4294967295)\n"
    "  --type T          the file type handed to the engine (default: swf)\n"
    "  --html            write a viewer page (one self-contained HTML file) in place of\n"
    "                    the tree (one input only)\n"
    "  -o OUT            with --html: write the page to OUT, not to standard output\n"
    "  --max-items N     with --html: open tags until the tree holds N items (default\n"
    "                    2000000); the page names the --at command for the others\n"
    "  --help            show this help;  --version  show the version\n"
    "\n"
    "Warnings (on stderr, each naming its offset) never change the exit code.\n"
    "Exit codes:\n"
    "  0  every file shown\n"
    "  1  no plug-in took a file\n"
    "  2  usage error, a file that cannot be read, a directory without --summary,\n"
    "     or a movie larger than --max-size\n"
    "  3  the engine library cannot be loaded\n"
    "  4  an --at offset lies outside the movie\n"
    "With several files the highest code met is returned.\n";

enum ExitCode { kOk = 0, kNoPlugin = 1, kUsage = 2, kNoEngine = 3, kOffsetOutside = 4 };

#ifdef _WIN32
const bool kWindows = true;
#else
const bool kWindows = false;
#endif

struct Input {
    std::string name; // as given, for messages
    std::string path; // absolute, since the engine changes the current directory
};

struct Options {
    std::vector<std::string> arguments;
    std::string fileType = "swf";
    PrintOptions print;
    std::vector<uint32_t> offsets;
    bool summary = false;
    bool raw = false;
    std::string saveInflated;
    uint64_t maxSize = kDefaultMaxMovieSize;
    bool html = false;
    std::string pageOutput; // empty: standard output
    uint64_t maxItems = 2000000;
};

int usageError(const std::string& message) {
    std::fprintf(stderr, "vizmora: %s\n(vizmora --help lists the options)\n", message.c_str());
    return kUsage;
}

int failure(int code, const std::string& message) {
    std::fprintf(stderr, "vizmora: %s\n", message.c_str());
    return code;
}

// Options that take a value, and what each does with it. Returns an error or "".
std::string takeValue(const std::string& option, const std::string& value, Options* options) {
    if (option == "--type") {
        options->fileType = value;
    } else if (option == "--at") {
        uint32_t offset = 0;
        if (!parseOffset(value, &offset)) return "not an offset: " + value;
        options->offsets.push_back(offset);
    } else if (option == "--depth") {
        uint32_t depth = 0;
        if (!parseOffset(value, &depth) || depth > 1000000) return "not a depth: " + value;
        options->print.maxDepth = static_cast<int>(depth);
    } else if (option == "--max-size") {
        if (!parseSize(value, &options->maxSize)) return "not a size up to 4294967295 bytes: " + value;
    } else if (option == "--save-inflated") {
        options->saveInflated = value;
    } else if (option == "-o") {
        options->pageOutput = value;
    } else if (option == "--max-items") {
        if (!parseSize(value, &options->maxItems)) return "not a number of items: " + value;
    }
    return "";
}

// Returns -1 when the options are good, else the exit code.
int parseOptions(const std::vector<std::string>& arguments, Options* options) {
    static const char* const kValued[] = {"--type", "--at", "--depth", "--max-size", "--save-inflated", "-o",
                                         "--max-items"};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        bool valued = std::find(std::begin(kValued), std::end(kValued), arg) != std::end(kValued);
        if (valued) {
            if (i + 1 >= arguments.size()) return usageError("missing value after " + arg);
            std::string error = takeValue(arg, arguments[++i], options);
            if (!error.empty()) return usageError(error);
        } else if (arg == "--json") {
            options->print.json = true;
        } else if (arg == "--expand") {
            options->print.expand = true;
        } else if (arg == "--decimal") {
            options->print.text.decimal = true;
        } else if (arg == "--bytes") {
            options->print.bytes = true;
        } else if (arg == "--summary") {
            options->summary = true;
        } else if (arg == "--raw") {
            options->raw = true;
        } else if (arg == "--html") {
            options->html = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return kOk;
        } else if (arg == "--version") {
            std::fputs(kVersion, stdout);
            return kOk;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else {
            options->arguments.push_back(arg);
        }
    }
    if (options->summary && !options->offsets.empty()) return usageError("--summary and --at do not go together");
    if (!options->pageOutput.empty() && !options->html) return usageError("-o goes with --html");
    if (options->html && (options->summary || !options->offsets.empty()))
        return usageError("--html shows the whole movie: it goes with neither --summary nor --at");
    return -1;
}

bool hasSwfExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension == ".swf";
}

std::string withSeparator(const std::string& directory) {
    char last = directory.empty() ? '\0' : directory.back();
    return last == '/' || last == platform::pathSeparator() ? directory : directory + platform::pathSeparator();
}

// Every *.swf file below a directory, in name order so that runs compare. Links to
// directories are not followed, so that a loop of links ends; a directory that
// cannot be read is skipped.
std::vector<Input> swfFilesBelow(const std::string& name, const std::string& directory) {
    std::vector<Input> found;
    std::vector<Input> pending{{withSeparator(name), withSeparator(directory)}};
    while (!pending.empty()) {
        Input folder = pending.back();
        pending.pop_back();
        std::vector<platform::DirectoryEntry> entries;
        if (!platform::listDirectory(folder.path, &entries)) continue;
        for (const platform::DirectoryEntry& entry : entries) {
            Input below{folder.name + entry.name, folder.path + entry.name};
            if (entry.isDirectory && !entry.isLink)
                pending.push_back({withSeparator(below.name), withSeparator(below.path)});
            else if (!entry.isDirectory && hasSwfExtension(entry.name) &&
                     platform::pathKind(below.path) == platform::PathKind::File)
                found.push_back(below);
        }
    }
    std::sort(found.begin(), found.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    return found;
}

// The files to show, from the arguments: paths, "-", file:// URLs and directories.
int collectInputs(const Options& options, std::vector<Input>* inputs) {
    if (options.arguments.empty()) {
        std::string sample = platform::directoryOf(platform::programPath()) + "sample.swf";
        inputs->push_back({sample, sample});
        return -1;
    }
    for (const std::string& argument : options.arguments) {
        std::string path = argument;
        ArgumentKind kind = argumentKind(argument);
        if (kind == ArgumentKind::RemoteUrl)
            return failure(kUsage, argument + ": vizmora reads local files only and fetches nothing; "
                                              "save the movie and give its path");
        if (kind == ArgumentKind::FileUrl && !fileUrlPath(argument, kWindows, &path))
            return failure(kUsage, argument + ": not a well-formed file:// URL");
        if (path == "-") {
            inputs->push_back({"-", "-"});
            continue;
        }
        if (platform::pathKind(path) == platform::PathKind::Directory) {
            if (!options.summary) return failure(kUsage, argument + " is a directory; --summary walks directories");
            std::vector<Input> below = swfFilesBelow(argument, platform::absolutePath(path));
            inputs->insert(inputs->end(), below.begin(), below.end());
            continue;
        }
        inputs->push_back({argument, platform::absolutePath(path)});
    }
    if (!options.saveInflated.empty() && inputs->size() != 1)
        return usageError("--save-inflated takes exactly one input");
    if (options.html && inputs->size() != 1) return usageError("--html takes exactly one input");
    return -1;
}

bool isSwfType(const std::string& type) {
    return type.size() == 3 && (type[0] | 0x20) == 's' && (type[1] | 0x20) == 'w' && (type[2] | 0x20) == 'f';
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* stream = platform::openFile(path, "wb");
    if (!stream) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    return std::fclose(stream) == 0 && written;
}

class Session {
public:
    Session(const Options& options, IParseEngine* engine, size_t inputCount)
        : options_(options), engine_(engine), several_(inputCount > 1), out_(stdout) {}

    // Shows one input; returns its exit code.
    int show(const Input& input) {
        Movie movie;
        movie.name = input.name;
        std::string error;
        if (!readInput(input.path, input.name, options_.maxSize, &movie.file, &error)) return failure(kUsage, error);
        bool swf = isSwfType(options_.fileType);
        if (swf && !prepareMovie(movie, options_.raw, options_.maxSize, &error)) return failure(kUsage, error);
        if (!options_.saveInflated.empty() && !writeFile(options_.saveInflated, movie.parsed()))
            return failure(kUsage, "cannot write " + options_.saveInflated);
        const std::vector<uint8_t>& bytes = movie.parsed();
        engine_->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (engine_->SetFileType(options_.fileType.c_str()) != S_OK)
            return failure(kUsage, "file type too long: " + options_.fileType);
        engine_->SetFilePath(input.path.c_str()); // a path too long for the engine is not needed
        if (engine_->Parse() != S_OK)
            return failure(kNoPlugin, "no plug-in takes files of type \"" + options_.fileType + "\"");
        bool header = swf && checkHeader(movie, options_.raw);
        if (header && !(options_.raw && movie.compression != Compression::None)) checkTags(engine_, movie);
        int status = present(movie);
        out_.flush();
        std::fflush(stdout);
        printWarnings(movie);
        return status;
    }

    void finish() {
        if (options_.summary && !options_.print.json && several_) writeTotalText(out_, total_);
        out_.flush();
    }

private:
    int present(Movie& movie) {
        Progress progress(Progress::stderrIsTerminal());
        Opener opener(engine_, movie, progress);
        int status = kOk;
        if (options_.html) {
            PageTree tree = openPageTree(engine_, options_.maxItems, [&opener](ItemHandle item) { opener.open(item); });
            progress.done();
            return writePage(tree, movie);
        }
        if (options_.summary) {
            opener.openAll();
            progress.done();
            MovieSummary summary = summarize(engine_, movie);
            total_.add(summary);
            if (options_.print.json)
                writeSummaryJson(out_, summary);
            else
                writeSummaryText(out_, summary);
            return kOk;
        }
        if (!options_.print.json) {
            if (several_) {
                out_.put("file: ");
                out_.put(movie.name);
                out_.put('\n');
            }
            printNotes(movie, out_);
        }
        if (options_.offsets.empty()) printTree(engine_, movie, options_.print, opener, out_);
        for (uint32_t offset : options_.offsets) {
            if (!printItemsAt(engine_, movie, offset, options_.print, opener, out_)) {
                out_.flush();
                std::fflush(stdout);
                status = failure(kOffsetOutside, movie.name + ": offset " + std::to_string(offset) + " (0x" +
                                                     hexText(offset) + ") is outside the movie, which has " +
                                                     std::to_string(movie.parsed().size()) + " bytes");
            }
        }
        progress.done();
        if (options_.print.json) printClosingObjects(movie, out_);
        return status;
    }

    int writePage(const PageTree& tree, const Movie& movie) {
        PageInput page;
        page.fileName = movie.name;
        page.bytes = movie.parsed().data();
        page.size = movie.parsed().size();
        page.notes = movie.notes;
        for (const Warning& warning : movie.warnings) page.warnings.push_back({warning.offset, warning.text, warning.inFile});
        const std::string& path = options_.pageOutput;
        std::FILE* out = path.empty() ? stdout : platform::openFile(path, "wb");
        if (!out) return failure(kUsage, "cannot write " + options_.pageOutput);
#ifdef _WIN32
        if (out == stdout) _setmode(_fileno(stdout), _O_BINARY); // the page is the same bytes on every system
#endif
        writeHtmlPage(tree, page, out);
        bool written = std::fflush(out) == 0 && !std::ferror(out);
        if (out != stdout) written = std::fclose(out) == 0 && written;
        return written ? kOk : failure(kUsage, "cannot write " + (path.empty() ? std::string("the page") : path));
    }

    static std::string hexText(uint32_t value) {
        char text[12];
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
        return text;
    }

    const Options& options_;
    IParseEngine* engine_;
    bool several_;
    LineWriter out_;
    SummaryTotal total_;
};

#ifdef _WIN32
// Names and messages are UTF-8: a console shows them as such while the host runs, and
// gets its own code page back at the end.
class Utf8Console {
public:
    Utf8Console() : previous_(GetConsoleOutputCP()) { SetConsoleOutputCP(CP_UTF8); }
    ~Utf8Console() {
        if (previous_) SetConsoleOutputCP(previous_);
    }

private:
    UINT previous_;
};
#else
struct Utf8Console {};
#endif

} // namespace

int main(int argc, char** argv) {
    Utf8Console console;
    Options options;
    int status = parseOptions(platform::utf8Arguments(argc, argv), &options);
    if (status >= 0) return status;

    // The engine makes its plug-in directory the current one: paths are made absolute first.
    std::vector<Input> inputs;
    status = collectInputs(options, &inputs);
    if (status >= 0) return status;
    if (!options.pageOutput.empty()) options.pageOutput = platform::absolutePath(options.pageOutput);

    EngineLibrary library;
    std::string error;
    if (!library.load(&error)) return failure(kNoEngine, error);
    IParseEngine* engine = library.createEngine(&error);
    if (!engine) return failure(kNoEngine, error);

    int worst = kOk;
    {
        Session session(options, engine, inputs.size());
        for (const Input& input : inputs) worst = std::max(worst, session.show(input));
        session.finish();
    }
    engine->Release();
    std::fflush(stdout);
    return worst;
}
