/*
 * Tests WorkGrid, whose grids start at kWidth x kHeight (1051 x 791, as the smaller case shows)
 * inside a GridArena of kArenaBytes, and which can grow. Growing keeps every cell at its (x, y),
 * zeroes the new cells, never shrinks a side, and makes Row follow the new width.
 * WorkState::GrowGrids gives all of its grids one size.
 */
#include "core/grid.h"

#include <gtest/gtest.h>

#include "core/work_state.h"

namespace nb {
namespace {

// Each starting cell holds x * 1000 + y, so a cell that moved is caught. The check counts moved
// old cells and non-zero new ones.
TEST(WorkGrid, GrowingKeepsEveryCellAtItsPlaceAndZeroesTheNewOnes) {
  struct Case {
    int width, height;
    int wantWidth, wantHeight;
  } cases[] = {
      {2075, 1559, 2075, 1559},  // both ways
      {1051, 1000, 1051, 1000},  // rows only
      {1500, 10, 1500, 791},     // never shrinks a side
      {100, 100, 1051, 791},     // smaller: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    GridArena arena(WorkGrid<int32_t>::kArenaBytes);
    WorkGrid<int32_t> grid(arena);
    for (int y = 0; y < WorkGrid<int32_t>::kHeight; ++y) {
      for (int x = 0; x < WorkGrid<int32_t>::kWidth; ++x) grid(x, y) = x * 1000 + y;
    }
    grid.Grow(c.width, c.height);
    ASSERT_EQ(grid.Width(), c.wantWidth);
    ASSERT_EQ(grid.Height(), c.wantHeight);
    int moved = 0, stale = 0;
    for (int y = 0; y < grid.Height(); ++y) {
      for (int x = 0; x < grid.Width(); ++x) {
        if (x < WorkGrid<int32_t>::kWidth && y < WorkGrid<int32_t>::kHeight) {
          moved += grid(x, y) != x * 1000 + y;
        } else {
          stale += grid(x, y) != 0;
        }
      }
    }
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(stale, 0);
    // Rows lie one width apart, so a row pointer steps by the grown width.
    EXPECT_EQ(grid.Row(3) - grid.Row(2), grid.Width()) << "rows follow the new width";
  }
}

// (1050, 790) is the last cell of the starting block. It must survive two growths in a row.
TEST(WorkGrid, GrowsAgainFromAGrownBlock) {
  GridArena arena(WorkGrid<PaintCell>::kArenaBytes);
  WorkGrid<PaintCell> grid(arena);
  grid(1050, 790) = {1, 2, 3.5};
  grid.Grow(1200, 900);
  grid(1199, 899) = {4, 5, 6};
  grid.Grow(1300, 1000);
  EXPECT_EQ(grid(1050, 790).b, 3.5);
  EXPECT_EQ(grid(1199, 899).r, 4);
  EXPECT_EQ(grid(1299, 999).g, 0);
}

// A value set before growing shows that LineMask's cells keep their place too.
TEST(WorkState, GrowGridsGrowsEveryGridAlike) {
  WorkState st;
  st.LineMask(1050, 790) = 1;
  st.GrowGrids(2075, 1559);
  for (int w : {st.SrcR.Width(), st.SrcG.Width(), st.SrcB.Width(), st.SrcGray.Width(),
                st.LineMask.Width(), st.LevelMap.Width(), st.LineR.Width(), st.LineG.Width(),
                st.LineB.Width(), st.Paint.Width()}) {
    EXPECT_EQ(w, 2075);
  }
  EXPECT_EQ(st.Paint.Height(), 1559);
  EXPECT_EQ(st.LineMask(1050, 790), 1);
}

}  // namespace
}  // namespace nb
