// Opening one tag's data with the complete plug-in's decoders, for the tables of the
// display, control, button and filter tests: the cases, their expected items and
// field types, and the corpus property that a well-formed tag's items end at its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode_tag.h"
#include "decoders.h"
#include "file_walk.h"
#include "opened_tag.h"

namespace weave_cases {

using testing_support::Bytes;
using testing_support::Expected;
using testing_support::Item;
using testing_support::Items;
using testing_support::kDataStart;
using testing_support::Opened; // the items below "TagData" and what the decoder returned

// Places `data` at kDataStart of a buffer that begins like a file of `version` and
// opens its first `count` bytes (all of them when 0) as the complete plug-in would.
inline Opened openComplete(uint32_t code, const Bytes& data, uint8_t version = 10, uint32_t count = 0) {
    Bytes buffer(kDataStart + data.size(), 0xEE);
    const uint8_t header[] = {'F', 'W', 'S', version};
    std::copy(std::begin(header), std::end(header), buffer.begin());
    std::copy(data.begin(), data.end(), buffer.begin() + kDataStart);
    testing_support::RecordingEngine engine(buffer);
    uint32_t length = count ? count : static_cast<uint32_t>(data.size());
    ItemHandle item = engine.addTagData(kDataStart, kDataStart + length - 1, code);
    uint32_t next = tagloom::decodeTagData(&engine, item, tagweave::completeProfile());
    return {engine.tree(item), next};
}

// One row of a table: the tag's data, the items it opens into and the offset the
// decoder returns, relative to the first data byte.
struct Case {
    const char* name;
    uint32_t code;
    Bytes data;
    Items items;
    int64_t next;
    uint8_t version = 10;
    uint32_t count = 0; // the tag's length when the data runs on past it
};

inline void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = openComplete(c.code, c.data, c.version, c.count);
        EXPECT_EQ(opened.items, testing_support::absolute(c.items));
        EXPECT_EQ(opened.next, kDataStart + c.next);
    }
}

// The field type and placement of the first item with each label.
struct TypedField {
    std::string name;
    uint32_t fieldInfo;
};

inline void expectTypes(const std::vector<Item>& items, const std::vector<TypedField>& fields) {
    for (const TypedField& field : fields) {
        std::vector<Item> found = testing_support::itemsNamed(items, field.name);
        ASSERT_FALSE(found.empty()) << field.name;
        EXPECT_EQ(found[0].fieldInfo, field.fieldInfo) << field.name;
    }
}

inline constexpr uint32_t bytesOf(uint32_t type) { return PARSE_FIELD_BYTES_OF(type); }
inline constexpr uint32_t bitsOf(int first, int count) { return PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, first, count); }

// Opens a corpus tag with the complete plug-in as the file walk would.
inline std::vector<Item> openCompleteCorpusTag(const testing_support::CorpusTag& tag) {
    testing_support::RecordingEngine engine(tag.file->bytes);
    ItemHandle item = testing_support::openTag(engine, tag.code, tag.dataStart, tag.length, tagweave::completeProfile());
    return engine.tree(item);
}

// Every item inside the tag's data, and the last one ending at its last byte.
inline void expectItemsEndWithTheData(const testing_support::CorpusTag& tag, const std::vector<Item>& items) {
    testing_support::expectItemsInsideTheData(tag, items);
    uint32_t last = 0;
    for (const Item& item : items) last = std::max(last, item.end);
    EXPECT_EQ(last, tag.dataStart + tag.length - 1);
}

} // namespace weave_cases
