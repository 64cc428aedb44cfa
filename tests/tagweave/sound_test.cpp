// Sound: SOUNDINFO after StartSound and in StartSound2, the stream heads' latency seek,
// stream blocks and button sounds (as the format lays them out and as FreeHEP writes
// them); malformed sound tags and the sound tags of the corpus.
#include <gtest/gtest.h>

#include "media_cases.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {

// The seven items of a SOUNDINFO flags byte at `depth` over the byte `at`.
Items soundInfoFlags(int depth, int64_t at, uint8_t flags) {
    // Names run from bit 5 down. The two bits above them fold into the single Reserved item, so
    // each call yields seven items that all cover the one flags byte.
    const char* names[] = {"SyncStop", "SyncNoMultiple", "HasEnvelope", "HasLoops", "HasOutPoint", "HasInPoint"};
    // flags >> 6 keeps only the top two bits, a value from 0 to 3; for 0x2F it gives Reserved (0).
    Items items{{depth, "Reserved (" + std::to_string(flags >> 6) + ")", at, at}};
    for (int k = 0; k < 6; ++k)
        items.push_back({depth, std::string(names[k]) + " (" + std::to_string(flags >> (5 - k) & 1) + ")", at, at});
    return items;
}

// The data is twenty-two bytes: sound id 3, then a SOUNDINFO filling bytes 2 to 21. The in point
// is read before the out point although its flag is the lower bit, and the loop count takes two
// bytes while the envelope point count takes one.
const Bytes kFullStartSound{0x03, 0x00,
                            0b00'1'0'1'1'1'1,        // SyncStop, envelope, loops, out and in points
                            0x10, 0x00, 0x00, 0x00,  // in point 16
                            0x20, 0x00, 0x00, 0x00,  // out point 32
                            0x02, 0x00, 0x01,        // two loops, one envelope point
                            0x44, 0xAC, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}; // 44100, left 32768, right 0

// An MP3 stream head: 44 kHz 16-bit stereo playback, a 44 kHz 16-bit mono MP3 stream.
const Bytes kMp3StreamHead{0b0000'11'1'1, 0b0010'11'1'0, 0x40, 0x02, 0xFE, 0xFF};
// These are the items of the six bytes without the trailing latency seek, which each case below
// appends or leaves out. 0x40, 0x02 read little-endian gives a sample count of 576. Each head byte
// holds four bit fields, so every bit-field item starts and ends at the same offset.
const Items kMp3StreamHeadItems{{1, "Reserved bit7 -> bit4", 0, 0},
                                {1, "PlaybackSoundRate bit3 -> bit2(44 kHz)", 0, 0},
                                {1, "PlaybackSoundSize bit1(16 bit)", 0, 0},
                                {1, "PlaybackSoundType bit0(Stereo)", 0, 0},
                                {1, "StreamSoundCompression bit7 -> bit4(MP3)", 1, 1},
                                {1, "StreamSoundRate bit3 -> bit2(44 kHz)", 1, 1},
                                {1, "StreamSoundSize bit1(16 bit)", 1, 1},
                                {1, "StreamSoundType bit0(Mono)", 1, 1},
                                {1, "StreamSoundSampleCount", 2, 3}};

