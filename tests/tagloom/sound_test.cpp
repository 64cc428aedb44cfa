// DefineSound, StartSound, SoundStreamHead and SoundStreamHead2: the sound flags
// decoded through their name tables, the counts and ids as ranges.
#include <gtest/gtest.h>

#include "corpus.h"
#include "decode_tag.h"
#include "opened_tag.h"
#include "swf_builder.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {


// The seven items of a DefineSound. All four flag labels share byte 2, the sample count takes
// bytes 3 to 6, and the sound data runs from 7 to last.
std::vector<Expected> defineSound(const char* format, const char* rate, const char* size, const char* type,
                                  int64_t last) {
    return {{1, "SoundID", 0, 1},       {1, format, 2, 2}, {1, rate, 2, 2},
            {1, size, 2, 2},            {1, type, 2, 2},   {1, "Sound Sample Count", 3, 6},
            {1, "Sound Data", 7, last}};
}

// The nine items of a stream header whose playback byte is 0x0A (22 kHz, 16 bit, mono).
std::vector<Expected> streamHead(const std::string& compression, const std::string& rate, const std::string& size,
                                 const std::string& type) {
    return {{1, "Reserved bit7 -> bit4", 0, 0},
            {1, "PlaybackSoundRate bit3 -> bit2(22 kHz)", 0, 0},
            {1, "PlaybackSoundSize bit1(16 bit)", 0, 0},
            {1, "PlaybackSoundType bit0(Mono)", 0, 0},
            {1, "StreamSoundCompression bit7 -> bit4(" + compression + ")", 1, 1},
            {1, "StreamSoundRate bit3 -> bit2(" + rate + ")", 1, 1},
            {1, "StreamSoundSize bit1(" + size + ")", 1, 1},
            {1, "StreamSoundType bit0(" + type + ")", 1, 1},
            {1, "StreamSoundSampleCount", 2, 3}};
}

// The two-byte latency seek at bytes 4 and 5, which only SoundStreamHead2 with MP3 compression
// lists.
std::vector<Expected> withLatencySeek(std::vector<Expected> items) {
    items.push_back({1, "LatencySeek", 4, 5});
    return items;
}

