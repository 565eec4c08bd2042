#pragma once
// The one destination of every decoder: rows decoded in the file's order are laid into the
// picture upright, as its EXIF orientation asks, without a second copy of the picture.
#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"
#include "core/surface.h"

namespace nb::io {

/// A decoded picture and, when the file ended or broke before its last pixel, why.
struct Decoded {
  Picture picture;
  std::string partial;  // "" when the whole picture was read
};

class UprightPicture {
 public:
  /// Room for a picture stored width x height (already checked against the size limit),
  /// turned for an EXIF orientation of 1..8 (5..8 swap its sides).
  Status Allocate(int width, int height, int orientation = 1);

  /// Where a decoder writes stored row y (width colour values): the row's own place in the
  /// picture when it stays a row there, else a scratch row.
  uint32_t* Row(int y) { return scratch_.empty() ? Place(y) : scratch_.data(); }
  /// The one place a decoded row is finished: it goes to its upright place.
  void Finish(int y);
  /// Sets every pixel, for decoders that write rows in several passes or leave gaps.
  void FillAll(uint32_t color);
  /// Where finished stored row y lies in the picture when it stays a row there (orientations
  /// 1..4), else null.
  uint32_t* Placed(int y) { return orientation_ <= 4 ? Place(y) : nullptr; }
  /// The whole picture as stored, for an orientation of 1.
  uint32_t* Stored() { return picture_.colors.data(); }

  /// The picture; rows never finished are black.
  Picture Take();

 private:
  uint32_t* Place(int y) {
    const int oy = orientation_ == 3 || orientation_ == 4 ? height_ - 1 - y : y;
    return picture_.colors.data() + static_cast<size_t>(oy) * width_;
  }

  int width_ = 0, height_ = 0, orientation_ = 1;  // as stored
  Picture picture_;                               // upright
  std::vector<uint32_t> scratch_;                 // for orientations 5..8
  std::vector<uint8_t> finished_;                 // per stored row
};

}  // namespace nb::io
