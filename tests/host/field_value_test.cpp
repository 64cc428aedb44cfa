// The host's rule for a field's value, on the cases that the page's rule runs too
// (tests/cases/field_values.json): the same text, letter for letter.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "field_value.h"

namespace {

// Just enough JSON for the cases file: each value keeps the text it was written as, so
// that a case's expected value is compared as text.
struct Json {
    // Null, Bool and Number all come from readWord, which picks the kind from the word alone.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    // This starts at the value's first character, since peek has already skipped the spaces before
    // it; for a string it keeps the quotes and escapes, so an expected value is compared exactly
    // as written.
    std::string raw;  // the value's own text in the file
    // Escapes are not decoded: a backslash and the character after it are both kept.
    std::string text; // a string's characters (ASCII escapes only)
    std::vector<Json> items;
    std::map<std::string, Json> members;

    bool has(const std::string& key) const { return members.count(key) != 0; }
    // Uses map::at, so a missing key throws std::out_of_range rather than adding one.
    const Json& operator[](const std::string& key) const { return members.at(key); }
    // std::stol stops at the first non-digit, so "1.5" gives 1; a word that does not start with a
    // number throws.
    long number() const { return std::stol(raw); }
};

class JsonReader {
public:
    explicit JsonReader(std::string text) : text_(std::move(text)) {}
    // The whole text must be one value; anything but spaces after it fails.
    Json read() {
        Json value = readValue();
        skipSpace();
        if (at_ != text_.size()) fail("text after the value");
        return value;
    }

private:
    void fail(const char* what) { throw std::runtime_error(std::string(what) + " at " + std::to_string(at_)); }
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Failing at the end of the text is what stops the object and array loops on an unclosed
    // bracket.
    char peek() {
        skipSpace();
        if (at_ >= text_.size()) fail("end of text");
        return text_[at_];
    }
    void expect(char c) {
        if (peek() != c) fail("unexpected character");
        ++at_;
    }
    // from is taken after peek skipped the spaces, and at_ ends just past the value, so raw covers
    // the value and nothing else.
    Json readValue() {
        char c = peek();
        size_t from = at_;
        Json value;
        if (c == '{') value = readObject();
        else if (c == '[') value = readArray();
        else if (c == '"') value = readString();
        else value = readWord();
        value.raw = text_.substr(from, at_ - from);
        return value;
    }
    // The comma is optional and a trailing one is accepted; a repeated key keeps its last value.
    // The final ++at_ steps over the '}' that peek has seen.
    Json readObject() {
        Json value;
        value.kind = Json::Object;
        expect('{');
        while (peek() != '}') {
            std::string key = readString().text;
            expect(':');
            value.members[key] = readValue();
            if (peek() == ',') ++at_;
        }
        ++at_;
        return value;
    }
    Json readArray() {
        Json value;
        value.kind = Json::Array;
        expect('[');
        while (peek() != ']') {
            value.items.push_back(readValue());
            if (peek() == ',') ++at_;
        }
        ++at_;
        return value;
    }
    // A backslash copies itself and the next character, so an escaped quote does not end the
    // string.
    Json readString() {
        Json value;
        value.kind = Json::String;
        expect('"');
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\') value.text += text_[at_++];
            value.text += text_[at_++];
        }
        if (at_ >= text_.size()) fail("unterminated string");
        ++at_;
        return value;
    }
    // Takes a run of letters, digits, '+', '-' and '.'; any word other than null, true or false
    // counts as a Number unchecked, and a Bool keeps its value only in raw.
    Json readWord() {
        size_t from = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || std::strchr("+-.", text_[at_])))
            ++at_;
        if (from == at_) fail("no value");
        Json value;
        std::string word = text_.substr(from, at_ - from);
        value.kind = word == "null" ? Json::Null : word == "true" || word == "false" ? Json::Bool : Json::Number;
        return value;
    }

    std::string text_;
    size_t at_ = 0;
};

// An unreadable file and an empty one both give empty text, which loadCases reports as a failure.
std::string readFile(const std::string& path) {
    std::string text;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) text.append(buffer, n);
    return text;
}

