// The host's own walk of the tag headers: what it counts must be what the plug-in's
// walk adds, and it must end on any input.
#include <gtest/gtest.h>

#include "swf_format.h"

namespace {

using vizmora::swf::TagWalk;
using vizmora::swf::walkTags;

// Turns a brace list into a vector, so the calls below get a byte vector and not an initializer
// list.
std::vector<uint8_t> bytesOf(std::initializer_list<uint8_t> list) { return std::vector<uint8_t>(list); }

// An FWS header with an empty rectangle (n = 0: 13 bytes), then `tags`.
std::vector<uint8_t> movieWith(const std::vector<uint8_t>& tags) {
    // The bytes after the signature and version 6 are a zero length field, then byte 8 is the
    // rectangle with n = 0. Bytes 9 and 10 are the frame rate and bytes 11 and 12 the frame count.
    std::vector<uint8_t> movie = bytesOf({'F', 'W', 'S', 6, 0, 0, 0, 0, 0x00, 0, 12, 1, 0});
    for (uint8_t byte : tags) movie.push_back(byte);
    return movie;
}

// The top five bits of byte 8 give n, and the rectangle takes 5 + 4n bits rounded up to whole
// bytes. With 0x78, n = 15, so 65 bits take 9 bytes and the header is 8 + 9 + 4 = 21. With 0xF8, n
// = 31, so 17 bytes give 29.
TEST(SwfFormat, HeaderSizeFollowsTheRectangle) {
    struct {
        uint8_t byte8;
        uint32_t size;
    } cases[] = {{0x00, 13}, {0x78, 21}, {0xF8, 29}};
    for (auto c : cases) {
        std::vector<uint8_t> movie = bytesOf({'F', 'W', 'S', 6, 0, 0, 0, 0, c.byte8});
        EXPECT_EQ(vizmora::swf::headerSize(movie), c.size) << int(c.byte8);
    }
    // For a CWS movie only the 8 uncompressed bytes count as header.
    EXPECT_EQ(vizmora::swf::headerSize(bytesOf({'C', 'W', 'S', 6, 0, 0, 0, 0, 0xF8})), 8u);
}

// Each tag header is a little-endian 16-bit value of code times 64 plus length. 0x40 0x00 is code
// 1 with length 0, and 0x43 0x02 is code 9 with length 3. The walk goes past End, so the trailing
// ShowFrame counts as a fourth tag. End starts at 13 + 2 + 5 = 20.
TEST(SwfFormat, WalkCountsTheItemsOfEachTagAndFindsEnd) {
    // ShowFrame (no data), SetBackgroundColor (3 bytes), End, then one more ShowFrame.
    std::vector<uint8_t> movie = movieWith({0x40, 0x00, 0x43, 0x02, 1, 2, 3, 0x00, 0x00, 0x40, 0x00});
    TagWalk walk = walkTags(movie, movie.size(), 1000);
    EXPECT_EQ(walk.tags, 4u);
    EXPECT_EQ(walk.items, vizmora::swf::kItemsAroundTags + 3 + 4 + 3 + 3);
    EXPECT_TRUE(walk.hasEnd);
    EXPECT_EQ(walk.endTagAt, 13u + 2 + 5);
    EXPECT_EQ(walk.afterEnd, 13u + 2 + 5 + 2);
    EXPECT_FALSE(walk.cut);
    EXPECT_EQ(walk.shownSize, movie.size());
}

TEST(SwfFormat, WalkStopsBeforeTheFirstTagPastTheLimit) {
    std::vector<uint8_t> movie = movieWith({0x40, 0x00, 0x43, 0x02, 1, 2, 3, 0x40, 0x00});
    // After the ShowFrame's 3 items, only 3 remain, fewer than the colour tag's 4. The walk stops
    // at that tag, which starts at 13 + 2 = 15 with code 9.
    uint64_t limit = vizmora::swf::kItemsAroundTags + 3 + 3; // the ShowFrame fits, the colour's four items not
    TagWalk walk = walkTags(movie, movie.size(), limit);
    EXPECT_TRUE(walk.cut);
    EXPECT_EQ(walk.tags, 1u);
    EXPECT_EQ(walk.firstLeftOut.start, 15u);
    EXPECT_EQ(walk.firstLeftOut.code, 9u);
    EXPECT_EQ(walk.shownSize, 15u);
    EXPECT_FALSE(walk.hasEnd);
}

// Length 63 in the short header means a 4-byte length follows. 0xFFFFFFFF there ends the walk
// after one tag. A long header cut after one of its four length bytes still counts as a second
// tag.
TEST(SwfFormat, WalkEndsOnLengthsPastTheOffsetRangeAndCutHeaders) {
    struct {
        const char* name;
        std::vector<uint8_t> tags;
        uint64_t tagsWalked;
    } cases[] = {
        {"a long length that passes 32 bits", {0x3F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x00}, 1},
        {"a long header cut by the end", {0x40, 0x00, 0x3F, 0x00, 0x01}, 2},
        {"one byte of a tag header", {0x40}, 1},
        {"a compressed movie has no walk", {}, 0},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> movie = movieWith(c.tags);
        // With no tags, the signature is turned into CWS, for which the walk counts no tags.
        if (c.tags.empty()) movie[0] = 'C';
        TagWalk walk = walkTags(movie, movie.size(), 1u << 30);
        EXPECT_EQ(walk.tags, c.tagsWalked) << c.name;
    }
}

TEST(SwfFormat, StopsEarlyByDesignAndFileTypes) {
    for (uint32_t code : {6u, 8u, 14u, 15u, 26u, 34u, 46u}) EXPECT_TRUE(vizmora::swf::stopsEarlyByDesign(code)) << code;
    for (uint32_t code : {0u, 2u, 12u, 39u}) EXPECT_FALSE(vizmora::swf::stopsEarlyByDesign(code)) << code;
    EXPECT_TRUE(vizmora::swf::isSwfFileType("SWF"));
    EXPECT_TRUE(vizmora::swf::isSwfFileType("fullswf"));
    EXPECT_FALSE(vizmora::swf::isSwfFileType("swf2"));
}

} // namespace
