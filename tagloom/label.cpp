#include "label.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tagloom {
namespace {

// Writes into the caller's buffer, silently dropping what does not fit with the NUL.
class LabelWriter {
public:
    LabelWriter(char* buffer, size_t capacity)
        : next_(buffer), limit_(capacity ? buffer + capacity - 1 : buffer), open_(capacity != 0) {}
    void put(char c) {
        if (next_ < limit_) *next_++ = c;
    }
    void put(const char* text, size_t length) {
        size_t room = static_cast<size_t>(limit_ - next_);
        if (length > room) length = room;
        std::memcpy(next_, text, length);
        next_ += length;
    }
    void put(const char* text) { put(text, strnlen(text, static_cast<size_t>(limit_ - next_))); }
    void repeat(char c, int count) {
        while (count-- > 0) put(c);
    }
    void finish() {
        if (open_) *next_ = '\0';
    }

private:
    char* next_;
    char* limit_; // where the NUL goes when the text fills the buffer
    bool open_;
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of `value` ending just before `end`; returns where they start.
char* decimalDigits(uint64_t value, char* end) {
    while (value >= 100) {
        unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    }
    if (value >= 10) {
        unsigned pair = static_cast<unsigned>(value) * 2;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

char* hexDigits(uint64_t value, char* end, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        *--end = digits[value & 15];
        value >>= 4;
    } while (value);
    return end;
}

// An unsigned number in base 10 or 16, padded with `pad` to `width`.
void putUnsigned(LabelWriter& out, uint64_t value, unsigned base, bool upper, int width, char pad) {
    char text[24];
    char* end = text + sizeof text;
    char* start = base == 16 ? hexDigits(value, end, upper) : decimalDigits(value, end);
    out.repeat(pad, width - static_cast<int>(end - start));
    out.put(start, static_cast<size_t>(end - start));
}

// The C library rounds exactly as every printf does; only its decimal point, which
// follows the host's locale, is replaced.
void putFixedByLibrary(LabelWriter& out, double value, int precision) {
    if (precision > 20) precision = 20;
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    const char* point = std::localeconv()->decimal_point;
    size_t pointLength = point ? std::strlen(point) : 0;
    for (const char* p = text; *p;) {
        if (pointLength && std::strncmp(p, point, pointLength) == 0) {
            out.put('.');
            p += pointLength;
        } else {
            out.put(*p++);
        }
    }
}

// %.Nf for N up to 3, rounded as printf rounds: the double is m * 2^e exactly, so
// m * 10^N (below 2^63) shifted right by -e is the scaled value, and the bits shifted
// out decide the rounding, half to even. False when the value needs the library.
bool putFixedExactly(LabelWriter& out, double value, int precision) {
    static const uint64_t kPowersOfTen[] = {1, 10, 100, 1000};
    if (precision < 0 || precision > 3 || !std::isfinite(value)) return false;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bool negative = bits >> 63;
    int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (exponent) mantissa |= uint64_t(1) << 52;
    int shift = 1075 - (exponent ? exponent : 1); // value = mantissa / 2^shift
    uint64_t scaled = mantissa * kPowersOfTen[precision];
    uint64_t units;
    if (shift <= 0) {
        return false; // 2^52 or more: rare enough for the library
    } else if (shift >= 64) {
        units = 0; // below one half of the last digit: scaled < 2^63 <= 2^(shift-1)
    } else {
        units = scaled >> shift;
        uint64_t rest = scaled & ((uint64_t(1) << shift) - 1);
        uint64_t half = uint64_t(1) << (shift - 1);
        if (rest > half || (rest == half && (units & 1))) ++units;
    }
    char text[32];
    char* end = text + sizeof text;
    char* start = end;
    uint64_t whole = units / kPowersOfTen[precision];
    uint64_t fraction = units % kPowersOfTen[precision];
    for (int i = 0; i < precision; ++i) {
        *--start = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    if (precision) *--start = '.';
    start = decimalDigits(whole, start);
    if (negative) *--start = '-';
    out.put(start, static_cast<size_t>(end - start));
    return true;
}

void putFixed(LabelWriter& out, double value, int precision) {
    if (!putFixedExactly(out, value, precision)) putFixedByLibrary(out, value, precision);
}

// Copies the text up to the next conversion; returns where it stopped.
const char* putLiteral(LabelWriter& out, const char* p) {
    const char* run = p;
    while (*p && *p != '%') ++p;
    out.put(run, static_cast<size_t>(p - run));
    return p;
}

void unknownConversion(LabelWriter& out, char conversion) {
#ifndef NDEBUG
    std::fprintf(stderr, "tagloom: a label format has the unknown conversion %%%c\n", conversion);
    std::abort();
#endif
    out.put('%');
    out.put(conversion);
}

} // namespace

void formatLabelV(char* buffer, size_t capacity, const char* format, va_list args) {
    LabelWriter out(buffer, capacity);
    for (const char* p = format;; ++p) {
        p = putLiteral(out, p);
        if (!*p) break;
        ++p;
        char pad = ' ';
        if (*p == '0') {
            pad = '0';
            ++p;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        int precision = 6;
        if (*p == '.') {
            precision = 0;
            ++p;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        }
        switch (*p) {
        case 'd':
        case 'i': {
            long long value = va_arg(args, int);
            if (value < 0) out.put('-');
            putUnsigned(out, value < 0 ? 0ull - static_cast<unsigned long long>(value) : value, 10, false, width, pad);
            break;
        }
        case 'u': putUnsigned(out, va_arg(args, unsigned), 10, false, width, pad); break;
        case 'X': putUnsigned(out, va_arg(args, unsigned), 16, true, width, pad); break;
        case 'x': putUnsigned(out, va_arg(args, unsigned), 16, false, width, pad); break;
        case 'c': out.put(static_cast<char>(va_arg(args, int))); break;
        case 's': {
            const char* text = va_arg(args, const char*);
            out.put(text ? text : "");
            break;
        }
        case 'f': putFixed(out, va_arg(args, double), precision); break;
        case '%': out.put('%'); break;
        case '\0': --p; break;
        default: unknownConversion(out, *p); break;
        }
    }
    out.finish();
}

void formatLabel(char* buffer, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatLabelV(buffer, capacity, format, args);
    va_end(args);
}

} // namespace tagloom
