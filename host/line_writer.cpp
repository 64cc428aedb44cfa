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

// Whether any of the eight bytes of `word` needs an escape: below 0x20, from 0x7F up,
// '"' or '\\', and inside a script '<', '>' or '&'. Each test is a classic bit trick
// that leaves a byte's top bit set: "a byte below n", "a zero byte" (of the word xor
// the byte), "a byte whose top bit is set or set by adding 1". A borrow or carry may
// also flag a byte that needs nothing, never miss one that does.
template <bool kForScript>
inline bool anyEscape(uint64_t word) {
    const uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    uint64_t quote = word ^ (ones * '"'), backslash = word ^ (ones * '\\');
    uint64_t found = (word - ones * 0x20) & ~word;         // below 0x20
    found |= word | (word + ones);                          // from 0x7F: a top bit, or one carried into it
    found |= (quote - ones) & ~quote;                       // a zero byte: '"'
    found |= (backslash - ones) & ~backslash;               // '\\'
    if (kForScript) {
        uint64_t less = word ^ (ones * '<'), more = word ^ (ones * '>'), amp = word ^ (ones * '&');
        found |= ((less - ones) & ~less) | ((more - ones) & ~more) | ((amp - ones) & ~amp);
    }
    return (found & highs) != 0;
}

const uint64_t kPowersOfTen[] = {1u,
                                 10u,
                                 100u,
                                 1000u,
                                 10000u,
                                 100000u,
                                 1000000u,
                                 10000000u,
                                 100000000u,
                                 1000000000u,
                                 10000000000u,
                                 100000000000u,
                                 1000000000000u,
                                 10000000000000u,
                                 100000000000000u,
                                 1000000000000000u,
                                 10000000000000000u,
                                 100000000000000000u,
                                 1000000000000000000u,
                                 10000000000000000000u};

// How many decimal digits a number from 1 up has: 1 to 20. A value of b bits has
// floor(b log10 2) or one more (1233 / 4096 is log10 2 to four places).
uint32_t decimalLength(uint64_t value) {
    uint32_t bits = 64 - static_cast<uint32_t>(__builtin_clzll(value));
    uint32_t guess = bits * 1233 >> 12;
    return guess + (value >= kPowersOfTen[guess]);
}

// Writes the digits of `value` back from `end`, two a step.
template <typename Unsigned>
void digitsBefore(char* end, Unsigned value) {
    char* p = end;
    for (; value >= 100; value /= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs.text + 2 * (value % 100), 2);
    }
    if (value >= 10)
        std::memcpy(p - 2, kDigitPairs.text + 2 * value, 2);
    else
        p[-1] = static_cast<char>('0' + value);
}

// The lead bytes of well-formed UTF-8 sequences, with the range their second byte
// must take (which rules out overlong forms, surrogates and values past U+10FFFF) and
// the sequence's length; every later byte is 80 to BF.
struct Utf8Lead {
    uint8_t first, last;
    uint8_t secondLow, secondHigh;
    uint8_t length;
};
const Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

char* putUnicodeEscape(char* to, uint32_t unit) {
    std::memcpy(to, "\\u", 2);
    for (int i = 5; i >= 2; --i, unit >>= 4) to[i] = kLowerHex[unit & 0xF];
    return to + 6;
}

// A well-formed sequence as the JSON escape of its character: one UTF-16 unit, or a
// pair of surrogates beyond U+FFFF. At most 12 bytes for the sequence's 2 to 4.
char* putCharacterEscape(char* to, uint32_t codePoint) {
    if (codePoint < 0x10000) return putUnicodeEscape(to, codePoint);
    codePoint -= 0x10000;
    to = putUnicodeEscape(to, 0xD800 + (codePoint >> 10));
    return putUnicodeEscape(to, 0xDC00 + (codePoint & 0x3FF));
}

// One byte of a JSON string literal: as it is, after a backslash, or as \u00XX.
template <bool kForScript>
char* escapedByte(char* to, unsigned char c) {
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
    return to;
}

