/*
 * Parses the command line's numbers and file URLs with hand-written digit loops. parseDigits is
 * the one digit reader; parseNumber adds the "0x" choice on top of it, and parseOffset and
 * parseSize add the trailing "h" and the unit letters. argumentKind and the digit helpers use
 * hasPrefix, and fileUrlPath percent-decodes with digitValue.
 */
#include "arguments.h"

#include <cctype>

namespace vizmora {
namespace {

const uint64_t kLargest = 0xFFFFFFFFu;

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    // Any other character stays -1, and a digit too large for the base also gives -1: 'a' in base
    // 10 is 10, which is not below 10.
    return value < base ? value : -1;
}

// All of `digits` in the base, at most 0xFFFFFFFF; false for none or a stray character.
bool parseDigits(const std::string& digits, int base, uint64_t* value) {
    if (digits.empty()) return false;
    uint64_t result = 0;
    for (char c : digits) {
        int digit = digitValue(c, base);
        if (digit < 0) return false;
        result = result * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so the result never goes past 0xFFFFFFFF x 16 + 15 and the
        // 64-bit value cannot wrap.
        if (result > kLargest) return false;
    }
    *value = result;
    return true;
}

bool hasPrefix(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Decimal, or hex after "0x".
bool parseNumber(const std::string& text, uint64_t* value) {
    if (hasPrefix(text, "0x")) return parseDigits(text.substr(2), 16, value);
    return parseDigits(text, 10, value);
}

} // namespace

bool parseOffset(const std::string& text, uint32_t* offset) {
    uint64_t value = 0;
    bool parsed = false;
    // Nine characters ending in h are read only in this form: "0000000Bh" gives 11, while
    // "1234567Gh" is false rather than being tried as decimal.
    if (text.size() == 9 && (text[8] == 'h' || text[8] == 'H'))
        parsed = parseDigits(text.substr(0, 8), 16, &value);
    else
        parsed = parseNumber(text, &value);
    if (parsed) *offset = static_cast<uint32_t>(value);
    return parsed;
}

bool parseSize(const std::string& text, uint64_t* size) {
    struct Unit {
        char letter;
        unsigned shift;
    };
    static const Unit kUnits[] = {{'K', 10}, {'M', 20}, {'G', 30}};
    std::string digits = text;
    unsigned shift = 0;
    if (!digits.empty()) {
        for (const Unit& unit : kUnits) {
            if (std::toupper(static_cast<unsigned char>(digits.back())) == unit.letter) {
                shift = unit.shift;
                digits.pop_back();
                break;
            }
        }
    }
    uint64_t value = 0;
    // value is at most 0xFFFFFFFF and shift at most 30, so the shifted value fits in 64 bits
    // before the comparison: "4K" gives 4096, and "4G" gives 2^32 and is refused.
    if (!parseNumber(digits, &value) || (value << shift) > kLargest) return false;
    *size = value << shift;
    return true;
}

ArgumentKind argumentKind(const std::string& argument) {
    if (hasPrefix(argument, "file://")) return ArgumentKind::FileUrl;
    if (hasPrefix(argument, "http://") || hasPrefix(argument, "https://")) return ArgumentKind::RemoteUrl;
    return ArgumentKind::Path;
}

bool fileUrlPath(const std::string& url, bool windows, std::string* path) {
    std::string rest = url.substr(7); // after "file://"
    // "file:///C:/x" names a drive on Windows; "file://server/x" a network share.
    if (rest.compare(0, 1, "/") != 0 && !rest.empty()) rest = "//" + rest;
    if (windows && rest.size() >= 3 && rest[0] == '/' && std::isalpha(static_cast<unsigned char>(rest[1])) &&
        (rest[2] == ':' || rest[2] == '|'))
        rest = rest.substr(1);
    std::string decoded;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            decoded += rest[i];
            continue;
        }
        int high = i + 1 < rest.size() ? digitValue(rest[i + 1], 16) : -1;
        int low = i + 2 < rest.size() ? digitValue(rest[i + 2], 16) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (windows && decoded.size() >= 2 && decoded[1] == '|') decoded[1] = ':';
    *path = decoded;
    return true;
}

} // namespace vizmora
