#pragma once
// Everything a session shows or keeps, as named values, so that a refused action can be shown
// to have changed nothing and a difference names what moved.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/session.h"

namespace nb::test {

using SessionState = std::map<std::string, std::string>;

namespace detail {

inline std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

inline uint64_t HashBytes(const void* data, size_t bytes, uint64_t seed) {
  const uint64_t h =
      std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), bytes));
  return seed ^ (h + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

// Columns 0..width - 1 of rows 0..height - 1, cells past the grid's size counting as 0: two
// grids grown to different sizes but holding the same values hash alike. Whole rows where the
// grid stores its cells row by row, else cell by cell (one channel of the paint grid, decoded).
template <class Grid>
uint64_t HashGrid(const Grid& g, uint64_t seed, int width = WorkGrid<uint8_t>::kWidth,
                  int height = WorkGrid<uint8_t>::kHeight) {
  const auto cellOf = [](const Grid& grid) {
    if constexpr (requires { grid.Row(0); }) {
      return std::remove_cvref_t<decltype(*grid.Row(0))>{};
    } else {
      return std::remove_cvref_t<decltype(grid(0, 0))>{};
    }
  };
  using Cell = decltype(cellOf(g));
  std::vector<Cell> row(width);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), Cell{});
    if (y < g.Height()) {
      const int w = std::min(width, g.Width());
      if constexpr (requires { g.Row(0); }) {
        std::copy_n(g.Row(y), w, row.begin());
      } else {
        for (int x = 0; x < w; ++x) row[x] = g(x, y);
      }
    }
    seed = HashBytes(row.data(), sizeof(Cell) * width, seed);
  }
  return seed;
}

// The paint grid's colours as they decode, row by row: which code names a colour is the
// grid's affair.
inline uint64_t HashPaint(const PaintGrid& g, uint64_t seed, int width, int height) {
  std::vector<PaintCell> row(width);
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), PaintCell{0, 0, 0});
    if (y < g.Height()) {
      const uint32_t* codes = g.Row(y);
      for (int x = 0, w = std::min(width, g.Width()); x < w; ++x) row[x] = g.Decode(codes[x]);
    }
    seed = HashBytes(row.data(), sizeof(PaintCell) * width, seed);
  }
  return seed;
}

inline std::string HashOf(const Surface& s, const uint32_t* pixels) {
  const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(s.Width()) * s.Height();
  return std::to_string(HashBytes(pixels, bytes, 0));
}

inline void AddSurface(SessionState& out, const std::string& name, const Surface& s) {
  out[name + ".size"] = std::to_string(s.Width()) + "x" + std::to_string(s.Height());
  out[name + ".autoRedraw"] = s.AutoRedraw() ? "1" : "0";
  out[name + ".offset"] = std::to_string(s.left) + "," + std::to_string(s.top);
  out[name + ".image"] = HashOf(s, s.Image());
  out[name + ".shown"] = HashOf(s, s.Displayed());
  out[name + ".label"] = s.LabelText();
}

}  // namespace detail

/// The work state's scalars and flags, every control, both picture boxes' pixels and, when
/// asked (it reads about 35 MB), a checksum of each grid.
inline SessionState StateOf(const Session& s, bool withGrids) {
  using detail::Number;
  SessionState out;
  const WorkState& st = s.st;
  out["FileName"] = st.FileName;
  out["Aspect"] = st.Aspect ? Number(*st.Aspect) : "empty";
  const std::pair<const char*, double> numbers[] = {
      {"ImageWidth", st.ImageWidth},
      {"ImageHeight", st.ImageHeight},
      {"SumR", st.SumR},
      {"SumG", st.SumG},
      {"SumB", st.SumB},
      {"SumGray", st.SumGray},
      {"AvgR", st.AvgR},
      {"AvgG", st.AvgG},
      {"AvgB", st.AvgB},
      {"AvgGray", st.AvgGray},
      {"ContourDensity", st.ContourDensity},
      {"SurfaceFactorR", st.SurfaceFactorR},
      {"SurfaceFactorG", st.SurfaceFactorG},
      {"SurfaceFactorB", st.SurfaceFactorB},
      {"SaveCount", static_cast<double>(st.SaveCount)},
      {"SourceLoaded", st.SourceLoaded},
      {"PadSaved", st.PadSaved},
      {"FullSizeSaved", st.FullSizeSaved},
      {"FullSizeDone", st.FullSizeDone},
      {"CanvasCaptured", st.CanvasCaptured},
  };
  for (const auto& [name, v] : numbers) out[name] = Number(v);
  for (const Slider* sl : s.panel.Sliders()) {
    out[sl->Info().name] = std::to_string(sl->Value()) + " in " + std::to_string(sl->Min()) + ".." +
                           std::to_string(sl->Max()) + " by " + std::to_string(sl->LargeChange());
  }
  for (const TextBox* b : s.panel.Boxes()) out[b->Info().name] = b->Text();
  for (const ComboBox* l : s.panel.Lists()) {
    std::string items;
    for (const std::string& i : l->Items()) items += "|" + i;
    out[l->Info().name] = l->Text() + " of " + items;
  }
  detail::AddSurface(out, "Picture1", s.Picture1);
  detail::AddSurface(out, "Picture4", s.Picture4);
  out["formAutoRedraw"] = s.formAutoRedraw ? "1" : "0";
  out["pictureFolder"] = s.pictureFolder;
  out["saveFolder"] = s.saveFolder.string();
  if (withGrids) {
    // Each grid over what it may hold, at least its start size.
    const int w = std::max(st.UsedWidth(), WorkGrid<uint8_t>::kWidth);
    const int h = std::max(st.UsedHeight(), WorkGrid<uint8_t>::kHeight);
    const auto add = [&](const char* name, const auto& grid) {
      out[std::string("grid.") + name] = std::to_string(detail::HashGrid(grid, 0, w, h));
    };
    add("SrcR", st.SrcR);
    add("SrcG", st.SrcG);
    add("SrcB", st.SrcB);
    add("SrcGray", st.SrcGray);
    add("LineMask", st.LineMask);
    add("LevelMap", st.LevelMap);
    add("LineR", st.LineR);
    add("LineG", st.LineG);
    add("LineB", st.LineB);
    out["grid.Paint"] = std::to_string(detail::HashPaint(st.Paint, 0, w, h));
  }
  return out;
}

/// "name: before -> after" for each value that differs; empty when the states are equal.
inline std::string Differences(const SessionState& before, const SessionState& after) {
  std::string d;
  for (const auto& [name, value] : before) {
    const auto it = after.find(name);
    const std::string now = it == after.end() ? "(none)" : it->second;
    if (now != value) d += name + ": " + value + " -> " + now + "\n";
  }
  return d;
}

}  // namespace nb::test
