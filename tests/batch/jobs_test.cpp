// `nubaros paint -j` in this process: photos painted at once, each on threads of its own, with
// their colours converted and their time-lapses encoded beside the painting. Qt-free, so that
// the test command's ThreadSanitizer build runs it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "io/bmp_writer.h"
#include "io/picture_writer.h"
#include "io/profiled_pictures.h"
#include "output/test_files.h"

namespace nb {
namespace {

namespace fs = std::filesystem;

// An Adobe RGB JPEG large enough that its colours are converted on more than one thread.
void WriteProfiledPhoto(const fs::path& path) {
  constexpr int kW = 640, kH = 480;
  std::vector<uint8_t> samples;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      samples.insert(samples.end(),
                     {static_cast<uint8_t>(x * 255 / kW), static_cast<uint8_t>(y * 255 / kH),
                      static_cast<uint8_t>((x + y) % 256)});
    }
  }
  const std::vector<uint8_t> bytes = test::Jpeg(samples, kW, kH, 3, test::AdobeRgbProfile());
  test::WriteText(path, std::string(bytes.begin(), bytes.end()));
}

void WriteSmallPhoto(const fs::path& path, uint32_t shade) {
  constexpr int kW = 48, kH = 36;
  std::vector<uint32_t> pixels;
  for (uint32_t y = 0; y < kH; ++y) {
    // Squares of 6 pixels: edges for the line drawing.
    for (uint32_t x = 0; x < kW; ++x) pixels.push_back((x / 6 + y / 6) % 2 ? shade : 0xF0F0F0);
  }
  ASSERT_TRUE(WritePictureFile(path, BmpFormat(), {pixels.data(), kW, kH}).ok());
}

int Paint(std::vector<std::string> args) {
  args.insert(args.begin(), {"nubaros", "paint"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return RunBatch(static_cast<int>(argv.size()), argv.data());
}

// Three workers at two threads a photo paint the files of one worker on one thread, a
// time-lapse beside each painting.
TEST(Jobs, PhotosPaintedAtOnceAreThoseOfOneAtATime) {
  test::TempFolder dir;
  std::vector<std::string> photos{(dir / "c.jpg").string()};
  WriteProfiledPhoto(photos[0]);
  for (const char* name : {"a.bmp", "b.bmp", "d.bmp"}) {
    photos.push_back((dir / name).string());
    WriteSmallPhoto(photos.back(), static_cast<uint32_t>(photos.size()) * 40);
  }
  const auto run = [&](const std::string& jobs, const std::string& threads, const fs::path& out) {
    std::vector<std::string> args{"-q",        "--seed",   "4",       "-j",        jobs,
                                  "--threads", threads,    "--steps", "line,save", "--timelapse",
                                  "webp",      "--frames", "3",       "-o",        out.string()};
    args.insert(args.end(), photos.begin(), photos.end());
    EXPECT_EQ(Paint(args), 0);
  };
  run("1", "1", dir / "one");
  run("3", "2", dir / "three");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir / "one")) {
    const fs::path name = entry.path().filename();
    EXPECT_EQ(test::ReadBytes(entry.path()), test::ReadBytes(dir / "three" / name)) << name;
    ++files;
  }
  EXPECT_EQ(files, 8);  // a painting and its time-lapse for each photo
}

}  // namespace
}  // namespace nb