// Reads two hex digits every three characters, so "0A FF" gives {0x0A, 0xFF}; the separator is not
// checked, and a last lone digit is dropped.
std::vector<uint8_t> bytesOf(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 3) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
    return bytes;
}

// The two arrays run in parallel: a name's index picks its placement.
const uint32_t kPlacementOf[] = {PARSE_PLACE_BYTES, PARSE_PLACE_BITS, PARSE_PLACE_WORD};
const char* const kPlacementNames[] = {"bytes", "bits", "word"};

// An explicit "reserved" number wins. Otherwise the field array [type name, placement name, two
// numbers] is packed. Types are searched from 1, and an unknown type name keeps
// PARSE_FIELD_TYPE_COUNT, which EXPECT_LT flags while the word is still packed.
uint32_t reservedOf(const Json& c) {
    if (c.has("reserved")) return static_cast<uint32_t>(c["reserved"].number());
    const Json& field = c["field"];
    uint32_t type = PARSE_FIELD_TYPE_COUNT, placement = 3;
    for (uint32_t t = 1; t < PARSE_FIELD_TYPE_COUNT; ++t)
        if (field.items[0].text == vizmora::fieldTypeName(t)) type = t;
    for (uint32_t p = 0; p < 3; ++p)
        if (field.items[1].text == kPlacementNames[p]) placement = kPlacementOf[p];
    EXPECT_LT(type, PARSE_FIELD_TYPE_COUNT) << field.raw;
    return PARSE_FIELD_INFO(type, placement, field.items[2].number(), field.items[3].number());
}

// The file's top value must be an array, and its items are the cases.
std::vector<Json> loadCases() {
    std::string text = readFile(QUILLON_CASES_DIR "/field_values.json");
    EXPECT_FALSE(text.empty()) << "cannot read " QUILLON_CASES_DIR "/field_values.json";
    if (text.empty()) return {};
    return JsonReader(text).read().items;
}

// A null type expects an untyped field. Otherwise the case checks the type name, then the bit or
// word placement it lists, or bytes if it lists neither, and then the text of the value.
TEST(FieldValue, EveryCaseOfTheSharedFile) {
    std::vector<Json> cases = loadCases();
    ASSERT_FALSE(cases.empty());
    for (const Json& c : cases) {
        SCOPED_TRACE(c["name"].text);
        vizmora::FieldInfo field = vizmora::fieldInfo(reservedOf(c));
        if (c["type"].kind == Json::Null) {
            EXPECT_FALSE(field.typed());
            continue;
        }
        ASSERT_TRUE(field.typed());
        EXPECT_EQ(vizmora::fieldTypeName(field.type), c["type"].text);
        if (c.has("bits")) {
            EXPECT_EQ(field.placement, uint32_t{PARSE_PLACE_BITS});
            EXPECT_EQ(field.first, c["bits"].items[0].number());
            EXPECT_EQ(field.count, static_cast<uint32_t>(c["bits"].items[1].number()));
        } else if (c.has("shift")) {
            EXPECT_EQ(field.placement, uint32_t{PARSE_PLACE_WORD});
            EXPECT_EQ(field.shift, static_cast<uint32_t>(c["shift"].number()));
            EXPECT_EQ(field.width, static_cast<uint32_t>(c["width"].number()));
        } else {
            EXPECT_EQ(field.placement, uint32_t{PARSE_PLACE_BYTES});
        }
        std::vector<uint8_t> bytes = bytesOf(c["bytes"].text);
        vizmora::ByteView movie{bytes.data(), bytes.size()};
        auto start = static_cast<uint32_t>(c["start"].number()), end = static_cast<uint32_t>(c["end"].number());
        EXPECT_EQ(field.hasValue(), c.has("value"));
        // The expected text is the value's raw JSON, so a string value includes its quotes; with
        // no value the text must be empty.
        EXPECT_EQ(vizmora::fieldValueText(field, start, end, movie), c.has("value") ? c["value"].raw : "");
    }
}

