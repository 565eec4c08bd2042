/*
 * Tests the BMP writer by writing small pictures into a temporary folder and reading the bytes
 * back. It checks the header fields, the bottom-up row order, row padding to four bytes, the
 * blue-green-red byte order, and that pictures it cannot store are refused with no file left
 * behind. WriteBmp wraps WritePictureFile with BmpFormat, and Pattern gives each pixel a distinct
 * colour taken from its position.
 */
#include "io/bmp_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numeric.h"
#include "output/test_files.h"

namespace nb {
namespace {

using test::TempFolder;

Status WriteBmp(const std::filesystem::path& path, const uint32_t* pixels, int w, int h) {
  return WritePictureFile(path, BmpFormat(), {pixels, w, h});
}

// For the sizes used here (x up to 4, y up to 2), every channel stays within 0 to 255; for
// example, (4, 1) gives 170, 70 and 73.
std::vector<uint32_t> Pattern(int w, int h) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y) * w + x] = RGB(10 + 40 * x, 20 + 50 * y, 200 - 30 * x - 7 * y);
  return p;
}

TEST(BmpWriter, WritesBottomUpRowsPaddedToFourBytes) {
  struct Case {
    int w, h, stride;
  } cases[] = {{1, 1, 4}, {2, 3, 8}, {3, 2, 12}, {4, 1, 12}, {5, 2, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    TempFolder dir;
    const std::vector<uint32_t> pixels = Pattern(c.w, c.h);
    const Status written = WriteBmp(dir / "p.BMP", pixels.data(), c.w, c.h);
    ASSERT_TRUE(written) << written.reason();

    const test::Bmp b = test::ReadBmp(dir / "p.BMP");
    ASSERT_TRUE(b.ok);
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

TEST(BmpWriter, StoresEachPixelAsBlueGreenRed) {
  TempFolder dir;
  const uint32_t pixel = RGB(1, 2, 3);
  ASSERT_TRUE(WriteBmp(dir / "p.BMP", &pixel, 1, 1));
  const std::vector<uint8_t> bytes = test::ReadBytes(dir / "p.BMP");
  // 54 header bytes, plus one row of 3 pixel bytes padded to 4.
  ASSERT_EQ(bytes.size(), 58u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()),
            (std::vector<uint8_t>{3, 2, 1, 0}));
}

TEST(BmpWriter, RefusesPicturesItCannotStoreAndLeavesNoFile) {
  // Only four pixels: the 40000 x 40000 case would need 4.8e9 pixel bytes, more than BMP's 32-bit
  // size fields hold.
  const std::vector<uint32_t> pixels = Pattern(2, 2);
  struct Case {
    const char* what;
    const uint32_t* pixels;
    int w, h;
  } cases[] = {
      {"no width", pixels.data(), 0, 2},
      {"no height", pixels.data(), 2, 0},
      {"no pixels", nullptr, 2, 2},
      // Checked before any pixel is read, so the small buffer is never overrun.
      {"beyond 4 GB", pixels.data(), 40000, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own empty folder, so an empty listing shows that neither a partial file
    // nor a temporary one remained.
    TempFolder dir;
    const Status written = WriteBmp(dir / "p.BMP", c.pixels, c.w, c.h);
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.reason().empty());
    EXPECT_TRUE(dir.Names().empty());
  }
}

}  // namespace
}  // namespace nb
