#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/area.h"
#include "core/pixels.h"
#include "core/worker_pool.h"

namespace nb {

/// One block of zeroed memory from the system holding all the grids of a work state, asked for
/// in huge pages: the grids' first writes then cost a few faults instead of thousands. Memory is
/// only paid for once written.
namespace detail {
/// Writes a zero into every page of a block of zero pages, the pages shared out among the
/// pool's threads.
void TouchPages(void* block, size_t bytes, WorkerPool& pool);
}  // namespace detail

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

/// A work grid indexed (x, y), stored row by row (x fastest) because every pass runs rows
/// outside and columns inside. Starts at 1051 x 791 cells in its work state's arena, each 0;
/// grows for larger renders and keeps what its cells hold.
template <class T>
class WorkGrid {
 public:
  /// The size every grid starts at: the full-size render of width 1024 and its margins.
  static constexpr int kWidth = 1051;
  static constexpr int kHeight = 791;
  static constexpr size_t kCells = static_cast<size_t>(kWidth) * kHeight;
  static constexpr size_t kArenaBytes = GridArena::Rounded(kCells * sizeof(T));

  static_assert(std::is_trivially_copyable_v<T>, "cells start as zero bytes");

  explicit WorkGrid(GridArena& arena)
      : cells_(static_cast<T*>(arena.Take(kArenaBytes))), start_(cells_) {}
  ~WorkGrid() { detail::FreeLarge(owned_, ownedBytes_); }
  WorkGrid(const WorkGrid&) = delete;
  WorkGrid& operator=(const WorkGrid&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  T& operator()(int x, int y) { return cells_[static_cast<size_t>(y) * width_ + x]; }
  T operator()(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
  T* Row(int y) { return cells_ + static_cast<size_t>(y) * width_; }
  const T* Row(int y) const { return cells_ + static_cast<size_t>(y) * width_; }

  /// Grows to at least width x height cells; every cell keeps its value at its (x, y) and new
  /// cells are 0. Never shrinks. Throws std::bad_alloc when the memory is not there, the grid
  /// then unchanged.
  /// With `pool`, the new block's pages are first touched on all its threads: the system
  /// zeroes each page at its first write, which at print sizes takes longer than the copy.
  void Grow(int width, int height, WorkerPool* pool = nullptr) {
    if (width <= width_ && height <= height_) return;
    const int w = width > width_ ? width : width_, h = height > height_ ? height : height_;
    const size_t bytes = static_cast<size_t>(w) * h * sizeof(T);
    T* cells = static_cast<T*>(detail::AllocateLarge(bytes));  // zero pages
    if (pool) detail::TouchPages(cells, bytes, *pool);
    for (int y = 0; y < height_; ++y) {
      std::memcpy(cells + static_cast<size_t>(y) * w, Row(y), sizeof(T) * width_);
    }
    detail::FreeLarge(owned_, ownedBytes_);
    owned_ = cells;
    ownedBytes_ = bytes;
    cells_ = cells;
    width_ = w;
    height_ = h;
  }

  /// Back to the start: every cell 0, at the start size in the arena, a grown block given back.
  /// Only columns 0..usedWidth - 1 of rows 0..usedHeight - 1 may hold anything but 0.
  void Reset(int usedWidth, int usedHeight) {
    if (owned_) {
      detail::FreeLarge(owned_, ownedBytes_);
      owned_ = nullptr;
      ownedBytes_ = 0;
      cells_ = start_;
      width_ = kWidth;
      height_ = kHeight;
    }
    // What the arena holds was written before any growth, so within the start size too.
    Zero(0, std::min(usedWidth, width_), std::min(usedHeight, height_));
  }

  /// Copies columns 0..width - 1 of rows 0..height - 1 out, row after row.
  void CopyOut(int width, int height, T* to) const {
    for (int y = 0; y < height; ++y)
      std::memcpy(to + static_cast<size_t>(y) * width, Row(y), sizeof(T) * width);
  }
  /// Sets columns 0..width - 1 of rows 0..height - 1 from what CopyOut gave, growing first
  /// where needed, and the rest of columns 0..usedWidth - 1 of rows 0..usedHeight - 1 to 0.
  void CopyIn(int width, int height, const T* from, int usedWidth, int usedHeight) {
    RowsIn(
        width, height,
        [&](int y, T* row) {
          std::memcpy(row, from + static_cast<size_t>(y) * width, sizeof(T) * width);
        },
        usedWidth, usedHeight);
  }
  /// As CopyIn, each row's columns 0..width - 1 written by `write(y, row)`, rows in order.
  template <class F>
  void RowsIn(int width, int height, F&& write, int usedWidth, int usedHeight) {
    Grow(width, height);
    for (int y = 0; y < height; ++y) write(y, Row(y));
    if (usedWidth > width) Zero(width, std::min(usedWidth, width_), std::min(height, height_));
    if (usedHeight > height)
      Zero(0, std::min(usedWidth, width_), std::min(usedHeight, height_), height);
  }

  /// Sets columns 0..lastX of rows 0..lastY to v.
  void Fill(int lastX, int lastY, T v) {
    for (int y = 0; y <= lastY; ++y) {
      T* row = Row(y);
      for (int x = 0; x <= lastX; ++x) row[x] = v;
    }
  }
  void Fill(const Area& area, T v) { Fill(area.lastX, area.lastY, v); }

 private:
  // Columns fromX..toX - 1 of rows fromY..toY - 1.
  void Zero(int fromX, int toX, int toY, int fromY = 0) {
    if (toX <= fromX) return;
    for (int y = fromY; y < toY; ++y)
      std::memset(static_cast<void*>(Row(y) + fromX), 0, sizeof(T) * (toX - fromX));
  }

  T* cells_;
  T* const start_;  // its part of the arena
  int width_ = kWidth, height_ = kHeight;
  T* owned_ = nullptr;  // a block of its own once grown; before, a part of the arena
  size_t ownedBytes_ = 0;
};

}  // namespace nb
