// libFuzzer entry point: any reserved word, range and bytes through the host's rule for
// a field's value. The first four bytes are the reserved word, the next eight the
// item's start and end (little-endian), the rest the movie. Whatever they hold, the
// text is printable ASCII, of bounded length, and a JSON number or string.
//   build/fuzz/bin/field_value_fuzz -max_total_time=600 WORK_DIR
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "field_value.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

uint32_t word(const uint8_t* data) { return data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24; }

bool isNumber(const std::string& text) {
    size_t at = text[0] == '-';
    if (at >= text.size()) return false;
    for (; at < text.size(); ++at)
        if (!std::isdigit(static_cast<unsigned char>(text[at])) && !std::strchr(".e+-", text[at])) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    uint32_t reserved = word(data), start = word(data + 4), end = word(data + 8);
    vizmora::ByteView movie{data + 12, size - 12};
    vizmora::FieldInfo field = vizmora::fieldInfo(reserved);
    std::string text = vizmora::fieldValueText(field, start, end, movie);
    require(field.hasValue() == !text.empty());
    if (text.empty()) return 0;
    for (char c : text) require(c >= 0x20 && c < 0x7F);
    // A string takes at most six characters a byte of the movie (\uXXXX, or half a
    // surrogate pair for each two bytes of a four-byte sequence); a number is short.
    require(text.size() <= 2 + 6 * movie.size || text.size() <= 32);
    require(text[0] == '"' ? text.back() == '"' && text.size() >= 2 : isNumber(text));
    return 0;
}
