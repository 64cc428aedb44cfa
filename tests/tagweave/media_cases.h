// Shared by the tests of the complete plug-in's shape, morph, font, text, sound, video
// and bitmap decoders: tables of tag data opened with the complete profile, the field
// types of chosen items, and the properties every well-formed corpus tag has.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "decode_tag.h"
#include "decoders.h"
#include "file_walk.h"
#include "opened_tag.h"

namespace testing_support {

// Opens `data` as a tag's data at kDataStart of a buffer that begins like a file of
// `version`, with the complete plug-in's decoder of `code`; `count` 0 opens it all.
inline Opened openComplete(uint32_t code, const Bytes& data, uint32_t count = 0, uint8_t version = kFileVersion,
                           size_t failAfter = SIZE_MAX) {
    Bytes buffer(kDataStart + data.size(), 0xEE);
    const uint8_t header[] = {'F', 'W', 'S', version};
    std::copy(std::begin(header), std::end(header), buffer.begin());
    std::copy(data.begin(), data.end(), buffer.begin() + kDataStart);
    uint32_t length = count ? count : static_cast<uint32_t>(data.size());
    RecordingEngine engine(buffer);
    ItemHandle tagData = engine.addTagData(kDataStart, kDataStart + length - 1, code);
    engine.failAfter(failAfter);
    const tagloom::Profile& profile = tagweave::completeProfile();
    tagloom::TagDataHandler decode = profile.decoderOf(code);
    EXPECT_NE(decode, nullptr) << "no decoder for tag " << code;
    if (!decode) return {};
    tagloom::DecodeContext context(&engine, tagloom::itemBudget(length), profile);
    uint32_t next = decode(context, tagData, kDataStart, length);
    return {engine.tree(tagData), next};
}

inline void expectCompleteCases(const std::vector<TagCase>& cases) {
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = openComplete(c.code, c.data, c.count, c.version);
        EXPECT_EQ(opened.items, absolute(c.items));
        EXPECT_EQ(opened.next, kDataStart + c.next);
    }
}

// The items of LINESTYLE2's two flag bytes at `depth`: six over the byte `at`, the
// other three over the next.
inline Items lineStyle2Flags(int depth, int64_t at, const std::vector<std::string>& labels) {
    Items items;
    for (size_t k = 0; k < labels.size(); ++k) {
        int64_t byte = at + (k < 6 ? 0 : 1);
        items.push_back({depth, labels[k], byte, byte});
    }
    return items;
}

// The type and placement an item of a decoded case must carry: the first item with
// the label, in pre-order.
struct TypeCase {
    const char* label;
    uint32_t fieldInfo;
};

inline void expectTypes(const std::vector<Item>& items, const std::vector<TypeCase>& types) {
    for (const TypeCase& t : types) {
        auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.name == t.label; });
        ASSERT_NE(found, items.end()) << t.label;
        EXPECT_EQ(found->fieldInfo, t.fieldInfo) << t.label;
    }
}

// True for the leaves that the shared rectangle and colour readers add: those readers
// are typed apart from this family's decoders.
inline bool fromSharedRecords(const std::string& label) {
    static const char* const prefixes[] = {"Xmin (", "Xmax (", "Ymin (", "Ymax ("};
    for (const char* prefix : prefixes)
        if (label.rfind(prefix, 0) == 0) return true;
    return label == "RGB" || label == "RGBA";
}

// Tags of the corpus that their writer got wrong (the corpus README names them).
inline bool knownWriterFault(const CorpusTag& tag) {
    // A DefineShape2 with RGBA colours, whose styles run past the tag.
    return tag.code == 22 && tag.offset == 62 && tag.file->path.find("fh_shapes_v7_550x400") != std::string::npos;
}

// What every well-formed corpus tag of these codes opens into with the complete
// plug-in: items inside its data, the last of them ending on its last byte, and every
// leaf typed.
inline void expectCorpusTagsDecodeToTheirEnd(const std::set<uint32_t>& codes, size_t atLeast) {
    std::vector<CorpusTag> tags = corpusTagsWithData(codes);
    EXPECT_GE(tags.size(), atLeast);
    for (const CorpusTag& tag : tags) {
        if (knownWriterFault(tag)) continue;
        SCOPED_TRACE(where(tag));
        RecordingEngine engine(tag.file->bytes);
        ItemHandle data = engine.addTagData(tag.dataStart, tag.dataStart + tag.length - 1, tag.code);
        tagloom::decodeTagData(&engine, data, tagweave::completeProfile());
        std::vector<Item> items = engine.tree(data);
        ASSERT_FALSE(items.empty());
        uint32_t last = tag.dataStart + tag.length - 1;
        uint32_t reached = 0;
        for (size_t k = 0; k < items.size(); ++k) {
            const Item& item = items[k];
            EXPECT_LE(tag.dataStart, item.start) << item;
            EXPECT_LE(item.end, last) << item;
            reached = std::max(reached, item.end);
            bool leaf = k + 1 == items.size() || items[k + 1].depth <= item.depth;
            if (leaf && item.start <= item.end && !fromSharedRecords(item.name)) {
                EXPECT_NE(item.fieldInfo, 0u) << "untyped " << item;
            }
        }
        EXPECT_EQ(reached, last);
    }
}

} // namespace testing_support
