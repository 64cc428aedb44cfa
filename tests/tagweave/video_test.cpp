// Video: DefineVideoStream's head with its flag bits and codec, VideoFrame's packet;
// the video tags of the corpus.
#include <gtest/gtest.h>

#include "media_cases.h"

using namespace testing_support;
namespace tag = tagloom::tag;

namespace {

// The ten data bytes are, in order: CharacterID 1, NumFrames 10 and Width 0x0140 = 320 as
// little-endian pairs, then Height 0x00F0 = 240, one flag byte and one codec byte. In the flag
// byte, the top four bits are reserved, the next three (010 = 2) give the deblocking value, and
// the low bit is smoothing.
const Bytes kStream{0x01, 0x00, 0x0A, 0x00, 0x40, 0x01, 0xF0, 0x00,
                    0b0000'010'1, // reserved, deblocking level 1, smoothing
                    0x04};        // On2 VP6

// Every stream case decodes to the same eight items over bytes 0..9, so only the deblocking and
// codec labels are passed in. All three flag fields share byte 8.
Items streamItems(const std::string& flags, const std::string& codec) {
    return {{1, "CharacterID (1)", 0, 1}, {1, "NumFrames (10)", 2, 3}, {1, "Width (320)", 4, 5},
            {1, "Height (240)", 6, 7},     {1, "VideoFlagsReserved (0)", 8, 8}, {1, flags, 8, 8},
            {1, "VideoFlagsSmoothing (1)", 8, 8}, {1, codec, 9, 9}};
}

TEST(Video, DecodesStreamsAndFrames) {
    // The last number of each case is the offset the decoder must return, and here it always
    // equals the data's length. Deblocking bits 111 = 7 and codec 9 are labelled unknown but are
    // still consumed. A frame of only four bytes yields no VideoData item.
    expectCompleteCases({
        {"DefineVideoStream", tag::DefineVideoStream, kStream,
         streamItems("VideoFlagsDeblocking (2=level 1)", "CodecID (4=On2 VP6)"), 10},
        {"a codec id the format does not name",
         tag::DefineVideoStream,
         {0x01, 0x00, 0x0A, 0x00, 0x40, 0x01, 0xF0, 0x00, 0b0000'111'1, 0x09},
         streamItems("VideoFlagsDeblocking (7=unknown)", "CodecID (9=unknown)"), 10},
        {"VideoFrame", tag::VideoFrame, {0x01, 0x00, 0x03, 0x00, 0x12, 0x34, 0x56},
         {{1, "StreamID (1)", 0, 1}, {1, "FrameNum (3)", 2, 3}, {1, "VideoData", 4, 6}}, 7},
        {"a frame without data", tag::VideoFrame, {0x01, 0x00, 0x03, 0x00},
         {{1, "StreamID (1)", 0, 1}, {1, "FrameNum (3)", 2, 3}}, 4},
    });
}

TEST(Video, TypesTheirFields) {
    // The deblocking field is typed as three unsigned bits starting at bit 4 of its byte, matching
    // its place in kStream's flag byte.
    expectTypes(openComplete(tag::DefineVideoStream, kStream).items,
                {{"NumFrames (10)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16)},
                 {"VideoFlagsDeblocking (2=level 1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 4, 3)},
                 {"CodecID (4=On2 VP6)", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8)}});
    // One byte after FrameNum is enough to produce a VideoData item typed as raw bytes.
    expectTypes(openComplete(tag::VideoFrame, {0x01, 0x00, 0x03, 0x00, 0x12}).items,
                {{"VideoData", PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)}});
}

TEST(Video, CorpusVideoTagsDecodeToTheirLastByte) {
    expectCorpusTagsDecodeToTheirEnd({tag::DefineVideoStream, tag::VideoFrame}, 3);
}

} // namespace
