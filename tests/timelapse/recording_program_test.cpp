// `nubaros paint --timelapse`: the process written beside each painting, read back.
#include <gtest/gtest.h>

#include <utility>

#include "batch/options.h"
#include "batch/runner.h"
#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/startup.h"
#include "io/bmp_writer.h"
#include "io/picture_file.h"
#include "io/picture_writer.h"
#include "output/commands.h"
#include "output/test_files.h"
#include "timelapse/live_recording.h"
#include "timelapse/read_back.h"

namespace nb::batch {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSeed = 99;

class Recording : public testing::Test {
 protected:
  void SetUp() override {
    WritePhoto("photo.bmp", 64, 48,
               [](uint32_t x, uint32_t y) { return 4 * x | 5 * y << 8 | ((x * y) & 255) << 16; });
  }

  // A BMP photo `name` in the test folder, width x height, colour(x, y) at each pixel.
  void WritePhoto(const std::string& name, int width, int height,
                  uint32_t (*colour)(uint32_t x, uint32_t y)) {
    std::vector<uint32_t> photo;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        photo.push_back(colour(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
      }
    }
    ASSERT_TRUE(WritePictureFile(dir_ / name, BmpFormat(), {photo.data(), width, height}).ok());
  }

  // Options that paint into the folder `out` (made here) with the steps and recording.
  Options OptionsFor(const std::string& out, const std::string& steps,
                     std::optional<timelapse::Kind> kind) {
    Options o;
    o.outputDir = (dir_ / out).string();
    fs::create_directory(o.outputDir);
    o.timelapse = kind;
    o.frames = kFrames;
    o.fps = kFps;
    std::string error;
    EXPECT_TRUE(ParseSteps(steps, &o.steps, &error)) << error;
    return o;
  }

  PhotoReport PaintFile(const Options& o, const std::string& photo,
                        const std::string& unrecorded = "", int threads = 1) {
    return PaintPhoto(o, kSeed, (dir_ / photo).string(), nullptr, nullptr, unrecorded, threads);
  }

  // Paints the photo into the folder `out` with the steps and options.
  PhotoReport Paint(const std::string& out, const std::string& steps,
                    std::optional<timelapse::Kind> kind, Format format = Format::kBmp,
                    const std::string& unrecorded = "", int threads = 1) {
    Options o = OptionsFor(out, steps, kind);
    o.format = format;
    return PaintFile(o, "photo.bmp", unrecorded, threads);
  }

  // The painting `name`.BMP in "out" and its recording `name`.webp: of one size, the recording
  // ending on the painting. Returns the painting's size.
  std::pair<int, int> ExpectRecordedAsSaved(const std::string& name) {
    const test::Bmp painting = test::ReadBmp(dir_ / "out" / (name + ".BMP"));
    EXPECT_TRUE(painting.ok) << name;
    const test::WebpFrames back =
        test::DecodeWebp(test::ReadBytes(dir_ / "out" / (name + ".webp")));
    EXPECT_TRUE(back.ok) << name;
    EXPECT_EQ(back.width, painting.width) << name;
    EXPECT_EQ(back.height, painting.height) << name;
    EXPECT_FALSE(back.frames.empty()) << name;
    if (!back.frames.empty()) {
      EXPECT_EQ(back.frames.back(), painting.pixels) << name;
    }
    return {painting.width, painting.height};
  }

  // The frames of span `span` (from 0) of the steps on photo.bmp: kFrames, less those that
  // fall where a save or a capture only redraws the pad.
  int FramesOfSpan(const std::string& steps, int span) {
    HeadlessServices services(kSeed);
    services.loader = LoadPictureFile;
    Session s(services);
    StartUp(s);
    EXPECT_TRUE(ChoosePicture(s, (dir_ / "").parent_path().string(), "photo.bmp"));
    const Options o = OptionsFor("planned", steps, std::nullopt);
    timelapse::WorkPlan plan(s);
    int64_t start = 0;
    for (const Step& step : o.steps) {
      if (!step.command) {
        ApplySetting(plan.Panel(), step.setting);
        continue;
      }
      if (!plan.Press(step.command->id)) continue;
      if (span-- > 0) {
        start = plan.Marks();
        continue;
      }
      const timelapse::FramePlan frames(kFrames, plan.Marks() - start);
      int kept = kFrames;
      for (int64_t m = start + 1; m <= plan.Marks(); ++m) {
        if (timelapse::InRedraw(plan.Redraws(), m)) kept -= frames.FramesAt(m - start);
      }
      return kept;
    }
    return 0;
  }

