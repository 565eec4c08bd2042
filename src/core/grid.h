#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace nb {

namespace detail {
/// Zeroed memory from the system, paid for page by page as it is written; a large block is
/// asked for in huge pages, which saves most of its page faults.
void* AllocateZeroed(size_t bytes);
void FreeZeroed(void* p, size_t bytes);
}  // namespace detail

/// A fixed work grid of 1051 x 791 cells indexed (x, y), stored row by row (x fastest) because
/// every pass runs rows outside and columns inside. Allocated once; never resized. Every cell
/// starts at 0; the memory comes zeroed from the system and is only paid for once written.
template <class T>
class WorkGrid {
 public:
  static constexpr int kWidth = 1051;
  static constexpr int kHeight = 791;
  static constexpr size_t kCells = static_cast<size_t>(kWidth) * kHeight;

  static_assert(std::is_trivially_copyable_v<T>, "cells start as zero bytes");

  WorkGrid() : cells_(static_cast<T*>(detail::AllocateZeroed(kCells * sizeof(T)))) {}

  T& operator()(int x, int y) { return cells_[static_cast<size_t>(y) * kWidth + x]; }
  T operator()(int x, int y) const { return cells_[static_cast<size_t>(y) * kWidth + x]; }
  T* Row(int y) { return cells_.get() + static_cast<size_t>(y) * kWidth; }
  const T* Row(int y) const { return cells_.get() + static_cast<size_t>(y) * kWidth; }

  /// Sets columns 0..lastX of rows 0..lastY to v.
  void Fill(int lastX, int lastY, T v) {
    for (int y = 0; y <= lastY; ++y) {
      T* row = Row(y);
      for (int x = 0; x <= lastX; ++x) row[x] = v;
    }
  }

 private:
  struct Free {
    void operator()(T* p) const { detail::FreeZeroed(p, kCells * sizeof(T)); }
  };
  std::unique_ptr<T[], Free> cells_;
};

}  // namespace nb
