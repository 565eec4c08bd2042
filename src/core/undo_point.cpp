/*
 * Takes a snapshot of the parts of a session that a step may change, and later writes that
 * snapshot back over the session. The grids are stored as PackedRows over the kept area, either as
 * one compressed stream per grid or row by row without compression. The photo channels are
 * narrowed to 1, 2 or 4 bytes a cell. When the step's own pass keeps the source rows, a
 * SourceRowKeeper collects them while the step runs, and Finish moves them into the point. Restore
 * calls Finish, brings back the grids, scalars, panel, pictures and choices, and then empties the
 * point; bytes_ tallies the memory held along the way.
 */
#include "core/undo_point.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <utility>

#include "core/session.h"
#include "core/shape.h"

namespace nb {

namespace {

using ByteGrid = WorkGrid<uint8_t>;

// SrcGray belongs to the source grids, the other five to the line grids.
std::array<ByteGrid*, 6> ByteGrids(WorkState& st) {
  // The order here fixes the index of each grid in bytes8_: index 0 is SrcGray and indices 1 to 5
  // are the line grids.
  return {&st.SrcGray, &st.LineMask, &st.LevelMap, &st.LineR, &st.LineG, &st.LineB};
}
std::array<const ByteGrid*, 6> ByteGrids(const WorkState& st) {
  return {&st.SrcGray, &st.LineMask, &st.LevelMap, &st.LineR, &st.LineG, &st.LineB};
}
// Only index 0 maps to kSourceGray; indices 1 to 5 all map to kLineGrids, so the five line grids
// are kept or skipped together.
unsigned PartOfByteGrid(size_t i) { return i == 0 ? kSourceGray : kLineGrids; }

// Uncompressed bytes a cell for the grids in the mask. For example, kSourceColours | kLineGrids
// gives 12 + 5 = 17, and kEveryGrid gives 12 + 1 + 5 + 4 = 22, the same as WorkState::kCellBytes.
size_t CellBytes(unsigned grids) {
  size_t bytes = 0;
  if (grids & kSourceColours) bytes += 3 * sizeof(int32_t);
  if (grids & kSourceGray) bytes += sizeof(uint8_t);
  if (grids & kLineGrids) bytes += 5 * sizeof(uint8_t);
  if (grids & kPaintGrid) bytes += sizeof(uint32_t);
  return bytes;
}

// Narrows a row's values to N, telling whether each fitted.
template <class N>
bool Narrow(const int32_t* from, uint8_t* to, int n) {
  uint32_t seen = 0;  // the bits of every value, a negative one setting the top bits
  for (int i = 0; i < n; ++i) {
    seen |= static_cast<uint32_t>(from[i]);
    // A single byte is stored directly; wider values go through memcpy because `to` is a byte
    // pointer and need not be aligned for N.
    if constexpr (sizeof(N) == 1) {
      to[i] = static_cast<uint8_t>(from[i]);
    } else {
      const N v = static_cast<N>(from[i]);
      std::memcpy(to + i * sizeof(N), &v, sizeof(N));
    }
  }
  // A value fits only if no bit at or above 8 * sizeof(N) was set. For a byte, 300 (0x12C) leaves
  // 1 after the shift and fails, and -1 sets all top bits and fails. Values are written truncated
  // either way, so a caller must drop the row on false.
  return (seen >> (8 * sizeof(N))) == 0;
}

template <class N>
void Widen(const uint8_t* from, int32_t* to, int n) {
  for (int i = 0; i < n; ++i) {
    N v;
    std::memcpy(&v, from + i * sizeof(N), sizeof(N));
    // N is unsigned, so values are zero-extended; this matches Narrow, which accepts only
    // non-negative values below 2^(8 * sizeof(N)).
    to[i] = static_cast<int32_t>(v);
  }
}

// A photo's channel in as few bytes a cell as hold all its values: after a sampling they are
// bytes, and only saturation changes push them further.
PackedRows KeepChannel(const WorkGrid<int32_t>& grid, int width, int height, bool compress,
                       int& cellBytes) {
  // Tries one byte and then two bytes. Each try starts a fresh PackedRows and stops at the first
  // row that does not fit. For a channel whose largest value is 300, the byte try fails, the
  // 2-byte try succeeds, and cellBytes becomes 2.
  for (const int bytes : {1, 2}) {
    PackedRows rows(static_cast<size_t>(bytes) * width, height, compress);
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
      fits = bytes == 1 ? Narrow<uint8_t>(grid.Row(y), rows.NextRow(), width)
                        : Narrow<uint16_t>(grid.Row(y), rows.NextRow(), width);
    }
    if (fits) {
      rows.End();
      cellBytes = bytes;
      return rows;
    }
  }
  // Neither width held every value (a negative value, or one above 65535), so the rows are copied
  // as int32.
  PackedRows rows(sizeof(int32_t) * width, height, compress);
  for (int y = 0; y < height; ++y) {
    std::memcpy(rows.NextRow(), grid.Row(y), sizeof(int32_t) * width);
  }
  rows.End();
  cellBytes = sizeof(int32_t);
  return rows;
}

// Reads the rows back in the order they were written. cellBytes must be the width the rows were
// written at, as recorded in srcBytes_.
void BringChannel(WorkGrid<int32_t>& grid, int width, int height, const PackedRows& rows,
                  int cellBytes, int usedWidth, int usedHeight) {
  PackedRows::Reader reader(rows);
  grid.RowsIn(
      width, height,
      [&](int, int32_t* row) {
        const uint8_t* from = reader.Next();
        if (cellBytes == 1) {
          Widen<uint8_t>(from, row, width);
        } else if (cellBytes == 2) {
          Widen<uint16_t>(from, row, width);
        } else {
          std::memcpy(row, from, sizeof(int32_t) * width);
        }
      },
      usedWidth, usedHeight);
}

// Line and gray grids are already a byte a cell, so each row is a plain copy of width bytes.
PackedRows KeepBytes(const WorkGrid<uint8_t>& grid, int width, int height, bool compress) {
  PackedRows rows(width, height, compress);
  for (int y = 0; y < height; ++y) std::memcpy(rows.NextRow(), grid.Row(y), width);
  rows.End();
  return rows;
}

void BringBytes(WorkGrid<uint8_t>& grid, int width, int height, const PackedRows& rows,
                int usedWidth, int usedHeight) {
  PackedRows::Reader reader(rows);
  grid.RowsIn(
      width, height, [&](int, uint8_t* row) { std::memcpy(row, reader.Next(), width); }, usedWidth,
      usedHeight);
}

// The cells a step may write: the pad's area for a pad-size command, else every cell used.
GridSize KeptArea(const Session& s, StepChanges changes) {
  // With padArea and a chosen aspect, the area is clipped to the pad. For example, used 4000x3000
  // with a pad of 800x600 keeps 800x600. With no aspect, the whole used area is kept.
  GridSize area{s.st.UsedWidth(), s.st.UsedHeight()};
  if (changes.padArea && s.st.Aspect) {
    const GridSize pad = PadGridSize(*s.st.Aspect);
    area = {std::min(area.width, pad.width), std::min(area.height, pad.height)};
  }
  return area;
}

}  // namespace

