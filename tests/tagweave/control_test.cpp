// Control and metadata tags of the complete plug-in.
#include <gtest/gtest.h>

#include "weave_cases.h"

using namespace testing_support;
using namespace weave_cases;
namespace tag = tagloom::tag;
namespace later = tagweave::tag;

namespace {

// ProductInfo: product 3, edition 6, version 4.5, build 20967, then the date.
Bytes productInfo(uint64_t milliseconds) {
    // Writes the 26 bytes of ProductInfo. The 64-bit millisecond count is split into its low 32
    // bits and then its high 32 bits, so CompilationDate takes bytes 18 to 25.
    return ByteWriter()
        .u32(3)
        .u32(6)
        .u8(4)
        .u8(5)
        .u32(20967)
        .u32(0)
        .u32(static_cast<uint32_t>(milliseconds))
        .u32(static_cast<uint32_t>(milliseconds >> 32))
        .bytes();
}
Items productInfoItems(const std::string& date) {
    // The item ranges follow productInfo's layout and only the date label changes, so each case
    // gives just its expected date text.
    return {{1, "ProductID (3)", 0, 3},        {1, "Edition (6)", 4, 7},     {1, "MajorVersion (4)", 8, 8},
            {1, "MinorVersion (5)", 9, 9},     {1, "BuildLow (20967)", 10, 13}, {1, "BuildHigh (0)", 14, 17},
            {1, "CompilationDate (" + date + ")", 18, 25}};
}

TEST(ControlTags, DecodeFieldByField) {
    // Thirty-two bytes, the length EnableTelemetry's PasswordHash is read as, so the hash item
    // spans bytes 2 to 33.
    Bytes hash(32, 0xAB);
    // ImportAssets reads its count, then a tag number and a zero-ended name for each pair.
    // ImportAssets2 adds the reserved bytes 1 and 0 after the URL. A date of 1441739005150 ms
    // shows as 2015-09-08 19:03:25, with its 150 ms dropped. In the scene tag, 0x80 0x01 is one
    // EncodedU32: the first byte gives 0 and says more follows, and the second adds 1 << 7, so
    // FrameNum is 128 over bytes 8 to 9. FileAttributes' first byte reads from its top bit, so
    // 0b0'0'0'1'1'00'1 sets HasMetadata, ActionScript3 and UseNetwork.
    std::vector<Case> cases = {
        {"FreeCharacter", tag::FreeCharacter, {0x05, 0x00}, {{1, "CharacterId", 0, 1}}, 2},
        {"Protect with a password", tag::Protect, {'$', '1', 0x00}, {{1, "Password", 0, 2}}, 3},
        {"EnableDebugger", tag::EnableDebugger, {'p', 'w', 0x00}, {{1, "Password", 0, 2}}, 3},
        {"EnableDebugger2", tag::EnableDebugger2, {0x00, 0x00, 'p', 0x00},
         {{1, "Reserved", 0, 1}, {1, "Password", 2, 3}}, 4},
        {"EnableDebugger2 without a password", tag::EnableDebugger2, {0x00, 0x00}, {{1, "Reserved", 0, 1}}, 2},
        {"ImportAssets", tag::ImportAssets, {'u', 0x00, 0x02, 0x00, 0x01, 0x00, 'a', 0x00, 0x02, 0x00, 'b', 'c', 0x00},
         {{1, "URL", 0, 1},
          {1, "Count (2)", 2, 3},
          {1, "Tag 0 (1)", 4, 5},
          {1, "Name", 6, 7},
          {1, "Tag 1 (2)", 8, 9},
          {1, "Name", 10, 12}},
         13},
        {"ImportAssets2", later::ImportAssets2, {'u', 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 'x', 0x00},
         {{1, "URL", 0, 1},
          {1, "Reserved (1)", 2, 2},
          {1, "Reserved (0)", 3, 3},
          {1, "Count (1)", 4, 5},
          {1, "Tag 0 (3)", 6, 7},
          {1, "Name", 8, 9}},
         10},
        {"ProductInfo", tag::SerialNumber, productInfo(1441739005150), productInfoItems("2015-09-08 19:03:25 UTC"), 26},
        {"ProductInfo at the epoch", tag::SerialNumber, productInfo(0), productInfoItems("1970-01-01 00:00:00 UTC"), 26},
        {"ProductInfo on a leap day", tag::SerialNumber, productInfo(951782400000),
         productInfoItems("2000-02-29 00:00:00 UTC"), 26},
        {"ProductInfo at the end of 9999", tag::SerialNumber, productInfo(253402300799999),
         productInfoItems("9999-12-31 23:59:59 UTC"), 26},
        {"DebugID", later::DebugID, Bytes(16, 0x5A), {{1, "UUID", 0, 15}}, 16},
        {"ScriptLimits", later::ScriptLimits, {0xE8, 0x03, 0x3C, 0x00},
         {{1, "MaxRecursionDepth (1000)", 0, 1}, {1, "ScriptTimeoutSeconds (60)", 2, 3}}, 4},
        {"SetTabIndex", later::SetTabIndex, {0x01, 0x00, 0x05, 0x00}, {{1, "Depth", 0, 1}, {1, "TabIndex (5)", 2, 3}}, 4},
        {"FileAttributes of an ActionScript 3 movie with metadata", later::FileAttributes,
         {0b0'0'0'1'1'00'1, 0x00, 0x00, 0x00},
         {{1, "Reserved (0)", 0, 0},
          {1, "UseDirectBlit (0)", 0, 0},
          {1, "UseGPU (0)", 0, 0},
          {1, "HasMetadata (1)", 0, 0},
          {1, "ActionScript3 (1)", 0, 0},
          {1, "Reserved (0)", 0, 0},
          {1, "UseNetwork (1)", 0, 0},
          {1, "Reserved", 1, 3}},
         4},
        {"FileAttributes with direct blit, GPU and reserved bits", later::FileAttributes,
         {0b1'1'1'0'0'11'0, 0x00, 0x00, 0x00},
         {{1, "Reserved (1)", 0, 0},
          {1, "UseDirectBlit (1)", 0, 0},
          {1, "UseGPU (1)", 0, 0},
          {1, "HasMetadata (0)", 0, 0},
          {1, "ActionScript3 (0)", 0, 0},
          {1, "Reserved (3)", 0, 0},
          {1, "UseNetwork (0)", 0, 0},
          {1, "Reserved", 1, 3}},
         4},
        {"SymbolClass", later::SymbolClass, {0x02, 0x00, 0x00, 0x00, 'M', 0x00, 0x05, 0x00, 'a', '.', 'B', 0x00},
         {{1, "NumSymbols (2)", 0, 1}, {1, "Tag 0 (0)", 2, 3}, {1, "Name", 4, 5}, {1, "Tag 1 (5)", 6, 7}, {1, "Name", 8, 11}},
         12},
        {"Metadata", later::Metadata, {'<', 'x', '/', '>', 0x00}, {{1, "Metadata", 0, 4}}, 5},
        {"DefineScalingGrid", later::DefineScalingGrid, {0x01, 0x00, 0x00},
         Items{{1, "CharacterId", 0, 1}, {1, "Splitter", 2, 2}} + emptyRectangle(2, 2), 3},
        {"DefineSceneAndFrameLabelData", later::DefineSceneAndFrameLabelData,
         {0x01, 0x00, 's', 0x00, 0x02, 0x00, 'a', 0x00, /* 128 */ 0x80, 0x01, 'b', 0x00},
         {{1, "SceneCount (1)", 0, 0},
          {1, "Offset (0)", 1, 1},
          {1, "Name", 2, 3},
          {1, "FrameLabelCount (2)", 4, 4},
          {1, "FrameNum (0)", 5, 5},
          {1, "FrameLabel", 6, 7},
          {1, "FrameNum (128)", 8, 9},
          {1, "FrameLabel", 10, 11}},
         12},
        {"DefineBinaryData", later::DefineBinaryData, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 'x', 'y'},
         {{1, "Tag (1)", 0, 1}, {1, "Reserved", 2, 5}, {1, "Data", 6, 7}}, 8},
        {"DefineBinaryData without data", later::DefineBinaryData, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00},
         {{1, "Tag (1)", 0, 1}, {1, "Reserved", 2, 5}}, 6},
        {"EnableTelemetry", later::EnableTelemetry, {0x00, 0x00}, {{1, "Reserved", 0, 1}}, 2},
        {"EnableTelemetry with a password hash", later::EnableTelemetry, join({{0x00, 0x00}, hash}),
         {{1, "Reserved", 0, 1}, {1, "PasswordHash", 2, 33}}, 34},
    };
    // When an optional tail is absent, as in EnableDebugger2 without a password or
    // DefineBinaryData without data, no item is added for it.
    expectCases(cases);
}

