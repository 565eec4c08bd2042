// The window's time-lapse: frames at repaints of unknown number, thinned, and spans whose pad
// changes size on the way; read back with libwebp's decoder.
#include "timelapse/live_recording.h"

#include <gtest/gtest.h>

#include "output/test_files.h"
#include "test_support.h"
#include "timelapse/read_back.h"

namespace nb::timelapse {
namespace {

namespace fs = std::filesystem;

// A pad 12 x 9, white, drawn on by hand; the time-lapses go to a temporary folder.
class Live : public testing::Test {
 protected:
  void SetUp() override {
    pad().SetAutoRedraw(true);
    Resize(12, 9);
  }
  Surface& pad() { return f_.s().Picture4; }
  void Resize(int w, int h) {
    pad().Resize(w, h);
    pad().Cls();
  }
  // Turns pixel i (in reading order, wrapping) black, or white again every second round: each
  // drawing changes the pad plainly.
  void Draw(int i) {
    const int n = pad().Width() * pad().Height();
    pad().PSetAt(i % n % pad().Width(), i % n / pad().Width(), i / n % 2 ? 0xFFFFFF : 0);
  }
  std::vector<uint32_t> Painting() {
    const uint32_t* p = pad().Image();
    return {p, p + static_cast<size_t>(pad().Width()) * pad().Height()};
  }
  test::WebpFrames Read(const std::string& painting) {
    return test::DecodeWebp(test::ReadBytes(PathBeside(dir_ / painting, Kind::kWebp)));
  }
  static bool White(const std::vector<uint32_t>& frame) {
    // Give or take the lossy frame's rounding.
    for (uint32_t c : frame) {
      if ((c & 255) < 250 || (c >> 8 & 255) < 250 || (c >> 16 & 255) < 250) return false;
    }
    return true;
  }

  test::Fixture f_;
  test::TempFolder dir_;
  LiveRecording live_{Kind::kWebp, 30, 150};
};

TEST_F(Live, ASpanOfManyMoreRepaintsThanFramesStillEndsOnThePainting) {
  live_.Begin(pad());
  for (int i = 0; i < 3000; ++i) {
    Draw(i);
    live_.Mark(pad());
  }
  ASSERT_TRUE(live_.Save(f_.s(), dir_ / "NB5p 1.BMP"));
  const test::WebpFrames back = Read("NB5p 1.BMP");
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.width, 12);
  EXPECT_EQ(back.height, 9);
  EXPECT_LE(back.frames.size(), 150u);
  EXPECT_GT(back.frames.size(), 100u);  // thinned, not cut short
  EXPECT_TRUE(White(back.frames.front()));
  EXPECT_EQ(back.frames.back(), Painting());
  EXPECT_TRUE(f_.services.messages.empty());
}

// The recording takes the size of the pad it ends on, with the frames taken before at the old
// size, whether the pad grows (a full-size render) or shrinks back, and whether or not a
// command marked its progress at the new size before the save.
TEST_F(Live, APadOfAnotherSizeTakesTheSpanToThatSizeWithItsFrames) {
  struct Case {
    int width, height;
    int repaints;  // progress marks at the new size
  };
  for (const Case c : {Case{20, 15, 500}, Case{20, 15, 0}, Case{6, 4, 500}}) {
    SCOPED_TRACE(std::to_string(c.width) + " wide, repaints " + std::to_string(c.repaints));
    Resize(12, 9);
    live_.Begin(pad());
    for (int i = 0; i < 40; ++i) {
      Draw(i);
      live_.Mark(pad());
    }
    Resize(c.width, c.height);
    for (int i = 0; i < c.repaints; ++i) {
      Draw(i);
      live_.Mark(pad());
    }
    Draw(c.repaints);
    const std::string name = "NB1p " + std::to_string(c.width) + std::to_string(c.repaints);
    ASSERT_TRUE(live_.Save(f_.s(), dir_ / (name + ".BMP")));
    const test::WebpFrames back = Read(name + ".BMP");
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.width, c.width);
    EXPECT_EQ(back.height, c.height);
    // The first frame, frames of the marks at both sizes (each a change), the painting.
    EXPECT_GT(back.frames.size(), c.repaints == 0 ? 30u : 100u);
    EXPECT_TRUE(White(back.frames.front()));
    EXPECT_EQ(back.frames.back(), Painting());
  }
}

// A time-lapse that cannot be written is said, with the file and the reason, and nothing of it
// is left; the next span starts at that save all the same.
TEST_F(Live, AFileThatCannotBeWrittenIsSaidAndTheNextSpanStartsAtTheSave) {
  fs::create_directory(dir_ / "NB5p 1.webp");
  live_.Begin(pad());
  Draw(1);
  live_.Mark(pad());
  EXPECT_FALSE(live_.Save(f_.s(), dir_ / "NB5p 1.BMP"));
  ASSERT_EQ(f_.services.messages.size(), 1u);
  const std::string& said = f_.services.messages[0];
  EXPECT_EQ(said.rfind(std::string(kCannotSave) + "\n" + (dir_ / "NB5p 1.webp").string() + "\n", 0),
            0u)
      << said;
  EXPECT_GT(said.size(), said.rfind('\n') + 1);  // a reason
  EXPECT_EQ(dir_.Names(), std::set<std::string>{"NB5p 1.webp"});
  EXPECT_TRUE(fs::is_empty(dir_ / "NB5p 1.webp"));

  const std::vector<uint32_t> atSave = Painting();
  Draw(2);
  live_.Mark(pad());
  ASSERT_TRUE(live_.Save(f_.s(), dir_ / "NB5p 2.BMP"));
  const test::WebpFrames back = Read("NB5p 2.BMP");
  ASSERT_TRUE(back.ok);
  ASSERT_GE(back.frames.size(), 2u);
  EXPECT_FALSE(White(back.frames.front()));  // the painting of the first save
  EXPECT_EQ(back.frames.back(), Painting());
  EXPECT_NE(Painting(), atSave);
}

}  // namespace
}  // namespace nb::timelapse
