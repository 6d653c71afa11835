// Pictures of the graphics screen for the games' tests: taken from the adapter and compared
// with stored PNG files; UPDATE_IMAGES=1 writes them anew for review.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/graph/graph.h"
#include "platform/graph/png_image.h"

namespace {

platform::IndexedImage Picture(const platform::GraphicsDevice& g) {
  platform::IndexedImage image;
  image.width = g.Width();
  image.height = g.Height();
  image.pixels = g.Pixels();
  for (int c = 0; c < platform::kGraphColours; ++c) image.palette.push_back(g.PaletteRgb(c));
  return image;
}

// Compares the picture with the stored one; UPDATE_IMAGES=1 writes it anew for review.
void ExpectPicture(const platform::IndexedImage& image, const std::string& name) {
  const std::string path = std::string(SOURCE_ROOT) + "/tests/games/data/" + name;
  if (std::getenv("UPDATE_IMAGES") != nullptr) {
    ASSERT_TRUE(platform::WritePng(path, image));
  }
  std::optional<platform::IndexedImage> stored = platform::ReadPng(path);
  ASSERT_TRUE(stored.has_value()) << path;
  EXPECT_EQ(stored->width, image.width);
  EXPECT_EQ(stored->height, image.height);
  EXPECT_TRUE(stored->pixels == image.pixels) << name;
}

}  // namespace
