/*
 * Finds the test corpus of SWF files under the directory QUILLON_CORPUS names, loads each once,
 * and lists the tags of chosen codes found by walking the uncompressed files. corpusFiles reads
 * every ".swf" file on first use and keeps them sorted by path; uncompressedCorpusFiles filters
 * them by signature; corpusTags walks each filtered file's tag stream from just past its header
 * and records matches, descending into sprites.
 */
#include "corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tag_table.h"

#ifndef QUILLON_CORPUS
#error "QUILLON_CORPUS must name the corpus directory"
#endif

namespace testing_support {
namespace {

// Little-endian reads that give 0 when the bytes run past the buffer, so a cut-off file reads as
// zeros rather than out of range.
uint32_t readU16(const Bytes& b, uint64_t at) { return at + 1 < b.size() ? b[at] | b[at + 1] << 8 : 0; }
uint32_t readU32(const Bytes& b, uint64_t at) { return readU16(b, at) | readU16(b, at + 2) << 16; }

// Byte 8's top five bits are the rectangle's field width n; the rectangle takes 5 + 4n bits
// rounded up to whole bytes, and 12 more bytes surround it. For n = 15: (60 + 12) >> 3 = 9, plus
// 12 gives 21. A buffer of 8 bytes or fewer gets 13, the size for n = 0.
uint32_t headerSizeOf(const Bytes& b) { return b.size() > 8 ? ((4 * (b[8] >> 3) + 12) >> 3) + 12 : 13; }

// Walks tags in [offset, end) and stops at the first tag whose header or data would pass `end`, so
// a truncated file yields the tags before the cut. Offsets are 64-bit so offset plus length cannot
// wrap.
void collectTags(const CorpusFile& file, uint64_t offset, uint64_t end, int depth, const std::set<uint32_t>& codes,
                 std::vector<CorpusTag>& found) {
    const Bytes& b = file.bytes;
    while (offset + 2 <= end) {
        uint32_t word = readU16(b, offset);
        uint32_t code = word >> 6, length = word & 0x3F;
        uint64_t data = offset + 2;
        // A length field of 0x3F means a 32-bit length follows in the next four bytes, so the data
        // starts six bytes in instead of two.
        if (length == 0x3F) {
            if (offset + 6 > end) return;
            length = readU32(b, offset + 2);
            data = offset + 6;
        }
        if (data + length > end) return;
        if (codes.count(code))
            found.push_back({&file, code, static_cast<uint32_t>(offset), static_cast<uint32_t>(data), length, depth});
        // A sprite's nested tags start four bytes into its data and are bounded by the sprite's
        // own end, one depth deeper.
        if (code == tagloom::tag::DefineSprite && length >= 4) collectTags(file, data + 4, data + length, depth + 1, codes, found);
        offset = data + length;
    }
}

} // namespace

const std::vector<CorpusFile>& corpusFiles() {
    // Built once on first call; later calls return the same sorted list.
    static const std::vector<CorpusFile> files = [] {
        std::vector<CorpusFile> loaded;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(QUILLON_CORPUS)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".swf") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            loaded.push_back({entry.path().generic_string(),
                              Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
        }
        std::sort(loaded.begin(), loaded.end(),
                  [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
        return loaded;
    }();
    return files;
}

std::vector<const CorpusFile*> uncompressedCorpusFiles() {
    std::vector<const CorpusFile*> files;
    for (const CorpusFile& file : corpusFiles()) {
        const Bytes& b = file.bytes;
        // A file that begins "CWS" or "ZWS" is left out, and so is any other file not starting
        // with 'F', so only files whose tags can be read directly remain.
        bool compressed = b.size() >= 3 && (b[0] == 'C' || b[0] == 'Z') && b[1] == 'W' && b[2] == 'S';
        if (!compressed && b.size() >= 3 && b[0] == 'F') files.push_back(&file);
    }
    return files;
}

std::vector<CorpusTag> corpusTags(const std::set<uint32_t>& codes) {
    std::vector<CorpusTag> found;
    for (const CorpusFile* file : uncompressedCorpusFiles())
        collectTags(*file, headerSizeOf(file->bytes), file->bytes.size(), 0, codes, found);
    return found;
}

} // namespace testing_support
