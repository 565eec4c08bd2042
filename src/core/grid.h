#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/area.h"

namespace nb {

/// One block of zeroed memory from the system holding all the grids of a work state, asked for
/// in huge pages: the grids' first writes then cost a few faults instead of thousands. Memory is
/// only paid for once written.
class GridArena {
 public:
  explicit GridArena(size_t bytes);
  ~GridArena();
  GridArena(const GridArena&) = delete;
  GridArena& operator=(const GridArena&) = delete;

  /// The next bytes of the block, 64-byte aligned; throws std::bad_alloc past its end.
  void* Take(size_t bytes);

  static constexpr size_t Rounded(size_t bytes) { return (bytes + 63) / 64 * 64; }

 private:
  uint8_t* base_;
  size_t size_;
  size_t used_ = 0;
};

/// A fixed work grid of 1051 x 791 cells indexed (x, y), stored row by row (x fastest) because
/// every pass runs rows outside and columns inside. Lives in its work state's arena; never
/// resized. Every cell starts at 0.
template <class T>
class WorkGrid {
 public:
  static constexpr int kWidth = 1051;
  static constexpr int kHeight = 791;
  static constexpr size_t kCells = static_cast<size_t>(kWidth) * kHeight;
  static constexpr size_t kArenaBytes = GridArena::Rounded(kCells * sizeof(T));

  static_assert(std::is_trivially_copyable_v<T>, "cells start as zero bytes");

  explicit WorkGrid(GridArena& arena) : cells_(static_cast<T*>(arena.Take(kArenaBytes))) {}
  WorkGrid(const WorkGrid&) = delete;
  WorkGrid& operator=(const WorkGrid&) = delete;

  T& operator()(int x, int y) { return cells_[static_cast<size_t>(y) * kWidth + x]; }
  T operator()(int x, int y) const { return cells_[static_cast<size_t>(y) * kWidth + x]; }
  T* Row(int y) { return cells_ + static_cast<size_t>(y) * kWidth; }
  const T* Row(int y) const { return cells_ + static_cast<size_t>(y) * kWidth; }

  /// Sets columns 0..lastX of rows 0..lastY to v.
  void Fill(int lastX, int lastY, T v) {
    for (int y = 0; y <= lastY; ++y) {
      T* row = Row(y);
      for (int x = 0; x <= lastX; ++x) row[x] = v;
    }
  }
  void Fill(const Area& area, T v) { Fill(area.lastX, area.lastY, v); }

 private:
  T* cells_;
};

}  // namespace nb
