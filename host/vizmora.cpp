// vizmora: loads the parse engine beside itself, hands it SWF movies (inflating
// compressed ones) and prints their trees, the items at byte offsets, or summaries.
// Every view reads one model of the opened movie (movie_model.h); the options come
// from one table (options.h); every file system access goes through host_files.h.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "arguments.h"
#include "engine_loader.h"
#include "host_files.h"
#include "html_page.h"
#include "line_writer.h"
#include "movie.h"
#include "movie_checks.h"
#include "movie_model.h"
#include "options.h"
#include "platform/platform.h"
#include "progress.h"
#include "summary.h"
#include "tree_output.h"

namespace {

using namespace vizmora;

const char kVersion[] = "vizmora 1.0.0 (Quillon SWF parse engine host)\n";

#ifdef _WIN32
const bool kWindows = true;
#else
const bool kWindows = false;
#endif
const char kPluginDirectory[] = "trellan";

struct Input {
    std::string name; // as given, for messages
    std::string path; // absolute, resolved before the engine changes the current directory
};

int usageError(const std::string& message) {
    std::fprintf(stderr, "vizmora: %s\n(vizmora --help lists the options)\n", message.c_str());
    return kUsage;
}

int failure(int code, const std::string& message) {
    std::fprintf(stderr, "vizmora: %s\n", message.c_str());
    return code;
}

bool hasSwfExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension == ".swf";
}

// Every *.swf file below a directory, in name order so that runs compare. A directory
// that cannot be listed is named and makes the run fail.
int swfFilesBelow(const std::string& name, const std::string& directory, std::vector<Input>* found) {
    std::vector<files::Entry> entries;
    std::string reason;
    if (!files::list(directory, &entries, &reason)) return failure(kUsage, "cannot read " + name + ": " + reason);
    int status = kOk;
    for (const files::Entry& entry : entries) {
        std::string entryName = files::join(name, entry.name), entryPath = files::join(directory, entry.name);
        if (entry.kind == files::Kind::Directory) {
            status = std::max(status, swfFilesBelow(entryName, entryPath, found));
        } else if (hasSwfExtension(entry.name)) {
            // A link to nothing, or a fifo or device that could block the walk, is named.
            if (entry.kind == files::Kind::File)
                found->push_back({entryName, entryPath});
            else if (entry.kind == files::Kind::Missing)
                status = failure(kUsage, "cannot read " + entryName + ": " + files::lastError(entryPath));
            else
                status = failure(kUsage, entryName + " is not a regular file: skipped");
        }
    }
    return status;
}

// The files to show, from the arguments: paths, "-", file:// URLs and directories.
// Returns the worst exit code met; inputs that can be shown are collected anyway.
int collectInputs(const Options& options, std::vector<Input>* inputs) {
    if (options.arguments.empty()) {
        std::string sample = platform::directoryOf(platform::programPath()) + "sample.swf";
        inputs->push_back({sample, sample});
        return kOk;
    }
    int status = kOk;
    for (const std::string& argument : options.arguments) {
        std::string path = argument;
        ArgumentKind kind = argumentKind(argument);
        if (kind == ArgumentKind::RemoteUrl)
            return failure(kUsage, argument + ": vizmora reads local files only and fetches nothing; "
                                              "save the movie and give its path");
        if (kind == ArgumentKind::FileUrl && !fileUrlPath(argument, kWindows, &path))
            return failure(kUsage, argument + ": not a well-formed file:// URL");
        if (path != "-" && files::kindOf(path) == files::Kind::Directory) {
            if (!options.summary) return failure(kUsage, argument + " is a directory; --summary walks directories");
            size_t before = inputs->size();
            status = std::max(status, swfFilesBelow(argument, files::absolute(path), inputs));
            if (inputs->size() == before) status = std::max(status, failure(kUsage, "no *.swf file in " + argument));
            continue;
        }
        inputs->push_back({argument, files::absolute(path)});
    }
    return status;
}

int checkInputCount(const Options& options, size_t count) {
    if (!options.saveInflated.empty() && count != 1) return usageError("--save-inflated takes exactly one input");
    if (options.html && count != 1) return usageError("--html takes exactly one input");
    return -1;
}

std::string hexText(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%08llXh", static_cast<unsigned long long>(value));
    return text;
}

