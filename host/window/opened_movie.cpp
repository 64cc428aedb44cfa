#include "opened_movie.h"

#include <algorithm>
#include <cctype>

#include "engine_tree.h"
#include "movie_checks.h"
#include "options.h"

namespace vizmora {
namespace {

bool containsIgnoringCase(const char* label, const std::string& text) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    std::string haystack(label);
    auto found = std::search(haystack.begin(), haystack.end(), text.begin(), text.end(),
                             [&lower](char a, char b) { return lower(a) == lower(b); });
    return found != haystack.end();
}

} // namespace

bool OpenedMovie::open(const std::string& path, const std::string& name, uint64_t maxSize, std::string* error) {
    close();
    movie_.name = name;
    if (!readInput(path, name, maxSize, &movie_.file, error) || !prepareMovie(movie_, false, maxSize, error)) {
        close();
        return false;
    }
    // The command-line host shows any file; the window says when it is no movie.
    if (!checkHeader(movie_, false)) {
        *error = name + " is not a SWF movie: " + (movie_.warnings.empty() ? "" : movie_.warnings.back().text);
        close();
        return false;
    }
    ModelSettings settings;
    settings.fileType = kDefaultFileType;
    settings.itemLimit = kDefaultMaxItems;
    model_.reset(new MovieModel(engine_, movie_, settings, progress_));
    engine_->SetFilePath(path.c_str()); // a path too long for the engine is not needed
    if (!model_->parse()) {
        *error = "no plug-in takes SWF movies";
        close();
        return false;
    }
    checkTags(engine_, model_->tagList(), model_->walk(), movie_);
    return true;
}

// The engine keeps the buffer's address and items over it until its next Parse, so
// it parses an empty buffer before the movie's bytes go.
void OpenedMovie::close() {
    model_.reset();
    engine_->SetData(nullptr, 0);
    engine_->Parse();
    movie_ = Movie();
}

ItemHandle OpenedMovie::root() const { return isOpen() ? model_->root() : nullptr; }

ItemHandle OpenedMovie::tagList() const { return isOpen() ? model_->tagList() : nullptr; }

void OpenedMovie::openItem(ItemHandle item) {
    if (model_ && item) model_->open(item, false);
}

ItemHandle OpenedMovie::itemAt(uint32_t offset) {
    if (!model_ || offset >= movie_.parsed().size()) return nullptr;
    return model_->itemAtInPlace(offset);
}

ItemHandle OpenedMovie::findLabel(const std::string& text, ItemHandle after) {
    if (!model_ || text.empty()) return nullptr;
    ItemHandle first = nullptr, next = nullptr;
    bool passed = after == nullptr;
    walkPreOrder(engine_, model_->root(), [&](ItemHandle item, int) {
        if (next) return false; // found: the rest of the walk only unwinds
        model_->open(item, false);
        if (containsIgnoringCase(item->name, text)) {
            if (!first) first = item;
            if (passed) next = item;
        }
        if (item == after) passed = true;
        return true;
    });
    return next ? next : first;
}

std::string lastComponent(const std::string& pathOrUrl) {
    std::string path = pathOrUrl.substr(0, pathOrUrl.find_first_of("?#"));
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace vizmora
