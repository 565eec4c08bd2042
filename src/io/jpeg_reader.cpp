#include "io/jpeg_reader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <utility>
#include <vector>

#include "io/picture_limits.h"
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace nb::io {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
  char reason[JMSG_LENGTH_MAX];
};

[[noreturn]] void EscapeOnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->reason);
  std::longjmp(err->escape, 1);
}

// Warnings (damaged coded data) are not errors and must not reach the terminal.
void Silent(j_common_ptr) {}

uint32_t Read16(const uint8_t* p, bool big) {
  return big ? (uint32_t{p[0]} << 8 | p[1]) : (uint32_t{p[1]} << 8 | p[0]);
}
uint32_t Read32(const uint8_t* p, bool big) {
  return big ? (Read16(p, true) << 16 | Read16(p + 2, true))
             : (Read16(p + 2, false) << 16 | Read16(p, false));
}

// Everything that libjpeg may jump out of lives here, with no C++ object whose destructor a jump
// would skip: the caller owns the pixels.
bool Decode(const uint8_t* data, size_t size, ErrorManager* err, int* orientation, Pixels* pixels,
            int* width, int* height, std::string* refusal, ColourDescription* colour) {
  jpeg_decompress_struct d;
  d.err = jpeg_std_error(&err->base);
  err->base.error_exit = EscapeOnError;
  err->base.output_message = Silent;
  if (setjmp(err->escape)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&d, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&d, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&d, TRUE);
  bool iccMarker = false;
  for (jpeg_saved_marker_ptr m = d.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) {
      const int o = ExifOrientation(m->data, m->data_length);
      if (o != 1) *orientation = o;
      if (ExifSaysAdobeRgb(m->data, m->data_length)) colour->exifAdobeRgb = true;
    }
    iccMarker = iccMarker || (m->marker == JPEG_APP0 + 2 && m->data_length >= 12 &&
                              std::equal(m->data, m->data + 12, "ICC_PROFILE"));
  }
  JOCTET* icc = nullptr;
  unsigned int iccSize = 0;
  if (jpeg_read_icc_profile(&d, &icc, &iccSize)) {
    colour->icc.assign(icc, icc + iccSize);
    std::free(icc);
  } else if (iccMarker) {
    colour->problem = "プロファイルの分割が壊れています";
  }
  *refusal = SizeRefusal(d.image_width, d.image_height);
  if (!refusal->empty()) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  const bool cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
  // Inks that came with a profile go to it as stored.
  const bool inks = cmyk && (!colour->icc.empty() || !colour->problem.empty());
  if (inks) colour->pixels = ColourDescription::Pixels::kCmyk;
  if (d.jpeg_color_space == JCS_GRAYSCALE) colour->pixels = ColourDescription::Pixels::kGrey;
  d.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  jpeg_start_decompress(&d);
  *width = static_cast<int>(d.output_width);
  *height = static_cast<int>(d.output_height);
  pixels->resize(static_cast<size_t>(*width) * *height);
  while (d.output_scanline < d.output_height) {
    uint32_t* row = pixels->data() + static_cast<size_t>(d.output_scanline) * *width;
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
    if (jpeg_read_scanlines(&d, rows, 1) != 1) {
      std::fill(row, pixels->data() + pixels->size(), 0u);  // never left unwritten
      break;
    }
    // Bytes R, G, B, X (or C, M, Y, K) in memory order; two loops so the plain one vectorises.
    const int w = *width;  // a local: row stores could otherwise change *width
    if (inks) continue;
    if (cmyk) {
      // Photoshop's CMYK JPEGs, the usual kind, store the inks inverted.
      for (int x = 0; x < w; ++x) row[x] = FourInkColour(row[x]);
    } else {
      for (int x = 0; x < w; ++x) row[x] &= 0xFFFFFF;
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

}  // namespace

int ExifOrientation(const uint8_t* p, size_t size) {
  static constexpr uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (size < 6 + 8 || !std::equal(kExif, kExif + 6, p)) return 1;
  const uint8_t* tiff = p + 6;
  const size_t n = size - 6;
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big = true;
  } else {
    return 1;
  }
  if (Read16(tiff + 2, big) != 42) return 1;
  const uint32_t ifd = Read32(tiff + 4, big);
  if (ifd > n || n - ifd < 2) return 1;
  const uint32_t entries = Read16(tiff + ifd, big);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t at = size_t{ifd} + 2 + size_t{i} * 12;
    if (at + 12 > n) return 1;
    const uint8_t* e = tiff + at;
    if (Read16(e, big) != 0x0112) continue;
    // A SHORT, held in the first two bytes of the value field.
    const uint32_t value = Read16(e + 2, big) == 3 ? Read16(e + 8, big) : 0;
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

void Orient(Picture* picture, int orientation) {
  if (orientation <= 1 || orientation > 8) return;
  const int w = picture->width, h = picture->height;
  const bool swap = orientation >= 5;
  const int ow = swap ? h : w, oh = swap ? w : h;
  Pixels out(static_cast<size_t>(ow) * oh);
  const uint32_t* src = picture->colors.data();
  for (int oy = 0; oy < oh; ++oy) {
    uint32_t* row = out.data() + static_cast<size_t>(oy) * ow;
    for (int ox = 0; ox < ow; ++ox) {
      int sx, sy;
      switch (orientation) {
        case 2:  // mirrored
          sx = w - 1 - ox;
          sy = oy;
          break;
        case 3:  // upside down
          sx = w - 1 - ox;
          sy = h - 1 - oy;
          break;
        case 4:  // mirrored upside down
          sx = ox;
          sy = h - 1 - oy;
          break;
        case 5:  // mirrored, turned left
          sx = oy;
          sy = ox;
          break;
        case 6:  // turned left: turn right
          sx = oy;
          sy = h - 1 - ox;
          break;
        case 7:  // mirrored, turned right
          sx = w - 1 - oy;
          sy = h - 1 - ox;
          break;
        default:  // 8: turned right: turn left
          sx = w - 1 - oy;
          sy = ox;
          break;
      }
      row[ox] = src[static_cast<size_t>(sy) * w + sx];
    }
  }
  picture->width = ow;
  picture->height = oh;
  picture->colors = std::move(out);
}

std::string DecodeJpeg(const uint8_t* data, size_t size, Picture* out, ColourDescription* colour) {
  ColourDescription ignored;
  if (!colour) colour = &ignored;
  ErrorManager err{};
  int orientation = 1;
  Pixels pixels;
  int width = 0, height = 0;
  std::string refusal;
  if (!Decode(data, size, &err, &orientation, &pixels, &width, &height, &refusal, colour)) {
    if (!refusal.empty()) return refusal;
    return err.reason[0] ? std::string(err.reason) : "JPEG として読めません";
  }
  Picture p;
  p.width = width;
  p.height = height;
  p.colors = std::move(pixels);
  Orient(&p, orientation);
  *out = std::move(p);
  return {};
}

}  // namespace nb::io
