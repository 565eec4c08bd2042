// Picture headers that declare absurd sizes, and profiles with header words no profile has:
// handled without undefined behaviour on the way (this binary runs under
// UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <vector>

#include "io/bmp_bytes.h"
#include "io/picture_file.h"

namespace nb {
namespace {

void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t v, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 24-bit uncompressed BMP's two headers with the given size and no pixel data.
std::vector<uint8_t> BmpHeader(int32_t width, int32_t height) {
  std::vector<uint8_t> bytes(54, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put(bytes, 2, 54, 4);   // file size
  Put(bytes, 10, 54, 4);  // pixel data offset
  Put(bytes, 14, 40, 4);  // info header size
  Put(bytes, 18, static_cast<uint32_t>(width), 4);
  Put(bytes, 22, static_cast<uint32_t>(height), 4);
  Put(bytes, 26, 1, 2);   // planes
  Put(bytes, 28, 24, 2);  // bits per pixel
  return bytes;
}

TEST(PictureHeaderRegressions, HugeBmpSizesAreRefusedWithoutOverflow) {
  const struct {
    int32_t width, height;
  } cases[] = {
      {0x63636363, 0x63636363}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN},
      {65536, 65536},           {1, INT32_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const std::vector<uint8_t> bytes = BmpHeader(c.width, c.height);
    const LoadResult r = LoadPictureBytes(bytes.data(), bytes.size());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
  }
}

// The device class (at 12) and the colour space (at 16) are four free bytes in a profile's
// header; a value outside LittleCMS's lists is refused with a warning, the pixels kept.
TEST(PictureHeaderRegressions, UnknownProfileClassOrColourSpaceIsAWarning) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
  std::vector<uint8_t> icc(size);
  ASSERT_TRUE(cmsSaveProfileToMem(srgb, icc.data(), &size));
  cmsCloseProfile(srgb);
  for (const size_t at : {size_t{12}, size_t{16}}) {
    SCOPED_TRACE(at);
    test::bmp::Layout l;
    l.header = 124;
    l.width = 2;
    l.height = 1;
    l.pixels = {10, 20, 30, 40, 50, 60, 0, 0};
    l.profile = icc;
    for (int i = 0; i < 4; ++i) l.profile[at + i] = "\xCF\x03\x32\x20"[i];
    const std::vector<uint8_t> bytes = test::bmp::File(l);
    const LoadResult r = LoadPictureBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.colour.converted);
    EXPECT_EQ(r.warnings.size(), 1u);
  }
}

}  // namespace
}  // namespace nb
