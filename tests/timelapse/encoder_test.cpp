#include "timelapse/encoder.h"

#include <gtest/gtest.h>

#include <numeric>

#include "output/test_files.h"
#include "timelapse/frame_plan.h"
#include "timelapse/read_back.h"
#include "timelapse/recorder.h"

namespace nb::timelapse {
namespace {

// Frame i of a moving pattern, so that no two frames are alike.
std::vector<uint32_t> Pattern(int width, int height, int i) {
  std::vector<uint32_t> p(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>((x * 7 + i * 40) & 255) |
                                              static_cast<uint32_t>((y * 5 + i * 13) & 255) << 8 |
                                              static_cast<uint32_t>(((x ^ y) + i) & 255) << 16;
    }
  }
  return p;
}

struct Size {
  int width, height;
};

class EncoderSizes : public testing::TestWithParam<Size> {};

// WebP: every frame comes back, at its size, each for 1 / fps seconds and the last held for a
// second more; the last exactly as given, though the others are lossy.
TEST_P(EncoderSizes, WebpFramesComeBackAndTheLastExactly) {
  const auto [w, h] = GetParam();
  constexpr int kFrames = 5, kFps = 20;
  auto made = MakeEncoder(Kind::kWebp, w, h, kFps);
  ASSERT_TRUE(made.ok()) << made.status().reason();
  for (int i = 0; i + 1 < kFrames; ++i) {
    const auto p = Pattern(w, h, i);
    ASSERT_TRUE((*made)->Add({p.data(), w, h}).ok());
  }
  // The last differs from the one before in a pixel only: it must not be drawn over the lossy
  // one in part.
  auto last = Pattern(w, h, kFrames - 2);
  last[0] ^= 0x808080;
  auto bytes = (*made)->Finish({last.data(), w, h});
  ASSERT_TRUE(bytes.ok()) << bytes.status().reason();

  const test::WebpFrames back = test::DecodeWebp(*bytes);
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.width, w);
  EXPECT_EQ(back.height, h);
  ASSERT_EQ(back.frames.size(), size_t{kFrames});
  EXPECT_EQ(back.frames.back(), last);
  EXPECT_EQ(back.endsMs.front(), 50);
  EXPECT_EQ(back.endsMs.back(), (kFrames - 1) * 50 + 1000);
}

// MP4: H.264 in yuv420p at an even size (an odd one grows by a row or column), every frame plus
// a second of the last one.
TEST_P(EncoderSizes, Mp4HoldsTheLastFrameForASecond) {
  const auto [w, h] = GetParam();
  constexpr int kFrames = 5, kFps = 10;
  test::TempFolder dir;
  auto made = MakeEncoder(Kind::kMp4, w, h, kFps);
  ASSERT_TRUE(made.ok()) << made.status().reason();
  for (int i = 0; i + 1 < kFrames; ++i) {
    const auto p = Pattern(w, h, i);
    ASSERT_TRUE((*made)->Add({p.data(), w, h}).ok());
  }
  const auto last = Pattern(w, h, kFrames - 1);
  auto bytes = (*made)->Finish({last.data(), w, h});
  ASSERT_TRUE(bytes.ok()) << bytes.status().reason();
  std::ofstream(dir / "t.mp4", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()),
             static_cast<std::streamsize>(bytes->size()));

  const test::Mp4Info info = test::ReadMp4((dir / "t.mp4").string());
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.codec, "h264");
  EXPECT_TRUE(info.yuv420p);
  EXPECT_EQ(info.width, w + w % 2);
  EXPECT_EQ(info.height, h + h % 2);
  EXPECT_EQ(info.frames, kFrames + kFps);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncoderSizes,
                         testing::Values(Size{64, 48}, Size{65, 49}, Size{516, 21}, Size{2, 1}));

// A frame of another size (the pad before a full-size save) is scaled to the recording's size
// rather than read past its end.
TEST(Encoder, FramesOfAnotherSizeAreScaledToTheRecordings) {
  auto made = MakeEncoder(Kind::kWebp, 8, 4, 30);
  ASSERT_TRUE(made.ok());
  const auto small = Pattern(4, 2, 0);
  const auto large = Pattern(16, 8, 1);
  ASSERT_TRUE((*made)->Add({small.data(), 4, 2}).ok());
  ASSERT_TRUE((*made)->Add({large.data(), 16, 8}).ok());
  auto bytes = (*made)->Finish({large.data(), 16, 8});
  ASSERT_TRUE(bytes.ok());
  const test::WebpFrames back = test::DecodeWebp(*bytes);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.frames.size(), 3u);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(back.frames[2][y * 8 + x], large[y * 2 * 16 + x * 2]);
  }
}

