#pragma once
// Colour profiles made with LittleCMS and JPEGs that carry them, for tests, regression tests
// and benchmarks. libjpeg's default error handling ends the program, as a failure to make a
// test file should.
#include <lcms2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace nb::test {

/// The profile's bytes; closes it.
inline std::vector<uint8_t> SavedProfile(cmsHPROFILE p) {
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  std::vector<uint8_t> bytes(n);
  cmsSaveProfileToMem(p, bytes.data(), &n);
  cmsCloseProfile(p);
  return bytes;
}

inline const cmsCIExyY kD65{0.3127, 0.3290, 1.0};
inline const cmsCIExyYTRIPLE kAdobePrimaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};

/// A matrix-shaper RGB profile kept in memory, as the reader keeps the profiles it builds from a
/// file's numbers: saved, the matrix would be rounded to 16 bits of fraction.
inline cmsHPROFILE BuiltRgb(cmsCIExyY white, cmsCIExyYTRIPLE primaries, double gamma) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return p;
}

/// Adobe RGB (1998) from its published primaries, white and tone curve.
inline std::vector<uint8_t> AdobeRgbProfile() {
  return SavedProfile(BuiltRgb(kD65, kAdobePrimaries, 563.0 / 256));
}

/// A JPEG of `samples` (1 or 3 bytes a pixel, or 4 with `in` JCS_EXT_RGBX or JCS_CMYK; rows top
/// first), with an APP1 segment and an embedded profile when given, stored as `stored` when
/// given (JCS_CMYK or JCS_YCCK for inks) else as libjpeg chooses.
inline std::vector<uint8_t> Jpeg(const std::vector<uint8_t>& samples, int w, int h, int components,
                                 const std::vector<uint8_t>& icc,
                                 const std::vector<uint8_t>& app1 = {}, int quality = 95,
                                 J_COLOR_SPACE in = JCS_UNKNOWN,
                                 J_COLOR_SPACE stored = JCS_UNKNOWN) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = in != JCS_UNKNOWN ? in : components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  if (stored != JCS_UNKNOWN) jpeg_set_colorspace(&c, stored);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  if (!app1.empty()) {
    jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
  }
  if (!icc.empty()) jpeg_write_icc_profile(&c, icc.data(), static_cast<unsigned>(icc.size()));
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(samples.data()) +
                   static_cast<size_t>(c.next_scanline) * w * components;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

/// An EXIF block with the orientation alone.
inline std::vector<uint8_t> ExifWithOrientation(int orientation) {
  return {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,
          0,    0,    0,   8,   0, 1,  // one entry
          0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, static_cast<uint8_t>(orientation),
          0,    0,    0,   0,   0, 0};
}

}  // namespace nb::test
