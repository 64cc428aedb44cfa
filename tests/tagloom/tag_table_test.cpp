// Properties that every decoder of the tag table has: a failed AddItem leaves the start
// of the full tree, and the tags of real files keep their items within their data.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "opened_tag.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {

// The codes whose rows decode their data.
std::vector<uint32_t> decodedCodes() {
    std::vector<uint32_t> codes;
    for (const tagloom::TagTableEntry* row = tagloom::tagTableBegin(); row != tagloom::tagTableEnd(); ++row)
        if (row->handler != tagloom::doNothing) codes.push_back(row->code);
    return codes;
}

struct Sample {
    std::string name;
    uint32_t code;
    Bytes buffer;
    uint32_t start;
    uint32_t count;
};

// Hand-made tags that reach the groups closed after their children, and for every other
// decoder the shortest tag of at least 16 bytes (or the longest there is) in the corpus.
std::vector<Sample> samples() {
    const Bytes kNoStyles{0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes kButtonRecord{0x0F, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00};
    std::vector<Sample> all = {
        {"PlaceObject2 with every field and clip actions in a version 6 file", tag::PlaceObject2,
         join({{'F', 'W', 'S', 6, 0, 0, 0, 0},
               {0xFE, 0x01, 0x00, 0x02, 0x00, 0x0A, 0x3E, 0x80, 0x00, 0x03, 0x00, 'n', 0x00, 0x04, 0x00},
               Bytes(6, 0)}),
         8, 21},
        {"Push values and a function with parameters", tag::DoAction,
         join({{0x96, 0x05, 0x00, 0x00, 'A', 0x00, 0x05, 0x01},
               {0x9B, 0x0B, 0x00, 'f', 0x00, 0x02, 0x00, 'x', 0x00, 'y', 'z', 0x00, 0x01, 0x00, 0x07}}),
         0, 23},
        {"two button records", tag::DefineButton2,
         join({{0x01, 0x00, 0x00, 0x00, 0x00}, kButtonRecord, kButtonRecord, {0x00}}), 0, 20},
        {"a shape with new styles", tag::DefineShape,
         join({kNoStyles, {0b0'10000'00, 0x01, 0x10, 0x00, 0x01, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00},
               BitWriter().bits(0b1'00000, 6).bits(0, 8).bits(0, 6).bytes()}),
         0, 0},
        {"a font of two glyphs", tag::DefineFont, {0x01, 0x00, 0x04, 0x00, 0x06, 0x00, 0x10, 0x00, 0x10, 0x00, 0x00},
         0, 11},
        {"a text record with every field", tag::DefineText,
         {0x01, 0x00, 0x00, 0x00, 0x08, 0x08, 0x8F, 0x02, 0x00, 0xFF, 0x00, 0x00, 0x0A, 0x00, 0x14, 0x00, 0xF0, 0x00,
          0x02, 0x00, 0x05, 0x01, 0x06, 0x00},
         0, 24},
        {"font information with two codes", tag::DefineFontInfo2,
         {0x03, 0x00, 0x04, 'A', 'r', 'i', 'l', 0x01, 0x00, 0x41, 0x00, 0x42, 0x00}, 0, 13},
    };
    for (Sample& sample : all)
        if (sample.count == 0) sample.count = static_cast<uint32_t>(sample.buffer.size());
    std::map<uint32_t, CorpusTag> chosen;
    std::vector<uint32_t> codes = decodedCodes();
    for (const CorpusTag& tag : corpusTagsWithData(std::set<uint32_t>(codes.begin(), codes.end()))) {
        auto found = chosen.find(tag.code);
        bool better = found == chosen.end() ||
                      (tag.length >= 16 ? found->second.length < 16 || tag.length < found->second.length
                                        : found->second.length < 16 && tag.length > found->second.length);
        if (better) chosen[tag.code] = tag;
    }
    for (uint32_t code : codes) {
        auto found = chosen.find(code);
        if (found == chosen.end()) {
            ADD_FAILURE() << "no corpus tag with code " << code;
            continue;
        }
        const CorpusTag& tag = found->second;
        all.push_back({where(tag), code, tag.file->bytes, tag.dataStart, tag.length});
    }
    return all;
}

// When AddItem fails part way, the decode adds nothing more: what is there is the
// beginning of the full tree, and nothing hangs under a missing handle. (A group whose
// children were cut off keeps its provisional end, so ends are not compared.)
TEST(TagTable, AFailedAddItemLeavesThePrefixOfTheTreeInEveryDecoder) {
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        std::vector<Item> full = openData(sample.code, sample.buffer, sample.start, sample.count).items;
        ASSERT_FALSE(full.empty());
        for (size_t allowed = 0; allowed < full.size(); ++allowed) {
            std::vector<Item> items = openData(sample.code, sample.buffer, sample.start, sample.count, allowed).items;
            ASSERT_EQ(items.size(), allowed);
            for (size_t i = 0; i < allowed; ++i)
                EXPECT_EQ(std::tie(items[i].depth, items[i].name, items[i].start),
                          std::tie(full[i].depth, full[i].name, full[i].start))
                    << "failing after " << allowed;
        }
    }
}

// Real files: every tag that a decoder opens keeps its items within its data (an empty
// item, such as the data of a zero-length action, may sit just after it), apart from
// the places the corpus names as its writers' faults or made so on purpose.
TEST(TagTableInTheCorpus, EveryDecodedTagKeepsItsItemsInsideItsData) {
    auto knownFault = [](const CorpusTag& tag) {
        const std::string& path = tag.file->path;
        return (path.find("/freehep/fh_shapes_v7_550x400.swf") != std::string::npos && tag.dataStart == 68) ||
               path.find("/edge/") != std::string::npos;
    };
    std::vector<uint32_t> codes = decodedCodes();
    std::map<uint32_t, size_t> opened;
    for (const CorpusTag& tag : corpusTagsWithData(std::set<uint32_t>(codes.begin(), codes.end()))) {
        if (knownFault(tag)) continue;
        SCOPED_TRACE(where(tag));
        uint32_t last = tag.dataStart + tag.length - 1;
        for (const Item& item : openCorpusTag(tag).items) {
            EXPECT_LE(tag.dataStart, item.start) << item;
            EXPECT_LE(item.end, last) << item;
        }
        ++opened[tag.code];
    }
    for (uint32_t code : codes) EXPECT_GT(opened[code], 0u) << "no corpus tag with code " << code;
}

} // namespace
