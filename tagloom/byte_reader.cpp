/*
 * Bulk copy and string scan over the buffer, each bounded by its size instead of reading past it.
 */
#include "byte_reader.h"

#include <algorithm>
#include <cstring>

namespace tagloom {

void ByteReader::copy(uint64_t offset, uint32_t count, uint8_t* out) const {
    // Size 10, offset 8, count 4: two bytes are copied and two zeroed.
    uint64_t inside = offset < size_ ? std::min<uint64_t>(count, size_ - offset) : 0;
    if (inside) std::memcpy(out, data_ + offset, static_cast<size_t>(inside));
    std::memset(out + inside, 0, static_cast<size_t>(count - inside));
}

uint32_t ByteReader::stringEnd(uint32_t offset) const {
    uint64_t at = offset;
    while (inside(at) && data_[at] != 0) ++at;
    return static_cast<uint32_t>(at < UINT32_MAX ? at : UINT32_MAX - 1);
}

} // namespace tagloom