// Three uncompressed byte streams cover the whole area, wide_ holds one empty vector per row, and
// kept_ starts with every row marked not yet kept.
SourceRowKeeper::SourceRowKeeper(int width, int height)
    : width_(width),
      height_(height),
      bytes_{PackedRows(width, height, false), PackedRows(width, height, false),
             PackedRows(width, height, false)},
      wide_(height),
      kept_(height, 0) {}

SourceRowKeeper::Row SourceRowKeeper::Take(int y, const int32_t* r, const int32_t* g,
                                           const int32_t* b) {
  // All three channels of the row are scanned first, so the choice between bytes and int32 covers
  // r, g and b together.
  uint32_t seen = 0;  // the bits of every value, a negative one setting the top bits
  for (int x = 0; x < width_; ++x) {
    seen |= static_cast<uint32_t>(r[x]) | static_cast<uint32_t>(g[x]) | static_cast<uint32_t>(b[x]);
  }
  // Marks the row before handing out its slots, so Finish skips it even if the caller has not yet
  // written them.
  kept_[y] = 1;
  Row row;
  // For example, a single value of 256 anywhere in r, g or b leaves a nonzero result after the
  // shift, and the whole row goes wide.
  if ((seen >> 8) == 0) {
    for (int i = 0; i < 3; ++i) row.bytes[i] = bytes_[i].RowAt(y);
    return row;
  }
  // A separate vector for each row means threads that keep different rows never resize the same
  // vector. The layout is r, then g, then b, width values each.
  std::vector<int32_t>& wide = wide_[y];
  wide.resize(3 * size_t{1} * width_);
  for (int i = 0; i < 3; ++i) {
    row.wide[i] = wide.data() + i * size_t{1} * width_;
    std::memset(bytes_[i].RowAt(y), 0, width_);  // never read: the wide row stands
  }
  return row;
}

