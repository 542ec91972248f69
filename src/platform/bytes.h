// Little-endian numbers in byte buffers, read explicitly (never by casting memory).
#pragma once

#include <cstdint>

namespace halvesk {

inline int32_t ReadI32LE(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

inline uint32_t ReadU32LE(const uint8_t* p) { return static_cast<uint32_t>(ReadI32LE(p)); }

inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace halvesk