TEST(SoundTags, DecodeTheirFieldsThroughTheNameTables) {
    const Bytes samples{0x00, 0x10, 0x00, 0x00}; // sample count 4096
    // Flag bytes split into format in bits 7 to 4, rate in bits 3 to 2, size in bit 1 and type in
    // bit 0. For example, 0x2F is 2, 3, 1, 1, giving MP3, 44khz, 16bit and Stereo, and stream byte
    // 0x1B gives ADPCM, 22 kHz, 16 bit and Stereo. The last number stays 7 for DefineSound, 2 for
    // StartSound and 4 for stream heads, whether or not a latency seek follows.
    std::vector<TagCase> cases = {
        {"DefineSound flags 0x00", tag::DefineSound, join({{0x01, 0x00, 0x00}, samples, {0xAA, 0xBB}}),
         defineSound("Format:Raw", "Rate:5.5khz", "SoundSize:8bit", "SoundType:Mono", 8), 7},
        {"DefineSound flags 0x2F", tag::DefineSound, join({{0x01, 0x00, 0x2F}, samples, {0xAA}}),
         defineSound("Format:MP3", "Rate:44khz", "SoundSize:16bit", "SoundType:Stereo", 7), 7},
        {"DefineSound flags 0x3D, no sound data", tag::DefineSound, join({{0x01, 0x00, 0x3D}, samples}),
         defineSound("Format:Raw", "Rate:44khz", "SoundSize:8bit", "SoundType:Stereo", 6), 7},
        {"DefineSound flags 0x16", tag::DefineSound, join({{0x01, 0x00, 0b0001'01'1'0}, samples, {0xAA}}),
         defineSound("Format:ADPCM", "Rate:11khz", "SoundSize:16bit", "SoundType:Mono", 7), 7},
        {"DefineSound flags 0x68", tag::DefineSound, join({{0x01, 0x00, 0b0110'10'0'0}, samples, {0xAA}}),
         defineSound("Format:Nellymoser", "Rate:22khz", "SoundSize:8bit", "SoundType:Mono", 7), 7},
        {"StartSound: the sound info after the id gets no items", tag::StartSound, {0x07, 0x00, 0x01, 0x02},
         {{1, "SoundId", 0, 1}}, 2},
        {"SoundStreamHead, stream byte 0x2E", tag::SoundStreamHead, {0x0A, 0x2E, 0x40, 0x02},
         streamHead("MP3", "44 kHz", "16 bit", "Mono"), 4},
        {"SoundStreamHead never has a latency seek, even for MP3", tag::SoundStreamHead, {0x0A, 0x2E, 0x40, 0x02, 0x10, 0x00},
         streamHead("MP3", "44 kHz", "16 bit", "Mono"), 4},
        {"SoundStreamHead2 with MP3 adds the latency seek", tag::SoundStreamHead2, {0x0A, 0x2E, 0x40, 0x02, 0x10, 0x00},
         withLatencySeek(streamHead("MP3", "44 kHz", "16 bit", "Mono")), 4},
        {"SoundStreamHead2 with ADPCM is a plain stream header", tag::SoundStreamHead2, {0x0A, 0x1B, 0x40, 0x02, 0x10, 0x00},
         streamHead("ADPCM", "22 kHz", "16 bit", "Stereo"), 4},
        {"SoundStreamHead2, playback bits 7 to 4 are never decoded", tag::SoundStreamHead2, {0xFA, 0x00, 0x40, 0x02},
         streamHead("uncompressed", "5.5 kHz", "8 bit", "Mono"), 4},
    };
    expectTagCases(cases);
}

// Every format code gets a label; the codes that have no name in the SWF format show
// their number. The stream compression name fills the 64-byte label exactly for code 3.
TEST(SoundTags, EveryFormatCodeHasALabel) {
    // Code 3 shares the Raw label with code 0.
    const char* const defineSoundLabels[16] = {
        "Format:Raw",         "Format:ADPCM",       "Format:MP3",        "Format:Raw",
        "Format:Nellymoser 16khz", "Format:Nellymoser 8khz", "Format:Nellymoser", "Format:Unknown(7)",
        "Format:Unknown(8)",  "Format:Unknown(9)",  "Format:Unknown(10)", "Format:Speex",
        "Format:Unknown(12)", "Format:Unknown(13)", "Format:Unknown(14)", "Format:Unknown(15)"};
    // Codes 4 and 5 have empty compression names, so their labels end in an empty pair of
    // parentheses.
    const char* const compressionNames[16] = {
        "uncompressed",    "ADPCM",           "MP3",             "uncompressed little-endian",
        "",                "",                "Nellymoser",      "unknown code 7",
        "unknown code 8",  "unknown code 9",  "unknown code 10", "Speex",
        "unknown code 12", "unknown code 13", "unknown code 14", "unknown code 15"};
    for (uint8_t code = 0; code < 16; ++code) {
        SCOPED_TRACE(static_cast<int>(code));
        // The low nibble 0x0F sets rate 3, 16 bit and stereo, so only the format code changes from
        // one pass to the next.
        uint8_t flags = static_cast<uint8_t>(code << 4 | 0x0F);
        std::vector<Item> sound = openBody(tag::DefineSound, {0x01, 0x00, flags, 0, 0, 0, 0, 0xAA}).items;
        ASSERT_EQ(sound.size(), 7u);
        EXPECT_EQ(sound[1], (Item{1, defineSoundLabels[code], kDataStart + 2, kDataStart + 2}));
        EXPECT_EQ(sound[2].name, "Rate:44khz");

        // The same flags byte serves as the stream byte here, after the playback byte 0x06.
        std::vector<Item> stream = openBody(tag::SoundStreamHead, {0x06, flags, 0x00, 0x00}).items;
        ASSERT_EQ(stream.size(), 9u);
        EXPECT_EQ(stream[4], (Item{1, std::string("StreamSoundCompression bit7 -> bit4(") + compressionNames[code] + ")",
                                   kDataStart + 1, kDataStart + 1}));
        EXPECT_EQ(stream[7].name, "StreamSoundType bit0(Stereo)");
    }
    // Compression code 3 gives a 36-character prefix, a 26-character name and the closing
    // parenthesis. That makes 63 characters, or 64 bytes with the terminating zero.
    std::vector<Item> longest = openBody(tag::SoundStreamHead, {0x0A, 0x30, 0x00, 0x00}).items;
    EXPECT_EQ(longest[4].name.size(), 63u);
}

// Fixed fields are shown whatever the data holds; bytes missing at the end of the
// file read as zero.
TEST(SoundTags, CutOffTagsStillShowTheirFixedFields) {
    // Missing flag bytes read as zero and give Raw, 5.5khz, 8bit and Mono. SoundStreamHead2 still
    // lists its latency seek because its stream byte 0x2E, meaning MP3, is present.
    std::vector<TagCase> cases = {
        {"DefineSound of three bytes", tag::DefineSound, {0x01, 0x00, 0x2F},
         defineSound("Format:MP3", "Rate:44khz", "SoundSize:16bit", "SoundType:Stereo", 2), 7},
        {"DefineSound of one byte", tag::DefineSound, {0x01},
         defineSound("Format:Raw", "Rate:5.5khz", "SoundSize:8bit", "SoundType:Mono", 0), 7},
        {"StartSound of one byte", tag::StartSound, {0x01}, {{1, "SoundId", 0, 1}}, 2},
        {"SoundStreamHead2 of two bytes", tag::SoundStreamHead2, {0x0A, 0x2E},
         withLatencySeek(streamHead("MP3", "44 kHz", "16 bit", "Mono")), 4},
        {"SoundStreamHead of one byte", tag::SoundStreamHead, {0x0A},
         streamHead("uncompressed", "5.5 kHz", "8 bit", "Mono"), 4},
    };
    expectTagCases(cases);
}

TEST(SoundTags, EveryCorpusSoundTagOpensInsideItsData) {
    std::vector<CorpusTag> tags = corpusTagsWithData({tag::DefineSound, tag::StartSound, tag::SoundStreamHead, tag::SoundStreamHead2});
    ASSERT_FALSE(tags.empty());
    for (const CorpusTag& tag : tags) {
        SCOPED_TRACE(where(tag));
        Opened opened = openCorpusTag(tag);
        expectItemsInsideTheData(tag, opened.items);
        const Bytes& bytes = tag.file->bytes;
        switch (tag.code) {
        case tag::DefineSound:
            ASSERT_EQ(opened.items.size(), 7u);
            EXPECT_EQ(opened.items.back().end, tag.dataStart + tag.length - 1); // the data runs to the tag's end
            break;
        case tag::StartSound:
            EXPECT_EQ(opened.items.size(), 1u);
            break;
        default: {
            // The compression code is the high nibble of the stream byte at offset 1, and code 2
            // is MP3.
            bool mp3 = bytes[tag.dataStart + 1] >> 4 == 2;
            // Only SoundStreamHead2 with MP3 adds the latency seek as a tenth item.
            EXPECT_EQ(opened.items.size(), tag.code == tag::SoundStreamHead2 && mp3 ? 10u : 9u);
        }
        }
        // No corpus sound may use a code without a name, so no label may contain Unknown or
        // unknown.
        for (const Item& item : opened.items) EXPECT_EQ(item.name.find("nknown"), std::string::npos) << item;
    }
}

} // namespace
