#include "core/paint_grid.h"

#include <cmath>
#include <limits>

namespace nb {

namespace {
bool IsByte(double v) { return v >= 0 && v <= 255 && v == static_cast<int>(v) && !std::signbit(v); }
}  // namespace

uint32_t PaintGrid::CodeOf(PaintCell v) {
  if (IsByte(v.r) && IsByte(v.g) && IsByte(v.b)) {
    return Direct(static_cast<uint32_t>(v.r), static_cast<uint32_t>(v.g),
                  static_cast<uint32_t>(v.b));
  }
  return Add(v);
}

void PaintGrid::Compact() {
  // Renumbers the colours still named, in the order the cells name them; the steps stay.
  constexpr uint32_t kUnseen = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> renumbered(table_->size(), kUnseen);
  Table kept;
  for (int y = 0; y < Height(); ++y) {
    uint32_t* row = Row(y);
    for (int x = 0; x < Width(); ++x) {
      if (!(row[x] & kTabled)) continue;
      const uint32_t old = (row[x] & ~kTabled) >> 4;
      if (renumbered[old] == kUnseen) {
        renumbered[old] = static_cast<uint32_t>(kept.size());
        kept.push_back((*table_)[old]);
      }
      row[x] = kTabled | renumbered[old] << 4 | (row[x] & kMaxStep);
    }
  }
  // A new table: undo points may hold the old one.
  table_ = std::make_shared<Table>(std::move(kept));
}

void PaintGrid::CodesIn(int width, int height, const PackedRows& codes, int usedWidth,
                        int usedHeight) {
  PackedRows::Reader rows(codes);
  codes_.RowsIn(
      width, height, [&](int, uint32_t* row) { std::memcpy(row, rows.Next(), codes.RowBytes()); },
      usedWidth, usedHeight);
}

void PaintGrid::BringArea(int width, int height, Kept&& k) {
  CodesIn(width, height, k.codes, width, height);
  std::shared_ptr<Table> kept = std::move(k.table);
  if (kept == table_) {
    // Only colours added since: the cells beyond name none of them.
    if (kept.use_count() > 2) {
      table_ = std::make_shared<Table>(kept->begin(), kept->begin() + k.entries);
    } else {
      table_->resize(k.entries);
    }
    return;
  }
  constexpr uint32_t kUnseen = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> renumbered(k.entries, kUnseen);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = Row(y);
    for (int x = 0; x < width; ++x) {
      if (!(row[x] & kTabled)) continue;
      const uint32_t old = (row[x] & ~kTabled) >> 4;
      if (renumbered[old] == kUnseen) {
        renumbered[old] = static_cast<uint32_t>(table_->size());
        table_->push_back((*kept)[old]);
      }
      row[x] = kTabled | renumbered[old] << 4 | (row[x] & kMaxStep);
    }
  }
}

}  // namespace nb
