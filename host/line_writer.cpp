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

// How a byte goes into a JSON string: as it is, after a backslash, or as \u00XX.
// Inside an HTML <script> element '<', '>' and '&' are written as \u00XX too, so that
// the text can neither close the element nor start markup.
enum Escape : uint8_t { kAsItIs, kBackslashed, kUnicode };

struct EscapeTable {
    uint8_t of[256];
    constexpr explicit EscapeTable(bool forScript) : of() {
        for (int c = 0; c < 256; ++c) of[c] = c < 0x20 || c >= 0x7F ? kUnicode : kAsItIs;
        of['"'] = of['\\'] = kBackslashed;
        if (forScript) of['<'] = of['>'] = of['&'] = kUnicode;
    }
};
constexpr EscapeTable kJsonEscapes(false), kScriptEscapes(true);

// How many decimal digits a number from 10 up has: 2 to 20.
uint32_t decimalLength(uint64_t value) {
    uint32_t length = 2;
    for (uint64_t bound = 100; length < 20 && value >= bound; bound *= 10) ++length;
    return length;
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

void LineWriter::manyDigits(uint64_t value) {
    // Written in place from the last digit back, two digits a step.
    uint32_t length = decimalLength(value);
    reserve(length);
    char* p = cursor_ + length;
    cursor_ = p;
    for (; value >= 100; value /= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs.text + 2 * (value % 100), 2);
    }
    if (value >= 10)
        std::memcpy(p - 2, kDigitPairs.text + 2 * value, 2);
    else
        p[-1] = static_cast<char>('0' + value);
}

void LineWriter::jsonString(const char* text, size_t length) { escapedJsonString<false>(text, length); }

void LineWriter::scriptJsonString(const std::string& text) { escapedJsonString<true>(text.data(), text.size()); }

template <bool kForScript>
void LineWriter::escapedJsonString(const char* text, size_t length) {
    reserve(length * 6 + 2); // every byte escaped at worst
    char* to = cursor_;
    *to++ = '"';
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        auto escape = (kForScript ? kScriptEscapes : kJsonEscapes).of[c];
        if (escape == kAsItIs) {
            *to++ = static_cast<char>(c);
        } else if (escape == kBackslashed) {
            *to++ = '\\';
            *to++ = static_cast<char>(c);
        } else {
            std::memcpy(to, "\\u00", 4);
            to[4] = kLowerHex[c >> 4];
            to[5] = kLowerHex[c & 0xF];
            to += 6;
        }
    }
    *to++ = '"';
    cursor_ = to;
}

} // namespace vizmora