  static constexpr int kFrames = 6, kFps = 10;
  test::TempFolder dir_;
};

// The paintings do not change by a byte when their process is recorded, whatever the format.
TEST_F(Recording, LeavesThePaintingsAsTheyWere) {
  struct Case {
    timelapse::Kind kind;
    Format format;
    const char* extension;
  };
  for (const Case c : {Case{timelapse::Kind::kWebp, Format::kBmp, ".BMP"},
                       Case{timelapse::Kind::kMp4, Format::kPng, ".png"}}) {
    const std::string steps = "line,surface,save,blend=3,blend,save";
    const PhotoReport plain = Paint("plain", steps, std::nullopt, c.format);
    const PhotoReport recorded = Paint("recorded", steps, c.kind, c.format);
    ASSERT_TRUE(plain.ok) << testing::PrintToString(plain.messages);
    ASSERT_TRUE(recorded.ok) << testing::PrintToString(recorded.messages);
    const std::string ext = timelapse::ExtensionOf(c.kind);
    for (const std::string n : {"1", "2"}) {
      const int frames = FramesOfSpan(steps, std::stoi(n) - 1);
      const std::string painting = "NB5photo " + n + c.extension;
      EXPECT_EQ(test::ReadBytes(dir_ / "plain" / painting),
                test::ReadBytes(dir_ / "recorded" / painting))
          << painting;
      const fs::path recording = dir_ / "recorded" / ("NB5photo " + n + "." + ext);
      if (c.kind == timelapse::Kind::kMp4) {
        EXPECT_EQ(test::ReadMp4(recording.string()).frames, frames + kFps);
        continue;
      }
      // Each save's recording lasts its frames and the hold and ends on its own painting. Frames
      // alike in a row are stored once, for their time.
      const test::WebpFrames back = test::DecodeWebp(test::ReadBytes(recording));
      ASSERT_TRUE(back.ok) << recording;
      EXPECT_LE(back.frames.size(), size_t(frames));
      EXPECT_EQ(back.endsMs.back(), (frames - 1) * 1000 / kFps + 1000);
      EXPECT_EQ(back.frames.back(), test::ReadBmp(dir_ / "recorded" / painting).pixels);
    }
    fs::remove_all(dir_ / "plain");
    fs::remove_all(dir_ / "recorded");
  }
}

// Painted on three threads, the paintings and every frame of their process are those of one
// thread: recorded (every band stops at each mark, rows one at a time) and not (bands run
// between marks, passes share out their rows). The level lines come in where a high boundary
// is set.
TEST_F(Recording, ThreadsChangeNeitherThePaintingsNorTheirFrames) {
  const std::string steps =
      "high=170,mid=120,low=60,line,surface,saturation,blend,save,auto,high=150,full";
  for (const std::optional<timelapse::Kind> kind :
       {std::optional<timelapse::Kind>(timelapse::Kind::kWebp), std::optional<timelapse::Kind>()}) {
    SCOPED_TRACE(kind ? "recorded" : "not recorded");
    const std::string one = kind ? "one" : "one-plain", three = kind ? "three" : "three-plain";
    const PhotoReport r1 = Paint(one, steps, kind, Format::kBmp, "", 1);
    const PhotoReport r3 = Paint(three, steps, kind, Format::kBmp, "", 3);
    ASSERT_TRUE(r1.ok) << testing::PrintToString(r1.messages);
    ASSERT_TRUE(r3.ok) << testing::PrintToString(r3.messages);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / one)) {
      const fs::path name = entry.path().filename();
      EXPECT_EQ(test::ReadBytes(entry.path()), test::ReadBytes(dir_ / three / name)) << name;
      ++files;
    }
    // The pad's and the full-size painting, each with its time-lapse when recorded.
    EXPECT_EQ(files, kind ? 4 : 2);
  }
}

