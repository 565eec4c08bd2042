#pragma once
// The painted colour of each cell, kept small: a stroke writes one colour (+ its row step) to
// many cells, so a cell holds a 4-byte code naming the stroke's colour in a table, or the
// colour itself when it is three whole numbers 0..255 (a captured pad pixel, the zero fill).
// A painting of width 4096 then needs about a third less memory than three doubles a cell.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/area.h"
#include "core/grid.h"
#include "core/packed_rows.h"

namespace nb {

/// The painted colour of one cell: unrounded and uncapped.
struct PaintCell {
  double r, g, b;
};

/// The standard allocator, but a new element is left uninitialised (default-initialised).
template <class T>
struct DefaultInit : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInit<U>;
  };
  DefaultInit() = default;
  template <class U>
  DefaultInit(const DefaultInit<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class PaintGrid {
 public:
  /// A code: the top bit clear holds r + 256 g + 65536 b directly; set, bits 4..30 index the
  /// table and bits 0..3 hold the step added to each channel. Code 0 is black, so the zero
  /// pages a grid starts with read as black.
  static constexpr uint32_t kTabled = uint32_t{1} << 31;
  static constexpr uint32_t kMaxStep = 15;
  static constexpr uint32_t kMaxEntries = uint32_t{1} << 27;
  static constexpr size_t kArenaBytes = WorkGrid<uint32_t>::kArenaBytes;

  /// The colours that codes name.
  using Table = std::vector<PaintCell, DefaultInit<PaintCell>>;

  explicit PaintGrid(GridArena& arena) : codes_(arena) {}

  int Width() const { return codes_.Width(); }
  int Height() const { return codes_.Height(); }
  void Grow(int width, int height, WorkerPool* pool = nullptr) { codes_.Grow(width, height, pool); }

  uint32_t* Row(int y) { return codes_.Row(y); }
  const uint32_t* Row(int y) const { return codes_.Row(y); }

  PaintCell Decode(uint32_t code) const {
    if (!(code & kTabled)) {
      return {static_cast<double>(code & 255), static_cast<double>(code >> 8 & 255),
              static_cast<double>(code >> 16)};
    }
    const PaintCell& e = (*table_)[(code & ~kTabled) >> 4];
    const int step = static_cast<int>(code & kMaxStep);
    if (step == 0) return e;  // as set, a negative zero too
    return {e.r + step, e.g + step, e.b + step};
  }
  /// Where the colour of a code lies, for a prefetch; null for a direct code.
  const PaintCell* EntryOf(uint32_t code) const {
    return code & kTabled ? table_->data() + ((code & ~kTabled) >> 4) : nullptr;
  }
  PaintCell At(int x, int y) const { return Decode(codes_(x, y)); }
  void Set(int x, int y, PaintCell v) { codes_(x, y) = CodeOf(v); }

  /// The code of whole-number channels 0..255.
  static uint32_t Direct(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

  /// Adds a colour to the table; its code + step (0..kMaxStep) stands for the colour + step.
  uint32_t Add(PaintCell v) {
    if (table_->size() >= kMaxEntries) Compact();
    assert(table_->size() < kMaxEntries);
    table_->push_back(v);
    return kTabled | static_cast<uint32_t>(table_->size() - 1) << 4;
  }
  /// Makes room for `entries` more colours at once, so that adding them never copies the table.
  void Reserve(size_t entries) { table_->reserve(table_->size() + entries); }
  /// Adds `count` slots, the first at the returned index, for colours set later with SetSlot:
  /// a painter's threads each fill their own slots, the table never moving meanwhile.
  size_t AddSlots(size_t count) {
    if (table_->size() + count > kMaxEntries) Compact();
    assert(table_->size() + count <= kMaxEntries);
    const size_t first = table_->size();
    table_->resize(first + count);
    return first;
  }
  /// The code of a slot's colour (+ step 0..kMaxStep).
  static uint32_t SlotCode(size_t slot) { return kTabled | static_cast<uint32_t>(slot) << 4; }
  void SetSlot(size_t slot, PaintCell v) { (*table_)[slot] = v; }

  /// Sets columns 0..lastX of rows 0..lastY to v, then drops the colours no cell names.
  void Fill(Area area, PaintCell v) {
    codes_.Fill(area, CodeOf(v));
    Compact();
  }

  /// Colours in the table.
  size_t Entries() const { return table_->size(); }

  /// Every cell black again, as at the start; see WorkGrid::Reset.
  void Reset(int usedWidth, int usedHeight) {
    codes_.Reset(usedWidth, usedHeight);
    table_ = std::make_shared<Table>();
  }

  /// What the cells of columns 0..width - 1 of rows 0..height - 1 hold, with the colours they
  /// name. The colour table is shared, not copied: until a fill compacts it, the grid only
  /// adds colours after those it had.
  struct Kept {
    PackedRows codes;
    std::shared_ptr<Table> table;  // the grid's table, as it was up to `entries`
    size_t entries = 0;
    PackedRows colours;  // compressed: the table's first `entries` colours instead
    size_t Bytes() const {
      return codes.Bytes() + (table ? entries * sizeof(PaintCell) : colours.Bytes());
    }
  };
  /// `compress`: the codes and the colours are kept compressed (a print-size painting's table
  /// holds hundreds of megabytes), the colours that none of those cells names as zeros.
  Kept Keep(int width, int height, bool compress = false) const;
  /// The colours only, shared, the codes' rows to be written (Row(y) as they are).
  Kept KeepTable(int width, int height) const;
  /// Those cells as kept, the others left as they are. Where a fill has made a new table
  /// since (its codes naming the cells beyond), the colours the kept cells name are added to
  /// it and their codes renumbered: every cell then names its colour of the moment.
  void BringArea(int width, int height, Kept&& k);
  /// Those cells as kept, the rest of the used area black; see WorkGrid::CopyIn.
  void Bring(int width, int height, Kept&& k, int usedWidth, int usedHeight) {
    CodesIn(width, height, k.codes, usedWidth, usedHeight);
    Unpack(k);
    std::shared_ptr<Table> kept = std::move(k.table);
    if (kept.use_count() > 1 + (kept == table_ ? 1 : 0)) {
      // Another point holds it as it is: the colours it had, in a table of their own.
      table_ = std::make_shared<Table>(kept->begin(), kept->begin() + k.entries);
    } else {
      table_ = std::move(kept);
      table_->resize(k.entries);
    }
  }

 private:
  uint32_t CodeOf(PaintCell v);
  void Compact();
  void CodesIn(int width, int height, const PackedRows& codes, int usedWidth, int usedHeight);
  static void Unpack(Kept& k);  // the kept table from its compressed colours

  WorkGrid<uint32_t> codes_;
  // Slots added for a painter's threads are left uninitialised: each is set before a cell
  // names it. (Not the pictures' huge pages: the table is mapped anew for each painting, and
  // zeroing huge pages cost a 4096-wide render more than the table's use of them saved.)
  // Shared with the undo points that keep it; never changed below the size one keeps.
  std::shared_ptr<Table> table_ = std::make_shared<Table>();
};

/// One channel of the paint grid, indexed (x, y) as the other grids are.
class PaintChannel {
 public:
  PaintChannel(PaintGrid& grid, double PaintCell::*channel) : grid_(grid), channel_(channel) {}

  /// A cell's channel, to read or to set.
  class Ref {
   public:
    Ref(PaintGrid& grid, int x, int y, double PaintCell::*channel)
        : grid_(grid), x_(x), y_(y), channel_(channel) {}
    operator double() const { return grid_.At(x_, y_).*channel_; }
    double operator=(double v) {
      PaintCell cell = grid_.At(x_, y_);
      cell.*channel_ = v;
      grid_.Set(x_, y_, cell);
      return v;
    }
    double operator=(const Ref& other) { return *this = static_cast<double>(other); }

   private:
    PaintGrid& grid_;
    int x_, y_;
    double PaintCell::*channel_;
  };

  int Width() const { return grid_.Width(); }
  int Height() const { return grid_.Height(); }
  Ref operator()(int x, int y) { return Ref(grid_, x, y, channel_); }
  double operator()(int x, int y) const { return grid_.At(x, y).*channel_; }
  /// Sets columns 0..lastX of rows 0..lastY to v.
  void Fill(int lastX, int lastY, double v) {
    for (int y = 0; y <= lastY; ++y) {
      for (int x = 0; x <= lastX; ++x) (*this)(x, y) = v;
    }
  }

 private:
  PaintGrid& grid_;
  double PaintCell::*channel_;
};

}  // namespace nb