// What a file that is no movie begins with, for the message.
std::string notAMovie(const Movie& movie) {
    if (movie.file.empty()) return movie.name + ": not a SWF movie: the file is empty";
    return movie.name + ": not a SWF movie: it begins with \"" + signatureText(movie.file) +
           "\", not FWS, CWS or ZWS (--type names another file type)";
}

// Why a view shows less than the whole movie, and which option shows more.
std::string shortfallText(const Movie& movie, const Shortfall& shortfall, uint64_t limit) {
    std::string more = "; --max-items " + std::to_string(limit * 2) + " shows more";
    if (shortfall.cut)
        return movie.name + ": the tree stops before the tag at " + hexText(shortfall.firstLeftOut.start) +
               " (code " + std::to_string(shortfall.firstLeftOut.code) + "): its tags would pass --max-items " +
               std::to_string(limit) + more;
    return movie.name + ": " + std::to_string(shortfall.closed) + " deferred items left closed at --max-items " +
           std::to_string(limit) + ", the first in " + shortfall.firstClosedName + " at " +
           hexText(shortfall.firstClosedAt) + more;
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
        if (!options_.typeGiven && swf::signatureOf(movie.file) == swf::Signature::None)
            return failure(kNotSwf, notAMovie(movie));
        bool swf = swf::isSwfFileType(options_.fileType);
        if (swf && !prepareMovie(movie, options_.raw, options_.maxSize, &error)) return failure(kUsage, error);
        if (!options_.saveInflated.empty() &&
            !files::writeAll(options_.saveInflated, movie.parsed().data(), movie.parsed().size(), &error))
            return failure(kUsage, "cannot write " + options_.saveInflated + ": " + error);

        Progress progress(Progress::stderrIsTerminal());
        ModelSettings settings;
        settings.fileType = options_.fileType;
        settings.swf = swf;
        settings.raw = options_.raw;
        settings.itemLimit = options_.maxItems;
        settings.upToEnd = options_.summary;
        MovieModel model(engine_, movie, settings, progress);
        if (!model.parse())
            return failure(kNoPlugin, "no plug-in takes files of type \"" + options_.fileType + "\"");
        bool header = swf && checkHeader(movie, options_.raw);
        if (header && !(options_.raw && movie.compression != Compression::None))
            checkTags(engine_, model.tagList(), model.walk(), movie);
        int status = present(model);
        progress.done();
        out_.flush();
        printWarnings(movie);
        if (model.shortfall().any())
            status = std::max(status, failure(kItemLimit, shortfallText(movie, model.shortfall(), options_.maxItems)));
        return status;
    }

    // The total of a summary; the exit code of the output as a whole.
    int finish() {
        if (options_.summary && !options_.print.json && several_) writeTotalText(out_, total_);
        out_.flush();
        return out_.failed() ? failure(kUsage, "cannot write the output (standard output)") : kOk;
    }