// The WebP: the frames asked for at the pad's size but those of the save's re-plot, the first
// the empty pad, the last the saved painting to the pixel, held for a second; nothing else
// left in the folder.
TEST_F(Recording, WebpRunsFromTheEmptyPadToThePainting) {
  const PhotoReport r = Paint("out", "line,surface,save", timelapse::Kind::kWebp);
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.messages);
  const test::Bmp painting = test::ReadBmp(dir_ / "out" / "NB5photo 1.BMP");
  ASSERT_TRUE(painting.ok);
  const test::WebpFrames back = test::DecodeWebp(test::ReadBytes(dir_ / "out" / "NB5photo 1.webp"));
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.width, painting.width);
  EXPECT_EQ(back.height, painting.height);
  const int frames = FramesOfSpan("line,surface,save", 0);
  EXPECT_LT(frames, kFrames);  // the save's redraw has its share of the marks
  ASSERT_EQ(back.frames.size(), size_t(frames));
  for (uint32_t c : back.frames.front()) {
    // White, give or take the lossy frame's rounding.
    ASSERT_GE(c & 255, 250u);
    ASSERT_GE(c >> 8 & 255, 250u);
    ASSERT_GE(c >> 16 & 255, 250u);
  }
  EXPECT_EQ(back.frames.back(), painting.pixels);
  EXPECT_NE(back.frames[frames - 2], back.frames.front());  // something drawn on the way
  EXPECT_EQ(back.endsMs.back() - back.endsMs[frames - 2], 1000);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 2);
}

// The share of white pixels in a frame's lower half, give or take the lossy frame's rounding.
double WhiteBelow(const std::vector<uint32_t>& frame, int width) {
  const size_t from = frame.size() / static_cast<size_t>(width) / 2 * static_cast<size_t>(width);
  size_t white = 0;
  for (size_t i = from; i < frame.size(); ++i) {
    const uint32_t c = frame[i];
    white += (c & 255) >= 245 && (c >> 8 & 255) >= 245 && (c >> 16 & 255) >= 245;
  }
  return static_cast<double>(white) / static_cast<double>(frame.size() - from);
}

// The window's recording of the same steps as the batch mode's: as many frames over each span
// (a file's end time counts them, even where libwebp merges frames alike), each ending on the
// finished painting after a frame of the painting under way.
TEST_F(Recording, TheWindowRecordsAsManyFramesAsTheBatchModeEndingOnThePainting) {
  const char* const cases[] = {"line,surface,save", "line,save,surface,save",
                               "auto,save",         "line,surface,blend,save",
                               "line,surface,full", "line,surface,save,full"};
  for (const char* steps : cases) {
    SCOPED_TRACE(steps);
    const std::string out = std::string("batch ") + steps;
    Options o = OptionsFor(out, steps, timelapse::Kind::kWebp);
    o.frames = 40;
    const PhotoReport batch = PaintFile(o, "photo.bmp");
    ASSERT_TRUE(batch.ok) << testing::PrintToString(batch.messages);

    HeadlessServices services(kSeed);
    services.loader = LoadPictureFile;
    Session s(services);
    StartUp(s);
    s.saveFolder = dir_ / (std::string("window ") + steps);
    fs::create_directory(s.saveFolder);
    s.companions = {".webp"};
    ASSERT_TRUE(ChoosePicture(s, (dir_ / "").parent_path().string(), "photo.bmp"));
    timelapse::LiveRecording live(timelapse::Kind::kWebp, kFps, 40);
    live.Begin(s.Picture4, s.pictureTurned);
    services.onProgress = [&] { live.Mark(s.Picture4); };
    std::vector<fs::path> saved;
    for (const Step& step : o.steps) {
      live.Plan(s, step.command->id);
      const Outcome outcome = RunCommand(s, *step.command);
      if (outcome.saved.empty()) continue;
      saved.push_back(outcome.saved.back());
      ASSERT_TRUE(live.Save(s, saved.back()));
    }

    ASSERT_EQ(saved.size(), batch.saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
      SCOPED_TRACE(batch.saved[i]);
      const test::WebpFrames fromBatch = test::DecodeWebp(
          test::ReadBytes(timelapse::PathBeside(batch.saved[i], timelapse::Kind::kWebp)));
      const test::WebpFrames fromWindow = test::DecodeWebp(
          test::ReadBytes(timelapse::PathBeside(saved[i], timelapse::Kind::kWebp)));
      ASSERT_TRUE(fromBatch.ok);
      ASSERT_TRUE(fromWindow.ok);
      EXPECT_EQ(fromWindow.endsMs.back(), fromBatch.endsMs.back());
      EXPECT_EQ(fromWindow.width, fromBatch.width);
      // A wiped or half re-plotted pad is white below the rows plotted again.
      for (const test::WebpFrames* back : {&fromBatch, &fromWindow}) {
        const size_t n = back->frames.size();
        ASSERT_GE(n, 2u);
        EXPECT_LE(WhiteBelow(back->frames[n - 2], back->width),
                  WhiteBelow(back->frames.back(), back->width) + 0.1);
      }
    }
  }
}

