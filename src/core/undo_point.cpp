#include "core/undo_point.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/session.h"
#include "core/shape.h"

namespace nb {

namespace {

using ByteGrid = WorkGrid<uint8_t>;

// SrcGray belongs to the source grids, the other five to the line grids.
std::array<ByteGrid*, 6> ByteGrids(WorkState& st) {
  return {&st.SrcGray, &st.LineMask, &st.LevelMap, &st.LineR, &st.LineG, &st.LineB};
}
std::array<const ByteGrid*, 6> ByteGrids(const WorkState& st) {
  return {&st.SrcGray, &st.LineMask, &st.LevelMap, &st.LineR, &st.LineG, &st.LineB};
}
unsigned PartOfByteGrid(size_t i) { return i == 0 ? kSourceGrids : kLineGrids; }

size_t CellBytes(unsigned grids) {
  size_t bytes = 0;
  if (grids & kSourceGrids) bytes += 3 * sizeof(int32_t) + sizeof(uint8_t);
  if (grids & kLineGrids) bytes += 5 * sizeof(uint8_t);
  if (grids & kPaintGrid) bytes += sizeof(uint32_t);
  return bytes;
}

template <class T>
std::vector<T> Copy(const WorkGrid<T>& grid, int width, int height) {
  std::vector<T> cells(static_cast<size_t>(width) * height);
  grid.CopyOut(width, height, cells.data());
  return cells;
}

// The cells a step may write: the pad's area for a pad-size command, else every cell used.
GridSize KeptArea(const Session& s, StepChanges changes) {
  GridSize area{s.st.UsedWidth(), s.st.UsedHeight()};
  if (changes.padArea && s.st.Aspect) {
    const GridSize pad = GridSizeFor(512, *s.st.Aspect);
    area = {std::min(area.width, pad.width), std::min(area.height, pad.height)};
  }
  return area;
}

}  // namespace

size_t UndoPoint::Estimate(const Session& s, StepChanges changes) {
  const WorkState& st = s.st;
  const GridSize area = KeptArea(s, changes);
  size_t bytes = static_cast<size_t>(area.width) * area.height * CellBytes(changes.grids);
  if (changes.grids & kPaintGrid) bytes += st.Paint.Entries() * sizeof(PaintCell);
  // The pad's persistent image and its screen.
  bytes += 2 * static_cast<size_t>(s.Picture4.Width()) * s.Picture4.Height() * sizeof(uint32_t);
  if (changes.picture) {
    bytes += static_cast<size_t>(s.Picture1.Width()) * s.Picture1.Height() * sizeof(uint32_t);
  }
  return bytes;
}

UndoPoint::UndoPoint(const Session& s, StepChanges changes)
    : changes_(changes),
      scalars_(s.st),
      usedWidth_(s.st.UsedWidth()),
      usedHeight_(s.st.UsedHeight()),
      panel_(s.panel.Keep()),
      pad_(s.Picture4.Keep()),
      pictureFolder_(s.pictureFolder),
      pictureColour_(s.pictureColour),
      upright_(s.upright),
      photoShape_(s.photoShape),
      pictureTurned_(s.pictureTurned),
      formAutoRedraw_(s.formAutoRedraw),
      padKept_(!s.PaintingUnsaved()) {
  const WorkState& st = s.st;
  const GridSize area = KeptArea(s, changes);
  keptWidth_ = area.width;
  keptHeight_ = area.height;
  const int w = keptWidth_, h = keptHeight_;
  if (changes.grids & kSourceGrids) {
    src_[0] = Copy(st.SrcR, w, h);
    src_[1] = Copy(st.SrcG, w, h);
    src_[2] = Copy(st.SrcB, w, h);
  }
  const auto bytes = ByteGrids(st);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (changes.grids & PartOfByteGrid(i)) bytes8_[i] = Copy(*bytes[i], w, h);
  }
  if (changes.grids & kPaintGrid) paint_ = st.Paint.Keep(w, h);
  if (changes.picture) picture_ = s.Picture1.Keep();

  for (const auto& v : src_) bytes_ += v.size() * sizeof(int32_t);
  for (const auto& v : bytes8_) bytes_ += v.size();
  bytes_ += paint_.Bytes();
  bytes_ += pad_.Bytes() + (picture_ ? picture_->Bytes() : 0);
}

void UndoPoint::Restore(Session& s) {
  WorkState& st = s.st;
  const int w = keptWidth_, h = keptHeight_;
  // Cells beyond the kept ones to set to 0: none where the step wrote the pad's area only.
  int usedW = changes_.padArea ? w : st.UsedWidth(), usedH = changes_.padArea ? h : st.UsedHeight();
  if (changes_.grids == kEveryGrid && !changes_.padArea) {
    // Grown blocks that the kept state did not need are given back.
    st.ResetGrids();
    usedW = usedH = 0;
  }
  if (changes_.grids & kSourceGrids) {
    st.SrcR.CopyIn(w, h, src_[0].data(), usedW, usedH);
    st.SrcG.CopyIn(w, h, src_[1].data(), usedW, usedH);
    st.SrcB.CopyIn(w, h, src_[2].data(), usedW, usedH);
  }
  const auto bytes = ByteGrids(st);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (changes_.grids & PartOfByteGrid(i)) bytes[i]->CopyIn(w, h, bytes8_[i].data(), usedW, usedH);
  }
  if (changes_.grids & kPaintGrid) {
    if (changes_.padArea) {
      st.Paint.BringArea(w, h, std::move(paint_));
    } else {
      st.Paint.Bring(w, h, std::move(paint_), usedW, usedH);
    }
  }
  st.SetUsed(std::max({st.UsedWidth(), usedW, usedWidth_}),
             std::max({st.UsedHeight(), usedH, usedHeight_}));
  static_cast<WorkScalars&>(st) = std::move(scalars_);

  s.panel.Bring(panel_);
  s.Picture4.Bring(std::move(pad_));
  if (picture_) s.Picture1.Bring(std::move(*picture_));
  s.pictureFolder = std::move(pictureFolder_);
  s.pictureColour = std::move(pictureColour_);
  s.upright = upright_;
  s.photoShape = photoShape_;
  s.pictureTurned = pictureTurned_;
  s.formAutoRedraw = formAutoRedraw_;
  if (padKept_) {
    s.KeepSketchPad();
  } else {
    s.ForgetSketchPad();
  }
  *this = UndoPoint();
}

}  // namespace nb
