#include "line_writer.h"


namespace vizmora {
namespace {

const char kUpperHex[] = "0123456789ABCDEF";
const char kLowerHex[] = "0123456789abcdef";

// "00" "01" ... "99": two decimal digits per table lookup.
struct DigitPairs {
    char text[200];
    DigitPairs() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
const DigitPairs kDigitPairs;

// Bytes that a JSON string cannot hold as they are, and inside a script element also
// those that could close it or start markup.
template <bool kForScript>
bool needsEscape(unsigned char c) {
    return c < 0x20 || c >= 0x7F || c == '"' || c == '\\' || (kForScript && (c == '<' || c == '>' || c == '&'));
}

} // namespace

LineWriter::LineWriter(std::FILE* stream, size_t capacity)
    : stream_(stream), buffer_(new char[capacity]), cursor_(buffer_), limit_(buffer_ + capacity), capacity_(capacity) {}

LineWriter::LineWriter(std::string* text, size_t capacity)
    : text_(text), buffer_(new char[capacity]), cursor_(buffer_), limit_(buffer_ + capacity), capacity_(capacity) {}

LineWriter::~LineWriter() {
    flush();
    delete[] buffer_;
}

void LineWriter::flush() {
    size_t used = static_cast<size_t>(cursor_ - buffer_);
    if (stream_ && used > 0 && std::fwrite(buffer_, 1, used, stream_) != used) failed_ = true;
    if (stream_ && (std::fflush(stream_) != 0 || std::ferror(stream_))) failed_ = true;
    if (text_) text_->append(buffer_, used);
    cursor_ = buffer_;
}

void LineWriter::makeRoom(size_t count) {
    flush();
    if (count <= capacity_) return;
    // A single piece larger than the buffer: grow once to hold it.
    delete[] buffer_;
    capacity_ = count;
    buffer_ = new char[capacity_];
    cursor_ = buffer_;
    limit_ = buffer_ + capacity_;
}

void LineWriter::spaces(size_t count) {
    reserve(count);
    std::memset(cursor_, ' ', count);
    cursor_ += count;
}

void LineWriter::hex8(uint32_t value) {
    reserve(8);
    for (int i = 7; i >= 0; --i) {
        cursor_[i] = kUpperHex[value & 0xF];
        value >>= 4;
    }
    cursor_ += 8;
}

void LineWriter::hex2(uint8_t value, bool upper) {
    const char* digits = upper ? kUpperHex : kLowerHex;
    reserve(2);
    cursor_[0] = digits[value >> 4];
    cursor_[1] = digits[value & 0xF];
    cursor_ += 2;
}

void LineWriter::decimal(uint64_t value) {
    char digits[20];
    char* end = digits + sizeof digits;
    char* p = end;
    while (value >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs.text + 2 * (value % 100), 2);
        value /= 100;
    }
    if (value >= 10) {
        p -= 2;
        std::memcpy(p, kDigitPairs.text + 2 * value, 2);
    } else {
        *--p = static_cast<char>('0' + value);
    }
    put(p, static_cast<size_t>(end - p));
}

void LineWriter::jsonString(const char* text, size_t length) { escapedJsonString<false>(text, length); }

void LineWriter::scriptJsonString(const std::string& text) { escapedJsonString<true>(text.data(), text.size()); }

template <bool kForScript>
void LineWriter::escapedJsonString(const char* text, size_t length) {
    reserve(length * 6 + 2); // every byte escaped at worst
    *cursor_++ = '"';
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!needsEscape<kForScript>(c)) {
            *cursor_++ = static_cast<char>(c);
        } else if (c == '"' || c == '\\') {
            *cursor_++ = '\\';
            *cursor_++ = static_cast<char>(c);
        } else {
            std::memcpy(cursor_, "\\u00", 4);
            cursor_[4] = kLowerHex[c >> 4];
            cursor_[5] = kLowerHex[c & 0xF];
            cursor_ += 6;
        }
    }
    *cursor_++ = '"';
}

} // namespace vizmora
