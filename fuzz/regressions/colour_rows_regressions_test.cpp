// Colours converted on a helper thread while a JPEG decodes, under AddressSanitizer and
// UndefinedBehaviorSanitizer: large enough for the helper, whole, turned and cut short, each
// the same as converting the decoded picture afterwards.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <vector>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "io/colour_profile.h"
#include "io/picture_file.h"

namespace nb {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes AdobeRgb() {
  const cmsCIExyY white{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  Bytes icc(n);
  cmsSaveProfileToMem(p, icc.data(), &n);
  cmsCloseProfile(p);
  return icc;
}

// 640 x 480 gradients, with the EXIF orientation and the profile when given.
Bytes Jpeg(int orientation, const Bytes& icc) {
  constexpr int w = 640, h = 480;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  const uint8_t exif[] = {
      'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
      8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, static_cast<uint8_t>(orientation),
      0,   0,   0,   0,    0,    0};
  jpeg_write_marker(&c, JPEG_APP0 + 1, exif, sizeof exif);
  if (!icc.empty()) jpeg_write_icc_profile(&c, icc.data(), static_cast<unsigned>(icc.size()));
  Bytes row(w * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / w);
      row[3 * x + 1] = static_cast<uint8_t>(c.next_scanline * 255 / h);
      row[3 * x + 2] = static_cast<uint8_t>((x + c.next_scanline) % 256);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

TEST(ColourRowsRegressions, ConvertedWhileDecodingAsAfterwards) {
  const Bytes icc = AdobeRgb();
  io::ColourDescription colour;
  colour.icc = icc;
  for (const int orientation : {1, 3, 6}) {
    const Bytes plain = Jpeg(orientation, {});
    const Bytes tagged = Jpeg(orientation, icc);
    for (const size_t cut : {size_t{0}, plain.size() / 2}) {
      SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", cut " << cut);
      LoadResult want = LoadPictureBytes(plain.data(), plain.size() - cut);
      ASSERT_TRUE(want.ok) << want.error;
      std::vector<std::string> warnings;
      io::FinishColours(colour, &want.picture, &warnings);
      const LoadResult got = LoadPictureBytes(tagged.data(), tagged.size() - cut);
      ASSERT_TRUE(got.ok) << got.error;
      EXPECT_TRUE(got.colour.converted);
      EXPECT_EQ(got.picture.colors, want.picture.colors);
    }
  }
}

}  // namespace
}  // namespace nb