// Used by Finish for rows the pass did not reach: it takes the slots the same way a pass would and
// writes the current values into them itself.
void SourceRowKeeper::Keep(int y, const int32_t* r, const int32_t* g, const int32_t* b) {
  const Row row = Take(y, r, g, b);
  const int32_t* from[] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    if (row.wide[i] != nullptr) {
      std::memcpy(row.wide[i], from[i], sizeof(int32_t) * width_);
    } else {
      // The result is ignored because Take has already checked that every value of the row fits a
      // byte.
      Narrow<uint8_t>(from[i], row.bytes[i], width_);
    }
  }
}

void UndoPoint::Finish(const Session& s) {
  // There is no keeper when the point was copied before the step or has already been finished, so
  // calling this again does nothing.
  if (!keeper_) return;
  SourceRowKeeper& k = *keeper_;
  const WorkState& st = s.st;
  for (int y = 0; y < k.height_; ++y) {
    // Rows the pass did not reach were not changed, so the source grids still hold their old
    // values and can be kept now.
    if (!k.kept_[y]) k.Keep(y, st.SrcR.Row(y), st.SrcG.Row(y), st.SrcB.Row(y));
    // Only rows that Take found wider than a byte have a filled vector; each is moved out with its
    // row index and counted.
    if (!k.wide_[y].empty()) {
      bytes_ += k.wide_[y].size() * sizeof(int32_t);
      wideRows_.emplace_back(y, std::move(k.wide_[y]));
    }
  }
  for (int i = 0; i < 3; ++i) {
    // The keeper's byte streams become the channels at one byte a cell, which is the width
    // BringChannel then reads.
    src_[i] = std::move(k.bytes_[i]);
    srcBytes_[i] = 1;
    bytes_ += src_[i].Bytes();
  }
  keeper_.reset();
}

// Adds up what the point would hold uncompressed. For example, a 4000x3000 used area with every
// grid gives 12,000,000 * 22 = 264,000,000 bytes, above kCompressAbove (67,108,864), so the cells
// would be compressed.
size_t UndoPoint::Estimate(const Session& s, StepChanges changes) {
  const WorkState& st = s.st;
  const GridSize area = KeptArea(s, changes);
  const size_t cells = static_cast<size_t>(area.width) * area.height;
  size_t bytes = cells * CellBytes(changes.grids);
  // A pass's row past a byte a cell is kept whole beside its bytes.
  if (changes.sourceByPass && (changes.grids & kSourceColours)) bytes += cells * 3;
  // The paint grid's uint32 codes are already counted in CellBytes; this adds its table, at
  // sizeof(PaintCell) per entry.
  if (changes.grids & kPaintGrid) bytes += st.Paint.Entries() * sizeof(PaintCell);
  // The pad's persistent image and its screen.
  if (changes.pad) {
    bytes += 2 * static_cast<size_t>(s.Picture4.Width()) * s.Picture4.Height() * sizeof(uint32_t);
  }
  if (changes.picture) {
    bytes += static_cast<size_t>(s.Picture1.Width()) * s.Picture1.Height() * sizeof(uint32_t);
  }
  return bytes;
}

