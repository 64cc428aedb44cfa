// Sound: the SOUNDINFO of StartSound and StartSound2, the stream heads' latency seek,
// stream blocks and the sounds of a button's four state changes.
#include "bit_fields.h"
#include "decoders.h"
#include "field_cursor.h"

namespace tagweave {
namespace {

using tagloom::advance;
using tagloom::ByteBitField;
using tagloom::FieldCursor;
using tagloom::Group;

const ByteBitField kSoundInfoFlags[] = {
    {0, 2, "Reserved (%d)"},     {2, 1, "SyncStop (%d)"},    {3, 1, "SyncNoMultiple (%d)"},
    {4, 1, "HasEnvelope (%d)"},  {5, 1, "HasLoops (%d)"},    {6, 1, "HasOutPoint (%d)"},
    {7, 1, "HasInPoint (%d)"},
};
constexpr uint8_t kHasEnvelope = 0x08;
constexpr uint8_t kHasLoops = 0x04;
constexpr uint8_t kHasOutPoint = 0x02;
constexpr uint8_t kHasInPoint = 0x01;

// A stream head's compression is the top four bits of its second byte; 2 is MP3.
constexpr uint32_t kStreamFormatByte = 1;
constexpr int kFormatShift = 4;
constexpr uint32_t kMp3 = 2;

// The button state changes whose sounds DefineButtonSound names, in their order.
const char* const kButtonSoundChars[] = {"ButtonSoundChar0 (%d, OverUpToIdle)", "ButtonSoundChar1 (%d, IdleToOverUp)",
                                         "ButtonSoundChar2 (%d, OverUpToOverDown)",
                                         "ButtonSoundChar3 (%d, OverDownToOverUp)"};
const char* const kButtonSoundInfos[] = {"ButtonSoundInfo0", "ButtonSoundInfo1", "ButtonSoundInfo2",
                                         "ButtonSoundInfo3"};

void readEnvelope(FieldCursor& fields, uint32_t points, uint32_t end) {
    for (uint32_t k = 0; k < points && fields.moreBefore(end); ++k) {
        FieldCursor record = fields.span(tagloom::lastOf(fields.offset(), 8), "SoundEnvelope %d", k);
        record.u32("Pos44 (%u)");
        record.u16("LeftLevel (%d)");
        record.u16("RightLevel (%d)");
        fields.moveTo(record.offset());
    }
}

// SOUNDINFO: the flags byte, then the fields it calls for; the envelope stops at `end`.
uint32_t readSoundInfo(DecodeContext& context, ItemHandle parent, uint32_t offset, uint32_t end, const char* label) {
    Group info(context.out, parent, offset, label);
    FieldCursor fields(context, info.handle(), offset);
    uint8_t flags = tagloom::readBitFields(fields, kSoundInfoFlags);
    if (flags & kHasInPoint) fields.u32("InPoint (%u)");
    if (flags & kHasOutPoint) fields.u32("OutPoint (%u)");
    if (flags & kHasLoops) fields.u16("LoopCount (%d)");
    if (flags & kHasEnvelope) readEnvelope(fields, fields.u8("EnvPoints (%d)"), end);
    info.close(fields.offset() - 1);
    return fields.offset();
}

// The size of the SOUNDINFO at `offset`, read without items.
uint64_t soundInfoSize(const tagloom::ByteReader& bytes, uint32_t offset) {
    uint8_t flags = bytes.u8(offset);
    uint64_t size = 1 + (flags & kHasInPoint ? 4 : 0) + (flags & kHasOutPoint ? 4 : 0) + (flags & kHasLoops ? 2 : 0);
    if (flags & kHasEnvelope) size += 1 + 8 * uint64_t{bytes.u8(offset + size)};
    return size;
}

// Where DefineButtonSound's four pairs end when a SOUNDINFO follows every sound id, or
// only the non-zero ones.
uint64_t buttonSoundsEnd(const tagloom::ByteReader& bytes, uint32_t offset, bool infoAfterZero) {
    uint64_t at = offset;
    for (int k = 0; k < 4 && at < UINT32_MAX; ++k) {
        bool hasInfo = infoAfterZero || bytes.u16(at) != 0;
        at += 2;
        if (hasInfo && at < UINT32_MAX) at += soundInfoSize(bytes, static_cast<uint32_t>(at));
    }
    return at;
}

bool isMp3Stream(const DecodeContext& context, uint32_t start) {
    return context.bytes.u8(advance(start, kStreamFormatByte)) >> kFormatShift == kMp3;
}

} // namespace

// A StartSound cut off after its sound id has no SOUNDINFO to show.
uint32_t continueStartSound(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count,
                            uint32_t resume) {
    uint32_t end = advance(start, count);
    if (resume >= end) return resume;
    return readSoundInfo(context, parent, resume, end, "SoundInfo");
}

uint32_t decodeStartSound2(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    FieldCursor fields(context, parent, start);
    fields.string("SoundClassName");
    return readSoundInfo(context, parent, fields.offset(), advance(start, count), "SoundInfo");
}

// SoundStreamHead: the exact decoder stops before the latency seek of an MP3 stream.
uint32_t continueSoundStreamHead(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t,
                                 uint32_t resume) {
    FieldCursor fields(context, parent, resume);
    if (isMp3Stream(context, start)) fields.s16("LatencySeek (%d)");
    return fields.offset();
}

// SoundStreamHead2: the exact decoder shows the latency seek but returns the offset
// before it.
uint32_t continueSoundStreamHead2(DecodeContext& context, ItemHandle, uint32_t start, uint32_t, uint32_t resume) {
    return isMp3Stream(context, start) ? advance(resume, 2) : resume;
}

// Without the stream's head an MP3 block's sample counts cannot be told from its data:
// the block stays one item.
uint32_t decodeSoundStreamBlock(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    if (count == 0) return start;
    FieldCursor fields(context, parent, start);
    fields.as(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).field(count, "StreamSoundData");
    return fields.offset();
}

// A sound id of 0 plays nothing and has no SOUNDINFO after it. Some writers (FreeHEP)
// put one after every id all the same; where only that reading ends with the tag's
// data, it is the one shown.
uint32_t decodeDefineButtonSound(DecodeContext& context, ItemHandle parent, uint32_t start, uint32_t count) {
    uint32_t end = advance(start, count);
    FieldCursor fields(context, parent, start);
    fields.u16("ButtonId (%d)");
    bool infoAfterZero = buttonSoundsEnd(context.bytes, fields.offset(), false) != end &&
                         buttonSoundsEnd(context.bytes, fields.offset(), true) == end;
    for (size_t k = 0; k < 4 && fields.moreBefore(end); ++k) {
        if (fields.u16(kButtonSoundChars[k]) != 0 || infoAfterZero)
            fields.moveTo(readSoundInfo(context, parent, fields.offset(), end, kButtonSoundInfos[k]));
    }
    return fields.offset();
}

} // namespace tagweave
