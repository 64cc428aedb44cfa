#include "field_value.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vizmora {
namespace {

// How a type's value comes from its bits.
enum class Kind {
    Unsigned,       // the bits as an unsigned integer
    Signed,         // two's complement of the bits' width
    Fixed8,         // signed 8.8
    UnsignedFixed8, // unsigned 8.8
    Fixed16,        // signed 16.16 (FB, FIXED)
    Half,           // IEEE 754 binary16
    Single,         // binary32
    Double,         // binary64
    SwappedDouble,  // binary64, high word first
    VarUnsigned,    // seven bits a byte, low group first
    VarSigned,      // the same, sign-extended
    Colour,         // RGB or RGBA in the bytes' order
    ArgbColour,     // alpha first
    Text,           // bytes up to a zero, UTF-8
    Bytes,          // no value
};

struct TypeRow {
    uint32_t size; // bytes of the whole-bytes field and of the word that holds a part; 0: the item's range
    Kind kind;
};

const char* const kTypeNames[] = PARSE_FIELD_TYPE_NAMES;

// In ParseFieldType order.
const TypeRow kTypes[] = {
    {0, Kind::Bytes},         {1, Kind::Unsigned},      {2, Kind::Unsigned},   {4, Kind::Unsigned},   // -, UI8, UI16, UI32
    {1, Kind::Signed},        {2, Kind::Signed},        {4, Kind::Signed},                            // SI8, SI16, SI32
    {4, Kind::Unsigned},      {4, Kind::Signed},        {4, Kind::Fixed16},                           // UB, SB, FB
    {2, Kind::Fixed8},        {2, Kind::UnsignedFixed8}, {4, Kind::Fixed16},                          // FIXED8, UFIXED8, FIXED
    {2, Kind::Half},          {4, Kind::Single},        {8, Kind::Double},     {8, Kind::SwappedDouble},
    {0, Kind::VarUnsigned},   {0, Kind::VarUnsigned},   {0, Kind::VarUnsigned}, {0, Kind::VarSigned}, // EncodedU32, u30, u32, s32
    {3, Kind::Signed},                                                                                // s24
    {3, Kind::Colour},        {4, Kind::Colour},        {4, Kind::ArgbColour},                        // RGB, RGBA, ARGB
    {0, Kind::Text},          {0, Kind::Bytes},                                                       // STRING, BYTES
};
static_assert(sizeof kTypes / sizeof kTypes[0] == PARSE_FIELD_TYPE_COUNT, "a row per type");
static_assert(sizeof kTypeNames / sizeof kTypeNames[0] == PARSE_FIELD_TYPE_COUNT, "a name per type");

const uint32_t kLongestVarint = 5;

uint32_t byteAt(const ByteView& movie, uint64_t offset) { return offset < movie.size ? movie.data[offset] : 0; }

// The bits of a field, up to 64 of them, and how many it has.
struct Raw {
    uint64_t bits = 0;
    uint32_t width = 0;
};

uint64_t littleEndian(const ByteView& movie, uint32_t start, uint32_t size) {
    uint64_t value = 0;
    for (uint32_t k = size; k-- > 0;) value = value << 8 | byteAt(movie, uint64_t{start} + k);
    return value;
}

uint64_t bigEndian(const ByteView& movie, uint32_t start, uint32_t size) {
    uint64_t value = 0;
    for (uint32_t k = 0; k < size; ++k) value = value << 8 | byteAt(movie, uint64_t{start} + k);
    return value;
}

uint64_t lowBits(uint64_t value, uint32_t width) { return width >= 64 ? value : value & ((uint64_t{1} << width) - 1); }

int64_t signExtended(const Raw& raw) {
    if (raw.width == 0) return 0;
    if (raw.width >= 64) return static_cast<int64_t>(raw.bits);
    uint64_t sign = uint64_t{1} << (raw.width - 1);
    uint64_t bits = lowBits(raw.bits, raw.width);
    return static_cast<int64_t>((bits ^ sign) - sign);
}

// Seven bits a byte, low group first, at most five bytes. The unsigned types keep 32
// bits; s32 is sign-extended from the bits of fewer than five bytes, and five bytes
// give the low 32 bits as a signed number.
Raw varint(const ByteView& movie, uint32_t start, bool isSigned) {
    uint64_t value = 0;
    uint32_t groups = 0;
    for (uint32_t byte = 0x80; groups < kLongestVarint && (byte & 0x80); ++groups) {
        byte = byteAt(movie, uint64_t{start} + groups);
        value |= uint64_t{byte & 0x7F} << (7 * groups);
    }
    if (isSigned && groups < kLongestVarint) return {value, 7 * groups};
    return {lowBits(value, 32), 32};
}

// The field is the item's bytes: little-endian, colours in the bytes' order.
Raw wholeBytes(const FieldInfo&, const TypeRow& row, uint32_t start, const ByteView& movie) {
    if (row.size == 0) return varint(movie, start, row.kind == Kind::VarSigned);
    bool inOrder = row.kind == Kind::Colour || row.kind == Kind::ArgbColour;
    return {inOrder ? bigEndian(movie, start, row.size) : littleEndian(movie, start, row.size), 8 * row.size};
}

// `count` bits of the MSB-first stream from the start byte, `first` bits in; bits
// before the buffer's first byte read as 0.
Raw bitRun(const FieldInfo& field, const TypeRow&, uint32_t start, const ByteView& movie) {
    int64_t bit = int64_t{start} * 8 + field.first;
    uint64_t value = 0;
    // A byte's worth at a time: the rest of the current byte, or what is left to read.
    for (uint32_t left = field.count; left > 0;) {
        uint32_t within = static_cast<uint32_t>(bit & 7), take = 8 - within < left ? 8 - within : left;
        uint32_t byte = bit < 0 ? 0 : byteAt(movie, static_cast<uint64_t>(bit) >> 3);
        value = value << take | ((byte >> (8 - within - take)) & ((1u << take) - 1));
        bit += take;
        left -= take;
    }
    return {value, field.count < 64 ? field.count : 64};
}

// `width` bits at `shift` of the little-endian word, as wide as the type, at the start.
Raw wordPart(const FieldInfo& field, const TypeRow& row, uint32_t start, const ByteView& movie) {
    uint32_t size = row.size ? row.size : 4;
    uint64_t word = littleEndian(movie, start, size);
    uint32_t width = field.width < 64 ? field.width : 64;
    return {field.shift >= 64 ? 0 : lowBits(word >> field.shift, width), width};
}

using PlacementReader = Raw (*)(const FieldInfo&, const TypeRow&, uint32_t, const ByteView&);

// In ParseFieldPlacement order.
const PlacementReader kPlacements[] = {wholeBytes, bitRun, wordPart};
const uint32_t kPlacementCount = sizeof kPlacements / sizeof kPlacements[0];

double halfFloat(uint32_t bits) {
    double sign = bits & 0x8000 ? -1.0 : 1.0;
    uint32_t exponent = bits >> 10 & 0x1F, fraction = bits & 0x3FF;
    if (exponent == 0) return sign * std::ldexp(fraction, -24);
    if (exponent == 0x1F) return fraction ? std::nan("") : sign * INFINITY;
    return sign * std::ldexp(fraction | 0x400, static_cast<int>(exponent) - 25);
}

double singleFloat(uint64_t bits) {
    uint32_t word = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

double doubleFloat(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A number that is a whole count of 2^-scale units, its sign apart: the integers
// (scale 0) and the fixed-point kinds. Below 2^53 units it is exactly a double.
struct Dyadic {
    bool negative;
    uint64_t units;
    uint32_t scale;
};

Dyadic unsignedUnits(const Raw& raw, uint32_t scale) { return {false, raw.bits, scale}; }

Dyadic signedUnits(const Raw& raw, uint32_t scale) {
    int64_t value = signExtended(raw);
    uint64_t units = static_cast<uint64_t>(value);
    return {value < 0, value < 0 ? 0 - units : units, scale};
}

// How each kind gives its number, in Kind order up to the colours: a dyadic number
// (integers and fixed point), or a double (the IEEE 754 kinds). The colour, text and
// bytes kinds are written otherwise.
struct NumberRule {
    Dyadic (*dyadic)(const Raw&);
    double (*floating)(const Raw&);
};

const NumberRule kNumbers[] = {
    {[](const Raw& raw) { return unsignedUnits(raw, 0); }, nullptr},                   // Unsigned
    {[](const Raw& raw) { return signedUnits(raw, 0); }, nullptr},                     // Signed
    {[](const Raw& raw) { return signedUnits(raw, 8); }, nullptr},                     // Fixed8
    {[](const Raw& raw) { return unsignedUnits(raw, 8); }, nullptr},                   // UnsignedFixed8
    {[](const Raw& raw) { return signedUnits(raw, 16); }, nullptr},                    // Fixed16
    {nullptr, [](const Raw& raw) { return halfFloat(static_cast<uint32_t>(raw.bits & 0xFFFF)); }}, // Half
    {nullptr, [](const Raw& raw) { return singleFloat(raw.bits); }},                   // Single
    {nullptr, [](const Raw& raw) { return doubleFloat(raw.bits); }},                   // Double
    {nullptr, [](const Raw& raw) { return doubleFloat(raw.bits << 32 | raw.bits >> 32); }}, // SwappedDouble
    {[](const Raw& raw) { return unsignedUnits(raw, 0); }, nullptr},                   // VarUnsigned
    {[](const Raw& raw) { return signedUnits(raw, 0); }, nullptr},                     // VarSigned
};
static_assert(sizeof kNumbers / sizeof kNumbers[0] == static_cast<size_t>(Kind::Colour), "a rule per numeric kind");

const uint64_t kExactUnits = uint64_t{1} << 53;

// 5^0 .. 5^16: 2^-f is 5^f / 10^f.
const uint64_t kPowersOfFive[] = {1,           5,            25,            125,           625,
                                  3125,        15625,        78125,         390625,        1953125,
                                  9765625,     48828125,     244140625,     1220703125,    6103515625,
                                  30517578125, 152587890625};

uint32_t bitLength(uint64_t value) { return value ? 64 - static_cast<uint32_t>(__builtin_clzll(value)) : 0; }

// Whether the shortest digits that read back to units / 2^scale (below 2^53 units)
// are its exact decimal expansion, which has f = `fractionDigits` digits after the
// point, the last a 5 (an odd multiple of 5^f over 10^f). A decimal with fewer
// significant digits has a 0 there, so it lies at least 5 x 10^-f away. If that is
// more than half the double's spacing at the value, 2^(L-scale-54) for a value of L
// bits, no shorter decimal reads back to the value, and of the decimals as long as
// the expansion the expansion itself is the nearest. That is: 2^(54-L+scale-f) > 5^(f-1).
bool expansionIsShortest(uint64_t units, uint32_t scale, uint32_t fractionDigits) {
    int power = 54 - static_cast<int>(bitLength(units)) + static_cast<int>(scale) - static_cast<int>(fractionDigits);
    if (power <= 0) return false;
    return power >= 63 || (uint64_t{1} << power) > kPowersOfFive[fractionDigits - 1];
}

// A dyadic number as JavaScript prints it. Below 2^53 units the shortest digits are
// mostly the exact expansion, written by integer arithmetic: the whole part, and the
// fraction's 2^-f multiples as f decimals. The others go through the double.
void writeDyadic(LineWriter& out, const Dyadic& number) {
    uint64_t fraction = number.units & ((uint64_t{1} << number.scale) - 1);
    uint32_t trailingZeros = fraction ? static_cast<uint32_t>(__builtin_ctzll(fraction)) : number.scale;
    uint32_t fractionDigits = number.scale - trailingZeros;
    if (number.units >= kExactUnits ||
        (fractionDigits && !expansionIsShortest(number.units, number.scale, fractionDigits))) {
        double magnitude = std::ldexp(static_cast<double>(number.units), -static_cast<int>(number.scale));
        return writeJsNumber(out, number.negative ? -magnitude : magnitude);
    }
    if (number.negative) out.put('-');
    out.decimal(number.units >> number.scale);
    if (!fractionDigits) return;
    uint64_t decimals = (fraction >> trailingZeros) * kPowersOfFive[fractionDigits];
    char text[17] = {'.'};
    for (uint32_t k = fractionDigits; k > 0; --k, decimals /= 10) text[k] = static_cast<char>('0' + decimals % 10);
    out.put(text, fractionDigits + 1);
}

const char kLowerHex[] = "0123456789abcdef";
const char kUpperHex[] = "0123456789ABCDEF";

void writeColour(LineWriter& out, Kind kind, uint32_t size, const Raw& raw) {
    uint64_t rgba = raw.bits;
    if (kind == Kind::ArgbColour) rgba = (raw.bits & 0xFFFFFF) << 8 | (raw.bits >> 24 & 0xFF);
    uint32_t digits = 2 * size;
    out.put("\"#", 2);
    for (uint32_t k = digits; k-- > 0;) out.put(kUpperHex[rgba >> (4 * k) & 0xF]);
    out.put('"');
}

void writeEscapedUnit(LineWriter& out, uint32_t unit) {
    char text[6] = {'\\', 'u', kLowerHex[unit >> 12 & 0xF], kLowerHex[unit >> 8 & 0xF], kLowerHex[unit >> 4 & 0xF],
                    kLowerHex[unit & 0xF]};
    out.put(text, sizeof text);
}

void writeCodePoint(LineWriter& out, uint32_t point) {
    if (point >= 0x20 && point < 0x7F) {
        if (point == '"' || point == '\\') out.put('\\');
        out.put(static_cast<char>(point));
    } else if (point < 0x10000) {
        writeEscapedUnit(out, point);
    } else {
        writeEscapedUnit(out, 0xD800 + ((point - 0x10000) >> 10));
        writeEscapedUnit(out, 0xDC00 + ((point - 0x10000) & 0x3FF));
    }
}

// UTF-8 as the WHATWG decoder reads it (what a browser's TextDecoder does): each
// maximal ill-formed run becomes one U+FFFD.
class Utf8Decoder {
public:
    template <typename Emit>
    void feed(uint32_t byte, Emit emit) {
        if (needed_ == 0) {
            start(byte, emit);
            return;
        }
        if (byte < lower_ || byte > upper_) {
            reset();
            emit(0xFFFD);
            start(byte, emit); // the byte begins anew
            return;
        }
        lower_ = 0x80;
        upper_ = 0xBF;
        point_ = point_ << 6 | (byte & 0x3F);
        if (++seen_ == needed_) {
            emit(point_);
            reset();
        }
    }
    template <typename Emit>
    void finish(Emit emit) {
        if (needed_) emit(0xFFFD);
        reset();
    }

private:
    template <typename Emit>
    void start(uint32_t byte, Emit emit) {
        if (byte <= 0x7F) return emit(byte);
        if (byte >= 0xC2 && byte <= 0xDF) return lead(1, byte & 0x1F);
        if (byte >= 0xE0 && byte <= 0xEF) {
            if (byte == 0xE0) lower_ = 0xA0;
            if (byte == 0xED) upper_ = 0x9F;
            return lead(2, byte & 0xF);
        }
        if (byte >= 0xF0 && byte <= 0xF4) {
            if (byte == 0xF0) lower_ = 0x90;
            if (byte == 0xF4) upper_ = 0x8F;
            return lead(3, byte & 0x7);
        }
        emit(0xFFFD);
    }
    void lead(uint32_t needed, uint32_t point) {
        needed_ = needed;
        point_ = point;
    }
    void reset() {
        point_ = needed_ = seen_ = 0;
        lower_ = 0x80;
        upper_ = 0xBF;
    }

    uint32_t point_ = 0, needed_ = 0, seen_ = 0, lower_ = 0x80, upper_ = 0xBF;
};

// The bytes from the start up to the first zero or the item's end; a byte past the
// buffer reads as 0 and so ends the text.
void writeText(LineWriter& out, uint32_t start, uint32_t end, const ByteView& movie) {
    Utf8Decoder decoder;
    auto emit = [&out](uint32_t point) { writeCodePoint(out, point); };
    out.put('"');
    for (uint64_t offset = start; offset <= end; ++offset) {
        uint32_t byte = byteAt(movie, offset);
        if (byte == 0) break;
        decoder.feed(byte, emit);
    }
    decoder.finish(emit);
    out.put('"');
}

} // namespace

FieldInfo fieldInfo(uint32_t reserved) {
    FieldInfo field;
    uint32_t type = PARSE_FIELD_TYPE_OF(reserved), placement = PARSE_FIELD_PLACEMENT_OF(reserved);
    if (type >= PARSE_FIELD_TYPE_COUNT || placement >= kPlacementCount) return field;
    field.type = type;
    field.placement = placement;
    if (placement == PARSE_PLACE_BITS) {
        field.first = PARSE_FIELD_FIRST_OF(reserved);
        field.count = PARSE_FIELD_COUNT_OF(reserved);
    } else if (placement == PARSE_PLACE_WORD) {
        field.shift = PARSE_FIELD_SHIFT_OF(reserved);
        field.width = PARSE_FIELD_COUNT_OF(reserved);
    }
    return field;
}

const char* fieldTypeName(uint32_t type) { return type < PARSE_FIELD_TYPE_COUNT ? kTypeNames[type] : ""; }

void writeFieldValue(LineWriter& out, const FieldInfo& field, uint32_t start, uint32_t end, const ByteView& movie) {
    if (!field.hasValue()) return;
    const TypeRow& row = kTypes[field.type];
    if (row.kind == Kind::Text) return writeText(out, start, end, movie);
    Raw raw = kPlacements[field.placement](field, row, start, movie);
    if (row.kind == Kind::Colour || row.kind == Kind::ArgbColour) return writeColour(out, row.kind, row.size, raw);
    const NumberRule& rule = kNumbers[static_cast<size_t>(row.kind)];
    if (rule.dyadic) return writeDyadic(out, rule.dyadic(raw));
    double value = rule.floating(raw);
    if (std::isfinite(value)) return writeJsNumber(out, value);
    out.put('"');
    writeJsNumber(out, value);
    out.put('"');
}

std::string fieldValueText(const FieldInfo& field, uint32_t start, uint32_t end, const ByteView& movie) {
    std::string text;
    {
        LineWriter out(&text, 256);
        writeFieldValue(out, field, start, end, movie);
    }
    return text;
}

// Number::toString of ECMAScript: the shortest digits s (k of them) with the decimal
// exponent n such that s x 10^(n-k) is the value, then laid out by where n falls.
void writeJsNumber(LineWriter& out, double value) {
    if (std::isnan(value)) return out.put("NaN", 3);
    if (std::isinf(value)) return value > 0 ? out.put("Infinity", 8) : out.put("-Infinity", 9);
    if (value == 0) return out.put('0'); // -0 too
    if (value < 0) {
        out.put('-');
        value = -value;
    }
    // Integers below 2^53 are exact: their shortest digits are all their digits.
    if (value < 9007199254740992.0 && value == std::floor(value)) return out.decimal(static_cast<uint64_t>(value));
    char scientific[32];
    char* stop = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    char digits[20];
    int k = 0;
    const char* at = scientific;
    for (; at < stop && *at != 'e'; ++at)
        if (*at != '.') digits[k++] = *at;
    int exponent = 0;
    std::from_chars(at + 1 + (at[1] == '+'), stop, exponent);
    int n = exponent + 1;
    // At most 21 digits and zeros, a point and "0.00000": the text fits in 40 bytes.
    char text[40];
    char* end = text;
    auto copy = [&end](const char* from, int count) {
        std::memcpy(end, from, static_cast<size_t>(count));
        end += count;
    };
    auto zeros = [&end](int count) {
        std::memset(end, '0', static_cast<size_t>(count));
        end += count;
    };
    if (k <= n && n <= 21) {
        copy(digits, k);
        zeros(n - k);
    } else if (0 < n && n <= 21) {
        copy(digits, n);
        *end++ = '.';
        copy(digits + n, k - n);
    } else if (-6 < n && n <= 0) {
        copy("0.", 2);
        zeros(-n);
        copy(digits, k);
    } else {
        *end++ = digits[0];
        if (k > 1) {
            *end++ = '.';
            copy(digits + 1, k - 1);
        }
        copy(n - 1 < 0 ? "e-" : "e+", 2);
        auto written = std::to_chars(end, text + sizeof text, n - 1 < 0 ? 1 - n : n - 1);
        end = written.ptr;
    }
    out.put(text, static_cast<size_t>(end - text));
}

std::string jsNumber(double value) {
    std::string text;
    {
        LineWriter out(&text, 64);
        writeJsNumber(out, value);
    }
    return text;
}

} // namespace vizmora
