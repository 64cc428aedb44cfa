// The host's output: lines formatted straight into one large buffer by a few small
// formatters (hex, decimal, JSON strings), handed to a sink only when the buffer
// fills. No printf on the path that prints millions of items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace vizmora {

// The formatters on their own, writing at `to` into room the caller has made (at
// most 20 bytes for a number, 6 a byte plus 2 for a JSON string) and returning the end.
char* putDecimal(char* to, uint64_t value);
char* putJsonString(char* to, const char* text, size_t length);

// The character that a well-formed UTF-8 sequence at `text` encodes, and the sequence's
// length; a length of 0 when the bytes there (at most `left`) are not one: a stray
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut end.
struct Utf8Sequence {
    uint32_t codePoint;
    size_t length;
};
Utf8Sequence utf8SequenceAt(const char* text, size_t left);
template <size_t N>
char* putLiteral(char* to, const char (&text)[N]) {
    std::memcpy(to, text, N - 1);
    return to + N - 1;
}
const size_t kLongestDecimal = 20;

class LineWriter {
public:
    // Where full buffers go: a stdio stream, or a string for tests and page writers.
    explicit LineWriter(std::FILE* stream, size_t capacity = size_t{1} << 20);
    explicit LineWriter(std::string* text, size_t capacity = 4096);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Makes room for `count` more bytes; lines call it once with their largest size.
    void reserve(size_t count) {
        if (static_cast<size_t>(limit_ - cursor_) < count) makeRoom(count);
    }
    void put(char c) {
        reserve(1);
        *cursor_++ = c;
    }
    void put(const char* text, size_t length) {
        reserve(length);
        std::memcpy(cursor_, text, length);
        cursor_ += length;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
    void put(const std::string& text) { put(text.data(), text.size()); }
    // Room for `count` bytes at the cursor, for a line's pieces to be written with the
    // put functions above without a check each; `done` takes the end they reached.
    char* room(size_t count) {
        reserve(count);
        return cursor_;
    }
    void done(char* end) { cursor_ = end; }
    void spaces(size_t count);
    // Eight upper-case hex digits, as the text output shows offsets.
    void hex8(uint32_t value);
    // Two lower- or upper-case hex digits of a byte.
    void hex2(uint8_t value, bool upper = true);
    void decimal(uint64_t value) {
        reserve(kLongestDecimal);
        cursor_ = putDecimal(cursor_, value);
    }
    // A JSON string literal: quotes and backslashes escaped, every byte outside
    // printable ASCII as \u00XX, so that each line is valid JSON in any encoding.
    void jsonString(const char* text, size_t length);
    void jsonString(const char* text) { jsonString(text, std::strlen(text)); }
    void jsonString(const std::string& text) { jsonString(text.data(), text.size()); }
    // The same literal made safe inside an HTML <script> element: '<', '>' and '&'
    // are escaped too.
    void scriptJsonString(const std::string& text);
    // Literals of text known to be UTF-8 when well formed, such as file names: each
    // well-formed sequence is escaped as the character it encodes (\uXXXX, or a pair
    // of surrogates), any other byte outside printable ASCII as \u00XX, as above.
    void utf8JsonString(const std::string& text);
    void utf8ScriptJsonString(const std::string& text);

    // Hands everything written so far to the sink, and the stream's buffer to the system.
    void flush();
    // Whether a write to the stream failed (a full disk, a closed pipe); it stays so.
    // The program turns it into its error exit.
    bool failed() const { return failed_; }

private:
    void makeRoom(size_t count);

    std::FILE* stream_ = nullptr;
    std::string* text_ = nullptr;
    char* buffer_;
    char* cursor_;
    char* limit_;
    size_t capacity_;
    bool failed_ = false;
};

} // namespace vizmora
