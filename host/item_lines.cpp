/*
 * Formats one parsed item as a JSON line or an indented text line through a LineWriter. A JSON
 * line reserves its worst-case size once, writes its fixed keys with the unchecked put functions,
 * and then adds typed-field keys and leaf bytes with further reserves. A text line writes
 * indentation, the range, the label, any later name and the deferred mark, and with bytes also the
 * leaf's bytes and field summary. leafBytes clips an item's range to the buffer before either form
 * shows bytes.
 */
#include "item_lines.h"

#include <cstring>

#include "swf_format.h"

namespace vizmora {
namespace {

// Both forms show at most this many leaf bytes. The text form adds the total count past this many;
// the JSON form drops the rest silently.
const size_t kShownBytes = 16;

// The name is a fixed array that may fill up without a terminating zero, so the count stops at the
// array's size.
size_t labelLength(const ParseItemDesc& item) {
    size_t length = 0;
    while (length < sizeof item.name && item.name[length]) ++length;
    return length;
}

void writeRange(LineWriter& out, const ParseItemDesc& item, const TextStyle& style) {
    out.put('[');
    if (style.decimal) {
        out.decimal(item.start);
        out.put("..", 2);
        out.decimal(item.end);
    } else {
        out.hex8(item.start);
        out.put("..", 2);
        out.hex8(item.end);
    }
    out.put("] ", 2);
}

// decimal takes only unsigned values, so the sign is written first, then the magnitude.
void signedDecimal(LineWriter& out, int64_t value) {
    if (value < 0) out.put('-');
    out.decimal(static_cast<uint64_t>(value < 0 ? -value : value));
}

// " [bits 2..15]" (counted from the start byte's top bit), " [word bits 0..5]"; the
// whole-bytes placement says nothing.
void writePlacement(LineWriter& out, const FieldInfo& field) {
    if (field.placement == PARSE_PLACE_BITS) {
        out.put(" [bits ", 7);
        signedDecimal(out, field.first);
        out.put("..", 2);
        // The last bit is computed in 64 bits: first 2 with count 14 shows "2..15".
        signedDecimal(out, int64_t{field.first} + field.count - 1);
        out.put(']');
    } else if (field.placement == PARSE_PLACE_WORD) {
        out.put(" [word bits ", 12);
        out.decimal(field.shift);
        out.put("..", 2);
        // Shift 0 with width 6 shows "0..5".
        signedDecimal(out, int64_t{field.shift} + field.width - 1);
        out.put(']');
    }
}

// ,"type":"UI16","value":3,"shift":0,"width":6
void writeJsonField(LineWriter& out, const ParseItemDesc& item, const ByteView& movie) {
    FieldInfo field = fieldInfo(item.reserved);
    if (!field.typed()) return;
    const char* name = fieldTypeName(field.type);
    size_t nameLength = std::strlen(name);
    char* to = out.room(sizeof ",\"type\":\"\"" + nameLength);
    to = putLiteral(to, ",\"type\":\"");
    std::memcpy(to, name, nameLength);
    to += nameLength;
    *to++ = '"';
    out.done(to);
    if (field.hasValue()) {
        out.put(",\"value\":", 9);
        writeFieldValue(out, field, item.start, item.end, movie);
    }
    // The placement's numbers: a signed byte and a count, or a shift and a width.
    to = out.room(sizeof ",\"shift\":,\"width\":" + 2 * kLongestDecimal);
    if (field.placement == PARSE_PLACE_BITS) {
        // JSON keeps the count, so first 2 with count 14 gives [2,14], where the text form shows
        // 2..15.
        to = putLiteral(to, ",\"bits\":[");
        if (field.first < 0) *to++ = '-';
        to = putDecimal(to, static_cast<uint32_t>(field.first < 0 ? -field.first : field.first));
        *to++ = ',';
        to = putDecimal(to, field.count);
        *to++ = ']';
    } else if (field.placement == PARSE_PLACE_WORD) {
        to = putLiteral(to, ",\"shift\":");
        to = putDecimal(to, field.shift);
        to = putLiteral(to, ",\"width\":");
        to = putDecimal(to, field.width);
    }
    out.done(to);
}

// The numbers and the label of a JSON line, at most this long with the label's
// escapes: six keys and five numbers of up to ten digits.
const size_t kJsonLineHead = sizeof "{\"depth\":,\"start\":,\"end\":,\"name\":,\"deferred\":,\"tagCode\":" + 5 * kLongestDecimal;

} // namespace

LeafBytes leafBytes(const ParseItemDesc& item, const uint8_t* buffer, size_t size) {
    // An item starting past the buffer, or ending before its start, shows no bytes.
    if (item.start >= size || item.end < item.start) return {};
    // The end is clipped to the last byte held: start 10, end 20, size 15 give last 14 and count
    // 5.
    size_t last = item.end < size ? item.end : size - 1;
    return {buffer + item.start, last - item.start + 1};
}

void writeJsonLine(LineWriter& out, const ParseItemDesc& item, int depth, const LeafBytes* bytes,
                   const ByteView& movie) {
    size_t label = labelLength(item);
    // The label is escaped into at most 6 bytes per byte, plus its two quotes.
    char* to = out.room(kJsonLineHead + 6 * label + 2);
    to = putLiteral(to, "{\"depth\":");
    to = putDecimal(to, static_cast<uint32_t>(depth));
    to = putLiteral(to, ",\"start\":");
    to = putDecimal(to, item.start);
    to = putLiteral(to, ",\"end\":");
    to = putDecimal(to, item.end);
    to = putLiteral(to, ",\"name\":");
    to = putJsonString(to, item.name, label);
    to = putLiteral(to, ",\"deferred\":");
    to = putDecimal(to, item.deferred);
    to = putLiteral(to, ",\"tagCode\":");
    to = putDecimal(to, item.tagCode);
    out.done(to);
    // Only a non-zero reserved word can carry a type; writeJsonField still returns early for an
    // untyped word.
    if (item.reserved) writeJsonField(out, item, movie);
    if (bytes) {
        out.put(",\"bytes\":\"", 10);
        // Lower-case hex pairs with no separators.
        for (size_t i = 0; i < bytes->count && i < kShownBytes; ++i) out.hex2(bytes->data[i], false);
        out.put('"');
    }
    out.put("}\n", 2);
}

void writeTextLine(LineWriter& out, const ParseItemDesc& item, int depth, const TextStyle& style,
                   const LeafBytes* bytes, const ByteView& movie) {
    out.spaces(static_cast<size_t>(depth) * 2);
    writeRange(out, item, style);
    out.put(item.name, labelLength(item));
    const char* later = laterTagNameOfLabel(item.name);
    // The action's name needs the movie's code byte at the item's start. With the default empty
    // movie, only a label-based name can appear.
    if (!later) later = laterActionNameOfRecord(item.name, item.start, movie.data, movie.size);
    if (later) {
        out.put("  [", 3);
        out.put(later);
        out.put(']');
    }
    if (item.deferred) out.put("  (deferred)", 12);
    // Only --bytes shows what a typed field holds.
    bool typed = bytes && item.reserved && fieldInfo(item.reserved).typed();
    // A typed item whose range lies outside the buffer still gets the ":" and its summary.
    if (bytes && (bytes->count || typed)) {
        out.put("  :", 3);
        if (bytes->count) {
            out.put(' ');
            writeBytes(out, *bytes);
        }
        if (typed) {
            out.put("  ", 2);
            writeFieldSummary(out, item, movie);
        }
    }
    out.put('\n');
}

void writeBytes(LineWriter& out, const LeafBytes& bytes) {
    for (size_t i = 0; i < bytes.count && i < kShownBytes; ++i) {
        if (i) out.put(' ');
        out.hex2(bytes.data[i]);
    }
    // With 300 bytes, the first 16 are followed by " ... (300 bytes)".
    if (bytes.count > kShownBytes) {
        out.put(" ... (", 6);
        out.decimal(bytes.count);
        out.put(" bytes)", 7);
    }
}

void writeFieldSummary(LineWriter& out, const ParseItemDesc& item, const ByteView& movie) {
    FieldInfo field = fieldInfo(item.reserved);
    if (!field.typed()) return;
    out.put(fieldTypeName(field.type));
    writePlacement(out, field);
    // A type without a value, such as BYTES, ends after its name and placement.
    if (!field.hasValue()) return;
    out.put(" = ", 3);
    writeFieldValue(out, field, item.start, item.end, movie);
}

std::string jsonLine(const ParseItemDesc& item, int depth) {
    std::string text;
    {
        LineWriter out(&text);
        writeJsonLine(out, item, depth);
    }
    return text;
}

std::string textLine(const ParseItemDesc& item, int depth) {
    std::string text;
    {
        LineWriter out(&text);
        writeTextLine(out, item, depth);
    }
    return text;
}

} // namespace vizmora
