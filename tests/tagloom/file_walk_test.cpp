// The header, the tag walk, the tag table, the sprite's nested walk and the plug-in's
// entry points, through the recording engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "decode_tag.h"
#include "exports.h"
#include "file_walk.h"
#include "recording_engine.h"
#include "swf_builder.h"
#include "tag_table.h"

using namespace testing_support;
namespace tag = tagloom::tag;

// Declares the plug-in's exported entry points so these tests can call them directly.
QUILLON_EXPORT int32_t GetFileTypeString(char* buffer, int32_t capacity);
QUILLON_EXPORT uint32_t ParseFile(IParseEngine* engine);
QUILLON_EXPORT uint32_t ParseTagDatas(ItemHandle item);

namespace {

// The items of a whole file as the walk builds them; depth 0 is "Whole File".
std::vector<Item> walk(const Bytes& file, uint32_t* result = nullptr) {
    // Each call gets a fresh engine, so rows from earlier walks never mix in. result receives what
    // parseFile returns, which the tests compare with the file size or with a declared end.
    RecordingEngine engine(file);
    uint32_t end = tagloom::parseFile(&engine);
    if (result) *result = end;
    return engine.tree();
}

// The items below "Tags", with the tags at depth 1.
std::vector<Item> tagItems(const Bytes& file) {
    // Returns an empty list when no Tags row exists, as for a compressed file. Depths are rebased
    // by subtracting the depth of the Tags row, and the copy stops at the first row that is not
    // deeper than Tags.
    std::vector<Item> items = walk(file), below;
    auto tags = std::find_if(items.begin(), items.end(), [](const Item& i) { return i.name == "Tags"; });
    if (tags == items.end()) return below;
    for (auto it = tags + 1; it != items.end() && it->depth > tags->depth; ++it)
        below.push_back({it->depth - tags->depth, it->name, it->start, it->end});
    return below;
}

Bytes withBody(Bytes signature, size_t size) {
    // resize pads with zeros up to size, or cuts the signature when it is longer than size.
    signature.resize(size, 0);
    return signature;
}

TEST(Header, ACompressedFileShowsItsHeaderAndOneBlockOfCompressedTags) {
    uint32_t end = 0;
    // The header holds signature CWS, version 10 and FileLength 108, little-endian. Everything
    // after its 8 bytes becomes one Compressed Tags row at 8..107, and parseFile returns 108, the
    // file size.
    EXPECT_EQ(walk(withBody({'C', 'W', 'S', 10, 108, 0, 0, 0}, 108), &end),
              (std::vector<Item>{{0, "Whole File", 0, 107},
                                 {1, "Header", 0, 7},
                                 {2, "Signature", 0, 2},
                                 {2, "Version", 3, 3},
                                 {2, "FileLength", 4, 7},
                                 {1, "Compressed Tags", 8, 107}}));
    EXPECT_EQ(end, 108u);
    // lastFileWasCompressed reports on the most recent parseFile call, so it is checked right
    // after the walk.
    EXPECT_TRUE(tagloom::lastFileWasCompressed());

    // With nothing after the 8 header bytes, no Compressed Tags row is added and the walk returns
    // 8.
    EXPECT_EQ(walk(withBody({'C', 'W', 'S', 10}, 8), &end).back(), (Item{2, "FileLength", 4, 7}));
    EXPECT_EQ(end, 8u);
}

TEST(Header, TheFrameRectangleSizesTheHeader) {
    uint32_t end = 0;
    Bytes file = movie({shortTag(tag::ShowFrame), shortTag(tag::End)});
    // Nbits 15 gives 5 + 4 * 15 = 65 bits, which is nine bytes at 8..16. FrameRate and FrameCount
    // take two bytes each, so Tags start at 21. In the short form, TagID and TagLength share the
    // same two header bytes.
    EXPECT_EQ(walk(file, &end),
              (std::vector<Item>{{0, "Whole File", 0, 24},
                                 {1, "Header", 0, 20},
                                 {2, "Signature", 0, 2},
                                 {2, "Version", 3, 3},
                                 {2, "FileLength", 4, 7},
                                 {2, "FrameSize", 8, 16},
                                 {3, "Rectangle", 8, 16},
                                 {4, "Nbits (15)", 8, 8},
                                 {4, "Xmin (0=0.00 * 20 twips)", 8, 10},
                                 {4, "Xmax (11000=550.00 * 20 twips)", 10, 12},
                                 {4, "Ymin (0=0.00 * 20 twips)", 12, 14},
                                 {4, "Ymax (8000=400.00 * 20 twips)", 14, 16},
                                 {2, "FrameRate", 17, 18},
                                 {2, "FrameCount", 19, 20},
                                 {1, "Tags", 21, 24},
                                 {2, "tagShowFrame", 21, 22},
                                 {3, "TagID(0X1)", 21, 22},
                                 {3, "TagLength", 21, 22},
                                 {2, "tagEnd", 23, 24},
                                 {3, "TagID(0X0)", 23, 24},
                                 {3, "TagLength", 23, 24}}));
    EXPECT_EQ(end, 25u); // past the last tag: the builder pads nothing after End
    EXPECT_FALSE(tagloom::lastFileWasCompressed());
}

// headerSize reads only byte 8. Its top five bits are Nbits, and the rectangle takes 5 + 4 * Nbits
// bits rounded up to whole bytes. To that are added 8 signature bytes and 4 rate and count bytes.
// 0x18 gives Nbits 3, 17 bits, 3 bytes and a size of 15. 0xF8 gives Nbits 31, 129 bits, 17 bytes
// and 29. 0x07 shares the 13 of 0x00 because its low three bits are not part of Nbits.
TEST(Header, HeaderSizeFollowsTheRectangleBitCount) {
    struct {
        uint8_t byte8;
        uint32_t size;
    } cases[] = {{0x00, 13}, {0x07, 13}, {0x08, 14}, {0x18, 15}, {0x78, 21}, {0x7F, 21}, {0xF8, 29}};
    for (const auto& c : cases) {
        Bytes file = withBody({'F', 'W', 'S', 6}, 9);
        file[8] = c.byte8;
        tagloom::ByteReader bytes(file.data(), static_cast<uint32_t>(file.size()));
        EXPECT_EQ(tagloom::headerSize(bytes), c.size) << int(c.byte8);
    }
}

TEST(TagWalk, ShortAndLongHeadersGiveTheirItems) {
    // P is the offset at which movie() places the first tag, after the 21-byte header seen in the
    // frame rectangle test.
    const uint32_t P = 21;
    // A header word is little-endian, with the code in its top ten bits and the length in its low
    // six. 0x0403 gives code 16 and length 3, so the data is at P+2..P+4. A length of 0x3F (word
    // 0x027F) switches to a four-byte length at P+2..P+5, with the data after it. Code 16 has no
    // table row, so it is named in hex as UnknowTag(10).
    struct Case {
        const char* name;
        Bytes tag;
        std::vector<Item> items;
    } cases[] = {
        {"show frame", {0x40, 0x00},
         {{1, "tagShowFrame", P, P + 1}, {2, "TagID(0X1)", P, P + 1}, {2, "TagLength", P, P + 1}}},
        {"unknown code 16 with data", {0x03, 0x04, 1, 2, 3},
         {{1, "UnknowTag(10)", P, P + 4},
          {2, "TagID(0X10)", P, P + 1},
          {2, "TagLength", P, P + 1},
          {2, "TagData", P + 2, P + 4}}},
        {"long form", {0x7F, 0x02, 4, 0, 0, 0, 1, 2, 3, 4},
         {{1, "tagSetBackgroundColor", P, P + 9},
          {2, "TagID(0X9)", P, P + 1},
          {2, "TagLength", P + 2, P + 5},
          {2, "TagData", P + 6, P + 9}}},
        {"long form of length 0", {0x3F, 0x00, 0, 0, 0, 0},
         {{1, "tagEnd", P, P + 5}, {2, "TagID(0X0)", P, P + 1}, {2, "TagLength", P + 2, P + 5}}},
        {"highest code", longTag(tag::DefineBitsPtr, {9}),
         {{1, "tagDefineBitsPtr", P, P + 6},
          {2, "TagID(0X3FF)", P, P + 1},
          {2, "TagLength", P + 2, P + 5},
          {2, "TagData", P + 6, P + 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tagItems(movie({c.tag})), c.items);
    }
}

TEST(TagWalk, DataIsDeferredWithItsTagCodeAndTheWalkGoesOnAfterEnd) {
    Bytes file = movie({shortTag(tag::End), shortTag(16, {1, 2, 3}), shortTag(tag::ShowFrame)});
    RecordingEngine engine(file);
    tagloom::parseFile(&engine);
    std::vector<Item> tags = tagItems(file);
    // End comes first, yet the tags after it are still walked: 3 rows for End, 4 for the unknown
    // tag with its data and 3 for ShowFrame make 10 in all.
    ASSERT_EQ(tags.size(), 10u);
    EXPECT_EQ(tags[0].name, "tagEnd");
    EXPECT_EQ(tags[3].name, "UnknowTag(10)");
    EXPECT_EQ(tags[7].name, "tagShowFrame");

    ItemHandle data = nullptr;
    // End takes 21..22 and the unknown tag's header takes 23..24, so offset 25 is the first byte
    // of its data.
    engine.FindItemAt(25, &data);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->name, "TagData");
    // The walk only marks the data as deferred and records its tag code; decoding waits for
    // decodeTagData.
    EXPECT_EQ(data->deferred, 1u);
    EXPECT_EQ(data->tagCode, 16u);
    size_t before = engine.itemCount();
    tagloom::decodeTagData(&engine, data); // a code without a row opens into nothing
    EXPECT_EQ(engine.itemCount(), before);
}

TEST(TagTable, NamesEveryRowAndOnlyThoseCodes) {
    struct {
        uint32_t code;
        const char* name;
    } rows[] = {{0, "tagEnd"},           {2, "tagDefineShape"},       {39, "tagDefineSprite"},
                {60, "stagDefineVideoStream"}, {61, "stagVideoFrame"}, {62, "stagDefineFontInfo2"},
                {64, "tagEnableDebugger2"}, {1023, "tagDefineBitsPtr"}};
    for (const auto& row : rows) {
        const tagloom::TagTableEntry* entry = tagloom::lookupTag(row.code);
        ASSERT_NE(entry, nullptr) << row.code;
        EXPECT_STREQ(entry->name, row.name);
    }
    int named = 0;
    // Every code of the ten-bit range 0..1023 is probed, and exactly 58 of them have rows.
    for (uint32_t code = 0; code < 1024; ++code) named += tagloom::lookupTag(code) != nullptr;
    EXPECT_EQ(named, 58);
    for (uint32_t code : {16u, 27u, 30u, 44u, 53u, 54u, 55u, 63u, 65u, 1022u, 1024u})
        EXPECT_EQ(tagloom::lookupTag(code), nullptr) << code;
}

TEST(Sprite, NestedTagsAreDecodedAtOnceAndNeverDeferred) {
    const uint32_t at = 10;
    // Sprite id 7, frame count 1, then ShowFrame and End: eight bytes placed at offset 10.
    Bytes body = join({{7, 0, 1, 0}, shortTag(tag::ShowFrame), shortTag(tag::End)});
    RecordingEngine engine(join({Bytes(at, 0), body}));
    ItemHandle data = engine.addTagData(at, at + 7, tag::DefineSprite);
    // decodeTagData returns one past the data's last byte, here 18.
    EXPECT_EQ(tagloom::decodeTagData(&engine, data), at + 8);
    EXPECT_EQ(engine.tree(data), (std::vector<Item>{{1, "Character ID of sprite", at, at + 1},
                                                    {1, "Number of frames in sprite", at + 2, at + 3},
                                                    {1, "Tags in sprite", at + 4, at + 7},
                                                    {2, "tagShowFrame", at + 4, at + 5},
                                                    {3, "TagID(0X1)", at + 4, at + 5},
                                                    {3, "TagLength", at + 4, at + 5},
                                                    {2, "tagEnd", at + 6, at + 7},
                                                    {3, "TagID(0X0)", at + 6, at + 7},
                                                    {3, "TagLength", at + 6, at + 7}}));

    // A sprite of four bytes has no nested tags and an empty tag list.
    engine.setBytes(join({Bytes(at, 0), {7, 0, 1, 0}}));
    // With only the id and the frame count, Tags in sprite spans at+4..at+3, which is empty, and
    // decoding returns at+4.
    data = engine.addTagData(at, at + 3, tag::DefineSprite);
    EXPECT_EQ(tagloom::decodeTagData(&engine, data), at + 4);
    EXPECT_EQ(engine.tree(data).back(), (Item{1, "Tags in sprite", at + 4, at + 3}));
}

TEST(Sprite, NestedDataIsOpenedWithItsOwnRangeAndNotDeferred) {
    // The outer body is laid out as its header at 0..3, the inner sprite's short tag header at
    // 4..5 with six data bytes at 6..11, then code 16's header at 12..13 and its one data byte at
    // 14.
    Bytes inner = join({{2, 0, 1, 0}, shortTag(tag::ShowFrame)});
    Bytes body = join({{1, 0, 1, 0}, shortTag(tag::DefineSprite, inner), shortTag(16, {5})});
    RecordingEngine engine(body);
    ItemHandle data = engine.addTagData(0, static_cast<uint32_t>(body.size() - 1), tag::DefineSprite);
    tagloom::decodeTagData(&engine, data);
    std::vector<Item> items = engine.tree(data);
    std::vector<Item> nested = itemsNamed(items, "TagData");
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0], (Item{3, "TagData", 6, 11}));  // the inner sprite's data
    EXPECT_EQ(nested[1], (Item{3, "TagData", 14, 14})); // unknown code: items, no decoding
    // A Character ID of sprite row at depth 4 over 6..7 shows that the inner sprite's data was
    // decoded within the outer decode.
    EXPECT_EQ(itemsNamed(items, "Character ID of sprite").back(), (Item{4, "Character ID of sprite", 6, 7}));
    // childrenOf(data)[2] is Tags in sprite, after the id and frame count rows, and every field of
    // each nested tag must have deferred set to 0.
    for (ItemHandle tag : engine.childrenOf(engine.childrenOf(data)[2])) {
        for (ItemHandle field : engine.childrenOf(tag)) EXPECT_EQ(field->deferred, 0u);
    }
}