// A full-size save: the recording takes the size of the painting it ends on, to the pixel.
TEST_F(Recording, AFullSizeSaveEndsOnTheFullSizePainting) {
  const PhotoReport r = Paint("out", "line,surface,full", timelapse::Kind::kWebp);
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.messages);
  EXPECT_EQ(ExpectRecordedAsSaved("NB1photo 1"), std::make_pair(1028, 771));
}

// A square photo painted at its own shape is recorded at the painting's own size.
TEST_F(Recording, ASquarePhotoAtItsOwnShapeIsRecordedAtItsSize) {
  WritePhoto("square.bmp", 40, 40, [](uint32_t x, uint32_t y) { return 6 * x | 6 * y << 8; });
  Options o = OptionsFor("out", "line,surface,save", timelapse::Kind::kWebp);
  o.photoShape = true;
  const PhotoReport r = PaintFile(o, "square.bmp");
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.messages);
  EXPECT_EQ(ExpectRecordedAsSaved("NB5square 1"), std::make_pair(516, 510));
}

// A portrait painted turned is saved turned back, and so is its recording, every frame of it.
TEST_F(Recording, AnUprightPortraitIsRecordedAsItIsSaved) {
  WritePhoto("tall.bmp", 48, 64, [](uint32_t x, uint32_t y) { return 5 * x | 4 * y << 8; });
  Options o = OptionsFor("out", "line,surface,save,full", timelapse::Kind::kWebp);
  o.upright = true;
  const PhotoReport r = PaintFile(o, "tall.bmp");
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.messages);
  ASSERT_TRUE(r.upright);
  for (const char* name : {"NB5tall 1", "NB1tall 2"}) {
    const auto [width, height] = ExpectRecordedAsSaved(name);
    EXPECT_GT(height, width) << name;
  }
}

// The MP4: every frame asked for but the re-plot's and a second of the last, H.264 in yuv420p, the
// pad's odd number of rows made even.
TEST_F(Recording, Mp4HoldsThePaintingForASecond) {
  const PhotoReport r = Paint("out", "line,surface,save", timelapse::Kind::kMp4);
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.messages);
  const test::Bmp painting = test::ReadBmp(dir_ / "out" / "NB5photo 1.BMP");
  ASSERT_TRUE(painting.ok);
  const test::Mp4Info info = test::ReadMp4((dir_ / "out" / "NB5photo 1.mp4").string());
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.codec, "h264");
  EXPECT_TRUE(info.yuv420p);
  EXPECT_EQ(info.width, painting.width);
  EXPECT_EQ(info.height, painting.height + painting.height % 2);
  EXPECT_EQ(info.frames, FramesOfSpan("line,surface,save", 0) + kFps);
}

