// Colours as the photo means them: pictures written here with colour descriptions of every
// kind decode to what LittleCMS itself makes of the same numbers, sRGB and undescribed ones to
// the very bytes of the plain decode, unusable descriptions to the plain decode with a
// warning, and transparency to colours on white.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "io/bmp_bytes.h"
#include "io/colour_profile.h"
#include "io/four_ink_jpeg.h"
#include "io/picture_file.h"
#include "io/profiled_pictures.h"
#include "output/test_files.h"

namespace nb::io {
namespace {

using Bytes = std::vector<uint8_t>;
using test::BuiltRgb;
using test::Jpeg;
using test::kAdobePrimaries;
using test::kD65;

// ---- profiles, made with LittleCMS ----

Bytes RgbProfile(cmsCIExyY white, cmsCIExyYTRIPLE primaries, double gamma, const char* name) {
  cmsHPROFILE p = BuiltRgb(white, primaries, gamma);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", name);
  cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  return test::SavedProfile(p);
}

Bytes AdobeRgb() { return RgbProfile(kD65, kAdobePrimaries, 563.0 / 256, "Adobe RGB test"); }
Bytes ProPhoto() {
  return RgbProfile({0.3457, 0.3585, 1.0},
                    {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, 1.8,
                    "ProPhoto test");
}
// sRGB's primaries with red and green exchanged.
Bytes Swapped() {
  return RgbProfile(kD65, {{0.30, 0.60, 1}, {0.64, 0.33, 1}, {0.15, 0.06, 1}}, 2.2, "swapped test");
}
Bytes Srgb() { return test::SavedProfile(cmsCreate_sRGBProfile()); }
Bytes GreyProfile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
  cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  return test::SavedProfile(p);
}

// A print profile a Debian package ships; empty when it is not installed.
Bytes CmykProfile() {
  std::ifstream in("/usr/share/color/icc/ghostscript/default_cmyk.icc", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string DescriptionOf(const Bytes& icc) {
  cmsHPROFILE p = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  char text[256] = {};
  cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text);
  cmsCloseProfile(p);
  return text;
}

// LittleCMS's own transform of the stored values into its sRGB, with the profile's intent.
Pixels Transformed(cmsHPROFILE from, cmsUInt32Number format, const Bytes& stored, size_t count) {
  cmsHPROFILE to = cmsCreate_sRGBProfile();
  cmsHTRANSFORM t = cmsCreateTransform(from, format, to, TYPE_RGB_8,
                                       cmsGetHeaderRenderingIntent(from), cmsFLAGS_NOCACHE);
  EXPECT_NE(t, nullptr);
  Bytes rgb(count * 3);
  cmsDoTransform(t, stored.data(), rgb.data(), static_cast<cmsUInt32Number>(count));
  cmsDeleteTransform(t);
  cmsCloseProfile(from);
  cmsCloseProfile(to);
  Pixels out(count);
  for (size_t i = 0; i < count; ++i)
    out[i] = rgb[3 * i] | uint32_t{rgb[3 * i + 1]} << 8 | uint32_t{rgb[3 * i + 2]} << 16;
  return out;
}

Pixels Transformed(const Bytes& icc, cmsUInt32Number format, const Bytes& stored, size_t count) {
  return Transformed(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())),
                     format, stored, count);
}

Bytes RgbBytes(const Pixels& colors) {
  Bytes b;
  for (uint32_t c : colors) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
  return b;
}

// ---- pictures, written with the libraries ----

constexpr int kW = 24, kH = 16;

// Saturated and dark colours among them, where profiles differ most.
Pixels Pattern(int w = kW, int h = kH) {
  Pixels p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.push_back(static_cast<uint32_t>((x * 11) % 256 | ((y * 17) % 256) << 8 |
                                        ((x * y * 5 + 30) % 256) << 16));
  return p;
}

struct PngSpec {
  int colorType = PNG_COLOR_TYPE_RGB;
  int w = kW, h = kH;
  Bytes samples;  // 8 bits each, rows top first
  Bytes icc;
  std::vector<png_color> palette;
  Bytes transparentIndices;                 // tRNS of a palette
  std::optional<png_color_16> transparent;  // tRNS of grey or RGB
  bool srgb = false;
  std::optional<std::array<double, 9>> gammaAndChromaticities;  // gAMA, then white, r, g, b
};

void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

Bytes Png(const PngSpec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, s.w, s.h, 8, s.colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) {
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  }
  if (!s.transparentIndices.empty()) {
    png_set_tRNS(png, info, s.transparentIndices.data(),
                 static_cast<int>(s.transparentIndices.size()), nullptr);
  }
  if (s.transparent) png_set_tRNS(png, info, nullptr, 0, &*s.transparent);
  if (s.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (const auto& g = s.gammaAndChromaticities) {
    png_set_gAMA(png, info, (*g)[0]);
    png_set_cHRM(png, info, (*g)[1], (*g)[2], (*g)[3], (*g)[4], (*g)[5], (*g)[6], (*g)[7], (*g)[8]);
  }
  png_write_info(png, info);
  if (!s.icc.empty()) {
    // By hand: libpng would check the profile and leave out a damaged one.
    uLongf n = compressBound(static_cast<uLong>(s.icc.size()));
    Bytes chunk = {'t', 'e', 's', 't', 0, 0};
    chunk.resize(6 + n);
    EXPECT_EQ(compress(chunk.data() + 6, &n, s.icc.data(), static_cast<uLong>(s.icc.size())), Z_OK);
    chunk.resize(6 + n);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("iCCP"), chunk.data(), chunk.size());
  }
  const size_t stride = s.samples.size() / s.h;
  for (int y = 0; y < s.h; ++y) {
    png_write_row(png, const_cast<uint8_t*>(s.samples.data()) + y * stride);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A V5 BMP, 24 bits, bottom row first.
test::bmp::Layout BmpV5(const Pixels& colors, int w, int h) {
  return {.header = 124,
          .width = w,
          .height = h,
          .pixels = test::bmp::Rows(w, h, 24, [&](int x, int y) {
            const uint32_t c = colors[size_t(y) * w + x];
            return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
          })};
}

// The same with the embedded profile between the headers and the pixels, where a few writers
// put it.
Bytes BmpV5ProfileFirst(test::bmp::Layout l) {
  const Bytes icc = std::move(l.profile);
  l.profile.clear();
  l.gap = icc.size();
  Bytes d = test::bmp::File(l);
  if (icc.empty()) return d;
  const size_t at = (d[10] | d[11] << 8 | d[12] << 16 | size_t{d[13]} << 24) - icc.size();
  std::copy(icc.begin(), icc.end(), d.begin() + static_cast<std::ptrdiff_t>(at));
  test::bmp::Put(d, 14 + 56, 0x4D424544, 4);  // 'MBED'
  test::bmp::Put(d, 14 + 112, at - 14, 4);
  test::bmp::Put(d, 14 + 116, icc.size(), 4);
  return d;
}

LoadResult Load(const Bytes& bytes, int threads = 1) {
  LoadResult r = LoadPictureBytes(bytes.data(), bytes.size(), threads);
  EXPECT_TRUE(r.ok) << r.error;
  return r;
}

// One picture in the three containers, with or without a profile.
struct Container {
  const char* name;
  std::function<Bytes(const Pixels&, const Bytes& icc)> write;
};

std::vector<Container> Containers() {
  return {
      {"JPEG", [](const Pixels& p, const Bytes& icc) { return Jpeg(RgbBytes(p), kW, kH, 3, icc); }},
      {"PNG",
       [](const Pixels& p, const Bytes& icc) {
         PngSpec s;
         s.samples = RgbBytes(p);
         s.icc = icc;
         return Png(s);
       }},
      {"BMP V5",
       [](const Pixels& p, const Bytes& icc) {
         test::bmp::Layout l = BmpV5(p, kW, kH);
         l.profile = icc;
         return test::bmp::File(l);
       }},
      {"BMP V5, profile first",
       [](const Pixels& p, const Bytes& icc) {
         test::bmp::Layout l = BmpV5(p, kW, kH);
         l.profile = icc;
         return BmpV5ProfileFirst(l);
       }},
  };
}

TEST(ColourProfiles, EveryContainerConvertsAsLittleCmsDoes) {
  const struct {
    const char* name;
    Bytes icc;
  } profiles[] = {{"Adobe RGB", AdobeRgb()}, {"ProPhoto", ProPhoto()}, {"swapped", Swapped()}};
  const Pixels pattern = Pattern();
  for (const Container& c : Containers()) {
    const LoadResult plain = Load(c.write(pattern, {}));
    EXPECT_FALSE(plain.colour.converted) << c.name;
    EXPECT_EQ(plain.colour.profile, "sRGB") << c.name;
    for (const auto& profile : profiles) {
      const LoadResult tagged = Load(c.write(pattern, profile.icc));
      const Pixels want = Transformed(profile.icc, TYPE_RGB_8, RgbBytes(plain.picture.colors),
                                      plain.picture.colors.size());
      EXPECT_EQ(tagged.picture.colors, want) << c.name << ", " << profile.name;
      EXPECT_NE(tagged.picture.colors, plain.picture.colors) << c.name << ", " << profile.name;
      EXPECT_TRUE(tagged.colour.converted) << c.name << ", " << profile.name;
      EXPECT_EQ(tagged.colour.profile, DescriptionOf(profile.icc)) << c.name;
      EXPECT_TRUE(tagged.warnings.empty()) << c.name << ", " << profile.name;
    }
    // An sRGB profile changes nothing, to the byte.
    const LoadResult srgb = Load(c.write(pattern, Srgb()));
    EXPECT_EQ(srgb.picture.colors, plain.picture.colors) << c.name;
    EXPECT_FALSE(srgb.colour.converted) << c.name;
  }
}

// Read from a file, the pixels pass through more than one read of it, and the profile after
// them is reached by skipping; one cut short is a warning, never a failure.
TEST(ColourProfiles, BmpProfileIsFoundInAFileBeforeOrAfterWidePixels) {
  constexpr int kSide = 300;  // more pixel bytes than one read of the file takes
  Pixels pattern(size_t{kSide} * kSide);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint32_t>(i * 2654435761u);
  test::bmp::Layout l = BmpV5(pattern, kSide, kSide);
  const Pixels plain = Load(test::bmp::File(l)).picture.colors;
  l.profile = AdobeRgb();
  const Bytes after = test::bmp::File(l);
  const Bytes first = BmpV5ProfileFirst(l);
  const Bytes cut(after.begin(), after.end() - 10);
  test::TempFolder dir;
  for (const auto& [name, bytes, converted] :
       {std::tuple{"after", after, true}, {"first", first, true}, {"cut", cut, false}}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = dir / (std::string(name) + ".bmp");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    const LoadResult fromFile = LoadPictureFile(path.string());
    ASSERT_TRUE(fromFile.ok) << fromFile.error;
    EXPECT_EQ(fromFile.partial, "");
    EXPECT_EQ(fromFile.colour.converted, converted);
    EXPECT_EQ(fromFile.warnings.size(), converted ? 0u : 1u);
    EXPECT_EQ(fromFile.picture.colors, Load(bytes).picture.colors);
    if (converted) {
      EXPECT_NE(fromFile.picture.colors, plain);
    } else {
      EXPECT_EQ(fromFile.picture.colors, plain);
    }
  }
}

TEST(ColourProfiles, SwappedChannelsPaintRedAsGreen) {
  const Pixels red(kW * kH, 0x0000FF);
  test::bmp::Layout l = BmpV5(red, kW, kH);
  l.profile = Swapped();
  const uint32_t c = Load(test::bmp::File(l)).picture.colors[0];
  EXPECT_GT(c >> 8 & 0xFF, 200u) << std::hex << c;
  EXPECT_LT(c & 0xFF, 60u) << std::hex << c;
}

TEST(ColourProfiles, GreyAndFourInkJpegsConvertAsLittleCmsDoes) {
  // Grey: the stored levels through a grey profile.
  Bytes levels;
  for (int i = 0; i < kW * kH; ++i) levels.push_back(static_cast<uint8_t>(i * 7 % 256));
  const LoadResult plainGrey = Load(Jpeg(levels, kW, kH, 1, {}));
  const LoadResult grey = Load(Jpeg(levels, kW, kH, 1, GreyProfile()));
  Bytes stored;
  for (uint32_t c : plainGrey.picture.colors) stored.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(grey.picture.colors, Transformed(GreyProfile(), TYPE_GRAY_8, stored, stored.size()));
  EXPECT_TRUE(grey.colour.converted);

  const Bytes cmyk = CmykProfile();
  if (cmyk.empty()) GTEST_SKIP() << "no default_cmyk.icc (package libgs-common)";
  std::vector<uint8_t> inks;
  for (int i = 0; i < kW * kH; ++i) {
    inks.insert(inks.end(), {uint8_t(i * 13), uint8_t(255 - i * 3), uint8_t(i * 29 + 7),
                             uint8_t(i % 3 ? 255 : 90)});
  }
  const QByteArray jpeg = test::FourInkJpeg(inks, kW, kH, JCS_CMYK, 100, cmyk);
  const LoadResult r = Load(Bytes(jpeg.begin(), jpeg.end()));
  // The inks as stored, read back with libjpeg.
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.constData()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&d);
  Bytes raw(size_t{kW} * kH * 4);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = raw.data() + size_t{d.output_scanline} * kW * 4;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  EXPECT_EQ(r.picture.colors, Transformed(cmyk, TYPE_CMYK_8_REV, raw, size_t{kW} * kH));
  EXPECT_TRUE(r.colour.converted);
  EXPECT_TRUE(r.warnings.empty());
}

// An EXIF block: IFD0 points at the EXIF directory with the colour space, which points at the
// interoperability directory with its index.
Bytes Exif(uint16_t colourSpace, const char* index) {
  Bytes t = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8};
  const auto u16 = [&t](uint32_t v) { t.insert(t.end(), {uint8_t(v >> 8), uint8_t(v)}); };
  const auto u32 = [&](uint32_t v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  };
  u16(1);  // IFD0 at 8: the EXIF pointer
  u16(0x8769), u16(4), u32(1), u32(26);
  u32(0);
  u16(2);  // EXIF at 26
  u16(0xA001), u16(3), u32(1), u16(colourSpace), u16(0);
  u16(0xA005), u16(4), u32(1), u32(56);
  u32(0);
  u16(1);  // interoperability at 56
  u16(0x0001), u16(2), u32(4);
  t.insert(t.end(), index, index + 4);
  u32(0);
  return t;
}