// A last frame equal to the one before (nothing drawn since the last repaint) must still come
// back exactly, in the place and for the times of both. A white pad with a few dots is what
// libwebp merges into the frame before.
TEST(Encoder, AWebpLastFrameThatRepeatsTheOneBeforeStillComesBackExactly) {
  constexpr int kW = 12, kH = 9, kFps = 10;
  auto made = MakeEncoder(Kind::kWebp, kW, kH, kFps);
  ASSERT_TRUE(made.ok());
  std::vector<uint32_t> first(kW * kH, 0xFFFFFF);
  first[1] = 0;
  std::vector<uint32_t> last = first;
  last[2] = 0;
  ASSERT_TRUE((*made)->Add({first.data(), kW, kH}).ok());
  ASSERT_TRUE((*made)->Add({last.data(), kW, kH}).ok());
  auto bytes = (*made)->Finish({last.data(), kW, kH});
  ASSERT_TRUE(bytes.ok());
  const test::WebpFrames back = test::DecodeWebp(*bytes);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.frames.size(), 2u);
  EXPECT_EQ(back.frames.back(), last);
  EXPECT_EQ(back.endsMs, (std::vector<int>{100, 1200}));
}

// Frames all alike (a flat photo whose line drawing draws nothing) make a time-lapse of the one
// picture, shown as long as all the frames, whatever the picture and however many there are.
TEST(Encoder, AWebpOfFramesAllAlikeHoldsTheOnePictureForTheirTime) {
  constexpr int kW = 48, kH = 36, kFps = 10;
  const struct {
    uint32_t colour;
    int frames;  // added before the last
  } cases[] = {{0xFFFFFF, 1}, {0xFFFFFF, 5}, {0x808080, 5}, {0x2040C0, 148}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.colour) + " x " + std::to_string(c.frames));
    auto made = MakeEncoder(Kind::kWebp, kW, kH, kFps);
    ASSERT_TRUE(made.ok());
    const std::vector<uint32_t> flat(kW * kH, c.colour);
    for (int i = 0; i < c.frames; ++i) ASSERT_TRUE((*made)->Add({flat.data(), kW, kH}).ok());
    auto bytes = (*made)->Finish({flat.data(), kW, kH});
    ASSERT_TRUE(bytes.ok()) << bytes.status().reason();
    const test::WebpFrames back = test::DecodeWebp(*bytes);
    ASSERT_TRUE(back.ok);
    ASSERT_FALSE(back.frames.empty());
    EXPECT_EQ(back.frames.back(), flat);
    EXPECT_EQ(back.endsMs.back(), c.frames * 100 + 1000);
  }
}

TEST(Encoder, RefusesAnEmptyFrameSize) {
  for (Kind kind : {Kind::kWebp, Kind::kMp4}) {
    EXPECT_FALSE(MakeEncoder(kind, 0, 10, 30).ok());
    EXPECT_FALSE(MakeEncoder(kind, 10, 10, 0).ok());
  }
}

// The frames between the first and the last fall evenly on the marks, all of them taken, also
// when the work has fewer marks than frames.
TEST(FramePlan, SpreadsTheInnerFramesEvenlyOverTheMarks) {
  struct Case {
    int frames;
    int64_t marks;
  };
  for (const Case c :
       {Case{150, 3000}, Case{150, 149}, Case{6, 1}, Case{2, 50}, Case{10, 9}, Case{5, 1000001}}) {
    const FramePlan plan(c.frames, c.marks);
    int taken = 0;
    int64_t last = 0, widest = 0, narrowest = c.marks;
    for (int64_t m = 1; m <= c.marks; ++m) {
      const int n = plan.FramesAt(m);
      if (n == 0) continue;
      taken += n;
      widest = std::max(widest, m - last);
      narrowest = std::min(narrowest, m - last);
      last = m;
    }
    EXPECT_EQ(taken, c.frames - 2) << c.frames << " over " << c.marks;
    if (c.frames > 2 && c.marks >= c.frames) {
      EXPECT_LE(widest - narrowest, 1) << c.frames;
    }
    EXPECT_EQ(plan.FramesAt(0) + plan.FramesAt(c.marks + 1), 0);
  }
}

}  // namespace
}  // namespace nb::timelapse
