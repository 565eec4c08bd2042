#include "io/png_text.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>

namespace nb::io {

namespace {

struct Context {
  char reason[200] = {};
};

[[noreturn]] void EscapeOnError(png_structp png, png_const_charp message) {
  auto* c = static_cast<Context*>(png_get_error_ptr(png));
  std::snprintf(c->reason, sizeof c->reason, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void Silent(png_structp, png_const_charp) {}

// Everything libpng may jump out of: the only C++ objects it touches belong to the caller.
bool ReadEntries(std::FILE* file, Context* c, std::vector<png_byte>* row, PngTextEntries* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, c, EscapeOnError, Silent);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Entries may follow the pixels, so the pixels are decoded, one row at a time, and dropped.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row->resize(png_get_rowbytes(png, info));
  const png_uint_32 height = png_get_image_height(png, info);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row->data(), nullptr);
  }
  png_read_end(png, info);  // the same info: its entries are those before and after the pixels
  png_textp text = nullptr;
  const int n = png_get_text(png, info, &text, nullptr);
  for (int i = 0; i < n; ++i) {
    const size_t length = text[i].compression >= PNG_ITXT_COMPRESSION_NONE ? text[i].itxt_length
                                                                           : text[i].text_length;
    out->emplace_back(text[i].key, std::string(text[i].text ? text[i].text : "", length));
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

Result<PngTextEntries> ReadPngText(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return Status::Fail(path.string() + ": " + SystemReason(errno));
  png_byte signature[8] = {};
  const size_t got = std::fread(signature, 1, sizeof signature, file);
  if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    const int err = std::ferror(file) ? errno : 0;  // a folder opens but does not read
    std::fclose(file);
    if (err != 0) return Status::Fail(path.string() + ": " + SystemReason(err));
    return Status::Fail(path.string() + ": not a PNG file");
  }
  std::rewind(file);
  Context c;
  std::vector<png_byte> row;
  PngTextEntries entries;
  const bool ok = ReadEntries(file, &c, &row, &entries);
  std::fclose(file);
  if (!ok) {
    return Status::Fail(path.string() + ": damaged PNG file" +
                        (c.reason[0] ? std::string(" (") + c.reason + ")" : std::string()));
  }
  return entries;
}

}  // namespace nb::io
