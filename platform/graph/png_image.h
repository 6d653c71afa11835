// Pictures of the frame buffer as PNG files (libpng): indexed colour with the 16 palette
// entries, one pixel per frame-buffer pixel. The reader gives back what the writer wrote,
// so tests and people can compare pictures by their colour numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;                  // colour numbers, row by row
  std::vector<std::array<uint8_t, 3>> palette;  // red, green, blue of each colour number

  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Writes the image to a host file; false when it cannot be written.
bool WritePng(const std::string& path, const IndexedImage& image);
// Reads an indexed PNG file; nothing when it cannot be read or holds no palette image.
std::optional<IndexedImage> ReadPng(const std::string& path);

}  // namespace platform
