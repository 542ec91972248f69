// Writes pictures as PNG files, through Qt's image writer (the core stays
// free of Qt; only the command-line tool links it for this).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvesk {

// Whether this build of the tool can write PNG files.
bool CanWritePng();

// Writes width × height pixels 0xAARRGGBB, rows top to bottom, to path;
// throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace halvesk
