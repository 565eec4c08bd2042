// The paint grid's small cells: every value reads back exactly as a double holds it, whether
// kept in the cell or in the table, and dropping unused colours keeps every cell's value.
#include "core/paint_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace nb {
namespace {

struct Grid {
  GridArena arena{PaintGrid::kArenaBytes};
  PaintGrid paint{arena};
};

void ExpectCell(const PaintGrid& g, int x, int y, PaintCell want) {
  const PaintCell got = g.At(x, y);
  EXPECT_EQ(got.r, want.r) << x << "," << y;
  EXPECT_EQ(got.g, want.g) << x << "," << y;
  EXPECT_EQ(got.b, want.b) << x << "," << y;
  EXPECT_EQ(std::signbit(got.r), std::signbit(want.r)) << x << "," << y;
}

TEST(PaintGrid, EveryValueReadsBackExactly) {
  struct Case {
    const char* name;
    PaintCell v;
    bool tabled;
  };
  const Case cases[] = {
      {"black", {0, 0, 0}, false},        {"whole bytes", {255, 1, 128}, false},
      {"a fraction", {12.5, 3, 4}, true}, {"past a byte", {256, 0, 0}, true},
      {"negative", {-1, 0, 0}, true},     {"negative zero", {-0.0, 0, 0}, true},
      {"tiny", {1e-300, 0, 0}, true},
  };
  Grid g;
  EXPECT_EQ(g.paint.Row(0)[0], 0u);  // fresh cells read as black
  for (const Case& c : cases) {
    g.paint.Set(3, 4, c.v);
    ExpectCell(g.paint, 3, 4, c.v);
    EXPECT_EQ((g.paint.Row(4)[3] & PaintGrid::kTabled) != 0, c.tabled) << c.name;
  }
}

TEST(PaintGrid, AStrokeColourAndItsStepsShareOneEntry) {
  Grid g;
  const PaintCell base{10.25, 200.5, 255.75};
  const uint32_t code = g.paint.Add(base);
  for (uint32_t j = 0; j <= 8; ++j) g.paint.Row(1)[j] = code + j;
  EXPECT_EQ(g.paint.Entries(), 1u);
  for (int j = 0; j <= 8; ++j) ExpectCell(g.paint, j, 1, {base.r + j, base.g + j, base.b + j});
}

TEST(PaintGrid, AFillDropsTheColoursNoCellNamesAndKeepsTheRest) {
  Grid g;
  PaintChannel red(g.paint, &PaintCell::r);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) g.paint.Set(x, y, {x + y / 8.0, 1.5, 2.5});
  }
  g.paint.Set(40, 30, {7.5, 8.5, 9.5});  // outside the area filled
  const uint32_t stroke = g.paint.Add({0.5, 0.5, 0.5});
  g.paint.Row(31)[40] = stroke + 3;
  g.paint.Fill(Area{19, 19}, {0, 0, 0});
  EXPECT_EQ(g.paint.Entries(), 2u);
  ExpectCell(g.paint, 40, 30, {7.5, 8.5, 9.5});
  ExpectCell(g.paint, 40, 31, {3.5, 3.5, 3.5});
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) EXPECT_EQ(red(x, y), 0) << x << "," << y;
  }
  red(2, 2) = 4.25;  // one channel set alone
  ExpectCell(g.paint, 2, 2, {4.25, 0, 0});
}

TEST(PaintGrid, GrowingKeepsEveryCell) {
  Grid g;
  g.paint.Set(5, 6, {1.5, 2.5, 3.5});
  g.paint.Set(7, 8, {1, 2, 3});
  g.paint.Grow(2000, 1600);
  ExpectCell(g.paint, 5, 6, {1.5, 2.5, 3.5});
  ExpectCell(g.paint, 7, 8, {1, 2, 3});
  ExpectCell(g.paint, 1999, 1599, {0, 0, 0});
}

// A compressed keep holds only the colours its cells name (the strokes painted over leave most
// of a print-size table unnamed); each kept cell comes back as it was, wherever its colour lies
// among the rows of colours and the words of marks, and the table keeps its numbering.
TEST(PaintGrid, AKeptPaintingBringsBackEveryColourItsCellsName) {
  Grid g;
  constexpr int kEntries = 9000;  // past two rows of 4096 colours, not a whole word of 64
  const auto colour = [](int e) { return PaintCell{e + 0.5, -e - 0.25, e / 3.0}; };
  std::vector<uint32_t> codes;
  for (int e = 0; e < kEntries; ++e) codes.push_back(g.paint.Add(colour(e)));
  const int named[] = {0, 63, 64, 4095, 4096, 4097, 8191, 8192, kEntries - 1, 64};
  constexpr int kWidth = static_cast<int>(std::size(named));
  for (int x = 0; x < kWidth; ++x) g.paint.Row(0)[x] = codes[named[x]] + x % 3;  // with steps
  g.paint.Set(0, 1, {12, 34, 56});  // a colour in the cell itself
  PaintGrid::Kept kept = g.paint.Keep(kWidth, 2, true);
  g.paint.Fill(Area{kWidth - 1, 1}, {1.5, 1.5, 1.5});  // painted over: a table of its own
  g.paint.Bring(kWidth, 2, std::move(kept), kWidth, 2);
  for (int x = 0; x < kWidth; ++x) {
    const PaintCell c = colour(named[x]);
    const int step = x % 3;
    ExpectCell(g.paint, x, 0, {c.r + step, c.g + step, c.b + step});
  }
  ExpectCell(g.paint, 0, 1, {12, 34, 56});
  ExpectCell(g.paint, 1, 1, {0, 0, 0});
  EXPECT_EQ(g.paint.Entries(), static_cast<size_t>(kEntries));
}

}  // namespace
}  // namespace nb
