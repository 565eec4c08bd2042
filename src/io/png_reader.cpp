#include "io/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include "io/picture_limits.h"

namespace nb::io {

namespace {

struct Context {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  char reason[200] = {};
  char profileWarning[200] = {};  // why libpng dropped the iCCP chunk
};

Context* ContextOf(png_structp png) { return static_cast<Context*>(png_get_error_ptr(png)); }

[[noreturn]] void EscapeOnError(png_structp png, png_const_charp message) {
  Context* c = ContextOf(png);
  std::snprintf(c->reason, sizeof c->reason, "%s", message ? message : "");
  png_longjmp(png, 1);
}

// Warnings are no errors; the one that drops a damaged profile must reach the user.
void KeepProfileWarning(png_structp png, png_const_charp message) {
  Context* c = ContextOf(png);
  if (message && std::strncmp(message, "iCCP", 4) == 0 && !c->profileWarning[0]) {
    std::snprintf(c->profileWarning, sizeof c->profileWarning, "%s", message);
  }
}

// What the file says its colours mean: a profile first, then sRGB, then gamma with primaries.
void DescribeColour(png_structp png, png_infop info, const Context& c, ColourDescription* colour) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile) {
    colour->icc.assign(profile, profile + length);
  } else if (c.profileWarning[0]) {
    colour->problem = c.profileWarning;
  } else if (png_get_valid(png, info, PNG_INFO_sRGB)) {
    colour->srgb = true;
  } else if (png_get_valid(png, info, PNG_INFO_gAMA) && png_get_valid(png, info, PNG_INFO_cHRM)) {
    ColourDescription::Chromaticities ch{};
    png_get_gAMA(png, info, &ch.gamma);
    png_get_cHRM(png, info, &ch.white[0], &ch.white[1], &ch.red[0], &ch.red[1], &ch.green[0],
                 &ch.green[1], &ch.blue[0], &ch.blue[1]);
    colour->chromaticities = ch;
  }
  if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR)) {
    colour->pixels = ColourDescription::Pixels::kGrey;
  }
}

void ReadBytes(png_structp png, png_bytep to, png_size_t n) {
  auto* c = static_cast<Context*>(png_get_io_ptr(png));
  if (n > c->size - c->at) png_error(png, "ファイルが途中で終わっています");
  std::memcpy(to, c->data + c->at, n);
  c->at += n;
}

// Everything libpng may jump out of: no C++ object here has a destructor a jump would skip.
bool Decode(Context* c, Pixels* pixels, std::vector<png_bytep>* rows, int* width, int* height,
            std::string* refusal, ColourDescription* colour) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, c, EscapeOnError, KeepProfileWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, c, ReadBytes);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  *refusal = SizeRefusal(w, h);
  if (!refusal->empty()) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  DescribeColour(png, info, *c, colour);
  // Everything to 8-bit R, G, B and a zero byte or the opacity: our colour values in memory
  // order.
  const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) ||
                     png_get_valid(png, info, PNG_INFO_tRNS);
  if (alpha) colour->alpha = ColourDescription::Alpha::kStraight;
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  pixels->resize(size_t{w} * h);
  rows->resize(h);
  for (png_uint_32 y = 0; y < h; ++y) {
    (*rows)[y] = reinterpret_cast<png_bytep>(pixels->data() + size_t{y} * w);
  }
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::string DecodePng(const uint8_t* data, size_t size, Picture* out, ColourDescription* colour) {
  ColourDescription ignored;
  if (!colour) colour = &ignored;
  Context c;
  c.data = data;
  c.size = size;
  Pixels pixels;
  std::vector<png_bytep> rows;
  int width = 0, height = 0;
  std::string refusal;
  if (!Decode(&c, &pixels, &rows, &width, &height, &refusal, colour)) {
    if (!refusal.empty()) return refusal;
    return c.reason[0] ? std::string(c.reason) : "PNG として読めません";
  }
  out->width = width;
  out->height = height;
  out->colors = std::move(pixels);
  return {};
}

}  // namespace nb::io
