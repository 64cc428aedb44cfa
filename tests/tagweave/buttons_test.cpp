// DefineButton and DefineButtonCxform in the complete plug-in.
#include <gtest/gtest.h>

#include "weave_cases.h"

using namespace testing_support;
using namespace weave_cases;
namespace tag = tagloom::tag;

namespace {

// A version 1 record at `at` with the flags `states` (hit test first): flags byte,
// character, depth and the matrix 0x00; no colour transform.
Items recordWithoutTransform(int64_t at, const char* states) {
    // Builds each flag label from one character of `states`, so `states` needs four characters in
    // the order hit test, down, over, up. For example, "0001" gives ButtonStateHitTest(0) through
    // ButtonStateUp(1).
    auto state = [&](const char* label, int i) { return std::string(label) + "(" + states[i] + ")"; };
    // The record and its five flag items all sit on the flags byte at `at`, at levels 1 and 2.
    // CharacterID and PlaceDepth take the next four bytes, and the one-byte empty matrix closes
    // the six-byte record at at + 5.
    return Items{{1, "ButtonRecord", at, at},
                 {2, "ButtonReserved", at, at},
                 {2, state("ButtonStateHitTest", 0), at, at},
                 {2, state("ButtonStateDown", 1), at, at},
                 {2, state("ButtonStateOver", 2), at, at},
                 {2, state("ButtonStateUp", 3), at, at},
                 {2, "CharacterID", at + 1, at + 2},
                 {2, "PlaceDepth", at + 3, at + 4}} +
           emptyMatrix(2, at + 5);
}

// Six bytes in the layout recordWithoutTransform expects: the flags, character 2, depth 1 and the
// empty matrix byte.
Bytes recordBytes(uint8_t flags) { return {flags, 0x02, 0x00, 0x01, 0x00, /* matrix */ 0x00}; }

// The four state flags are the low four bits, read from the top down. So 0x0F gives "1111", 0x01
// sets only the up state and 0x0E sets the other three. In the first case the record spans bytes 2
// to 7, the end flag is byte 8, 0x07 is Stop at byte 9 and 0x00 ends the actions at byte 10. In
// the last case the byte 0b0'1'0010'00 announces multiply terms of 2 bits: red takes its last two
// bits (0) and green the first two bits of the next byte (1).
TEST(Buttons, DefineButtonRecordsThenActions) {
    std::vector<Case> cases = {
        {"one record, then Stop and the end action", tag::DefineButton,
         join({{0x01, 0x00}, recordBytes(0x0F), {0x00}, {0x07, 0x00}}),
         Items{{1, "ButtonId", 0, 1}} + recordWithoutTransform(2, "1111") +
             Items{{1, "CharacterEndFlag", 8, 8},
                   {1, "Stop", 9, 9},
                   {2, "ActionCode", 9, 9},
                   {1, "None", 10, 10},
                   {2, "ActionCode", 10, 10}},
         11},
        {"two records without actions", tag::DefineButton, join({{0x01, 0x00}, recordBytes(0x01), recordBytes(0x0E), {0x00}}),
         Items{{1, "ButtonId", 0, 1}} + recordWithoutTransform(2, "0001") + recordWithoutTransform(8, "1110") +
             Items{{1, "CharacterEndFlag", 14, 14}},
         15},
        {"bits 4 and 5 announce nothing in a version 1 record, also in a version 8 file", tag::DefineButton,
         join({{0x01, 0x00}, recordBytes(0x33), {0x00}}),
         Items{{1, "ButtonId", 0, 1}} + recordWithoutTransform(2, "0011") + Items{{1, "CharacterEndFlag", 8, 8}}, 9, 8},
        {"DefineButtonCxform", tag::DefineButtonCxform, {0x01, 0x00, 0x00},
         Items{{1, "ButtonId", 0, 1}} + emptyColorTransform(1, 2, "ColorTransform"), 3},
        {"DefineButtonCxform with one transform per record, as Flash MX writes it", tag::DefineButtonCxform,
         {0x01, 0x00, 0x00, 0b0'1'0010'00, 0b01'000000, 0x00},
         Items{{1, "ButtonId", 0, 1}} + emptyColorTransform(1, 2, "ColorTransform") +
             Items{{1, "ColorTransform", 3, 3},
                   {2, "HasAddTerms(0)", 3, 3},
                   {2, "HasMultTerms(1)", 3, 3},
                   {2, "Bits in each value field(2)", 3, 3},
                   {2, "RedMultTerm(0)", 3, 3},
                   {2, "GreenMultTerm(1)", 4, 4},
                   {2, "BlueMultTerm(0)", 4, 4}} +
             emptyColorTransform(1, 5, "ColorTransform"),
         6},
    };
    expectCases(cases);
}

// With no zero byte after the record, the missing end flag becomes an empty item from 8 to 7, one
// byte before its start, and no actions follow. When bytes of the next tag come after the record,
// they are left alone and the items are the same.
TEST(Buttons, MalformedButtonsStayInsideTheTag) {
    // In the last case the 8-bit red term takes the two low bits of byte 2 (00) and the top six
    // bits of 0x40 (010000). That gives 00010000, or 16. Blue needs byte 5, the byte past the
    // given ones, so its item sits there.
    std::vector<Case> cases = {
        {"a record list without its end byte has no actions", tag::DefineButton, join({{0x01, 0x00}, recordBytes(0x0F)}),
         Items{{1, "ButtonId", 0, 1}} + recordWithoutTransform(2, "1111") + Items{{1, "CharacterEndFlag missing", 8, 7}},
         8},
        {"the next tag's bytes are neither records nor actions", tag::DefineButton,
         join({{0x01, 0x00}, recordBytes(0x0F), {0x40, 0x00, 0x07}}),
         Items{{1, "ButtonId", 0, 1}} + recordWithoutTransform(2, "1111") + Items{{1, "CharacterEndFlag missing", 8, 7}},
         8, 10, 8},
        {"a DefineButtonCxform of its id alone", tag::DefineButtonCxform, {0x01, 0x00}, {{1, "ButtonId", 0, 1}}, 2},
        // The bit-packed records are read whole once they start, as everywhere else.
        {"a transform that starts in the tag is read whole, on into the bytes after it", tag::DefineButtonCxform,
         {0x01, 0x00, 0b0'1'1000'00, /* next tag */ 0x40, 0x00},
         Items{{1, "ButtonId", 0, 1},
               {1, "ColorTransform", 2, 2},
               {2, "HasAddTerms(0)", 2, 2},
               {2, "HasMultTerms(1)", 2, 2},
               {2, "Bits in each value field(8)", 2, 2},
               {2, "RedMultTerm(16)", 3, 3},
               {2, "GreenMultTerm(0)", 4, 4},
               {2, "BlueMultTerm(0)", 5, 5}},
         6, 10, 3},
    };
    expectCases(cases);
}

// bitsOf gives a bit offset and a width within the byte, counted from the most significant bit. So
// the reserved nibble is bits 0 to 3 and the up state is bit 7. A ButtonRecord is a grouping item
// of type 0. GreenMultTerm is a signed 2-bit field at the start of the transform's second byte.
TEST(Buttons, FieldsCarryTheirTypes) {
    std::vector<Item> items = openComplete(tag::DefineButton, join({{0x01, 0x00}, recordBytes(0x0F), {0x00}})).items;
    expectTypes(items, {{"ButtonId", bytesOf(PARSE_FIELD_UI16)},
                        {"ButtonReserved", bitsOf(0, 4)},
                        {"ButtonStateHitTest(1)", bitsOf(4, 1)},
                        {"ButtonStateUp(1)", bitsOf(7, 1)},
                        {"CharacterID", bytesOf(PARSE_FIELD_UI16)},
                        {"PlaceDepth", bytesOf(PARSE_FIELD_UI16)},
                        {"CharacterEndFlag", bytesOf(PARSE_FIELD_UI8)},
                        {"ButtonRecord", 0}});
    std::vector<Item> transform = openComplete(tag::DefineButtonCxform, {0x01, 0x00, 0b0'1'0010'00, 0b01'000000}).items;
    expectTypes(transform, {{"HasMultTerms(1)", bitsOf(1, 1)},
                            {"Bits in each value field(2)", bitsOf(2, 4)},
                            {"GreenMultTerm(1)", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 0, 2)}});
}

// FreeHEP writes a colour transform byte into DefineButton's records, which have none
// in the format: read as the format says, the first record ends one byte early and that
// byte is taken for the list's end, so the next records are read as actions.
bool freeHepButton(const CorpusTag& tag) {
    // A tag is taken for that writer's button only by its code and by a "/freehep/" directory in
    // its file's path.
    return tag.code == tag::DefineButton && tag.file->path.find("/freehep/") != std::string::npos;
}

TEST(Buttons, CorpusButtonsEndWithTheirData) {
    std::vector<CorpusTag> tags = corpusTagsWithData({tag::DefineButton, tag::DefineButtonCxform});
    ASSERT_FALSE(tags.empty());
    // Counts the tags taken for that writer. Exactly one has to turn up in the corpus.
    size_t freeHep = 0;
    for (const CorpusTag& tag : tags) {
        SCOPED_TRACE(where(tag));
        std::vector<Item> items = openCompleteCorpusTag(tag);
        if (freeHepButton(tag)) {
            ++freeHep;
            std::vector<Item> records = itemsNamed(items, "ButtonRecord");
            std::vector<Item> ends = itemsNamed(items, "CharacterEndFlag");
            ASSERT_EQ(records.size(), 1u);
            ASSERT_EQ(ends.size(), 1u);
            // Only the single record and the single end flag are checked, together with where the
            // flag falls after the record. The actions read from the bytes after the flag aren't
            // checked.
            EXPECT_EQ(ends[0].start, records[0].start + 7); // the writer's colour transform byte
            continue;
        }
        // Every other button's items have to stop at the last byte of its data.
        expectItemsEndWithTheData(tag, items);
    }
    EXPECT_EQ(freeHep, 1u);
}

} // namespace