TEST(ColourProfiles, ExifAdobeRgbIsAdobeRgbUnlessAProfileSaysOtherwise) {
  const Bytes rgb = RgbBytes(Pattern());
  const Pixels plain = Load(Jpeg(rgb, kW, kH, 3, {})).picture.colors;
  const Pixels adobe = Transformed(BuiltRgb(kD65, kAdobePrimaries, 563.0 / 256), TYPE_RGB_8,
                                   RgbBytes(plain), plain.size());
  const struct {
    const char* name;
    Bytes jpeg;
    const Pixels& want;
  } cases[] = {
      {"uncalibrated, R03", Jpeg(rgb, kW, kH, 3, {}, Exif(0xFFFF, "R03")), adobe},
      {"uncalibrated, R98", Jpeg(rgb, kW, kH, 3, {}, Exif(0xFFFF, "R98")), plain},
      {"sRGB, R03", Jpeg(rgb, kW, kH, 3, {}, Exif(1, "R03")), plain},
      {"a profile wins", Jpeg(rgb, kW, kH, 3, Srgb(), Exif(0xFFFF, "R03")), plain},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.jpeg).picture.colors, c.want) << c.name;
  // Cut anywhere, the block is read as far as it goes and never past it.
  const Bytes exif = Exif(0xFFFF, "R03");
  EXPECT_TRUE(ExifSaysAdobeRgb(exif.data(), exif.size()));
  for (size_t n = 0; n < exif.size() - 4; ++n) {
    const Bytes part(exif.begin(), exif.begin() + static_cast<long>(n));
    EXPECT_FALSE(ExifSaysAdobeRgb(part.data(), part.size())) << n;
  }
}

