// What the host knows of the SWF format and of the labels that the SWF plug-ins give
// their items, in one place: signatures, the header's size, tag headers and the walk
// over them, the tags that matter to the host, and the labels it looks for in a tree.
// Everything else the host shows comes from the engine's tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vizmora::swf {

// ---- signatures and the header ----

enum class Signature { None, Uncompressed, Zlib, Lzma };

// FWS, CWS or ZWS in the first three bytes; None for anything else.
Signature signatureOf(const uint8_t* data, size_t size);
inline Signature signatureOf(const std::vector<uint8_t>& bytes) { return signatureOf(bytes.data(), bytes.size()); }

// Signature, version and the u32 file length.
const uint32_t kFixedHeaderSize = 8;

// The header's size as the plug-in walks it: 8 for a CWS file, else 8 bytes, the frame
// rectangle of 5 + 4n bits rounded up to whole bytes (n: the top five bits of byte 8),
// then the frame rate and frame count.
uint32_t headerSize(const std::vector<uint8_t>& movie);

// The frame count that closes the header of an uncompressed movie; false when the
// movie is compressed or shorter than its header.
bool frameCount(const std::vector<uint8_t>& movie, uint32_t* count);

// ---- tags ----

const uint32_t kEndTag = 0;
const uint32_t kDefineSprite = 39;

struct TagHeader {
    uint64_t start = 0; // the tag's first byte
    uint64_t next = 0;  // the first byte after its data, as its header declares
    uint32_t code = 0;
    uint64_t length = 0;
    bool hasData() const { return length != 0; }
};

// The tag whose header starts at `offset` (bytes past the end read as 0).
TagHeader tagHeaderAt(const std::vector<uint8_t>& movie, uint64_t offset);

// The items the plug-in's walk adds for one tag: the tag, its TagID and TagLength, and
// TagData when it has data. And what the header and the file add around the tags.
const uint64_t kItemsPerTag = 3;
const uint64_t kItemsAroundTags = 15; // the file, the header's 13 items, the tag list

// The top-level tags as the plug-in walks them, read from the tag headers alone, so
// that the host knows what a walk will cost before the engine makes it.
struct TagWalk {
    uint64_t tags = 0;        // tags walked, End and what follows it included
    uint64_t items = 0;       // the items the walk of those tags adds
    uint64_t endTagAt = 0;    // the first End tag's first byte
    uint64_t afterEnd = 0;    // the first byte after it
    bool hasEnd = false;
    bool cut = false;         // stopped at the item limit
    TagHeader firstLeftOut;   // with `cut`: the first tag that did not fit
    uint64_t shownSize = 0;   // bytes the engine gets: the whole movie, or up to the cut
};

// Walks the tag headers from the end of the header to `size`, stopping before the
// first tag that would take the walk's items past `itemLimit`.
TagWalk walkTags(const std::vector<uint8_t>& movie, uint64_t size, uint64_t itemLimit);

// Tags whose decoders stop before their data ends by design: what follows is a payload
// or a record list that gets no items.
bool stopsEarlyByDesign(uint32_t code);

// ---- the plug-ins and their labels ----

// Whether a file type names a SWF plug-in ("swf", "fullswf", any case): the host's
// knowledge of the format (checks, tag walk, summary) applies to its trees.
bool isSwfFileType(const std::string& type);


extern const char kTagsLabel[];        // the top-level tag list under the root
extern const char kTagDataLabel[];     // a tag's data, deferred at top level
extern const char kSpriteTagsLabel[];  // the nested tag list of an opened sprite
extern const char kBudgetLabel[];      // where a decoder's item budget ran out

// The name of a tag code from later versions (SWF 7 to SWF 19), or null when the code
// has none: the plug-in labels such tags "UnknowTag(<hex code>)".
const char* laterTagName(uint32_t code);

// For a label "UnknowTag(<hex>)", the later name of that code; null for any other label.
const char* laterTagNameOfLabel(const char* label);

// The name of an action code that the SWF plug-ins label "Unknow Action", or null.
const char* laterActionName(uint32_t code);

// For an "Unknow Action" record at `start`, the later name of its code, the byte at
// `start` of the movie; null for any other label or a record outside the movie.
const char* laterActionNameOfRecord(const char* label, uint32_t start, const uint8_t* movie, size_t size);

} // namespace vizmora::swf

namespace vizmora {
using swf::laterActionName;
using swf::laterActionNameOfRecord;
using swf::laterTagName;
using swf::laterTagNameOfLabel;
} // namespace vizmora
