// Writes the viewer page of a small hand-made tree with notes and warnings, for the
// browser tests of what a page shows beside the tree: the notes, the warnings and their
// links, and labels that hold markup and bytes outside ASCII.
//   page_fixture OUT.html
#include <cstdio>
#include <cstring>

#include "html_page.h"
#include "recording_engine.h"

namespace {

ItemHandle add(testing_support::RecordingEngine& engine, ItemHandle parent, uint32_t start, uint32_t end,
               const char* name) {
    ParseItemDesc desc{};
    desc.start = start;
    desc.end = end;
    desc.parent = parent;
    std::strncpy(desc.name, name, sizeof desc.name - 1);
    ItemHandle item = nullptr;
    engine.AddItem(&desc, &item);
    return item;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<uint8_t> bytes = {'F', 'W', 'S', 6, 0xDE, 0x02, 0, 0};
    for (uint8_t b = 0; b < 32; ++b) bytes.push_back(static_cast<uint8_t>('a' + b % 26));
    testing_support::RecordingEngine engine(bytes);
    ItemHandle root = add(engine, nullptr, 0, 39, "Whole File");
    ItemHandle header = add(engine, root, 0, 7, "Header");
    add(engine, header, 0, 2, "Signature");
    add(engine, header, 3, 3, "Version");
    add(engine, header, 4, 7, "FileLength");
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