// Adobe RGB's primaries with black lifted to a dark grey (Y = X^2.2 + 0.05), so that whether the
// black rows of a file cut short were converted shows.
Bytes LiftedBlack() {
  const double params[7] = {2.2, 1, 0, 0, 0, 0.05, 0};  // g, a, b, c, d, e, f of type 5
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 5, params);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&kD65, &kAdobePrimaries, curves);
  cmsFreeToneCurve(curve);
  return test::SavedProfile(p);
}

// Large enough that rows are converted while later ones are decoded (on more than one thread):
// the same colours as converting afterwards on one, also for turned pictures and files cut
// short.
TEST(ColourProfiles, LargeJpegsConvertWhileReadingAsLittleCmsDoes) {
  constexpr int w = 640, h = 480;
  const Bytes rgb = RgbBytes(Pattern(w, h));
  const Bytes adobe = LiftedBlack();
  for (const int orientation : {1, 3, 6}) {
    const Bytes exif = test::ExifWithOrientation(orientation);
    const Bytes plain = Jpeg(rgb, w, h, 3, {}, exif);
    const Bytes tagged = Jpeg(rgb, w, h, 3, adobe, exif);
    for (const auto& [cut, threads] :
         {std::pair{size_t{0}, 1}, std::pair{size_t{0}, 3}, std::pair{plain.size() / 2, 1},
          std::pair{plain.size() / 2, 3}}) {
      SCOPED_TRACE(testing::Message()
                   << "orientation " << orientation << ", cut " << cut << ", threads " << threads);
      // The same coded data follows the headers in both: cut as many bytes off each end.
      const Pixels stored =
          Load(Bytes(plain.begin(), plain.end() - static_cast<long>(cut))).picture.colors;
      const LoadResult r =
          Load(Bytes(tagged.begin(), tagged.end() - static_cast<long>(cut)), threads);
      ASSERT_EQ(r.picture.colors.size(), size_t{w} * h);
      EXPECT_EQ(r.picture.colors, Transformed(adobe, TYPE_RGB_8, RgbBytes(stored), stored.size()));
      EXPECT_NE(r.picture.colors.back(), 0u);  // black, lifted
      EXPECT_TRUE(r.colour.converted);
      EXPECT_EQ(r.partial.empty(), cut == 0);
    }
  }
}