// Number::toString's layouts beyond what the cases' fields can hold.
TEST(JsNumber, PrintsAsJavaScriptDoes) {
    // The cases cover the switch to exponent form at 1e21 and below 1e-6, the sign dropped from
    // -0, and 2^53 + 1 rounding to 2^53.
    struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e21, "1e+21"},
        {-1e21, "-1e+21"},
        {1.5e300, "1.5e+300"},
        {0.000001, "0.000001"},
        {0.0000012345, "0.0000012345"},
        {1e-7, "1e-7"},
        {-1.2345e-7, "-1.2345e-7"},
        {0.1 + 0.2, "0.30000000000000004"},
        {9007199254740993.0, "9007199254740992"},
        {18446744073709551615.0, "18446744073709552000"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(vizmora::jsNumber(c.value), c.text) << c.text;
}

// Integers and fixed-point values are printed from their bits by integer arithmetic
// where the exact expansion is provably the shortest; the double's shortest digits
// (jsNumber) are the rule they must match, on every 8.8 value and on every 16.16
// fraction over whole parts from the least to the largest.
std::string valueOfBytes(uint32_t reserved, std::vector<uint8_t> bytes) {
    vizmora::ByteView movie{bytes.data(), bytes.size()};
    // end is the last byte's index, so the field spans the whole buffer: two bytes give start 0
    // and end 1.
    return vizmora::fieldValueText(vizmora::fieldInfo(reserved), 0, static_cast<uint32_t>(bytes.size() - 1), movie);
}

TEST(FieldValue, FixedPointAsTheDoublesShortestDigits) {
    // All 65,536 8.8 patterns are stored low byte first; FIXED8 is signed through int16_t, so
    // 0xFF80 is -128 / 256 = -0.5.
    for (uint32_t bits = 0; bits < 0x10000; ++bits) {
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8)};
        ASSERT_EQ(valueOfBytes(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED8), bytes),
                  vizmora::jsNumber(static_cast<int16_t>(bits) / 256.0)) << bits;
        ASSERT_EQ(valueOfBytes(PARSE_FIELD_BYTES_OF(PARSE_FIELD_UFIXED8), bytes), vizmora::jsNumber(bits / 256.0)) << bits;
    }
    const int32_t wholes[] = {-32768, -32767, -16385, -1000, -2, -1, 0, 1, 2, 3, 7, 100, 9999, 16384, 32767};
    for (int32_t whole : wholes) {
        for (uint32_t fraction = 0; fraction < 0x10000; ++fraction) {
            // A negative whole part goes in as two's complement: whole -1 and fraction 0x8000 give
            // 0xFFFF8000, which is -32768 / 65536 = -0.5.
            uint32_t bits = static_cast<uint32_t>(whole) << 16 | fraction;
            std::vector<uint8_t> bytes = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
            ASSERT_EQ(valueOfBytes(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED), bytes),
                      vizmora::jsNumber(static_cast<int32_t>(bits) / 65536.0)) << std::hex << bits;
        }
    }
    // Every whole part, with odd fractions (all sixteen digits) and random ones.
    uint32_t state = 0x2545F491u;
    for (uint32_t whole = 0; whole < 0x10000; ++whole) {
        for (int sample = 0; sample < 8; ++sample) {
            // A xorshift step with a fixed seed gives the same samples on every run.
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            uint32_t bits = whole << 16 | (sample < 4 ? (state | 1) & 0xFFFF : state & 0xFFFF);
            std::vector<uint8_t> bytes = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
            ASSERT_EQ(valueOfBytes(PARSE_FIELD_BYTES_OF(PARSE_FIELD_FIXED), bytes),
                      vizmora::jsNumber(static_cast<int32_t>(bits) / 65536.0)) << std::hex << bits;
        }
    }
}