// The scalars, the used size, the panel and the session's choices are copied in the initializer
// list. padKept_ records whether the painting had no unsaved changes, and Restore uses it to
// choose between keeping and forgetting the sketch pad.
UndoPoint::UndoPoint(const Session& s, StepChanges changes, bool compress)
    : changes_(changes),
      scalars_(s.st),
      usedWidth_(s.st.UsedWidth()),
      usedHeight_(s.st.UsedHeight()),
      panel_(s.panel.Keep()),
      pictureFolder_(s.pictureFolder),
      pictureColour_(s.pictureColour),
      upright_(s.upright),
      photoShape_(s.photoShape),
      pictureTurned_(s.pictureTurned),
      formAutoRedraw_(s.formAutoRedraw),
      padKept_(!s.PaintingUnsaved()) {
  const WorkState& st = s.st;
  // The area is fixed here; Restore uses keptWidth_ and keptHeight_, not the area the session has
  // by then.
  const GridSize area = KeptArea(s, changes);
  keptWidth_ = area.width;
  keptHeight_ = area.height;
  const int w = keptWidth_, h = keptHeight_;
  const WorkGrid<int32_t>* channels[] = {&st.SrcR, &st.SrcG, &st.SrcB};
  const auto bytes = ByteGrids(st);
  if (compress) {
    // One stream a grid, row after row.
    if (changes.grids & kSourceColours) {
      // The compressed path ignores sourceByPass and copies the channels now, each at its own
      // narrowest width.
      for (int i = 0; i < 3; ++i) src_[i] = KeepChannel(*channels[i], w, h, true, srcBytes_[i]);
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (changes.grids & PartOfByteGrid(i)) bytes8_[i] = KeepBytes(*bytes[i], w, h, true);
    }
    if (changes.grids & kPaintGrid) paint_ = st.Paint.Keep(w, h, true);
  } else {
    // Row by row through every grid, the channels narrowed to a byte where they fit.
    const bool byPass = changes.sourceByPass && (changes.grids & kSourceColours);
    if (byPass) {
      keeper_ = std::make_unique<SourceRowKeeper>(w, h);
      // Only the local copy loses the flag. changes_ keeps kSourceColours, so Restore still brings
      // the channels back from the src_ that Finish fills.
      changes.grids &= ~unsigned{kSourceColours};  // kept by the pass
    }
    if (changes.grids & kSourceColours) {
      for (int i = 0; i < 3; ++i) {
        src_[i] = PackedRows(w, h, false);
        srcBytes_[i] = 1;
      }
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (changes.grids & PartOfByteGrid(i)) bytes8_[i] = PackedRows(w, h, false);
    }
    if (changes.grids & kPaintGrid) paint_ = st.Paint.KeepTable(w, h);
    // Records whether every channel value of every row fit a byte. The narrowed rows are written
    // regardless and are replaced below if any did not fit.
    bool fits = true;
    for (int y = 0; y < h; ++y) {
      if (changes.grids & kSourceColours) {
        for (int i = 0; i < 3; ++i) {
          fits &= Narrow<uint8_t>(channels[i]->Row(y), src_[i].RowAt(y), w);
        }
      }
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (changes.grids & PartOfByteGrid(i)) {
          // Copying every kept grid inside one loop over the rows reads each row of the session
          // once.
          std::memcpy(bytes8_[i].RowAt(y), bytes[i]->Row(y), w);
        }
      }
      if (changes.grids & kPaintGrid) {
        std::memcpy(paint_.codes.RowAt(y), st.Paint.Row(y), sizeof(uint32_t) * w);
      }
    }
    if (!fits && (changes.grids & kSourceColours)) {
      // Saturations pushed values past a byte: wider cells.
      for (int i = 0; i < 3; ++i) src_[i] = KeepChannel(*channels[i], w, h, false, srcBytes_[i]);
    }
  }
  if (changes.pad) pad_ = s.Picture4.Keep();
  if (changes.picture) picture_ = s.Picture1.Keep();

  // The pass's rows are counted at Finish.
  if (!keeper_) {
    // With a keeper, the channels are counted in Finish once they exist; counting them here as
    // well would count them twice.
    for (const auto& rows : src_) bytes_ += rows.Bytes();
  }
  for (const auto& rows : bytes8_) bytes_ += rows.Bytes();
  bytes_ += paint_.Bytes();
  bytes_ += (pad_ ? pad_->Bytes() : 0) + (picture_ ? picture_->Bytes() : 0);
}