// Each case gives a name, a tag code, the tag's data, the expected items as depth, label, first
// and last byte, and a final offset. Here that offset equals the data's length every time.
TEST(Sound, DecodesSoundInfoStreamHeadsAndBlocks) {
    expectCompleteCases({
        {"StartSound with every SOUNDINFO field",
         tag::StartSound,
         kFullStartSound,
         concat({{{1, "SoundId", 0, 1}, {1, "SoundInfo", 2, 21}},
                 soundInfoFlags(2, 2, 0x2F),
                 {{2, "InPoint (16)", 3, 6},
                  {2, "OutPoint (32)", 7, 10},
                  {2, "LoopCount (2)", 11, 12},
                  {2, "EnvPoints (1)", 13, 13},
                  {2, "SoundEnvelope 0", 14, 21},
                  {3, "Pos44 (44100)", 14, 17},
                  {3, "LeftLevel (32768)", 18, 19},
                  {3, "RightLevel (0)", 20, 21}}}),
         22},
        {"StartSound2: a class name, then SOUNDINFO",
         tagweave::tag::StartSound2,
         {'S', 0x00, 0x00},
         concat({{{1, "SoundClassName", 0, 1}, {1, "SoundInfo", 2, 2}}, soundInfoFlags(2, 2, 0x00)}),
         3},
        {"SoundStreamHead of an MP3 stream ends with its latency seek", tag::SoundStreamHead, kMp3StreamHead,
         kMp3StreamHeadItems + Items{{1, "LatencySeek (-2)", 4, 5}}, 6},
        // The exact decoder already shows it; only the returned offset moves past it.
        {"SoundStreamHead2 of an MP3 stream shows its latency seek once", tag::SoundStreamHead2, kMp3StreamHead,
         kMp3StreamHeadItems + Items{{1, "LatencySeek", 4, 5}}, 6},
        {"an ADPCM stream has no latency seek",
         tag::SoundStreamHead,
         {0x0F, 0b0001'11'1'0, 0x40, 0x02},
         [] {
             // The ADPCM head reuses the MP3 items because only the second byte's compression
             // nibble differs, 0b0001 in place of 0b0010. Index 4 is that compression item. With
             // no latency seek, the four bytes are the whole head.
             Items items = kMp3StreamHeadItems;
             items[4].name = "StreamSoundCompression bit7 -> bit4(ADPCM)";
             return items;
         }(),
         4},
        {"SoundStreamBlock is one item", tag::SoundStreamBlock, {0xFF, 0xFB, 0x90, 0x00},
         {{1, "StreamSoundData", 0, 3}}, 4},
    });
}

// In the format's layout a SOUNDINFO follows only a non-zero id. In the first case id 5 gets a
// flags-only info at 6, and id 6's flags 0x14 set HasLoops, bringing loop count 3 at 12 to 13.
// Read by that rule, the second case's bytes would give ButtonSoundChar1 0x0500 = 1280 and stop at
// byte 11, three bytes short. So the expected layout puts an info byte after every id: 2 + 4 × 3 =
// 14.
TEST(Sound, DecodesButtonSounds) {
    expectCompleteCases({
        {"DefineButtonSound: SOUNDINFO only after non-zero sound ids",
         tag::DefineButtonSound,
         {0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0b00'0'1'0'1'0'0, 0x03, 0x00},
         concat({{{1, "ButtonId (1)", 0, 1},
                  {1, "ButtonSoundChar0 (0, OverUpToIdle)", 2, 3},
                  {1, "ButtonSoundChar1 (5, IdleToOverUp)", 4, 5},
                  {1, "ButtonSoundInfo1", 6, 6}},
                 soundInfoFlags(2, 6, 0x00),
                 {{1, "ButtonSoundChar2 (0, OverUpToOverDown)", 7, 8},
                  {1, "ButtonSoundChar3 (6, OverDownToOverUp)", 9, 10},
                  {1, "ButtonSoundInfo3", 11, 13}},
                 soundInfoFlags(2, 11, 0x14),
                 {{2, "LoopCount (3)", 12, 13}}}),
         14},
        // Only reading a SOUNDINFO after every id ends with the tag's data.
        {"DefineButtonSound as FreeHEP writes it: SOUNDINFO after zero ids too",
         tag::DefineButtonSound,
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         concat({{{1, "ButtonId (1)", 0, 1}, {1, "ButtonSoundChar0 (0, OverUpToIdle)", 2, 3}, {1, "ButtonSoundInfo0", 4, 4}},
                 soundInfoFlags(2, 4, 0x00),
                 {{1, "ButtonSoundChar1 (5, IdleToOverUp)", 5, 6}, {1, "ButtonSoundInfo1", 7, 7}},
                 soundInfoFlags(2, 7, 0x00),
                 {{1, "ButtonSoundChar2 (0, OverUpToOverDown)", 8, 9}, {1, "ButtonSoundInfo2", 10, 10}},
                 soundInfoFlags(2, 10, 0x00),
                 {{1, "ButtonSoundChar3 (0, OverDownToOverUp)", 11, 12}, {1, "ButtonSoundInfo3", 13, 13}},
                 soundInfoFlags(2, 13, 0x00)}),
         14},
    });
}

// The bit positions given to PARSE_FIELD_BITS_OF count from the byte's most significant bit.
// HasEnvelope, mask 0x08, is bit 4 from the top, and the compression nibble is bits 0 to 3.
TEST(Sound, TypesTheirFields) {
    expectTypes(openComplete(tag::StartSound, kFullStartSound).items,
                {{"SoundId", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
                 {"HasEnvelope (1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 4, 1)},
                 {"InPoint (16)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI32)},
                 {"EnvPoints (1)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)},
                 {"LeftLevel (32768)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)}});
    expectTypes(openComplete(tag::SoundStreamHead2, kMp3StreamHead).items,
                {{"StreamSoundCompression bit7 -> bit4(MP3)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 4)},
                 {"StreamSoundRate bit3 -> bit2(44 kHz)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 4, 2)},
                 {"StreamSoundSampleCount", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
                 {"LatencySeek", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)}});
    // SoundStreamHead puts the value -2 (from 0xFFFE) into its seek label, yet types it the same
    // SI16 as the unlabelled Head2 item.
    expectTypes(openComplete(tag::SoundStreamHead, kMp3StreamHead).items,
                {{"LatencySeek (-2)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_SI16)}});
    // After sound id 1 comes 0x2E = 0b0010'11'1'0. Its top nibble 2 names MP3, and its lowest bit,
    // index 7 from the top, is 0 for mono. A UI32 sample count of 16 and one byte of sound data
    // follow.
    expectTypes(openComplete(tag::DefineSound, {0x01, 0x00, 0x2E, 0x10, 0x00, 0x00, 0x00, 0xFF}).items,
                {{"Format:MP3", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 4)},
                 {"SoundType:Mono", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 7, 1)},
                 {"Sound Sample Count", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI32)},
                 {"Sound Data", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
    // A single byte of block data is still typed as a byte run, not as a UI8.
    expectTypes(openComplete(tag::SoundStreamBlock, {0x01}).items,
                {{"StreamSoundData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
}

// Each case gives a tag length in count that may be shorter than the bytes supplied. It checks
// that each listed label occurs exactly once, that the others never occur, and where decoding
// stops.
TEST(Sound, MalformedSoundTagsEndWithinBounds) {
    struct Case {
        const char* name;
        uint32_t code;
        Bytes data;
        uint32_t count; // 0: all of the data
        std::vector<std::string> present;
        std::vector<std::string> absent;
        int64_t next;
    };
    // In the first case, flags 0x08 set only HasEnvelope, so after EnvPoints at byte 3 one
    // eight-byte envelope fills bytes 4 to 11 and the twelve-byte tag ends. In the third case, the
    // info after id 5 is the seventh and last byte, so no ButtonSoundChar2 can follow.
    const std::vector<Case> cases{
        // 255 envelope points in a tag with room for one: the envelope stops at its end.
        {"more envelope points than the tag holds", tag::StartSound,
         {0x01, 0x00, 0x08, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE}, 12,
         {"EnvPoints (255)", "SoundEnvelope 0"}, {"SoundEnvelope 1"}, 12},
        // The bytes after the sound id belong to the next tag.
        {"StartSound cut off after its sound id", tag::StartSound, {0x01, 0x00, 0x2F, 0x00}, 2, {"SoundId"},
         {"SoundInfo"}, 2},
        {"DefineButtonSound cut off after two pairs", tag::DefineButtonSound,
         {0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00}, 0,
         {"ButtonSoundChar1 (5, IdleToOverUp)", "ButtonSoundInfo1"}, {"ButtonSoundChar2 (0, OverUpToOverDown)"}, 7},
    };
    // SCOPED_TRACE attaches the case name to every failure in this loop body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = openComplete(c.code, c.data, c.count);
        // A label found twice fails as surely as one missing, so a repeated item is caught too.
        for (const std::string& label : c.present) EXPECT_EQ(itemsNamed(opened.items, label).size(), 1u) << label;
        for (const std::string& label : c.absent) EXPECT_TRUE(itemsNamed(opened.items, label).empty()) << label;
        // next is relative to the tag's data, so kDataStart is added before comparing with where
        // the opener stopped.
        EXPECT_EQ(opened.next, kDataStart + c.next);
    }
}

TEST(Sound, CorpusSoundTagsDecodeToTheirLastByte) {
    expectCorpusTagsDecodeToTheirEnd({tag::DefineSound, tag::StartSound, tag::DefineButtonSound, tag::SoundStreamHead,
                                      tag::SoundStreamBlock, tag::SoundStreamHead2},
                                     30);
}

} // namespace
