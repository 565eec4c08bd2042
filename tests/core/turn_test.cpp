/*
 * Checks that a clockwise quarter turn and a counter-clockwise one undo each other, on a 3 x 2
 * picture and on single rows, columns and pixels.
 */
#include "core/turn.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace nb {
namespace {

// Copies the colours into a vector so that whole pictures compare with EXPECT_EQ.
std::vector<uint32_t> Colors(const Picture& p) { return {p.colors.begin(), p.colors.end()}; }

TEST(TurnClockwise, PutsTheTopRowOnTheRightAndUndoesItCounterClockwise) {
  // 3 x 2:  1 2 3      turned:  4 1
  //         4 5 6               5 2
  //                             6 3
  const Picture p = test::MakePicture(3, 2, [](int x, int y) { return 1 + x + 3 * y; });
  const Picture turned = TurnClockwise(p);
  EXPECT_EQ(turned.width, 2);
  EXPECT_EQ(turned.height, 3);
  EXPECT_EQ(Colors(turned), (std::vector<uint32_t>{4, 1, 5, 2, 6, 3}));

  // The counter-clockwise turn takes raw colours with the turned width and height, here 2 and 3.
  const Picture back = TurnCounterClockwise(turned.colors.data(), turned.width, turned.height);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(Colors(back), Colors(p));
}

TEST(TurnClockwise, OneRowAndOneColumnPicturesTurnToo) {
  for (auto [w, h] : {std::pair{5, 1}, std::pair{1, 4}, std::pair{1, 1}}) {
    const Picture p = test::MakePicture(w, h, [](int x, int y) { return 10 * x + y; });
    const Picture turned = TurnClockwise(p);
    ASSERT_EQ(turned.width, h);
    ASSERT_EQ(turned.height, w);
    const Picture back = TurnCounterClockwise(turned.colors.data(), h, w);
    EXPECT_EQ(Colors(back), Colors(p)) << w << " x " << h;
  }
}

}  // namespace
}  // namespace nb
