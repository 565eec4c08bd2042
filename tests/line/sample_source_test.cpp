#include "line/sample_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "line/line_drawing.h"
#include "test_support.h"

namespace nb {
namespace {

using test::Fixture;
using test::MakePicture;
using test::Uniform;

constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// 516 x 387 maps sampled cells one to one onto picture pixels (steps of 1 pixel); column 516
// and row 387 fall outside it.
constexpr int kW = 516, kH = 387;

// The sampling as the commands run it on a session: the sums from the work state (with the
// grey preview on the pad, the sums recorded) or none.
void Sample(Session& s, int n, bool sumsAndPreview, double divisor = 0) {
  WorkState& st = s.st;
  SampleSums sums{st.SumR, st.SumG, st.SumB, st.SumGray};
  SampleSums* kept = sumsAndPreview ? &sums : nullptr;
  SampleSource(s.Picture1, st.ImageWidth, st.ImageHeight, s.Aspect(), n, st.Source(), kept,
               sumsAndPreview ? &s.Picture4 : nullptr, s.Rows(divisor));
  if (kept) RecordSums(st, *kept);
}

TEST(SampleSource, SplitsEachColourIntoChannelsAndBrightness) {
  struct Case {
    uint32_t color;
    int r, g, b, gray;
  } cases[] = {
      {18 * 65536 + 52 * 256 + 86, 86, 52, 18, 52},
      {65535, 255, 255, 0, 170},
      {Rgb(255, 255, 255), 255, 255, 255, 255},
      {Rgb(0, 0, 0), 0, 0, 0, 0},
      {Rgb(1, 1, 0), 1, 1, 0, 0},  // brightness floors
  };
  const int count = static_cast<int>(std::size(cases));
  Fixture f;
  ASSERT_TRUE(f.Choose("split.bmp",
                       MakePicture(kW, kH, [&](int x, int) { return cases[x % count].color; })));
  Session& s = f.s();
  Sample(s, 516, true);
  for (int i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.color);
    EXPECT_EQ(s.st.SrcR(i, 5), c.r);
    EXPECT_EQ(s.st.SrcG(i, 5), c.g);
    EXPECT_EQ(s.st.SrcB(i, 5), c.b);
    EXPECT_EQ(s.st.SrcGray(i, 5), c.gray);
    EXPECT_EQ(s.Picture4.PointAt(i, 5), Rgb(c.gray, c.gray, c.gray)) << "grey preview";
  }
}

TEST(SampleSource, PointsOutsideThePictureAreBlackAndAddNothing) {
  Fixture f;
  ASSERT_TRUE(f.Choose("red.bmp", Uniform(kW, kH, 200, 100, 50)));
  Session& s = f.s();
  // Left over from an earlier sampling; the outside points must overwrite them.
  for (auto* g : {&s.st.SrcR, &s.st.SrcG, &s.st.SrcB}) {
    (*g)(516, 0) = 99;
    (*g)(0, 387) = 99;
  }
  s.st.SrcGray(516, 0) = 99;
  Sample(s, 516, true);
  for (auto [x, y] : {std::pair{516, 0}, {0, 387}, {516, 387}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(s.st.SrcR(x, y), 0);
    EXPECT_EQ(s.st.SrcG(x, y), 0);
    EXPECT_EQ(s.st.SrcB(x, y), 0);
    EXPECT_EQ(s.st.SrcGray(x, y), 0);
  }
  EXPECT_EQ(s.st.SrcR(515, 386), 200);
  // Only the 516 x 387 cells inside were summed; these sums are exact in binary.
  const double cells = kW * kH;
  EXPECT_EQ(s.st.SumR, cells * 200 / 512);
  EXPECT_EQ(s.st.SumG, cells * 100 / 512);
  EXPECT_EQ(s.st.SumB, cells * 50 / 512);
  EXPECT_EQ(s.st.SumGray, Floor(cells * 350 / 512 / 3));
}

TEST(SampleSource, WithoutSumsLeavesSumsAndPadAlone) {
  Fixture f;
  ASSERT_TRUE(f.Choose("red.bmp", Uniform(kW, kH, 200, 0, 0)));
  Session& s = f.s();
  s.st.SumR = 3;
  Sample(s, 516, false, 516);
  EXPECT_EQ(s.st.SrcR(10, 10), 200);
  EXPECT_EQ(s.st.SumR, 3);
  EXPECT_EQ(s.Picture4.PointAt(10, 10), kWhite);
  EXPECT_EQ(s.panel.HScroll2.Value(), 511) << "387 x 511 / (0.75 x 516) after the last row";
}

TEST(SampleSource, SampledRangeFollowsTheAspect) {
  struct Case {
    int w, h;
    int lastRow;
  } cases[] = {{640, 480, 387}, {640, 360, 290}, {480, 640, 387}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Fixture f;
    ASSERT_TRUE(f.Choose("p.bmp", Uniform(c.w, c.h, 200, 0, 0)));
    Session& s = f.s();
    s.st.SrcR.Fill(WorkGrid<int>::kWidth - 1, WorkGrid<int>::kHeight - 1, 7);
    Sample(s, 516, true);
    EXPECT_NE(s.st.SrcR(516, c.lastRow), 7) << "last cell sampled";
    EXPECT_EQ(s.st.SrcR(517, 0), 7) << "column beyond";
    EXPECT_EQ(s.st.SrcR(0, c.lastRow + 1), 7) << "row beyond";
    EXPECT_EQ(s.st.SrcR(0, c.lastRow - 1), 200) << "inside the picture";
  }
}

TEST(SampleSource, TallPictureIsSqueezedIntoTheRows) {
  // Portrait 480 x 640: Aspect is capped at 0.75, so the rows step 1.65 source pixels and
  // the picture's bottom rows reach the last rows inside it.
  Fixture f;
  ASSERT_TRUE(f.Choose("tall.bmp", MakePicture(480, 640, [](int, int y) {
                         return y >= 638 ? Rgb(0, 255, 0) : Rgb(0, 0, 0);
                       })));
  Session& s = f.s();
  Sample(s, 516, true);
  EXPECT_EQ(s.st.SrcG(0, 386), 255);  // source row 638
  EXPECT_EQ(s.st.SrcG(0, 385), 0);    // source row 636
}

TEST(ComputeAverages, DividesBy512Squared) {
  Fixture f;
  ASSERT_TRUE(f.Choose("p.bmp", Uniform(640, 480, 200, 0, 0)));
  Session& s = f.s();
  // Every one of the 517 x 388 cells with red 200 averages above 200: the divisor stands for
  // 512 x 384 cells.
  s.st.SumR = 517.0 * 388 * 200 / 512;
  s.st.SumG = 0;
  s.st.SumB = 517.0 * 388 * 3 / 512;
  s.st.SumGray = Floor((s.st.SumR + s.st.SumG + s.st.SumB) / 3);
  ComputeAverages(s);
  EXPECT_EQ(s.st.AvgR, 204);
  EXPECT_EQ(s.st.AvgG, 0);
  EXPECT_EQ(s.st.AvgB, 3);  // 3.06
  EXPECT_EQ(s.st.AvgGray, 69);
  EXPECT_EQ(s.panel.Text15.Text(), "204");
  EXPECT_EQ(s.panel.Text16.Text(), "0");
  EXPECT_EQ(s.panel.Text17.Text(), "3");
  EXPECT_EQ(s.panel.Text36.Text(), "69");
}

TEST(ComputeAverages, UniformPhotoReadsItsBlackEdges) {
  // 640 x 480: column 516 and row 387 sample outside the picture, so 516 x 387 cells count.
  Fixture f;
  ASSERT_TRUE(f.Choose("p.bmp", Uniform(640, 480, 200, 200, 200)));
  Session& s = f.s();
  SampleForLineDrawing(s);
  ComputeAverages(s);
  EXPECT_EQ(s.panel.Text15.Text(), "203");
  EXPECT_EQ(s.panel.Text36.Text(), "203");
}

TEST(SampleForLineDrawing, StartsFreshAndResetsTheSaturation) {
  Fixture f;
  ASSERT_TRUE(f.Choose("p.bmp", Uniform(kW, kH, 10, 20, 30)));
  Session& s = f.s();
  s.st.SumR = 1e6;
  s.st.LineMask(3, 3) = 1;
  s.st.FullSizeSaved = true;
  s.panel.HScroll6.SetValue(15);
  SampleForLineDrawing(s);
  EXPECT_EQ(s.st.SumR, kW * kH * 10 / 512.0);
  EXPECT_EQ(s.st.LineMask(3, 3), 0);
  EXPECT_TRUE(s.st.SourceLoaded);
  EXPECT_FALSE(s.st.FullSizeSaved);
  EXPECT_EQ(s.panel.HScroll6.Value(), 0);
  EXPECT_EQ(s.panel.Text1.Text(), "0");
}

}  // namespace
}  // namespace nb
