#include "item_lines.h"

#include "swf_format.h"

namespace vizmora {
namespace {

const size_t kShownBytes = 16;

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
        signedDecimal(out, int64_t{field.first} + field.count - 1);
        out.put(']');
    } else if (field.placement == PARSE_PLACE_WORD) {
        out.put(" [word bits ", 12);
        out.decimal(field.shift);
        out.put("..", 2);
        signedDecimal(out, int64_t{field.shift} + field.width - 1);
        out.put(']');
    }
}

// ,"type":"UI16","value":3,"shift":0,"width":6
void writeJsonField(LineWriter& out, const ParseItemDesc& item, const ByteView& movie) {
    FieldInfo field = fieldInfo(item.reserved);
    if (!field.typed()) return;
    out.put(",\"type\":\"", 9);
    out.put(fieldTypeName(field.type));
    out.put('"');
    if (field.hasValue()) {
        out.put(",\"value\":", 9);
        writeFieldValue(out, field, item.start, item.end, movie);
    }
    if (field.placement == PARSE_PLACE_BITS) {
        out.put(",\"bits\":[", 9);
        signedDecimal(out, field.first);
        out.put(',');
        out.decimal(field.count);
        out.put(']');
    } else if (field.placement == PARSE_PLACE_WORD) {
        out.put(",\"shift\":", 9);
        out.decimal(field.shift);
        out.put(",\"width\":", 9);
        out.decimal(field.width);
    }
}

} // namespace

LeafBytes leafBytes(const ParseItemDesc& item, const uint8_t* buffer, size_t size) {
    if (item.start >= size || item.end < item.start) return {};
    size_t last = item.end < size ? item.end : size - 1;
    return {buffer + item.start, last - item.start + 1};
}

void writeJsonLine(LineWriter& out, const ParseItemDesc& item, int depth, const LeafBytes* bytes,
                   const ByteView& movie) {
    out.put("{\"depth\":", 9);
    out.decimal(static_cast<uint32_t>(depth));
    out.put(",\"start\":", 9);
    out.decimal(item.start);
    out.put(",\"end\":", 7);
    out.decimal(item.end);
    out.put(",\"name\":", 8);
    out.jsonString(item.name, labelLength(item));
    out.put(",\"deferred\":", 12);
    out.decimal(item.deferred);
    out.put(",\"tagCode\":", 11);
    out.decimal(item.tagCode);
    if (item.reserved) writeJsonField(out, item, movie);
    if (bytes) {
        out.put(",\"bytes\":\"", 10);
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
    if (!later) later = laterActionNameOfRecord(item.name, item.start, movie.data, movie.size);
    if (later) {
        out.put("  [", 3);
        out.put(later);
        out.put(']');
    }
    if (item.deferred) out.put("  (deferred)", 12);
    // Only --bytes shows what a typed field holds.
    bool typed = bytes && item.reserved && fieldInfo(item.reserved).typed();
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
