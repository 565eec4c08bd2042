// Colours converted on a helper thread while a JPEG decodes, under AddressSanitizer and
// UndefinedBehaviorSanitizer (and ThreadSanitizer in the test command's thread build): large
// enough for the helper, whole, turned and cut short, each the same as converting the decoded
// picture afterwards on one thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/colour_profile.h"
#include "io/picture_file.h"
#include "io/profiled_pictures.h"

namespace nb {
namespace {

using Bytes = std::vector<uint8_t>;

// 640 x 480 gradients, with the EXIF orientation and the profile when given.
Bytes Jpeg(int orientation, const Bytes& icc) {
  constexpr int w = 640, h = 480;
  Bytes rgb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h),
                             static_cast<uint8_t>((x + y) % 256)});
    }
  }
  return test::Jpeg(rgb, w, h, 3, icc, test::ExifWithOrientation(orientation));
}

TEST(ColourRowsRegressions, ConvertedWhileDecodingAsAfterwards) {
  const Bytes icc = test::AdobeRgbProfile();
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
      const LoadResult got = LoadPictureBytes(tagged.data(), tagged.size() - cut, 2);
      ASSERT_TRUE(got.ok) << got.error;
      EXPECT_TRUE(got.colour.converted);
      EXPECT_EQ(got.picture.colors, want.picture.colors);
    }
  }
}

}  // namespace
}  // namespace nb