// Lists are read up to the end of the tag's data whatever their counts say; a string
// cut off by the end of the file ends there; an EncodedU32 is at most five bytes.
TEST(ControlTags, MalformedDataStaysInsideTheTag) {
    // The bytes 0xFF 0xFF 0xFF 0xFF 0x0F carry 7 bits in each of the first four bytes and 4 bits
    // in the fifth, 32 ones in all, so 4294967295. Five 0x80 bytes stop the EncodedU32 at its
    // fifth byte with the value 0, which leaves 0x01 to be read as FrameLabelCount 1. A lone 0x81
    // gives 1 even though it says more follows, because the tag ends after it.
    std::vector<Case> cases = {
        {"ImportAssets counting more pairs than it holds", tag::ImportAssets, {'u', 0x00, 0x09, 0x00, 0x01, 0x00, 'a', 0x00},
         {{1, "URL", 0, 1}, {1, "Count (9)", 2, 3}, {1, "Tag 0 (1)", 4, 5}, {1, "Name", 6, 7}}, 8},
        {"a name cut off by the end of the file", tag::ImportAssets, {'u', 0x00, 0x01, 0x00, 0x01, 0x00, 'a', 'b'},
         {{1, "URL", 0, 1}, {1, "Count (1)", 2, 3}, {1, "Tag 0 (1)", 4, 5}, {1, "Name", 6, 8}}, 9},
        {"SymbolClass pairs stop at the end of the tag", later::SymbolClass,
         {0x01, 0x00, 0x01, 0x00, 'a', 0x00, /* next tag */ 0x40, 0x00},
         {{1, "NumSymbols (1)", 0, 1}, {1, "Tag 0 (1)", 2, 3}, {1, "Name", 4, 5}}, 6, 10, 6},
        {"a scene count of 2^32 - 1 with no scenes", later::DefineSceneAndFrameLabelData,
         {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, {{1, "SceneCount (4294967295)", 0, 4}}, 5},
        {"an EncodedU32 whose fifth byte still says more", later::DefineSceneAndFrameLabelData,
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, {{1, "SceneCount (0)", 0, 4}, {1, "FrameLabelCount (1)", 5, 5}}, 6},
        {"an EncodedU32 cut off by the end of the tag", later::DefineSceneAndFrameLabelData,
         {0x81, /* next tag */ 0x40, 0x00}, {{1, "SceneCount (1)", 0, 0}}, 1, 10, 1},
        {"ProductInfo at the last millisecond of 64 bits", tag::SerialNumber, productInfo(UINT64_MAX),
         productInfoItems("584556019-04-03 14:25:51 UTC"), 26},
        {"a password hash cut short is still its 32 bytes", later::EnableTelemetry, {0x00, 0x00, 0x01},
         {{1, "Reserved", 0, 1}, {1, "PasswordHash", 2, 33}}, 34},
    };
    // The whole 64-bit range still formats as a date, in the year 584556019. An EnableTelemetry
    // hash with one byte of data still gets a 32-byte item, from byte 2 to 33.
    expectCases(cases);
}

// bitsOf counts from the most significant bit, so 0x08 sets bit 4, ActionScript3, while UseNetwork
// at bit 7 is 0. Offset (128) is the EncodedU32 0x80 0x01. The date is typed as raw bytes even
// though its label shows the formatted text.
TEST(ControlTags, FieldsCarryTheirTypes) {
    expectTypes(openComplete(tag::SerialNumber, productInfo(0)).items,
                {{"ProductID (3)", bytesOf(PARSE_FIELD_UI32)},
                 {"MajorVersion (4)", bytesOf(PARSE_FIELD_UI8)},
                 {"CompilationDate (1970-01-01 00:00:00 UTC)", bytesOf(PARSE_FIELD_BYTES)}});
    expectTypes(openComplete(later::DefineSceneAndFrameLabelData, {0x01, 0x80, 0x01, 's', 0x00, 0x00}).items,
                {{"SceneCount (1)", bytesOf(PARSE_FIELD_ENCODEDU32)},
                 {"Offset (128)", bytesOf(PARSE_FIELD_ENCODEDU32)},
                 {"Name", bytesOf(PARSE_FIELD_STRING)}});
    expectTypes(openComplete(later::FileAttributes, {0x08, 0, 0, 0}).items,
                {{"ActionScript3 (1)", bitsOf(4, 1)}, {"UseNetwork (0)", bitsOf(7, 1)}, {"Reserved", bytesOf(PARSE_FIELD_BYTES)}});
    expectTypes(openComplete(later::SymbolClass, {0x01, 0x00, 0x02, 0x00, 'a', 0x00}).items,
                {{"NumSymbols (1)", bytesOf(PARSE_FIELD_UI16)}, {"Tag 0 (2)", bytesOf(PARSE_FIELD_UI16)}});
    expectTypes(openComplete(later::DebugID, Bytes(16, 1)).items, {{"UUID", bytesOf(PARSE_FIELD_BYTES)}});
}

// The one DefineSceneAndFrameLabelData that declares fewer bytes than its content:
// its last label runs past the tag (and the bytes after the tag read as a false tag).
bool knownWriterFault(const CorpusTag& tag) {
    // Matches only by code and a path fragment, so every DefineSceneAndFrameLabelData under that
    // directory counts as the fault.
    return tag.code == later::DefineSceneAndFrameLabelData &&
           tag.file->path.find("timeline/frame_label_count_oom/") != std::string::npos;
}

TEST(ControlTags, CorpusTagsEndWithTheirData) {
    std::vector<CorpusTag> tags = corpusTagsWithData(
        {tag::FreeCharacter, tag::Protect, tag::SerialNumber, tag::ImportAssets, tag::EnableDebugger,
         tag::EnableDebugger2, later::DebugID, later::ScriptLimits, later::SetTabIndex, later::FileAttributes,
         later::ImportAssets2, later::SymbolClass, later::Metadata, later::DefineScalingGrid,
         later::DefineSceneAndFrameLabelData, later::DefineBinaryData, later::EnableTelemetry});
    ASSERT_FALSE(tags.empty());
    // Counts tags of the known fault. At least one has to turn up, so a corpus without it fails
    // the check.
    size_t faults = 0;
    for (const CorpusTag& tag : tags) {
        SCOPED_TRACE(where(tag));
        std::vector<Item> items = openCompleteCorpusTag(tag);
        if (knownWriterFault(tag)) {
            ++faults;
            // dataStart + length - 1 is the tag's last data byte. The last item has to reach
            // beyond it, as the label that runs past the tag does.
            EXPECT_GT(items.back().end, tag.dataStart + tag.length - 1);
            continue;
        }
        expectItemsEndWithTheData(tag, items);
    }
    EXPECT_GT(faults, 0u);
}

// A movie compiled by Flex on 2015-09-08.
TEST(ControlTags, ACorpusProductInfoShowsItsCompilationDate) {
    // Stays empty if that movie isn't in the corpus, which makes the check below fail instead of
    // passing.
    std::vector<Item> found;
    for (const CorpusTag& tag : corpusTagsWithData({tag::SerialNumber}))
        if (tag.file->path.find("clappr@0.2.15/src/playbacks/flashls/public/HLSPlayer.fws.swf") != std::string::npos)
            found = itemsNamed(openCompleteCorpusTag(tag), "CompilationDate (2015-09-08 19:03:25 UTC)");
    // Bytes 526 to 533 are ProductInfo's date at offsets 18 to 25 of the tag data, so that data
    // starts at byte 508 of the file.
    EXPECT_EQ(found, (std::vector<Item>{{1, "CompilationDate (2015-09-08 19:03:25 UTC)", 526, 533}}));
}

} // namespace
