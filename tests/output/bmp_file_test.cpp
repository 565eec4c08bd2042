/*
 * Tests WriteBmpFile, which stores packed RGB pixels as a 24-bit BMP with a 54-byte header and
 * rows written bottom-up, each padded to four bytes. The file is created only if the name is free.
 * On any failure, including bad sizes, missing folders or a write stopping part way, the function
 * returns false, sets a reason when an error string is given and leaves no file behind.
 * FileSizeLimit lowers the process's file size limit to cut a write short.
 */
#include "output/bmp_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "core/numeric.h"
#include "output/test_files.h"

namespace nb {
namespace {

using test::TempFolder;

// Each pixel's channels vary with both x and y, so a swapped row order or channel order changes
// the read-back pixels.
std::vector<uint32_t> Pattern(int w, int h) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y) * w + x] = RGB(10 + 40 * x, 20 + 50 * y, 200 - 30 * x - 7 * y);
  return p;
}

TEST(WriteBmpFile, WritesBottomUpRowsPaddedToFourBytes) {
  struct Case {
    int w, h, stride;
  } cases[] = {{1, 1, 4}, {2, 3, 8}, {3, 2, 12}, {4, 1, 12}, {5, 2, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    TempFolder dir;
    const std::vector<uint32_t> pixels = Pattern(c.w, c.h);
    std::string error;
    ASSERT_TRUE(WriteBmpFile(dir / "p.BMP", pixels.data(), c.w, c.h, &error)) << error;

    const test::Bmp b = test::ReadBmp(dir / "p.BMP");
    ASSERT_TRUE(b.ok);
    // For 5 by 2 this is 54 + 16 × 2 = 86 bytes.
    EXPECT_EQ(b.bytes, 54u + static_cast<size_t>(c.stride) * c.h);
    EXPECT_EQ(b.fileSize, b.bytes);
    EXPECT_EQ(b.dataOffset, 54u);
    EXPECT_EQ(b.infoSize, 40u);
    EXPECT_EQ(b.width, c.w);
    EXPECT_EQ(b.height, c.h);  // positive: stored bottom-up
    EXPECT_EQ(b.planes, 1u);
    EXPECT_EQ(b.bitsPerPixel, 24u);
    EXPECT_EQ(b.compression, 0u);
    EXPECT_EQ(b.imageSize, static_cast<uint32_t>(c.stride * c.h));
    EXPECT_TRUE(b.paddingIsZero);
    EXPECT_EQ(b.pixels, pixels);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"p.BMP"});  // no temporary left
  }
}

TEST(WriteBmpFile, StoresEachPixelAsBlueGreenRed) {
  TempFolder dir;
  const uint32_t pixel = RGB(1, 2, 3);
  // A null error pointer is accepted when the write succeeds.
  ASSERT_TRUE(WriteBmpFile(dir / "p.BMP", &pixel, 1, 1, nullptr));
  const std::vector<uint8_t> bytes = test::ReadBytes(dir / "p.BMP");
  // 58 bytes is the header plus one 3-byte pixel and one padding byte. RGB(1, 2, 3) is stored as
  // blue 3, green 2, red 1.
  ASSERT_EQ(bytes.size(), 58u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()),
            (std::vector<uint8_t>{3, 2, 1, 0}));
}

TEST(WriteBmpFile, NeverReplacesAnExistingFile) {
  TempFolder dir;
  test::WriteText(dir / "p.BMP", "keep");
  const std::vector<uint32_t> pixels = Pattern(2, 2);
  std::string error;
  EXPECT_FALSE(WriteBmpFile(dir / "p.BMP", pixels.data(), 2, 2, &error));
  EXPECT_FALSE(error.empty());
  const std::vector<uint8_t> kept = test::ReadBytes(dir / "p.BMP");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"p.BMP"});
}

TEST(WriteBmpFile, FailsWithAReasonAndLeavesNoFile) {
  const std::vector<uint32_t> pixels = Pattern(2, 2);
  struct Case {
    const char* what;
    std::string target;  // inside the test's folder
    const uint32_t* pixels;
    int w, h;
  } cases[] = {
      {"missing folder", "missing/p.BMP", pixels.data(), 2, 2},
      {"folder is a file", "plain/p.BMP", pixels.data(), 2, 2},
      {"no width", "p.BMP", pixels.data(), 0, 2},
      {"no pixels", "p.BMP", nullptr, 2, 2},
      // Checked before any pixel is read, so the small buffer is never overrun.
      {"beyond 4 GB", "p.BMP", pixels.data(), 40000, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // A plain file named plain makes plain/p.BMP a path through a file. It is also the only name
    // allowed to remain after each failure.
    test::WriteText(dir / "plain", "x");
    std::string error;
    EXPECT_FALSE(WriteBmpFile(dir / c.target, c.pixels, c.w, c.h, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.Names(), std::set<std::string>{"plain"});
  }
}

// Lowers the file size limit so that a write stops part way, as on a full disk.
class FileSizeLimit {
 public:
  // The limit is saved so the destructor can restore it. SIGXFSZ is ignored because exceeding the
  // limit would otherwise end the test process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  // Restores the saved limit and the previous handler, so later tests write without the cap.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int);
};

TEST(WriteBmpFile, WriteFailingPartWayLeavesNoFile) {
  TempFolder dir;
  const std::vector<uint32_t> pixels = Pattern(10, 10);
  std::string error;
  bool written;
  {
    // The full file would be 54 + 32 × 10 = 374 bytes, so 100 bytes stops the write in the second
    // row of pixel data.
    FileSizeLimit limit(100);  // the header and part of the first rows
    written = WriteBmpFile(dir / "p.BMP", pixels.data(), 10, 10, &error);
  }
  EXPECT_FALSE(written);
  // The reason is the system's text for EFBIG, so the failing write's errno reaches the caller.
  EXPECT_EQ(error, std::strerror(EFBIG));
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace nb
