// Writes the viewer page of a small hand-made tree with notes and warnings, for the
// browser tests of what a page shows beside the tree: the notes, the warnings and their
// links, and labels that hold markup and bytes outside ASCII. With --typed, a small
// movie whose fields carry their type and bits in `reserved`, as a plug-in that
// describes its fields gives them: bit fields that share bytes, a tag header's two
// parts of one word, flags that share one byte, a colour and a string.
//   page_fixture [--typed] OUT.html
#include <cstdio>
#include <cstring>

#include "field_type.h"
#include "html_page.h"
#include "recording_engine.h"

namespace {

ItemHandle add(testing_support::RecordingEngine& engine, ItemHandle parent, uint32_t start, uint32_t end,
               const char* name, uint32_t reserved = 0) {
    ParseItemDesc desc{};
    desc.start = start;
    desc.end = end;
    desc.parent = parent;
    desc.reserved = reserved;
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    ItemHandle item = nullptr;
    engine.AddItem(&desc, &item);
    return item;
}

const uint32_t kUB1 = PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 1);

uint32_t bit(uint32_t first) { return PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, first, 1); }

// A tag's code and length, both parts of the little-endian word of its header.
void addTagHeader(testing_support::RecordingEngine& engine, ItemHandle tag, uint32_t at, const char* id) {
    add(engine, tag, at, at + 1, id, PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 6, 10));
    add(engine, tag, at, at + 1, "TagLength", PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 0, 6));
}

int writeTypedMovie(const char* path) {
    std::vector<uint8_t> bytes = {
        'F', 'W', 'S', 6, 44, 0, 0, 0,                    // signature, version, length
        0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, // frame size: 15-bit fields
        0x00, 0x0C, 0x01, 0x00,                           // frame rate 12, one frame
        0x43, 0x02, 0xFF, 0x88, 0x00,                     // SetBackgroundColor (9), 3 bytes
        0x86, 0x06, 0x06, 0x01, 0x00, 0x02, 0x00, 0x00,   // PlaceObject2 (26), 6 bytes: flags, depth, id, matrix
        0xC6, 0x0A, 'i', 'n', 't', 'r', 'o', 0,           // FrameLabel (43), 6 bytes
        0x00, 0x00};                                      // End
    testing_support::RecordingEngine engine(bytes);
    ItemHandle root = add(engine, nullptr, 0, 43, "Whole File");
    ItemHandle header = add(engine, root, 0, 20, "Header");
    add(engine, header, 0, 2, "Signature", PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING));
    add(engine, header, 3, 3, "Version", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI8));
    add(engine, header, 4, 7, "FileLength", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI32));
    ItemHandle rectangle = add(engine, header, 8, 16, "Rectangle");
    add(engine, rectangle, 8, 8, "Nbits (15)", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 0, 5));
    add(engine, rectangle, 8, 10, "Xmin (0=0.00 * 20 twips)", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 5, 15));
    add(engine, rectangle, 10, 12, "Xmax (11000=550.00 * 20 twips)", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 4, 15));
    add(engine, rectangle, 12, 14, "Ymin (0=0.00 * 20 twips)", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 3, 15));
    add(engine, rectangle, 14, 16, "Ymax (8000=400.00 * 20 twips)", PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 2, 15));
    add(engine, header, 17, 18, "FrameRate", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UFIXED8));
    add(engine, header, 19, 20, "FrameCount", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16));
    ItemHandle tags = add(engine, root, 21, 43, "Tags");

    ItemHandle background = add(engine, tags, 21, 25, "tagSetBackgroundColor");
    addTagHeader(engine, background, 21, "TagID(0X9)");
    add(engine, background, 23, 25, "BackgroundColor", PARSE_FIELD_BYTES_OF(PARSE_FIELD_RGB));

    ItemHandle place = add(engine, tags, 26, 33, "tagPlaceObject2");
    addTagHeader(engine, place, 26, "TagID(0X1A)");
    const char* flags[] = {"PlaceFlagHasClipActions(0)", "PlaceFlagHasClipDepth(0)", "PlaceFlagHasName(0)",
                           "PlaceFlagHasRatio(0)", "PlaceFlagHasColorTransform(0)", "PlaceFlagHasMatrix(1)",
                           "PlaceFlagHasCharacter(1)", "PlaceFlagMove(0)"};
    for (uint32_t k = 0; k < 8; ++k) add(engine, place, 28, 28, flags[k], bit(k));
    add(engine, place, 29, 30, "Depth", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16));
    add(engine, place, 31, 32, "CharacterId", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI16));
    ItemHandle matrix = add(engine, place, 33, 33, "Matrix");
    add(engine, matrix, 33, 33, "HasScale = 0", kUB1);
    add(engine, matrix, 33, 33, "HasRotate = 0", bit(1));
    add(engine, matrix, 33, 33, "TranslateBits = 0", PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 2, 5));

    ItemHandle label = add(engine, tags, 34, 41, "tagFrameLabel");
    addTagHeader(engine, label, 34, "TagID(0X2B)");
    add(engine, label, 36, 41, "Name", PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING));
    ItemHandle end = add(engine, tags, 42, 43, "tagEnd");
    addTagHeader(engine, end, 42, "TagID(0X0)");

    vizmora::PageInput input;
    input.fileName = "typed.swf";
    input.bytes = bytes.data();
    input.size = bytes.size();
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return 2;
    vizmora::writeHtmlPage(&engine, input, out);
    return std::fclose(out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--typed") == 0) return writeTypedMovie(argv[2]);
    if (argc != 2) return 2;
    std::vector<uint8_t> bytes = {'F', 'W', 'S', 6, 0xDE, 0x02, 0, 0};
    for (uint8_t b = 0; b < 32; ++b) bytes.push_back(static_cast<uint8_t>('a' + b % 26));
    testing_support::RecordingEngine engine(bytes);
    ItemHandle root = add(engine, nullptr, 0, 39, "Whole File");
    ItemHandle header = add(engine, root, 0, 7, "Header");
    add(engine, header, 0, 2, "Signature");
    add(engine, header, 3, 3, "Version");
    add(engine, header, 4, 7, "FileLength", PARSE_FIELD_BYTES_OF(PARSE_FIELD_UI32));
    ItemHandle tags = add(engine, root, 8, 39, "Tags");
    ItemHandle tag = add(engine, tags, 8, 39, "</script><b>caf\xE9</b>");
    add(engine, tag, 8, 9, "TagID(0X3FF)");
    ParseItemDesc data{};
    data.start = 10;
    data.end = 39;
    data.parent = tag;
    std::strcpy(data.name, "TagData");
    data.deferred = 1;
    data.tagCode = 1023;
    engine.AddItem(&data, nullptr);

    vizmora::PageInput input;
    input.fileName = "some/dir/fixture <1>.swf";
    input.bytes = bytes.data();
    input.size = bytes.size();
    input.notes = {"compressed movie: offsets refer to the inflated movie"};
    input.warnings = {{4, "the header's length field says 734; the file has 40 bytes"},
                      {30, "a tag runs past </script> the end"},
                      {17000, "the zlib stream is cut off", true}};
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) return 2;
    vizmora::writeHtmlPage(&engine, input, out);
    return std::fclose(out) == 0 ? 0 : 1;
}
