#pragma once
#include <cstdint>
#include <vector>

namespace nb {

/// A fixed work grid of 1051 x 791 cells indexed (x, y), stored row by row (x fastest) because
/// every pass runs rows outside and columns inside. Allocated once; never resized.
template <class T>
class WorkGrid {
 public:
  static constexpr int kWidth = 1051;
  static constexpr int kHeight = 791;

  WorkGrid() : cells_(static_cast<size_t>(kWidth) * kHeight, T{}) {}

  T& operator()(int x, int y) { return cells_[static_cast<size_t>(y) * kWidth + x]; }
  T operator()(int x, int y) const { return cells_[static_cast<size_t>(y) * kWidth + x]; }
  T* Row(int y) { return cells_.data() + static_cast<size_t>(y) * kWidth; }
  const T* Row(int y) const { return cells_.data() + static_cast<size_t>(y) * kWidth; }

  /// Sets columns 0..lastX of rows 0..lastY to v.
  void Fill(int lastX, int lastY, T v) {
    for (int y = 0; y <= lastY; ++y) {
      T* row = Row(y);
      for (int x = 0; x <= lastX; ++x) row[x] = v;
    }
  }

 private:
  std::vector<T> cells_;
};

}  // namespace nb