// A painting and its time-lapse take their number together: a name of either taken (by a file,
// a folder, an earlier run in another format) moves both on, and nothing is replaced.
TEST_F(Recording, APaintingAndItsTimeLapseShareTheirNumber) {
  const struct {
    std::vector<std::string> taken;  // files already in the folder
    std::string number;              // that the painting and its time-lapse get
  } cases[] = {
      {{"NB5photo 1.webp"}, "2"},
      {{"NB5photo 1.webp/"}, "2"},  // a folder
      {{"NB5photo 1.png", "NB5photo 1.webp"}, "2"},
      {{"NB5photo 1.webp", "NB5photo 2.BMP", "NB5photo 3.webp"}, "4"},
      {{"NB5photo 1.png", "NB5photo 2.mp4"}, "1"},  // other formats are no obstacle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.taken));
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    for (const std::string& name : c.taken) {
      if (name.ends_with('/')) {
        fs::create_directory(dir_ / "out" / name);
      } else {
        test::WriteText(dir_ / "out" / name, "mine");
      }
    }
    const PhotoReport r = Paint("out", "line,surface,save", timelapse::Kind::kWebp);
    EXPECT_TRUE(r.ok) << testing::PrintToString(r.messages);
    const fs::path painting = dir_ / "out" / ("NB5photo " + c.number + ".BMP");
    EXPECT_EQ(r.saved, std::vector<std::string>{painting.string()});
    EXPECT_TRUE(test::ReadBmp(painting).ok);
    EXPECT_TRUE(
        test::DecodeWebp(test::ReadBytes(dir_ / "out" / ("NB5photo " + c.number + ".webp"))).ok);
    for (const std::string& name : c.taken) {
      if (!name.ends_with('/')) {
        EXPECT_EQ(test::ReadBytes(dir_ / "out" / name).size(), 4u) << name;
      }
    }
  }
}

// A time-lapse that cannot fit in memory gives way: each painting is saved as without one, and
// a message names the time-lapse file that is missing.
TEST_F(Recording, ATimeLapseWithoutMemoryIsDroppedAndThePaintingsSaved) {
  const PhotoReport plain = Paint("plain", "line,save,surface,save", std::nullopt);
  const std::string why = "time-lapse not recorded: 900 MB needed, 800 MB available";
  const PhotoReport r =
      Paint("out", "line,save,surface,save", timelapse::Kind::kMp4, Format::kBmp, why);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.saved.size(), 2u);
  std::vector<std::string> messages;
  for (const std::string n : {"1", "2"}) {
    EXPECT_EQ(test::ReadBytes(dir_ / "out" / ("NB5photo " + n + ".BMP")),
              test::ReadBytes(dir_ / "plain" / ("NB5photo " + n + ".BMP")));
    messages.push_back(std::string(kNoMemory) + "\n" +
                       (dir_ / "out" / ("NB5photo " + n + ".mp4")).string() + "\n" + why);
  }
  EXPECT_EQ(r.messages, messages);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 2);
}

// The run that finds where the frames fall writes no files, so that nothing of it can be left
// behind, and it needs no temporary folder.
TEST_F(Recording, FindsItsFramesWithoutATemporaryFolder) {
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  const PhotoReport r = Paint("out", "line,surface,save", timelapse::Kind::kWebp);
  if (before) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.messages);
  const test::WebpFrames back = test::DecodeWebp(test::ReadBytes(dir_ / "out" / "NB5photo 1.webp"));
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(back.frames.size(), size_t(FramesOfSpan("line,surface,save", 0)));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace nb::batch

namespace nb::batch {
namespace {

TEST(TimelapseOptions, TakeTheFormatAndTheirRanges) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::optional<timelapse::Kind> kind;
    int frames, fps;
  };
  const Case cases[] = {
      {{"a.jpg"}, true, std::nullopt, 150, 30},
      {{"--timelapse", "webp", "a.jpg"}, true, timelapse::Kind::kWebp, 150, 30},
      {{"--timelapse", "mp4", "--frames", "2", "--fps", "120", "a.jpg"},
       true,
       timelapse::Kind::kMp4,
       2,
       120},
      {{"--timelapse", "gif", "a.jpg"}, false, std::nullopt, 0, 0},
      {{"--timelapse", "WEBP", "a.jpg"}, false, std::nullopt, 0, 0},
      {{"--frames", "1", "a.jpg"}, false, std::nullopt, 0, 0},
      {{"--frames", "10001", "a.jpg"}, false, std::nullopt, 0, 0},
      {{"--fps", "0", "a.jpg"}, false, std::nullopt, 0, 0},
      {{"--fps", "121", "a.jpg"}, false, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ParseResult r = ParseOptions(c.args);
    if (!c.ok) {
      EXPECT_EQ(r.action, ParseResult::Action::kUsageError);
      continue;
    }
    ASSERT_EQ(r.action, ParseResult::Action::kRun) << r.error;
    EXPECT_EQ(r.options.timelapse, c.kind);
    EXPECT_EQ(r.options.frames, c.frames);
    EXPECT_EQ(r.options.fps, c.fps);
  }
}

}  // namespace
}  // namespace nb::batch
