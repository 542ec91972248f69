// Little-endian numbers in byte buffers, read explicitly (never by casting memory).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvesk {

inline int32_t ReadI32LE(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

inline uint32_t ReadU32LE(const uint8_t* p) { return static_cast<uint32_t>(ReadI32LE(p)); }

inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A 64-bit FNV-1a digest of bytes, continued from h: what tells a file's
// content from another without keeping it.
inline constexpr uint64_t kDigestStart = 1469598103934665603ull;
template <class Bytes>
uint64_t DigestOf(const Bytes& bytes, uint64_t h = kDigestStart) {
  for (const auto b : bytes) h = (h ^ static_cast<uint8_t>(b)) * 1099511628211ull;
  return h;
}

// The words of a note's line that begins with key ("file: "), split at
// single spaces; nothing when the line is of another key.
inline std::optional<std::vector<std::string>> NoteFields(const std::string& line, const std::string& key) {
  if (line.rfind(key, 0) != 0) return std::nullopt;
  std::vector<std::string> fields;
  for (size_t at = key.size(); at <= line.size();) {
    const size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

// Text written as hexadecimal digits and read back, so that no name (a
// newline in it, bytes that are no UTF-8) can break a line of a note.
inline std::string HexOf(const std::string& text) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (const unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

inline std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (size_t k = i; k < i + 2; ++k) {
      const char c = hex[k];
      v = v * 16 + (c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1000);
    }
    if (v < 0) return std::nullopt;
    out += static_cast<char>(v);
  }
  return out;
}

}  // namespace halvesk