// FB fields wider than 32 bits: up to 2^53 units the value is exact, beyond it the
// double rounds; the digits are the double's either way.
TEST(FieldValue, WideFixedPointBitFieldsAsTheDoublesShortestDigits) {
    // A 64-bit xorshift with a fixed seed, so a failing pattern repeats.
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (uint32_t count = 33; count <= 64; ++count) {
        for (int sample = 0; sample < 2000; ++sample) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            // Short and long runs of ones and zeros, as well as mixed bits.
            uint64_t bits = sample % 3 == 0 ? state : sample % 3 == 1 ? state >> (state & 63) : ~(state >> (state & 63));
            std::vector<uint8_t> bytes(8);
            // Byte 0 gets the top eight bits, so a bit field at offset 0 takes the number's most
            // significant bits first.
            for (int k = 0; k < 8; ++k) bytes[k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
            uint64_t field = count == 64 ? bits : bits >> (64 - count);
            // Shifting the field to the top and back with an arithmetic shift extends its sign:
            // for count 33, a set top bit gives a negative number of units.
            int64_t units = count == 64 ? static_cast<int64_t>(field)
                                        : static_cast<int64_t>(field << (64 - count)) >> (64 - count);
            // FB divides the units by 65536 and SB takes them whole; past 2^53 both expect the
            // rounded double's digits.
            ASSERT_EQ(valueOfBytes(PARSE_FIELD_BITS_OF(PARSE_FIELD_FB, 0, count), bytes),
                      vizmora::jsNumber(static_cast<double>(units) / 65536))
                << count << " " << std::hex << bits;
            ASSERT_EQ(valueOfBytes(PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, 0, count), bytes),
                      vizmora::jsNumber(static_cast<double>(units))) << count << " " << std::hex << bits;
        }
    }
}

// The bit form carries a signed first bit and a count as large as 200; the word form gives shift
// and width, with first at 0; the BYTES type is typed but has no value.
TEST(FieldInfo, TakesTheWordApartAsTheContractPacksIt) {
    vizmora::FieldInfo bits = vizmora::fieldInfo(PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, -3, 200));
    EXPECT_EQ(bits.type, uint32_t{PARSE_FIELD_SB});
    EXPECT_EQ(bits.first, -3);
    EXPECT_EQ(bits.count, 200u);
    vizmora::FieldInfo word = vizmora::fieldInfo(PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 6, 10));
    EXPECT_EQ(word.shift, 6u);
    EXPECT_EQ(word.width, 10u);
    EXPECT_EQ(word.first, 0);
    EXPECT_FALSE(vizmora::fieldInfo(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).hasValue());
    EXPECT_TRUE(vizmora::fieldInfo(PARSE_FIELD_BYTES_OF(PARSE_FIELD_BYTES)).typed());
}

// Counts past 64 bits and shifts past the word: defined values, no read outside the buffer.
TEST(FieldValue, OutlandishPlacementsStayInsideTheBuffer) {
    std::vector<uint8_t> bytes = {0xFF, 0xFF};
    vizmora::ByteView movie{bytes.data(), bytes.size()};
    // UB from bit -128 over 136 bits keeps only the first byte's eight ones, 255; a field starting
    // past the buffer, or shifted past the word, reads as 0; a word width of 255 stops at 16 bits,
    // 65535; a string that starts outside the buffer prints as two quotes.
    struct {
        uint32_t reserved;
        uint32_t start;
        const char* text;
    } cases[] = {
        {PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, 127, 255), 0, "0"},
        {PARSE_FIELD_BITS_OF(PARSE_FIELD_UB, -128, 136), 0, "255"},
        {PARSE_FIELD_BITS_OF(PARSE_FIELD_SB, -128, 255), 0xFFFFFFFFu, "0"},
        {PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 200, 255), 0, "0"},
        {PARSE_FIELD_WORD_OF(PARSE_FIELD_UI16, 0, 255), 0, "65535"},
        {PARSE_FIELD_BYTES_OF(PARSE_FIELD_U30), 0xFFFFFFFFu, "0"},
        {PARSE_FIELD_BYTES_OF(PARSE_FIELD_STRING), 0xFFFFFFFFu, "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vizmora::fieldValueText(vizmora::fieldInfo(c.reserved), c.start, 0xFFFFFFFFu, movie), c.text)
            << std::hex << c.reserved;
}

} // namespace
