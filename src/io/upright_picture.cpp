/*
 * Lays decoded rows into an upright picture as they are finished. A decoder calls Allocate, then
 * writes each stored row through Row(y) and calls Finish(y); Take then blackens any row never
 * finished and hands the picture over. Orientations 1 to 4 keep rows as rows: 3 and 4 flip their
 * order through Place, and 2 and 3 reverse each row. Orientations 5 to 8 decode into the one
 * scratch row, which Finish copies into a column.
 */
#include "io/upright_picture.h"

#include <algorithm>
#include <new>
#include <utility>

namespace nb::io {

Status UprightPicture::Allocate(int width, int height, int orientation) {
  width_ = width;
  height_ = height;
  // Any orientation outside 1..8 is taken as 1, the picture as stored.
  orientation_ = orientation >= 1 && orientation <= 8 ? orientation : 1;
  const bool swap = orientation_ >= 5;
  picture_.width = swap ? height : width;
  picture_.height = swap ? width : height;
  try {
    picture_.colors.resize(static_cast<size_t>(width) * height);  // left unset: rows fill it
    finished_.assign(static_cast<size_t>(height), 0);
    // A non-empty scratch_ is what makes Row() hand out the scratch row, so it is sized only when
    // sides swap.
    if (swap) scratch_.resize(static_cast<size_t>(width));
  } catch (const std::bad_alloc&) {
    picture_ = Picture{};
    return Status::Fail("メモリが足りません");
  }
  return {};
}

void UprightPicture::Finish(int y) {
  finished_[static_cast<size_t>(y)] = 1;
  if (orientation_ <= 4) {
    // Mirrored orientations turn the row end for end in its place.
    if (orientation_ == 2 || orientation_ == 3) std::reverse(Place(y), Place(y) + width_);
    return;
  }
  // Stored row y becomes a column: x runs down (5, 6) or up (7, 8) it.
  const size_t ow = static_cast<size_t>(height_);
  // The upright picture is height_ values wide. With height_ 4 and orientation 6, stored row 0
  // becomes column 3.
  const size_t column = orientation_ == 5 || orientation_ == 8 ? y : height_ - 1 - y;
  uint32_t* out = picture_.colors.data() + column;
  const uint32_t* row = scratch_.data();
  if (orientation_ == 5 || orientation_ == 6) {
    // Value x of the row lands in upright row x; for 7 and 8 it lands in row width_ - 1 - x
    // instead.
    for (int x = 0; x < width_; ++x) out[x * ow] = row[x];
  } else {
    for (int x = 0; x < width_; ++x) out[(width_ - 1 - x) * ow] = row[x];
  }
}

void UprightPicture::FillAll(uint32_t color) {
  std::fill(picture_.colors.begin(), picture_.colors.end(), color);
}

Picture UprightPicture::Take() {
  const bool swap = orientation_ >= 5;
  for (int y = 0; y < height_; ++y) {
    if (finished_[static_cast<size_t>(y)]) continue;
    if (!swap) {
      // Unfinished rows that stay rows are zeroed in their upright place; reversing is not needed
      // because every value is 0.
      std::fill(Place(y), Place(y) + width_, 0u);
      continue;
    }
    // For swapped sides, a zeroed scratch row is run through Finish, which writes a black column
    // and marks the row finished.
    std::fill(scratch_.begin(), scratch_.end(), 0u);
    Finish(y);
  }
  // The picture is moved out; this object does not keep a usable picture afterwards.
  return std::move(picture_);
}

}  // namespace nb::io
