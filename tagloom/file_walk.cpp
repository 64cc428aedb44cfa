#include "file_walk.h"

#include <algorithm>

#include "field_cursor.h"
#include "records.h"
#include "tag_table.h"

namespace tagloom {
namespace {

// Set by the header reader; the tag walk shows a compressed file's body as one item.
bool compressedFlag = false;

// What the openings of one file's tags may add together. Many decoders read on past
// their tag, so each opening's own budget alone would let a file of many small tags
// grow by a full budget per tag; all of them share the budget of one opening of the
// whole buffer. A new buffer, or a new walk of it, starts afresh.
struct FileAllowance {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint64_t left = 0;
} allowance;

void startAllowance(const uint8_t* data, uint32_t size) { allowance = {data, size, itemBudget(size)}; }

struct TagHeader {
    uint32_t code;
    uint32_t length;
    bool longForm;
    uint32_t dataStart;
    uint32_t next;     // offset of the following tag
    bool wrapped;      // the long-form length runs past the 32-bit offset range
};

// The tag word holds the code in its top ten bits and a short length in the low six;
// the short length 0x3F announces a 32-bit length after the word.
TagHeader readTagHeader(const ByteReader& bytes, uint32_t offset) {
    uint16_t word = bytes.u16(offset);
    TagHeader tag{};
    tag.code = word >> 6;
    tag.longForm = (word & 0x3F) == 0x3F;
    tag.length = tag.longForm ? bytes.u32(advance(offset, 2)) : word & 0x3F;
    tag.dataStart = advance(offset, tag.longForm ? 6 : 2);
    // A tag that would run past the last 32-bit offset ends at it, and ends the walk.
    tag.wrapped = uint64_t{tag.dataStart} + tag.length > UINT32_MAX;
    tag.next = advance(tag.dataStart, tag.length);
    return tag;
}

uint32_t lastByte(const TagHeader& tag) { return tag.wrapped ? UINT32_MAX : tag.next - 1; }

// The tag item with its "TagID" and "TagLength" children.
ItemHandle addTagItems(DecodeContext& context, ItemHandle parent, uint32_t offset, const TagHeader& tag) {
    const TagTableEntry* row = lookupTag(tag.code);
    ItemHandle item = row ? context.out.add(parent, offset, lastByte(tag), "%s", row->name)
                          : context.out.add(parent, offset, lastByte(tag), "UnknowTag(%X)", tag.code);
    FieldCursor word(context, item, offset);
    word.as(PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 6, 10)).field(2, "TagID(0X%X)", tag.code);
    // A short length shares the word with the code; a long one follows it.
    FieldCursor length(context, item, tag.longForm ? word.offset() : offset);
    if (tag.longForm)
        length.u32("TagLength");
    else
        length.as(PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 0, 6)).field(2, "TagLength");
    return item;
}

ItemHandle readHeaderFields(DecodeContext& context, ItemHandle wholeFile, uint32_t size) {
    ItemHandle header = context.out.add(wholeFile, 0, size - 1, "Header");
    FieldCursor fields(context, header, 0);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING)).field(3, "Signature");
    compressedFlag = isCompressed(context.bytes);
    fields.u8("Version");
    fields.u32("FileLength");
    return header;
}

uint32_t readHeader(DecodeContext& context, ItemHandle wholeFile) {
    uint32_t size = headerSize(context.bytes);
    ItemHandle header = readHeaderFields(context, wholeFile, size);
    if (compressedFlag) return 8;
    ItemHandle frameSize = context.out.add(header, 8, size - 5, "FrameSize");
    readRectangle(context, frameSize, 8);
    FieldCursor fields(context, header, size - 4);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UFIXED8)).field(2, "FrameRate");
    fields.u16("FrameCount");
    return size;
}

