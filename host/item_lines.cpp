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

bool isPrintable(uint8_t c) { return c >= 0x20 && c < 0x7F; }

// Printable text closed by its NUL, and nothing after the NUL.
bool isText(const LeafBytes& bytes) {
    if (bytes.count < 2 || bytes.data[bytes.count - 1] != 0) return false;
    for (size_t i = 0; i + 1 < bytes.count; ++i)
        if (!isPrintable(bytes.data[i])) return false;
    return true;
}

uint32_t littleEndian(const LeafBytes& bytes) {
    uint32_t value = 0;
    for (size_t i = bytes.count; i-- > 0;) value = value << 8 | bytes.data[i];
    return value;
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

} // namespace

LeafBytes leafBytes(const ParseItemDesc& item, const uint8_t* buffer, size_t size) {
    if (item.start >= size || item.end < item.start) return {};
    size_t last = item.end < size ? item.end : size - 1;
    return {buffer + item.start, last - item.start + 1};
}

void writeJsonLine(LineWriter& out, const ParseItemDesc& item, int depth, const LeafBytes* bytes) {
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
    if (bytes) {
        out.put(",\"bytes\":\"", 10);
        for (size_t i = 0; i < bytes->count && i < kShownBytes; ++i) out.hex2(bytes->data[i], false);
        out.put('"');
    }
    out.put("}\n", 2);
}

void writeTextLine(LineWriter& out, const ParseItemDesc& item, int depth, const TextStyle& style,
                   const LeafBytes* bytes) {
    out.spaces(static_cast<size_t>(depth) * 2);
    writeRange(out, item, style);
    out.put(item.name, labelLength(item));
    const char* later = laterTagNameOfLabel(item.name);
    if (!later) later = laterActionNameOfRecord(item.name, item.start, style.movie, style.movieSize);
    if (later) {
        out.put("  [", 3);
        out.put(later);
        out.put(']');
    }
    if (item.deferred) out.put("  (deferred)", 12);
    if (bytes && bytes->count) {
        out.put("  : ", 4);
        writeByteValue(out, *bytes);
    }
    out.put('\n');
}

void writeByteValue(LineWriter& out, const LeafBytes& bytes) {
    for (size_t i = 0; i < bytes.count && i < kShownBytes; ++i) {
        if (i) out.put(' ');
        out.hex2(bytes.data[i]);
    }
    if (bytes.count > kShownBytes) {
        out.put(" ... (", 6);
        out.decimal(bytes.count);
        out.put(" bytes)", 7);
    } else if (bytes.count == 1 || bytes.count == 2 || bytes.count == 4) {
        out.put(" = ", 3);
        out.decimal(littleEndian(bytes));
    } else if (isText(bytes)) {
        out.put(" = ", 3);
        out.jsonString(reinterpret_cast<const char*>(bytes.data), bytes.count - 1);
    }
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
