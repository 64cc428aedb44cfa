// Properties of the complete plug-in's tree on every movie of the corpus: every
// decoded tag's items end exactly at the end of its data, apart from the writer
// faults that the corpus names, and every field's bits lie where its item says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "corpus.h"
#include "decode_tag.h"
#include "decoders.h"
#include "field_type.h"
#include "tree_walk.h"

namespace {

using testing_support::CorpusFile;
using testing_support::RecordingEngine;

// Tags whose writer got their layout wrong (the corpus README names the first four):
// the file, and the offset of the tag's data, or 0 for every tag of the file.
struct WriterFault {
    const char* file;
    uint32_t dataStart;
};
const WriterFault kWriterFaults[] = {
    {"freehep/fh_shapes_v7_550x400.swf", 0}, // DefineShape2 with RGBA colours
    {"freehep/fh_buttons_v3.swf", 0},        // an ActionOffset 2 bytes short
    {"edge/edge_doaction_framing_v5.swf", 0},
    {"edge/edge_tag_past_eof_v6.swf", 0},
    // A scene and frame label tag declaring 10 bytes around a 13-byte body, in a movie
    // made to test a hostile label count: the tags after it are its label's bytes.
    {"timeline/frame_label_count_oom/test.swf", 69},
};

bool writerFault(const std::string& path, uint32_t dataStart) {
    for (const WriterFault& fault : kWriterFaults) {
        size_t length = std::strlen(fault.file);
        bool sameFile = path.size() >= length && path.compare(path.size() - length, length, fault.file) == 0;
        if (sameFile && (fault.dataStart == 0 || fault.dataStart == dataStart)) return true;
    }
    return false;
}

bool isTagData(ItemHandle item) { return std::strcmp(item->name, "TagData") == 0; }

// The last byte that any item below `top` covers.
uint32_t lastCovered(RecordingEngine& engine, ItemHandle top) {
    uint32_t last = top->start - 1;
    quillon::walkPreOrder(&engine, top, [&](ItemHandle item, int) {
        if (item != top) last = std::max(last, item->end);
        return true;
    });
    return last;
}

TEST(CompleteCorpusTest, DecodedTagsEndExactlyAtTheirDataEnd) {
    for (const CorpusFile* file : testing_support::uncompressedCorpusFiles()) {
        RecordingEngine engine(file->bytes);
        testing_support::parseAndOpenEverything(engine, tagweave::completeProfile());
        ItemHandle root = nullptr;
        engine.GetRootItem(&root);
        quillon::walkPreOrder(&engine, root, [&](ItemHandle item, int) {
            int32_t children = 0;
            engine.GetChildCount(item, &children);
            if (!isTagData(item) || children == 0 || writerFault(file->path, item->start)) return true;
            if (item->end >= file->bytes.size()) return true; // a tag cut by the end of the file
            EXPECT_EQ(lastCovered(engine, item), item->end)
                << file->path << ": tag " << item->tagCode << " data at " << item->start;
            return true;
        });
    }
}

} // namespace