uint32_t walkTags(DecodeContext& context, ItemHandle wholeFile, uint32_t headerEnd) {
    uint32_t size = context.bytes.size();
    if (compressedFlag) {
        context.out.add(wholeFile, 8, size - 1, "Compressed Tags");
        return size;
    }
    ItemHandle tags = context.out.add(wholeFile, headerEnd, size - 1, "Tags");
    uint32_t offset = headerEnd;
    while (offset < size && !context.out.stopped()) {
        TagHeader tag = readTagHeader(context.bytes, offset);
        ItemHandle item = addTagItems(context, tags, offset, tag);
        if (tag.length != 0) context.out.addDeferred(item, tag.dataStart, lastByte(tag), "TagData", tag.code);
        offset = tag.next;
        if (tag.wrapped) break;
    }
    return offset;
}

// Nested tags are decoded at once; a DefineSprite past the nesting bound keeps its
// tag items but is not opened, so no input can exhaust the stack.
void decodeNestedData(DecodeContext& context, ItemHandle data, const TagHeader& tag) {
    TagDataHandler decode = context.profile.decoderOf(tag.code);
    if (!decode || !data) return;
    if (tag.code == tag::DefineSprite && context.spriteDepth >= kMaxSpriteDepth) return;
    ++context.spriteDepth;
    decode(context, data, tag.dataStart, tag.next - tag.dataStart);
    --context.spriteDepth;
}

} // namespace

bool isCompressed(const ByteReader& bytes) {
    return bytes.u8(0) == 0x43 && bytes.u8(1) == 0x57 && bytes.u8(2) == 0x53;
}

bool lastFileWasCompressed() { return compressedFlag; }

uint32_t headerSize(const ByteReader& bytes) {
    if (isCompressed(bytes)) return 8;
    uint32_t rectangleBits = bytes.u8(8) >> 3;
    return ((4 * rectangleBits + 12) >> 3) + 12;
}

uint32_t parseFile(IParseEngine* engine, const Profile& profile) {
    DecodeContext context(engine, UINT64_MAX, profile); // the walk adds at most a few items per byte
    uint32_t size = context.bytes.size();
    const uint8_t* data = nullptr;
    uint32_t bufferSize = 0;
    engine->GetData(&data, &bufferSize);
    startAllowance(data, bufferSize);
    ItemHandle wholeFile = context.out.addTopLevel(0, size - 1, "Whole File");
    uint32_t headerEnd = readHeader(context, wholeFile);
    if (headerEnd < size) return walkTags(context, wholeFile, headerEnd);
    return headerEnd;
}

uint32_t decodeTagData(IParseEngine* engine, ItemHandle item, const Profile& profile) {
    TagDataHandler decode = profile.decoderOf(item->tagCode);
    if (!decode) return item->start;
    uint32_t count = item->end - item->start + 1;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    engine->GetData(&data, &size);
    // The budget grows with the bytes that are really there, not with a declared count.
    uint32_t present = ByteReader(data, size).inside(item->start) ? size - item->start : 0;
    if (data != allowance.data || size != allowance.size) startAllowance(data, size);
    DecodeContext context(engine, std::min(itemBudget(std::min(count, present)), allowance.left), profile);
    uint32_t next = decode(context, item, item->start, count);
    allowance.left -= std::min(allowance.left, context.out.added());
    return next;
}

uint32_t decodeDefineSprite(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.u16("Character ID of sprite");
    fields.u16("Number of frames in sprite");
    FieldCursor tags = fields.span(lastOf(start, count), "Tags in sprite");
    uint32_t end = advance(start, count);
    while (tags.moreBefore(end)) {
        TagHeader tag = readTagHeader(context.bytes, tags.offset());
        ItemHandle item = addTagItems(context, tags.parent(), tags.offset(), tag);
        if (tag.length != 0) decodeNestedData(context, context.out.add(item, tag.dataStart, lastByte(tag), "TagData"), tag);
        tags.moveTo(tag.next);
        if (tag.wrapped) break;
    }
    return tags.offset();
}

} // namespace tagloom
