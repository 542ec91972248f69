/*
 * Turns 32-bit pixels into a PNG held in memory through libpng's simplified API when HALVESK_PNG
 * is defined. Without it the same two functions still link, but CanWritePng answers false and
 * EncodePng throws, so callers ask first, as PoseCommand does for --textures.
 */
#include "cli/png_writer.h"

#include <stdexcept>

#ifdef HALVESK_PNG
#include <png.h>
#endif

namespace halvesk {

#ifdef HALVESK_PNG
bool CanWritePng() { return true; }

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint32_t>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    throw std::runtime_error("a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels holds " +
                             std::to_string(width * height) + " pixels, not " + std::to_string(pixels.size()));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  // 0xAARRGGBB held little-endian: the bytes are blue, green, red, alpha.
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  const auto* data = reinterpret_cast<const uint8_t*>(pixels.data());
  // This call only measures the encoded picture; the next one writes it. A row stride of 0 means
  // rows packed without padding, as the vector holds them.
  if (!png_image_write_get_memory_size(image, size, 0, data, 0, nullptr))
    throw std::runtime_error(std::string("the picture cannot be encoded as PNG: ") + image.message);
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, data, 0, nullptr))
    throw std::runtime_error(std::string("the picture cannot be encoded as PNG: ") + image.message);
  // The second call sets size to the bytes it wrote.
  bytes.resize(size);
  return bytes;
}
#else
bool CanWritePng() { return false; }

std::vector<uint8_t> EncodePng(int, int, const std::vector<uint32_t>&) {
  throw std::runtime_error("this build of the tool writes no PNG files");
}
#endif

}  // namespace halvesk
