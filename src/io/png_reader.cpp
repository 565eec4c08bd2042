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
};

Context* ContextOf(png_structp png) { return static_cast<Context*>(png_get_error_ptr(png)); }

[[noreturn]] void EscapeOnError(png_structp png, png_const_charp message) {
  Context* c = ContextOf(png);
  std::snprintf(c->reason, sizeof c->reason, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void Silent(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep to, png_size_t n) {
  auto* c = static_cast<Context*>(png_get_io_ptr(png));
  if (n > c->size - c->at) png_error(png, "ファイルが途中で終わっています");
  std::memcpy(to, c->data + c->at, n);
  c->at += n;
}

// Everything libpng may jump out of: no C++ object here has a destructor a jump would skip.
bool Decode(Context* c, Pixels* pixels, std::vector<png_bytep>* rows, int* width, int* height,
            std::string* refusal) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, c, EscapeOnError, Silent);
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
  // Everything to 8-bit R, G, B and a zero byte: our colour values in memory order.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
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

std::string DecodePng(const uint8_t* data, size_t size, Picture* out) {
  Context c;
  c.data = data;
  c.size = size;
  Pixels pixels;
  std::vector<png_bytep> rows;
  int width = 0, height = 0;
  std::string refusal;
  if (!Decode(&c, &pixels, &rows, &width, &height, &refusal)) {
    if (!refusal.empty()) return refusal;
    return c.reason[0] ? std::string(c.reason) : "PNG として読めません";
  }
  out->width = width;
  out->height = height;
  out->colors = std::move(pixels);
  return {};
}

}  // namespace nb::io
