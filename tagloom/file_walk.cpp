#include "file_walk.h"

#include <algorithm>

#include "records.h"
#include "tag_table.h"

namespace tagloom {
namespace {

// Set by the header reader; the tag walk shows a compressed file's body as one item.
bool compressedFlag = false;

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
    tag.length = word & 0x3F;
    tag.longForm = tag.length == 0x3F;
    uint64_t dataStart = uint64_t{offset} + 2;
    if (tag.longForm) {
        tag.length = bytes.u32(offset + 2);
        dataStart = uint64_t{offset} + 6;
    }
    uint64_t next = dataStart + tag.length;
    // A tag that would run past the last 32-bit offset ends at it, and ends the walk.
    tag.wrapped = next > UINT32_MAX;
    tag.dataStart = static_cast<uint32_t>(std::min<uint64_t>(dataStart, UINT32_MAX));
    tag.next = static_cast<uint32_t>(std::min<uint64_t>(next, UINT32_MAX));
    return tag;
}

uint32_t lastByte(const TagHeader& tag) { return tag.wrapped ? UINT32_MAX : tag.next - 1; }

// The tag item with its "TagID" and "TagLength" children.
ItemHandle addTagItems(DecodeContext& context, ItemHandle parent, uint32_t offset, const TagHeader& tag) {
    const TagTableEntry* row = lookupTag(tag.code);
    ItemHandle item = row ? context.out.add(parent, offset, lastByte(tag), "%s", row->name)
                          : context.out.add(parent, offset, lastByte(tag), "UnknowTag(%X)", tag.code);
    context.out.add(item, offset, offset + 1, "TagID(0X%X)", tag.code);
    if (tag.longForm)
        context.out.add(item, offset + 2, offset + 5, "TagLength");
    else
        context.out.add(item, offset, offset + 1, "TagLength"); // code and length share the word
    return item;
}

ItemHandle readHeaderFields(DecodeContext& context, ItemHandle wholeFile, uint32_t size) {
    ItemHandle header = context.out.add(wholeFile, 0, size - 1, "Header");
    context.out.add(header, 0, 2, "Signature");
    compressedFlag = isCompressed(context.bytes);
    context.out.add(header, kVersionOffset, kVersionOffset, "Version");
    context.out.add(header, 4, 7, "FileLength");
    return header;
}

uint32_t readHeader(DecodeContext& context, ItemHandle wholeFile) {
    uint32_t size = headerSize(context.bytes);
    ItemHandle header = readHeaderFields(context, wholeFile, size);
    if (compressedFlag) return 8;
    ItemHandle frameSize = context.out.add(header, 8, size - 5, "FrameSize");
    readRectangle(context, frameSize, 8);
    context.out.add(header, size - 4, size - 3, "FrameRate");
    context.out.add(header, size - 2, size - 1, "FrameCount");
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
    const TagTableEntry* row = lookupTag(tag.code);
    if (!row || !data) return;
    if (row->code == tag::DefineSprite && context.spriteDepth >= kMaxSpriteDepth) return;
    ++context.spriteDepth;
    row->handler(context, data, tag.dataStart, tag.next - tag.dataStart);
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

uint32_t parseFile(IParseEngine* engine) {
    DecodeContext context(engine, UINT64_MAX); // the walk adds at most a few items per byte
    uint32_t size = context.bytes.size();
    ItemHandle wholeFile = context.out.addTopLevel(0, size - 1, "Whole File");
    uint32_t headerEnd = readHeader(context, wholeFile);
    if (headerEnd < size) return walkTags(context, wholeFile, headerEnd);
    return headerEnd;
}

uint32_t decodeTagData(IParseEngine* engine, ItemHandle item) {
    const TagTableEntry* row = lookupTag(item->tagCode);
    if (!row) return item->start;
    uint32_t count = item->end - item->start + 1;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    engine->GetData(&data, &size);
    // The budget grows with the bytes that are really there, not with a declared count.
    uint32_t present = ByteReader(data, size).inside(item->start) ? size - item->start : 0;
    DecodeContext context(engine, itemBudget(std::min(count, present)));
    return row->handler(context, item, item->start, count);
}

uint32_t decodeDefineSprite(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    context.out.add(parent, start, start + 1, "Character ID of sprite");
    context.out.add(parent, start + 2, start + 3, "Number of frames in sprite");
    ItemHandle tags = context.out.add(parent, start + 4, start + count - 1, "Tags in sprite");
    uint64_t end = uint64_t{start} + count;
    uint64_t offset = uint64_t{start} + 4;
    while (offset < end && context.bytes.inside(offset) && !context.out.stopped()) {
        TagHeader tag = readTagHeader(context.bytes, static_cast<uint32_t>(offset));
        ItemHandle item = addTagItems(context, tags, static_cast<uint32_t>(offset), tag);
        if (tag.length != 0) decodeNestedData(context, context.out.add(item, tag.dataStart, lastByte(tag), "TagData"), tag);
        offset = tag.next;
        if (tag.wrapped) break;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX));
}

} // namespace tagloom
