#pragma once
// Four-ink JPEGs, which Qt does not write, for tests and fuzz seeds: libjpeg marks them Adobe
// and stores the inks as given (print workflows give them inverted), as they are (CMYK) or
// transformed (YCCK). libjpeg's default error handling ends the program, as a failure to make
// a test file should.
#include <jpeglib.h>

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace nb::test {

/// `inks` holds C, M, Y, K for each pixel, rows top first; `icc`, when given, is embedded.
inline QByteArray FourInkJpeg(const std::vector<uint8_t>& inks, int w, int h,
                              J_COLOR_SPACE stored = JCS_CMYK, int quality = 100,
                              const std::vector<uint8_t>& icc = {}) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, stored);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  if (!icc.empty()) {
    jpeg_write_icc_profile(&c, icc.data(), static_cast<unsigned int>(icc.size()));
  }
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(inks.data()) + static_cast<size_t>(c.next_scanline) * w * 4;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
  std::free(out);
  return bytes;
}

}  // namespace nb::test
