// Little-endian numbers in a movie's bytes. A byte past the end reads as 0, as it does
// in the engine's own reader, so a cut header or tag reads what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vizmora {

inline uint32_t byteAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return offset < bytes.size() ? bytes[offset] : 0;
}

inline uint32_t u16At(const std::vector<uint8_t>& bytes, size_t offset) {
    return byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8;
}

inline uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return u16At(bytes, offset) | u16At(bytes, offset + 2) << 16;
}

} // namespace vizmora
