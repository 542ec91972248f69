// Pictures as PNG files, encoded with libpng (the tool links no GUI library
// for this).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvesk {

// Whether this build of the tool can write PNG files.
bool CanWritePng();

// The PNG image of width × height pixels 0xAARRGGBB, rows top to bottom;
// throws std::runtime_error when it cannot be encoded.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace halvesk