// A JSON string literal written at `to`, which has room for 6 bytes a byte and 2.
template <bool kForScript>
char* escapedJsonString(char* to, const char* text, size_t length) {
    *to++ = '"';
    size_t i = 0;
    auto escaped = [&to](unsigned char c) { to = escapedByte<kForScript>(to, c); };
    // Eight bytes at a time while none needs an escape, then byte by byte.
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        if (!anyEscape<kForScript>(word)) {
            std::memcpy(to, &word, 8);
            to += 8;
        } else {
            for (size_t k = 0; k < 8; ++k) escaped(static_cast<unsigned char>(text[i + k]));
        }
    }
    // The last bytes of a long text: the word that ends the text overlaps bytes already
    // written, which were plain if it holds none to escape, so it is written whole again.
    if (i < length && length >= 8) {
        uint64_t word;
        std::memcpy(&word, text + length - 8, 8);
        if (!anyEscape<kForScript>(word)) {
            std::memcpy(to - (8 - (length - i)), &word, 8);
            to += length - i;
            i = length;
        }
    }
    for (; i < length; ++i) escaped(static_cast<unsigned char>(text[i]));
    *to++ = '"';
    return to;
}

// The same literal with each well-formed UTF-8 sequence written as the escape of its
// character; file names are short, so byte by byte.
template <bool kForScript>
char* escapedUtf8JsonString(char* to, const char* text, size_t length) {
    *to++ = '"';
    for (size_t i = 0; i < length;) {
        Utf8Sequence sequence = utf8SequenceAt(text + i, length - i);
        if (sequence.length) {
            to = putCharacterEscape(to, sequence.codePoint);
            i += sequence.length;
        } else {
            to = escapedByte<kForScript>(to, static_cast<unsigned char>(text[i++]));
        }
    }
    *to++ = '"';
    return to;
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

char* putDecimal(char* to, uint64_t value) {
    if (value < 10) {
        *to = static_cast<char>('0' + value);
        return to + 1;
    }
    char* end = to + decimalLength(value);
    // Most numbers fit 32 bits, whose division by 100 is cheaper.
    if (value <= UINT32_MAX)
        digitsBefore(end, static_cast<uint32_t>(value));
    else
        digitsBefore(end, value);
    return end;
}

char* putJsonString(char* to, const char* text, size_t length) { return escapedJsonString<false>(to, text, length); }

void LineWriter::jsonString(const char* text, size_t length) {
    reserve(length * 6 + 2); // every byte escaped at worst
    cursor_ = putJsonString(cursor_, text, length);
}

void LineWriter::scriptJsonString(const std::string& text) {
    reserve(text.size() * 6 + 2);
    cursor_ = escapedJsonString<true>(cursor_, text.data(), text.size());
}

void LineWriter::utf8JsonString(const std::string& text) {
    reserve(text.size() * 6 + 2);
    cursor_ = escapedUtf8JsonString<false>(cursor_, text.data(), text.size());
}

void LineWriter::utf8ScriptJsonString(const std::string& text) {
    reserve(text.size() * 6 + 2);
    cursor_ = escapedUtf8JsonString<true>(cursor_, text.data(), text.size());
}

Utf8Sequence utf8SequenceAt(const char* text, size_t left) {
    auto byte = [text](size_t k) { return static_cast<uint8_t>(text[k]); };
    for (const Utf8Lead& lead : kUtf8Leads) {
        if (byte(0) < lead.first || byte(0) > lead.last) continue;
        if (left < lead.length || byte(1) < lead.secondLow || byte(1) > lead.secondHigh) return {0, 0};
        uint32_t codePoint = byte(0) & (0x7F >> lead.length);
        for (size_t k = 1; k < lead.length; ++k) {
            if ((byte(k) & 0xC0) != 0x80) return {0, 0};
            codePoint = codePoint << 6 | (byte(k) & 0x3F);
        }
        return {codePoint, lead.length};
    }
    return {0, 0};
}

} // namespace vizmora