TEST(ColourProfiles, PngAndBmpDescriptionsWithoutProfiles) {
  const Pixels pattern = Pattern();
  PngSpec plainSpec;
  plainSpec.samples = RgbBytes(pattern);
  const Pixels plain = Load(Png(plainSpec)).picture.colors;
  // The sRGB chunk is sRGB.
  PngSpec srgb = plainSpec;
  srgb.srgb = true;
  EXPECT_EQ(Load(Png(srgb)).picture.colors, plain);
  // gAMA with cHRM: a profile from the same numbers; gAMA alone says too little.
  PngSpec chrm = plainSpec;
  chrm.gammaAndChromaticities = {0.45455, 0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
  const LoadResult converted = Load(Png(chrm));
  EXPECT_EQ(converted.picture.colors, Transformed(BuiltRgb(kD65, kAdobePrimaries, 1 / 0.45455),
                                                  TYPE_RGB_8, RgbBytes(plain), plain.size()));
  EXPECT_TRUE(converted.colour.converted);
  // A BMP's calibrated RGB: the primaries' x, y, z in 2.30 fixed point, the gamma in 16.16.
  test::bmp::Layout calibrated = BmpV5(pattern, kW, kH);
  const cmsCIExyY* primaries[3] = {&kAdobePrimaries.Red, &kAdobePrimaries.Green,
                                   &kAdobePrimaries.Blue};
  for (int i = 0; i < 3; ++i) {
    const double xyz[3] = {primaries[i]->x, primaries[i]->y, 1 - primaries[i]->x - primaries[i]->y};
    for (int k = 0; k < 3; ++k) {
      calibrated.words.push_back({60 + 12 * i + 4 * k, uint32_t(xyz[k] * (1 << 30) + 0.5)});
    }
    calibrated.words.push_back({96 + 4 * i, 563 * 256});  // 563 / 256 in 16.16
  }
  calibrated.words.push_back({56, 0});  // LCS_CALIBRATED_RGB
  EXPECT_EQ(Load(test::bmp::File(calibrated)).picture.colors,
            Transformed(BuiltRgb(kD65, kAdobePrimaries, 563.0 / 256), TYPE_RGB_8, RgbBytes(plain),
                        plain.size()));
  // Endpoints left 0 describe nothing; a BMP's sRGB is sRGB.
  test::bmp::Layout zero = BmpV5(pattern, kW, kH);
  zero.words.push_back({56, 0});
  test::bmp::Layout bmpSrgb = BmpV5(pattern, kW, kH);
  bmpSrgb.words.push_back({56, 0x73524742});
  for (const auto* l : {&zero, &bmpSrgb}) {
    const LoadResult r = Load(test::bmp::File(*l));
    EXPECT_EQ(r.picture.colors, plain);
    EXPECT_FALSE(r.colour.converted);
  }
}

TEST(ColourProfiles, UnusableProfilesLeaveThePixelsAndSayWhy) {
  const Pixels pattern = Pattern();
  const Bytes adobe = AdobeRgb();
  Bytes truncated(adobe.begin(), adobe.begin() + static_cast<long>(adobe.size() / 2));
  Bytes notIcc = adobe;
  std::memcpy(notIcc.data() + 36, "xxxx", 4);  // the 'acsp' signature
  Bytes tooManyTags = adobe;
  std::memcpy(tooManyTags.data() + 128, "\0\1\0\0", 4);
  // Header words no profile has: the class and the colour space.
  Bytes strangeClass = adobe;
  std::memcpy(strangeClass.data() + 12, "\xCF\x03\x32\x20", 4);
  Bytes strangeSpace = adobe;
  std::memcpy(strangeSpace.data() + 16, "\xCF\x03\x32\x20", 4);
  Bytes huge = adobe;
  huge.resize(kProfileLimitBytes + 1);
  for (int i = 0; i < 4; ++i) huge[i] = static_cast<uint8_t>(huge.size() >> (24 - 8 * i));
  const Bytes cmyk = CmykProfile();
  const std::vector<std::pair<const char*, Bytes>> broken = {
      {"truncated", truncated},
      {"not ICC", notIcc},
      {"tag table refused", tooManyTags},
      {"unknown class", strangeClass},
      {"unknown colour space", strangeSpace},
      {"huge", huge},
      {"grey profile on RGB", GreyProfile()},
  };
  for (const Container& c : Containers()) {
    const Pixels plain = Load(c.write(pattern, {})).picture.colors;
    for (const auto& [name, icc] : broken) {
      const LoadResult r = Load(c.write(pattern, icc));
      EXPECT_EQ(r.picture.colors, plain) << c.name << ", " << name;
      EXPECT_FALSE(r.colour.converted) << c.name << ", " << name;
      ASSERT_EQ(r.warnings.size(), 1u) << c.name << ", " << name;
      EXPECT_EQ(r.warnings[0].rfind(kUnusableProfile, 0), 0u) << r.warnings[0];
    }
  }
  // BMP only: a linked profile (a path on another machine), an embedded one outside the file.
  const Pixels plain = Load(test::bmp::File(BmpV5(pattern, kW, kH))).picture.colors;
  test::bmp::Layout linked = BmpV5(pattern, kW, kH);
  linked.profile = {'C', ':', '\\', 'x', '.', 'i', 'c', 'c', 0};
  linked.words.push_back({56, 0x4C494E4B});  // 'LINK'
  test::bmp::Layout outside = BmpV5(pattern, kW, kH);
  outside.profile = adobe;
  outside.words.push_back({116, uint32_t(adobe.size() + 1)});
  // JPEG only: a profile split over markers whose numbering is damaged; four inks with a
  // profile that cannot be used get their colours as without one.
  Bytes split = Jpeg(RgbBytes(pattern), kW, kH, 3, adobe);
  const size_t marker =
      std::search(split.begin(), split.end(), std::begin("ICC_PROFILE"), std::end("ICC_PROFILE")) -
      split.begin();
  split[marker + 12] = 7;  // the marker's number past their count
  for (const Bytes& file : {test::bmp::File(linked), test::bmp::File(outside)}) {
    const LoadResult r = Load(file);
    EXPECT_EQ(r.picture.colors, plain);
    ASSERT_EQ(r.warnings.size(), 1u);
  }
  const LoadResult r = Load(split);
  EXPECT_EQ(r.picture.colors, Load(Jpeg(RgbBytes(pattern), kW, kH, 3, {})).picture.colors);
  EXPECT_EQ(r.warnings.size(), 1u);
  if (!cmyk.empty()) {
    std::vector<uint8_t> inks(size_t{kW} * kH * 4, 200);
    const QByteArray plainInks = test::FourInkJpeg(inks, kW, kH);
    const QByteArray badInks = test::FourInkJpeg(inks, kW, kH, JCS_CMYK, 100, AdobeRgb());
    const LoadResult four = Load(Bytes(badInks.begin(), badInks.end()));
    EXPECT_EQ(four.picture.colors, Load(Bytes(plainInks.begin(), plainInks.end())).picture.colors);
    EXPECT_EQ(four.warnings.size(), 1u);
    // And an RGB picture with the print profile.
    const LoadResult wrong = Load(Jpeg(RgbBytes(pattern), kW, kH, 3, cmyk));
    EXPECT_EQ(wrong.warnings.size(), 1u);
  }
}

// Straight alpha over white, rounded: alpha 0 is white, 255 the colour itself.
struct AlphaCase {
  uint8_t r, g, b, a;
  uint32_t want;
};
const AlphaCase kAlpha[] = {
    {10, 20, 30, 255, 0x1E140A}, {10, 20, 30, 0, 0xFFFFFF}, {0, 0, 0, 128, 0x7F7F7F},
    {255, 0, 100, 51, 0xE0CCFF}, {0, 0, 0, 1, 0xFEFEFE},    {200, 100, 50, 254, 0x3365C8},
};

TEST(Transparency, IsLaidOntoWhite) {
  const int n = static_cast<int>(std::size(kAlpha));
  Pixels want;
  for (const AlphaCase& c : kAlpha) want.push_back(c.want);
  // PNG with an alpha channel.
  PngSpec rgba;
  rgba.colorType = PNG_COLOR_TYPE_RGBA;
  rgba.w = n;
  rgba.h = 1;
  for (const AlphaCase& c : kAlpha) rgba.samples.insert(rgba.samples.end(), {c.r, c.g, c.b, c.a});
  EXPECT_EQ(Load(Png(rgba)).picture.colors, want) << "PNG RGBA";
  // A V5 BMP and a BI_ALPHABITFIELDS one with an alpha mask, 32 bits.
  const test::bmp::Masks masks{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  const auto stored = test::bmp::Rows(n, 1, 32, [&](int x, int) {
    const AlphaCase& c = kAlpha[x];
    return uint32_t{c.a} << 24 | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  });
  for (const test::bmp::Layout& l : {test::bmp::Layout{.header = 124,
                                    .width = n,
                                    .height = 1,
                                    .bits = 32,
                                    .compression = 3,
                                    .masks = masks,
                                    .pixels = stored},
                                     test::bmp::Layout{.header = 40,
                                     .width = n,
                                     .height = 1,
                                     .bits = 32,
                                     .compression = 6,
                                     .masks = masks,
                                     .pixels = stored}}) {
    EXPECT_EQ(Load(test::bmp::File(l)).picture.colors, want) << "BMP header " << l.header;
  }
  // Grey with alpha: level 90 at each opacity.
  PngSpec greyAlpha;
  greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
  greyAlpha.w = 3;
  greyAlpha.h = 1;
  greyAlpha.samples = {90, 255, 90, 0, 90, 128};
  EXPECT_EQ(Load(Png(greyAlpha)).picture.colors, (Pixels{0x5A5A5A, 0xFFFFFF, 0xACACAC}));
  // tRNS: one palette entry, one grey level transparent.
  PngSpec palette;
  palette.colorType = PNG_COLOR_TYPE_PALETTE;
  palette.w = 3;
  palette.h = 1;
  palette.palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
  palette.transparentIndices = {0, 255, 128};
  palette.samples = {0, 1, 2};
  EXPECT_EQ(Load(Png(palette)).picture.colors, (Pixels{0xFFFFFF, 0x0000FF, 0xFF7F7F}));
  PngSpec grey;
  grey.colorType = PNG_COLOR_TYPE_GRAY;
  grey.w = 2;
  grey.h = 1;
  grey.transparent = png_color_16{0, 0, 0, 0, 40};
  grey.samples = {40, 41};
  EXPECT_EQ(Load(Png(grey)).picture.colors, (Pixels{0xFFFFFF, 0x292929}));
}

TEST(Transparency, OpaquePicturesKeepTheirBytes) {
  const Pixels pattern = Pattern();
  PngSpec rgb;
  rgb.samples = RgbBytes(pattern);
  PngSpec rgba;
  rgba.colorType = PNG_COLOR_TYPE_RGBA;
  for (uint32_t c : pattern)
    rgba.samples.insert(rgba.samples.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255});
  EXPECT_EQ(Load(Png(rgba)).picture.colors, Load(Png(rgb)).picture.colors);
  EXPECT_EQ(Load(Png(rgb)).picture.colors, pattern);
  // A BMP's alpha that is 0 everywhere was left unused by its writer.
  const test::bmp::Masks masks{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  const test::bmp::Layout unused{.header = 124,
                                 .width = kW,
                                 .height = kH,
                                 .bits = 32,
                                 .compression = 3,
                                 .masks = masks,
                                 .pixels = test::bmp::Rows(kW, kH, 32, [&](int x, int y) {
                                   const uint32_t c = pattern[size_t(y) * kW + x];
                                   return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
                                 })};
  EXPECT_EQ(Load(test::bmp::File(unused)).picture.colors, pattern);
}

}  // namespace
}  // namespace nb::io