private:
    int present(MovieModel& model) {
        Movie& movie = model.movie();
        if (options_.html) return writePage(model);
        if (options_.summary) {
            MovieSummary summary = summarize(model);
            total_.add(summary);
            if (options_.print.json)
                writeSummaryJson(out_, summary);
            else
                writeSummaryText(out_, summary);
            return kOk;
        }
        if (several_ && options_.print.json) printFileObject(movie, out_);
        if (!options_.print.json) {
            if (several_) {
                out_.put("file: ");
                out_.put(movie.name);
                out_.put('\n');
            }
            printNotes(movie, out_);
        }
        int status = kOk;
        if (options_.offsets.empty()) printTree(model, options_.print, out_);
        for (uint32_t offset : options_.offsets) {
            if (offset < movie.parsed().size() && offset >= model.walk().shownSize) {
                out_.flush();
                status = std::max(status, failure(kItemLimit, movie.name + ": offset " + std::to_string(offset) +
                                                                   " lies past the tags that --max-items " +
                                                                   std::to_string(options_.maxItems) + " lets the tree hold"));
                continue;
            }
            if (printItemsAt(model, offset, options_.print, out_)) continue;
            out_.flush();
            status = failure(kOffsetOutside, movie.name + ": offset " + std::to_string(offset) + " (0x" +
                                                 hexText(offset) + ") is outside the movie, which has " +
                                                 std::to_string(movie.parsed().size()) + " bytes");
        }
        if (options_.print.json) printClosingObjects(movie, several_, out_);
        return status;
    }

    int writePage(MovieModel& model) {
        PageTree tree = openPageTree(engine_, options_.maxItems, [&model](ItemHandle item) { model.open(item, false); });
        noteClosedRows(tree, model);
        const Movie& movie = model.movie();
        PageInput page;
        page.fileName = movie.name;
        page.bytes = movie.parsed().data();
        page.size = model.walk().shownSize;
        page.notes = movie.notes;
        page.warnings = movie.warnings;
        const std::string& path = options_.pageOutput;
        std::string reason = "the output is closed";
        std::FILE* out = path.empty() ? stdout : files::openForWriting(path, &reason);
        std::string shownPath = path.empty() ? std::string("the page (standard output)") : path;
        if (!out) return failure(kUsage, "cannot write " + shownPath + ": " + reason);
#ifdef _WIN32
        if (out == stdout) _setmode(_fileno(stdout), _O_BINARY); // the page is the same bytes on every system
#endif
        writeHtmlPage(tree, page, out);
        bool written = std::fflush(out) == 0 && !std::ferror(out);
        if (out != stdout) written = std::fclose(out) == 0 && written;
        return written ? kOk : failure(kUsage, "cannot write " + shownPath);
    }

    // The page's rows of deferred items left closed, named by the first one's tag.
    static void noteClosedRows(const PageTree& tree, MovieModel& model) {
        for (size_t i = 0; i < tree.items() && tree.unopened; ++i) {
            if (!isClosedRow(tree, i)) continue;
            size_t tag = i;
            while (tag > 0 && tree.depthFlags[tag] >> 2 >= tree.depthFlags[i] >> 2) --tag;
            std::string name;
            for (const auto& [label, id] : tree.labelIndex)
                if (id == tree.labelIds[tag]) name = label;
            model.noteClosed(tree.unopened, tree.starts[tag], name);
            return;
        }
    }

    const Options& options_;
    IParseEngine* engine_;
    bool several_;
    LineWriter out_;
    SummaryTotal total_;
};

// Loads the engine library beside the program and makes an engine; null with the
// exit code's message printed. The library stays loaded for the life of the process.
IParseEngine* loadEngine() {
    static EngineLibrary library;
    std::string error;
    if (!library.load(&error)) {
        failure(kNoEngine, error);
        return nullptr;
    }
    std::string directory = platform::directoryOf(platform::programPath());
    if (files::kindOf(directory + kPluginDirectory) != files::Kind::Directory) {
        failure(kNoEngine, "the plug-in directory " + directory + kPluginDirectory + " is missing");
        return nullptr;
    }
    IParseEngine* engine = library.createEngine(&error);
    if (!engine) failure(kNoEngine, error);
    return engine;
}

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
// Elsewhere the console takes the bytes as they are.
struct Utf8Console {
    Utf8Console() {}
};
#endif

} // namespace

int main(int argc, char** argv) {
    Utf8Console console;
    Options options;
    std::string error;
    if (!parseOptions(platform::utf8Arguments(argc, argv), &options, &error)) return usageError(error);
    if (options.help) return std::fputs(helpText().c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? kOk : kUsage;
    if (options.version) return std::fputs(kVersion, stdout) >= 0 && std::fflush(stdout) == 0 ? kOk : kUsage;

    // The engine makes its plug-in directory the current one: every path is resolved first.
    std::vector<Input> inputs;
    int worst = collectInputs(options, &inputs);
    if (worst != kOk && inputs.empty()) return worst;
    int counted = checkInputCount(options, inputs.size());
    if (counted >= 0) return counted;
    if (!options.pageOutput.empty()) options.pageOutput = files::absolute(options.pageOutput);
    if (!options.saveInflated.empty()) options.saveInflated = files::absolute(options.saveInflated);

    IParseEngine* engine = loadEngine();
    if (!engine) return kNoEngine;
    {
        Session session(options, engine, inputs.size());
        for (const Input& input : inputs) worst = std::max(worst, session.show(input));
        worst = std::max(worst, session.finish());
    }
    engine->Release();
    return worst;
}
