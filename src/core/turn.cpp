/*
 * Quarter-turns pixel pictures in either direction. Each source pixel is written straight to its
 * place in a new row-major buffer whose width and height are swapped.
 */
#include "core/turn.h"

#include <cstddef>

namespace nb {

Picture TurnClockwise(const Picture& picture) {
  const int w = picture.width, h = picture.height;
  Picture turned;
  turned.width = h;
  turned.height = w;
  turned.colors.resize(static_cast<size_t>(w) * h);
  // Source row y becomes column h - 1 - y.
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = picture.colors.data() + static_cast<size_t>(y) * w;
    const int column = h - 1 - y;
    // For example, in a 3 x 2 picture, pixel (x 2, y 0) lands at row 2, column 1 of the 2 x 3
    // result.
    for (int x = 0; x < w; ++x) turned.colors[static_cast<size_t>(x) * h + column] = row[x];
  }
  return turned;
}

Picture TurnCounterClockwise(const uint32_t* pixels, int width, int height) {
  Picture turned;
  turned.width = height;
  turned.height = width;
  turned.colors.resize(static_cast<size_t>(width) * height);
  // Source row y becomes column y, read bottom to top.
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Pixel (x, y) goes to row width - 1 - x, so the rightmost column becomes the top row.
      turned.colors[static_cast<size_t>(width - 1 - x) * height + y] = row[x];
    }
  }
  return turned;
}

}  // namespace nb