void UndoPoint::Restore(Session& s) {
  // Finishing first keeps the rows that a stopped pass never reached, taken from the grids before
  // the writes below overwrite them.
  Finish(s);
  WorkState& st = s.st;
  const int w = keptWidth_, h = keptHeight_;
  // Cells beyond the kept ones to set to 0: none where the step wrote the pad's area only.
  int usedW = changes_.padArea ? w : st.UsedWidth(), usedH = changes_.padArea ? h : st.UsedHeight();
  // Only when every grid was kept over the whole used area can all grids be reset. The reset
  // already zeroes everything, so no cells beyond the kept ones are left to clear.
  if (changes_.grids == kEveryGrid && !changes_.padArea) {
    // Grown blocks that the kept state did not need are given back.
    st.ResetGrids();
    usedW = usedH = 0;
  }
  if (changes_.grids & kSourceColours) {
    WorkGrid<int32_t>* channels[] = {&st.SrcR, &st.SrcG, &st.SrcB};
    for (int i = 0; i < 3; ++i)
      BringChannel(*channels[i], w, h, src_[i], srcBytes_[i], usedW, usedH);
    // The wide rows are written after the byte rows and replace them, including the zeros that
    // Take left in their byte slots.
    for (const auto& [y, wide] : wideRows_) {
      for (int i = 0; i < 3; ++i) {
        std::memcpy(channels[i]->Row(y), wide.data() + i * size_t{1} * w, sizeof(int32_t) * w);
      }
    }
  }
  const auto bytes = ByteGrids(st);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (changes_.grids & PartOfByteGrid(i)) BringBytes(*bytes[i], w, h, bytes8_[i], usedW, usedH);
  }
  if (changes_.grids & kPaintGrid) {
    if (changes_.padArea) {
      // For a pad-size command, only the pad's area of the paint grid is brought back, without the
      // used size.
      st.Paint.BringArea(w, h, std::move(paint_));
    } else {
      st.Paint.Bring(w, h, std::move(paint_), usedW, usedH);
    }
  }
  // The used size becomes the largest of the current size, the cleared size and the size at the
  // point. For example, after a reset with a point taken at 4000x3000, max(0, 0, 4000) by max(0,
  // 0, 3000) gives 4000x3000.
  st.SetUsed(std::max({st.UsedWidth(), usedW, usedWidth_}),
             std::max({st.UsedHeight(), usedH, usedHeight_}));
  // Only the WorkScalars base is assigned; the grids and the used size set above are left as they
  // are.
  static_cast<WorkScalars&>(st) = std::move(scalars_);

  s.panel.Bring(panel_);
  if (pad_) s.Picture4.Bring(std::move(*pad_));
  if (picture_) s.Picture1.Bring(std::move(*picture_));
  s.pictureFolder = std::move(pictureFolder_);
  s.pictureColour = std::move(pictureColour_);
  s.upright = upright_;
  s.photoShape = photoShape_;
  s.pictureTurned = pictureTurned_;
  s.formAutoRedraw = formAutoRedraw_;
  // Sets whether the pad counts as kept or as unsaved, as it was when the point was taken.
  if (padKept_) {
    s.KeepSketchPad();
  } else {
    s.ForgetSketchPad();
  }
  *this = UndoPoint();
}

}  // namespace nb