TEST(EntryPoints, DeclareSwfAndOpenItemsWithTheEngineOfTheLastParse) {
    char buffer[260];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // The returned 4 counts the three letters and the terminating zero written into the buffer.
    EXPECT_EQ(GetFileTypeString(buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "swf");

    Bytes file = movie({shortTag(tag::DefineSprite, join({{1, 0, 1, 0}, shortTag(tag::ShowFrame)}))});
    RecordingEngine first(file), second(file);
    EXPECT_EQ(ParseFile(&first), file.size());
    // second is the engine of the last parse, so ParseTagDatas below must add its rows to second
    // and leave first unchanged.
    EXPECT_EQ(ParseFile(&second), file.size());
    ItemHandle data = nullptr;
    second.FindItemAt(static_cast<uint32_t>(file.size() - 1), &data);
    ASSERT_NE(data, nullptr);
    size_t firstItems = first.itemCount();
    EXPECT_EQ(ParseTagDatas(data), file.size());
    EXPECT_EQ(first.itemCount(), firstItems);
    // The sprite's data begins at 23, after the 21-byte header and its two-byte tag header.
    EXPECT_EQ(second.tree(data).front(), (Item{1, "Character ID of sprite", 23, 24}));
    // A null item opens nothing and returns 0.
    EXPECT_EQ(ParseTagDatas(nullptr), 0u);
}

// Malformed files: each has a defined outcome, inside the buffer.
TEST(Malformed, EveryBrokenFileHasADefinedTree) {
    // Reads past the end give zeros, so an empty file still yields a 13-byte header with Nbits 0
    // and a result of 13. A lone 0x40 reads as a ShowFrame header, giving 23. 0x7F 0x02 0x04 gives
    // code 9 with a long length of 4 and data at 27..30. Declared lengths are kept: 1000 puts the
    // data end at 1026 and the result at 1027. For 0xFFFFFFFF, whose end would wrap, the end is
    // held at 0xFFFFFFFF and no row follows the tag.
    struct Case {
        const char* name;
        Bytes file;
        uint32_t result;
        std::vector<Item> tail; // the last items of the tree
    } cases[] = {
        {"empty file", {}, 13, {{2, "FrameRate", 9, 10}, {2, "FrameCount", 11, 12}}},
        {"shorter than 9 bytes", {'F', 'W', 'S', 6, 0, 0},
         13,
         {{4, "Ymax (0=0.00 * 20 twips)", 8, 8}, {2, "FrameRate", 9, 10}, {2, "FrameCount", 11, 12}}},
        {"tag header cut off after one byte", join({movie({}), {0x40}}),
         23,
         {{1, "Tags", 21, 21}, {2, "tagShowFrame", 21, 22}, {3, "TagID(0X1)", 21, 22}, {3, "TagLength", 21, 22}}},
        {"long header cut off in its length", join({movie({}), {0x7F, 0x02, 0x04}}),
         31,
         {{3, "TagLength", 23, 26}, {3, "TagData", 27, 30}}},
        {"data running past the end", join({movie({}), longTagDeclaring(tag::DefineSprite, 1000, {1, 0})}),
         1027,
         {{2, "tagDefineSprite", 21, 1026}, {3, "TagID(0X27)", 21, 22}, {3, "TagLength", 23, 26}, {3, "TagData", 27, 1026}}},
        {"length wrapping the offsets", join({movie({}), longTagDeclaring(tag::SetBackgroundColor, 0xFFFFFFFF, {1, 2, 3}), shortTag(tag::ShowFrame)}),
         0xFFFFFFFF,
         {{2, "tagSetBackgroundColor", 21, 0xFFFFFFFF},
          {3, "TagID(0X9)", 21, 22},
          {3, "TagLength", 23, 26},
          {3, "TagData", 27, 0xFFFFFFFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t result = 0;
        std::vector<Item> items = walk(c.file, &result);
        EXPECT_EQ(result, c.result);
        ASSERT_GE(items.size(), c.tail.size());
        EXPECT_EQ(std::vector<Item>(items.end() - c.tail.size(), items.end()), c.tail);
        // An empty file's whole range is empty: its end is one below its start.
        EXPECT_EQ(items.front(), (Item{0, "Whole File", 0, static_cast<uint32_t>(c.file.size() - 1)}));
    }
}

TEST(Malformed, OpeningDataThatRunsPastTheEndStopsAtTheEnd) {
    // The sprite declares 0xFFFFFFF0 bytes, but its body is only an id, a frame count, ShowFrame
    // and a lone 0x7F at 33, the buffer's last byte.
    Bytes file = join({movie({}), longTagDeclaring(tag::DefineSprite, 0xFFFFFFF0, join({{1, 0, 1, 0}, shortTag(tag::ShowFrame), {0x7F}}))});
    RecordingEngine engine(file);
    tagloom::parseFile(&engine);
    ItemHandle data = nullptr;
    // Offset 30 lies inside the sprite's data, which starts at 27.
    engine.FindItemAt(30, &data);
    ASSERT_NE(data, nullptr);
    // 39 is the code of tagDefineSprite in the tag table.
    ASSERT_EQ(data->tagCode, 39u);
    tagloom::decodeTagData(&engine, data);
    std::vector<Item> items = engine.tree(data);
    ASSERT_FALSE(items.empty());
    // The last nested tag starts at the buffer's last byte: its word reads 0x007F with a
    // zero past the end, a long header whose length is read as zeros.
    EXPECT_EQ(items.back(), (Item{3, "TagLength", 35, 38}));
}

Bytes nestedSprites(int depth) {
    Bytes body = join({{1, 0, 1, 0}, shortTag(tag::ShowFrame)});
    // Each level wraps the previous body as the data of a long-form DefineSprite, after its own id
    // and frame count, so a depth of n wraps the innermost body n - 1 times.
    for (int level = 1; level < depth; ++level) body = join({{1, 0, 1, 0}, longTag(tag::DefineSprite, body)});
    return body;
}

TEST(Malformed, DeepSpriteNestingIsBounded) {
    // Five thousand levels far exceed kMaxSpriteDepth, so decoding must stop descending instead of
    // following every level.
    Bytes body = nestedSprites(5000);
    RecordingEngine engine(body);
    ItemHandle data = engine.addTagData(0, static_cast<uint32_t>(body.size() - 1), tag::DefineSprite);
    tagloom::decodeTagData(&engine, data);
    std::vector<Item> items = engine.tree(data);
    int deepest = 0;
    for (const Item& item : items) deepest = std::max(deepest, item.depth);
    // Each level is "Tags in sprite" > tag > "TagData" > its fields.
    EXPECT_EQ(deepest, 3 * (tagloom::kMaxSpriteDepth + 1));
    EXPECT_EQ(itemsNamed(items, "Tags in sprite").size(), size_t(tagloom::kMaxSpriteDepth + 1));
    // The deepest sprite shown keeps its tag items, with its data left unopened.
    EXPECT_EQ(items.back().name, "TagData");
}

TEST(Malformed, AnOpeningStopsAtItsItemBudgetAndSaysSo) {
    ByteWriter body;
    body.raw({1, 0, 1, 0});
    for (int i = 0; i < 1000; ++i) body.raw(shortTag(tag::ShowFrame));
    RecordingEngine engine(body.bytes());
    ItemHandle data = engine.addTagData(0, static_cast<uint32_t>(body.size() - 1), tag::DefineSprite);
    // A budget of 100 items is set against a body of 1000 ShowFrame tags, each of which alone
    // would give three rows.
    tagloom::DecodeContext context(&engine, 100);
    tagloom::decodeDefineSprite(context, data, 0, static_cast<uint32_t>(body.size()));
    EXPECT_TRUE(context.out.stopped());
    std::vector<Item> items = engine.tree(data);
    // The marker row counts against the budget, making 100 rows in all.
    EXPECT_EQ(items.size(), 100u);
    EXPECT_EQ(items.back().name, "Too many items: decoding stops here");

    // Real openings get a budget far above what any well-formed tag needs.
    EXPECT_GE(tagloom::itemBudget(0), 1000000u);
    EXPECT_GE(tagloom::itemBudget(1000), 1000000u + 8 * 1000);
}

TEST(Malformed, AFailedAddItemAddsNothingBelowTheMissingItem) {
    Bytes file = movie({shortTag(tag::ShowFrame), shortTag(tag::End)});
    for (size_t allowed : {0, 1, 2, 5, 14, 15, 16}) {
        SCOPED_TRACE(allowed);
        RecordingEngine engine(file);
        // failAfter lets exactly allowed AddItem calls succeed. The walk must then add nothing
        // under the refused item, so both the count and the reachable rows equal allowed, and
        // allowed 0 leaves an empty tree.
        engine.failAfter(allowed);
        tagloom::parseFile(&engine);
        EXPECT_EQ(engine.itemCount(), allowed);
        std::vector<Item> items = engine.tree();
        EXPECT_EQ(items.size(), allowed); // every item added is reachable from the root
        if (allowed) {
            EXPECT_EQ(items.front().name, "Whole File");
        }
    }
}

} // namespace
