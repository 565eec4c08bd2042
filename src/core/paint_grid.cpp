/*
 * Keeps a grid of 32-bit colour codes. Cells whose three channels are whole bytes get a direct
 * code; others are flagged by kTabled and hold an index into a shared colour table, shifted above
 * bit 4, with the bits under kMaxStep carried alongside. Compact and BringArea renumber table
 * entries in the order the cells first name them. Keep snapshots the codes and the table for undo,
 * either plainly with the table shared, or compressed with the entries no cell names stored as
 * zeros. Unpack and BringArea restore such a snapshot.
 */
#include "core/paint_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace nb {

namespace {
// signbit rejects -0.0, which passes the other tests, so a negative-zero channel goes to the table
// and keeps its sign.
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
  // kUnseen marks an old index not yet given a new one, so each old entry is copied exactly once,
  // at the first cell naming it.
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
      // Example: cells naming old entries 7, 3, 7 come to name new entries 0, 1, 0.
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

namespace {
constexpr size_t kColoursARow = 4096;
}  // namespace

PaintGrid::Kept PaintGrid::KeepTable(int width, int height) const {
  // The plain snapshot shares the table pointer and records its current size; entries added after
  // it are cut off when it is brought back.
  return {PackedRows(sizeof(uint32_t) * width, height, false), table_, table_->size(), {}};
}

PaintGrid::Kept PaintGrid::Keep(int width, int height, bool compress) const {
  if (!compress) {
    Kept k = KeepTable(width, height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(k.codes.RowAt(y), codes_.Row(y), sizeof(uint32_t) * width);
    }
    return k;
  }
  // After a render most colours of the table are named by no cell any more (strokes painted
  // over): hundreds of megabytes at print size, kept as zeros they cost next to nothing. The
  // cells keep their codes, so the table its numbering.
  Kept k{PackedRows(sizeof(uint32_t) * width, height, true), nullptr, table_->size(), {}};
  // One bit per table entry, set when any cell within width x height names that entry.
  std::vector<uint64_t> named((k.entries + 63) / 64);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = codes_.Row(y);
    for (int x = 0; x < width; ++x) {
      if (row[x] & kTabled) {
        const uint32_t entry = (row[x] & ~kTabled) >> 4;
        named[entry / 64] |= uint64_t{1} << (entry % 64);
      }
    }
    std::memcpy(k.codes.NextRow(), row, sizeof(uint32_t) * width);
  }
  k.codes.End();
  // Example: 10000 entries give 3 rows of 4096 colours, the last ending in zero padding.
  const size_t rows = (k.entries + kColoursARow - 1) / kColoursARow;
  k.colours = PackedRows(sizeof(PaintCell) * kColoursARow, rows, true);
  static_assert(kColoursARow % 64 == 0, "a row of colours starts a word of the marks");
  for (size_t r = 0; r < rows; ++r) {
    const size_t from = r * kColoursARow, n = std::min(kColoursARow, k.entries - from);
    auto* row = reinterpret_cast<PaintCell*>(k.colours.NextRow());
    std::memset(static_cast<void*>(row), 0, sizeof(PaintCell) * kColoursARow);
    for (size_t word = 0; word < (n + 63) / 64; ++word) {
      // bits &= bits - 1 clears the lowest set bit, so only the named entries of each word are
      // visited.
      for (uint64_t bits = named[from / 64 + word]; bits != 0; bits &= bits - 1) {
        const size_t i = word * 64 + static_cast<size_t>(std::countr_zero(bits));
        row[i] = (*table_)[from + i];
      }
    }
  }
  k.colours.End();
  return k;
}

void PaintGrid::Unpack(Kept& k) {
  // A snapshot that still holds a table needs nothing. Otherwise the colours are rebuilt row by
  // row, and the resize to entries drops the last row's padding.
  if (k.table) return;
  auto table = std::make_shared<Table>();
  table->resize(k.colours.Rows() * kColoursARow);
  PackedRows::Reader rows(k.colours);
  for (size_t r = 0; r < k.colours.Rows(); ++r) {
    std::memcpy(table->data() + r * kColoursARow, rows.Next(), k.colours.RowBytes());
  }
  table->resize(k.entries);
  k.table = std::move(table);
  k.colours = PackedRows();
}

void PaintGrid::BringArea(int width, int height, Kept&& k) {
  CodesIn(width, height, k.codes, width, height);
  Unpack(k);
  std::shared_ptr<Table> kept = std::move(k.table);
  // With the same table, only entries appended since the snapshot are dropped. If other holders
  // share it beyond these two pointers, a shortened copy is made so their table stays whole.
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
  // With a different table, each entry the restored cells name is appended to the current table,
  // and those cells are renumbered to it.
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
