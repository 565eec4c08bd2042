// The memory budget of `nubaros paint -j`: sizes as --memory takes them, the memory available
// read from /proc and the cgroup files, and photos waiting for memory in the order they asked.
#include "settings/memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/options.h"
#include "output/full_size.h"
#include "output/test_files.h"

namespace nb::settings {
namespace {

namespace fs = std::filesystem;
using batch::ParseOptions;
using batch::ParseResult;

TEST(MemoryBudget, SizesReadAsTheOptionTakesThem) {
  const struct {
    const char* text;
    uint64_t bytes;  // 0: refused
  } cases[] = {
      {"512M", uint64_t{512} << 20},
      {"2G", uint64_t{2} << 30},
      {"2g", uint64_t{2} << 30},
      {"2GB", uint64_t{2} << 30},
      {"2GiB", uint64_t{2} << 30},
      {"1.5G", uint64_t{3} << 29},
      {"64K", 65536},
      {"1T", uint64_t{1} << 40},
      {"1000", 1000},
      {"1000B", 1000},
      {"", 0},
      {"G", 0},
      {"-1G", 0},
      {"0", 0},
      {"0.1", 0},
      {"2X", 0},
      {"2 G", 0},
      {"1e3", 0},
      {"nan", 0},
      {"99999999T", 0},
      {"+2G", 0},
  };
  for (const auto& c : cases) {
    const Result<uint64_t> r = ParseMemorySize(c.text);
    EXPECT_EQ(r.ok() ? *r : 0, c.bytes) << c.text;
  }
  const ParseResult ok = ParseOptions({"--memory", "2G", "a.jpg"});
  ASSERT_EQ(ok.action, ParseResult::Action::kRun) << ok.error;
  EXPECT_EQ(ok.options.memory, uint64_t{2} << 30);
  const ParseResult bad = ParseOptions({"--memory=lots", "a.jpg"});
  EXPECT_EQ(bad.action, ParseResult::Action::kUsageError);
  EXPECT_EQ(bad.error, "--memory takes a size such as 512M or 2G");
  EXPECT_FALSE(ParseOptions({"a.jpg"}).options.memory.has_value());
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A /proc and /sys of our own: the memory available is the least of MemAvailable and every
// memory limit of the process's group and its parents.
TEST(MemoryBudget, AvailableMemoryCountsTheCgroupLimits) {
  constexpr uint64_t kFree = uint64_t{8} << 30;  // 8 GiB free
  const std::string meminfo =
      "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8388608 kB\n";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path under the root, text
    std::optional<uint64_t> available;
  } cases[] = {
      {"no limit", {{"proc/self/cgroup", "0::/user.slice\n"}}, kFree},
      {"v2 max",
       {{"proc/self/cgroup", "0::/a/b\n"}, {"sys/fs/cgroup/a/b/memory.max", "max\n"}},
       kFree},
      {"v2 own limit",
       {{"proc/self/cgroup", "0::/a/b\n"}, {"sys/fs/cgroup/a/b/memory.max", "1073741824\n"}},
       uint64_t{1} << 30},
      {"v2 parent's limit",
       {{"proc/self/cgroup", "0::/a/b\n"},
        {"sys/fs/cgroup/a/b/memory.max", "max\n"},
        {"sys/fs/cgroup/a/memory.max", "2147483648\n"}},
       uint64_t{2} << 30},
      {"v2 container root",
       {{"proc/self/cgroup", "0::/host/path\n"}, {"sys/fs/cgroup/memory.max", "536870912\n"}},
       uint64_t{512} << 20},
      {"v1 limit",
       {{"proc/self/cgroup", "5:cpu,cpuacct:/x\n4:memory:/docker/1\n"},
        {"sys/fs/cgroup/memory/docker/1/memory.limit_in_bytes", "3221225472\n"}},
       uint64_t{3} << 30},
      {"v1 no limit",
       {{"proc/self/cgroup", "4:memory:/\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       kFree},
      {"limit above what is free",
       {{"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/memory.max", "68719476736\n"}},
       kFree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder root;
    WriteFile(root / "proc/meminfo", meminfo);
    for (const auto& [path, text] : c.files) WriteFile(root / path, text);
    EXPECT_EQ(AvailableMemory(root.path()), c.available);
  }
  test::TempFolder empty;
  EXPECT_EQ(AvailableMemory(empty.path()), std::nullopt);
  EXPECT_GE(DefaultMemoryBudget(), 1u);
}

// Waits until a thread stands in Acquire.
void UntilWaiting(const MemoryBudget& budget, size_t n) {
  while (budget.Waiting() < n) std::this_thread::yield();
}

TEST(MemoryBudget, PhotosWaitUntilTheyFitAndInTheOrderTheyAsked) {
  MemoryBudget budget(100);
  budget.Acquire(60);
  std::thread big([&] { budget.Acquire(50); });  // does not fit beside the 60 held
  UntilWaiting(budget, 1);
  std::thread small([&] { budget.Acquire(45); });  // would not fit either, asked second
  UntilWaiting(budget, 2);
  EXPECT_EQ(budget.Held(), 60u);

  // With 40 held either would fit, but not both: the first to ask goes in, the other waits.
  budget.Release(20);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (budget.Held() == 40 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(budget.Held(), 90u) << "the photo that asked first is in";
  EXPECT_EQ(budget.Waiting(), 1u);

  budget.Release(budget.Held());
  big.join();
  small.join();
  EXPECT_EQ(budget.Held(), 45u);
  budget.Release(45);
}

TEST(MemoryBudget, APhotoLargerThanTheWholeBudgetRunsAlone) {
  MemoryBudget budget(100);
  budget.Acquire(500);  // nothing else held: it may go
  EXPECT_EQ(budget.Held(), 500u);
  std::atomic<bool> started = false;
  std::thread next([&] {
    const MemoryBudget::Hold small(budget, 1);
    started = true;
  });
  UntilWaiting(budget, 1);
  EXPECT_FALSE(started);
  budget.Release(500);
  next.join();
  EXPECT_TRUE(started);

  budget.Acquire(1);
  std::thread large([&] { budget.Acquire(500); });  // waits until nothing else is held
  UntilWaiting(budget, 1);
  EXPECT_EQ(budget.Held(), 1u);
  budget.Release(1);
  large.join();
  EXPECT_EQ(budget.Held(), 500u);
  budget.Release(500);
}

// A render plan by its fields' names, whatever their order in the struct.
RenderPlan Plan(int width, bool photoWidth, bool upright, bool photoShape) {
  RenderPlan plan;
  plan.width = width;
  plan.photoWidth = photoWidth;
  plan.upright = upright;
  plan.photoShape = photoShape;
  return plan;
}

TEST(PhotoMemory, RendersArePlannedAtTheWidthAndShapeTheyWillPaint) {
  struct Case {
    const char* name;
    RenderPlan plan;
    int64_t width, height;
    int painted;
    double aspect;
  };
  const Case cases[] = {
      {"a number", Plan(4096, false, false, false), 4000, 3000, 4096, 0.75},
      {"the photo's width", Plan(1024, true, false, false), 3000, 2000, 3000, 2000.0 / 3000},
      {"a small photo", Plan(1024, true, false, false), 300, 200, 512, 200.0 / 300},
      {"a huge photo", Plan(1024, true, false, false), 12000, 9000, 8192, 0.75},
      {"a portrait as it is", Plan(1024, true, false, false), 2000, 3000, 2000, 0.75},
      {"a portrait turned", Plan(1024, true, true, false), 2000, 3000, 3000, 2000.0 / 3000},
      {"a landscape not turned", Plan(1024, true, true, false), 3000, 2000, 3000, 2000.0 / 3000},
      {"a square at its shape", Plan(1024, false, false, true), 800, 800, 1024, 1},
      {"a portrait at its shape", Plan(1024, true, false, true), 2000, 3000, 2000, 1.5},
      {"turned, at its shape", Plan(1024, true, true, true), 800, 1000, 1000, 0.8},
      {"a wide photo at its shape", Plan(1024, false, false, true), 800, 400, 1024, 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlannedWidth(c.plan, c.width, c.height), c.painted) << c.name;
    EXPECT_DOUBLE_EQ(PlannedAspect(c.plan, c.width, c.height), c.aspect) << c.name;
  }
}

// A 24-bit BMP of width x height, black.
void WriteBmp(const fs::path& path, int width, int height) {
  const int row = (width * 3 + 3) / 4 * 4;
  const uint32_t data = static_cast<uint32_t>(row) * height, size = 54 + data;
  std::vector<uint8_t> b(size, 0);
  auto put = [&b](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, data, 4);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

TEST(PhotoMemory, CountsTheDecodeAndTheLargestRender) {
  const test::TempFolder dir;
  const fs::path portrait = dir / "portrait.bmp";
  WriteBmp(portrait, 600, 900);
  const PhotoNeeds pad = PhotoMemory(portrait.string());
  EXPECT_EQ(pad.width, 0);
  EXPECT_GT(pad.bytes, kSessionBytes);  // the decode on top

  const PhotoNeeds missing = PhotoMemory((dir / "missing.bmp").string(), {4096});
  EXPECT_EQ(missing.width, 4096);

  uint64_t before = pad.bytes;
  for (int width : {2048, 4096, 8192}) {
    const PhotoNeeds n = PhotoMemory(portrait.string(), {width, false, false});
    EXPECT_EQ(n.width, width);
    EXPECT_GT(n.bytes, before) << width;
    EXPECT_GT(n.bytes, RenderMemory(width)) << width;
    before = n.bytes;
  }
  EXPECT_EQ(PhotoMemory(portrait.string(), {1024, true, true}).width, 900);
  EXPECT_EQ(PhotoMemory(portrait.string(), {1024, true, false}).width, 600);
}

// At its own shape a taller photo holds taller grids, pad and renders: counted before it starts.
TEST(PhotoMemory, AtItsOwnShapeATallerPhotoCountsItsTallerGridsAndRender) {
  // The pad's grids outgrow their start size only above Aspect 1.5.
  EXPECT_EQ(SessionMemory(0.75), kSessionBytes);
  EXPECT_EQ(SessionMemory(1.5), kSessionBytes);
  EXPECT_GT(SessionMemory(2), kSessionBytes);

  const test::TempFolder dir;
  const fs::path tall = dir / "tall.bmp";
  WriteBmp(tall, 300, 900);
  for (int width : {0, 1024, 4096}) {
    const PhotoNeeds squeezed = PhotoMemory(tall.string(), Plan(width, false, false, false));
    const PhotoNeeds own = PhotoMemory(tall.string(), Plan(width, false, false, true));
    EXPECT_GT(own.bytes, squeezed.bytes) << width;
    if (width > 0) {
      EXPECT_GT(own.bytes, RenderMemory(width, 3)) << width;
    }
  }
}

TEST(PhotoMemory, APhotoThatCanNeverFitIsRefusedNamingItsWidth) {
  const PhotoNeeds huge{uint64_t{3} << 30, 8192};
  EXPECT_FALSE(MemoryRefusal("a.jpg", huge, std::nullopt));       // unknown: try
  EXPECT_FALSE(MemoryRefusal("a.jpg", huge, uint64_t{4} << 30));  // fits
  const std::optional<std::string> why = MemoryRefusal("a.jpg", huge, uint64_t{1} << 30);
  ASSERT_TRUE(why);
  EXPECT_EQ(*why, "a.jpg\nwidth 8192: 3072 MB needed, 1024 MB available");
  EXPECT_EQ(*MemoryRefusal("b.jpg", {uint64_t{200} << 20, 0}, uint64_t{100} << 20),
            "b.jpg\n200 MB needed, 100 MB available");
}

TEST(PhotoMemory, ATimeLapseCountsItsLargestPaintingsFramesBesideIt) {
  const test::TempFolder dir;
  const fs::path photo = dir / "photo.bmp";
  WriteBmp(photo, 800, 600);
  const auto webp = timelapse::Kind::kWebp, mp4 = timelapse::Kind::kMp4;
  EXPECT_EQ(PhotoMemory(photo.string(), {4096}).recording, 0u);
  const PhotoNeeds plain = PhotoMemory(photo.string(), {4096});
  const PhotoNeeds recorded = PhotoMemory(photo.string(), {4096, false, false, webp, 10});
  EXPECT_EQ(recorded.bytes, plain.bytes);  // the painting's share stays as it was
  // The render's pad, 4100 x 3076, in frames of 4 bytes a pixel.
  EXPECT_EQ(recorded.recording, RecordingMemory(webp, 10, uint64_t{4100} * 3076));
  // Pad saves only: frames of the smallest pad.
  EXPECT_EQ(PhotoMemory(photo.string(), {0, false, false, mp4, 150}).recording,
            RecordingMemory(mp4, 150, uint64_t{516} * 388));
  // Peaks measured over a run without a time-lapse (4000 x 3000 photo, line,surface,full):
  // the estimate covers each, without counting much more than it needs.
  const struct {
    timelapse::Kind kind;
    int frames, width;
    uint64_t measuredMb;
  } cases[] = {
      {webp, 10, 2048, 186},  {webp, 150, 2048, 310}, {mp4, 150, 2048, 141},  {webp, 10, 4096, 690},
      {webp, 150, 4096, 920}, {mp4, 150, 4096, 540},  {webp, 10, 8192, 2340},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.frames);
    const uint64_t side = static_cast<uint64_t>(c.width) + 4;
    const uint64_t estimate = RecordingMemory(c.kind, c.frames, side * (side * 3 / 4 + 1)) >> 20;
    EXPECT_GE(estimate, c.measuredMb);
    EXPECT_LE(estimate, c.measuredMb * 3 / 2);
  }
}

// A painting of another shape than 4:3 records frames of its own shape, whose rows the pad has.
TEST(PhotoMemory, ATimeLapseCountsFramesOfThePaintingsOwnShape) {
  const test::TempFolder dir;
  WriteBmp(dir / "tall.bmp", 300, 1200);
  WriteBmp(dir / "wide.bmp", 800, 400);
  const auto webp = timelapse::Kind::kWebp, mp4 = timelapse::Kind::kMp4;
  const struct {
    const char* photo;
    int width;  // of the render; 0: pad saves only
    timelapse::Kind kind;
    int padWidth, padRows;  // of the frames recorded
  } cases[] = {
      {"tall.bmp", 2048, webp, 2052, RenderRows(2048, 4)},
      {"tall.bmp", 4091, webp, 4095, RenderRows(4091, 4)},
      {"tall.bmp", 0, mp4, 516, 2040},  // the pad: 510 x 4 rows
      {"wide.bmp", 1024, webp, 1028, RenderRows(1024, 0.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.photo << " " << c.width);
    RenderPlan plan = Plan(c.width, false, false, true);
    plan.timelapse = c.kind;
    plan.frames = 150;
    const uint64_t recording = PhotoMemory((dir / c.photo).string(), plan).recording;
    const uint64_t frame = static_cast<uint64_t>(c.padWidth) * c.padRows;
    EXPECT_GE(recording, RecordingMemory(c.kind, 150, frame));
    EXPECT_LE(recording, RecordingMemory(c.kind, 150, frame + frame / 50));
  }
  // Four times as tall as wide at 4091, the recording alone needs about 6 GB: with 4 GB
  // available it is dropped, the painting still made.
  RenderPlan plan = Plan(4091, false, false, true);
  plan.timelapse = webp;
  plan.frames = 150;
  const PhotoNeeds needs = PhotoMemory((dir / "tall.bmp").string(), plan);
  EXPECT_FALSE(MemoryRefusal("tall.bmp", needs, uint64_t{4} << 30));
  EXPECT_TRUE(RecordingRefusal(needs, uint64_t{4} << 30));
}

TEST(PhotoMemory, ATimeLapseThatCannotFitBesideItsPaintingIsDropped) {
  const PhotoNeeds needs{uint64_t{2} << 30, 8192, uint64_t{3} << 30};
  EXPECT_FALSE(RecordingRefusal(needs, std::nullopt));                              // unknown: try
  EXPECT_FALSE(RecordingRefusal(needs, uint64_t{5} << 30));                         // both fit
  EXPECT_FALSE(RecordingRefusal({uint64_t{2} << 30, 8192, 0}, uint64_t{2} << 30));  // none
  const std::optional<std::string> why = RecordingRefusal(needs, uint64_t{4} << 30);
  ASSERT_TRUE(why);
  EXPECT_EQ(*why, "time-lapse not recorded: 5120 MB needed, 4096 MB available");
}

}  // namespace
}  // namespace nb::settings
