#include "core/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "test_support.h"

namespace nb {
namespace {

TEST(Surface, FractionalCoordinatesSelectTheContainingPixel) {
  Surface pad(4, 3, kWhite, 0);
  pad.PSet(1.99, 2.5, 7);
  EXPECT_EQ(pad.PointAt(1, 2), 7);
  EXPECT_EQ(pad.Point(1.0, 2.999), 7);
  struct Case {
    double x, y;
  } outside[] = {{-0.01, 0}, {4, 0}, {0, 3}, {3.99, 3.0}, {1e300, 0}, {0, -1e300}};
  for (const Case& c : outside) {
    EXPECT_EQ(pad.Point(c.x, c.y), -1) << c.x << "," << c.y;
    pad.PSet(c.x, c.y, 1);  // does nothing
  }
  EXPECT_EQ(pad.Point(3.5, 2.5), kWhite);
}

TEST(Surface, PersistenceDecidesWhereDrawingGoes) {
  test::Fixture f;
  Session& s = f.s();
  Surface& pad = s.Picture4;
  s.ClearSketchPad();
  pad.PSet(1, 1, 5);  // screen only
  EXPECT_EQ(pad.PointAt(1, 1), 5);
  EXPECT_EQ(pad.Image()[pad.Width() + 1], kWhite);
  s.PersistSketchPad();
  EXPECT_EQ(pad.PointAt(1, 1), kWhite);  // reads the persistent image now
  pad.PSet(2, 2, 9);
  EXPECT_EQ(pad.Image()[2 * pad.Width() + 2], 9u);
  s.ClearSketchPad();
  EXPECT_EQ(pad.PointAt(2, 2), kWhite);
  EXPECT_EQ(pad.Image()[2 * pad.Width() + 2], kWhite);
  EXPECT_FALSE(pad.AutoRedraw());
}

TEST(Surface, ResizeKeepsPixelsAndFillsNewAreaWhite) {
  Surface pad(4, 4, kWhite, 0);
  pad.PSet(3, 3, 1);
  pad.Resize(8, 2.5);
  EXPECT_EQ(pad.Width(), 8);
  EXPECT_EQ(pad.Height(), 3);
  EXPECT_EQ(pad.PointAt(3, 3), -1);
  EXPECT_EQ(pad.PointAt(7, 2), kWhite);
  pad.Resize(0.2, -5);
  EXPECT_EQ(pad.Width(), 1);
  EXPECT_EQ(pad.Height(), 1);
}

// The surface keeps only the rows drawn so far; whatever the order of drawing, resizing,
// clearing and switching persistence, it must read as a plain picture of whole buffers does.
TEST(Surface, ReadsAsWholeBuffersWhateverWasDrawn) {
  struct Model {
    int w, h;
    std::vector<uint32_t> image, screen;
    void Resize(int nw, int nh) {
      for (std::vector<uint32_t>* b : {&image, &screen}) {
        std::vector<uint32_t> next(static_cast<size_t>(nw) * nh, kWhite);
        for (int y = 0; y < std::min(h, nh); ++y)
          for (int x = 0; x < std::min(w, nw); ++x) next[y * nw + x] = (*b)[y * w + x];
        *b = std::move(next);
      }
      w = nw;
      h = nh;
    }
  };
  Surface pad(9, 7, kWhite, 0);
  Model m{9, 7, std::vector<uint32_t>(63, kWhite), std::vector<uint32_t>(63, kWhite)};
  bool persistent = false;
  uint64_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int>((seed >> 33) % static_cast<uint64_t>(n));
  };
  for (int step = 0; step < 3000; ++step) {
    std::vector<uint32_t>& target = persistent ? m.image : m.screen;
    const int op = next(20);
    if (op < 12) {  // one pixel, often in a row not drawn yet
      const int x = next(m.w), y = next(m.h);
      const auto c = static_cast<uint32_t>(step);
      pad.PSetAt(x, y, c);
      target[y * m.w + x] = c;
    } else if (op < 14) {
      const int w = 1 + next(12), h = 1 + next(10);
      pad.Resize(w, h);
      m.Resize(w, h);
    } else if (op < 15) {
      pad.Cls();
      std::fill(target.begin(), target.end(), kWhite);
    } else if (op < 17) {
      persistent = !persistent;
      pad.SetAutoRedraw(persistent);
      if (!persistent) m.screen = m.image;
    } else if (op < 18) {  // a whole-buffer drawing
      uint32_t* all = pad.DrawTarget();
      const int y = next(m.h);
      all[static_cast<ptrdiff_t>(y) * m.w] = 7;
      target[static_cast<size_t>(y) * m.w] = 7;
    } else {  // reads that complete the buffers must not change what shows
      const uint32_t* shown = pad.Displayed();
      EXPECT_TRUE(std::equal(target.begin(), target.end(), shown)) << "step " << step;
      EXPECT_TRUE(std::equal(m.image.begin(), m.image.end(), pad.Image())) << "step " << step;
    }
    ASSERT_EQ(pad.Width(), m.w);
    ASSERT_EQ(pad.Height(), m.h);
    const std::vector<uint32_t>& shown = persistent ? m.image : m.screen;
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x)
        ASSERT_EQ(pad.PointAt(x, y), shown[y * m.w + x])
            << "step " << step << " at " << x << "," << y;
  }
}

// A kept state shares the pixels with the surface: whatever is drawn afterwards, on either
// buffer and by any way in, leaves the kept picture as it was, and bringing it back shows it.
TEST(Surface, AKeptStateStaysAsKeptWhateverIsDrawnAfter) {
  struct Case {
    const char* name;
    bool persistent;
    void (*draw)(Surface&);
  } const cases[] = {
      {"PSet", true, [](Surface& pad) { pad.PSetAt(1, 1, 9); }},
      {"RowTarget", true, [](Surface& pad) { pad.RowTarget(2)[0] = 9; }},
      {"DrawTarget", true, [](Surface& pad) { pad.DrawTarget()[5] = 9; }},
      {"RowsTarget", true, [](Surface& pad) { pad.RowsTarget(1)[4] = 9; }},
      {"Cls", true, [](Surface& pad) { pad.Cls(); }},
      {"Resize", true, [](Surface& pad) { pad.Resize(2, 2); }},
      {"screen PSet", false, [](Surface& pad) { pad.PSetAt(0, 0, 9); }},
      {"screen Cls", false, [](Surface& pad) { pad.Cls(); }},
      {"persistence on", false, [](Surface& pad) { pad.SetAutoRedraw(true); }},
      {"a picture shown", true,
       [](Surface& pad) {
         pad.ShowPicture({1, 1, {9}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface pad(4, 3, kWhite, 0);
    pad.SetAutoRedraw(true);
    pad.PSetAt(0, 0, 1);
    pad.PSetAt(3, 2, 2);
    // Off: the screen starts as the persistent image, sharing it until one is drawn on.
    pad.SetAutoRedraw(c.persistent);
    const std::vector<uint32_t> before(pad.Displayed(), pad.Displayed() + 12);
    Surface::Kept kept = pad.Keep();
    c.draw(pad);
    ASSERT_TRUE(std::equal(before.begin(), before.end(),
                           (c.persistent ? kept.image : kept.screen)->begin()));
    pad.Bring(std::move(kept));
    EXPECT_EQ(std::vector<uint32_t>(pad.Displayed(), pad.Displayed() + 12), before);
    EXPECT_EQ(pad.Width(), 4);
  }
}

}  // namespace
}  // namespace nb
