/*
 * Turns packed colour values into PNG bytes held in memory, and writes those bytes to a file for
 * each save. EncodePng fills libpng text records that point into the caller's strings and then
 * hands them to Encode. Encode drives libpng: WriteBytes appends its output to the vector in
 * Context, and on an error libpng jumps back to the setjmp point. When a failure text ends up in
 * Context::reason, it becomes the reason; otherwise a fixed text is used. PngWriter::Write asks
 * its callback for fresh entries, encodes, and writes every byte to the descriptor.
 */
#include "io/png_writer.h"

#include <png.h>

#include <csetjmp>

#include "io/png_errors.h"
#include "output/new_file.h"

namespace nb::io {

namespace {

// Shared by the write callback (as libpng's io pointer) and the error handler (as its error
// pointer); reason stays empty unless a failure text is stored there.
struct Context {
  std::vector<uint8_t>* out = nullptr;
  char reason[200] = {};
};

void WriteBytes(png_structp png, png_bytep from, png_size_t n) {
  auto* c = static_cast<Context*>(png_get_io_ptr(png));
  c->out->insert(c->out->end(), from, from + n);
}

// The bytes go to memory, so libpng's flush request has nothing to do.
void Flush(png_structp) {}

// Everything libpng may jump out of: no C++ object here has a destructor a jump would skip.
bool Encode(Context* c, const uint32_t* colors, int width, int height, std::vector<png_text>* text,
            std::vector<png_bytep>* rows) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, c, png::EscapeOnError<Context>, png::Silent);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero only when libpng jumps back after an error; both structs are destroyed
  // on that path too, and a null info is allowed here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, c, WriteBytes, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (!text->empty()) png_set_text(png, info, text->data(), static_cast<int>(text->size()));
  png_write_info(png, info);
  // libpng is handed rows of four bytes a pixel and keeps three; this transform must be set before
  // png_write_image runs.
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // each colour value's top byte is skipped
  rows->resize(static_cast<size_t>(height));
  // Rows point straight into colors, with no copy: row y starts y x width values in, so with width
  // 3, row 2 starts at value 6.
  for (int y = 0; y < height; ++y) {
    (*rows)[y] =
        reinterpret_cast<png_bytep>(const_cast<uint32_t*>(colors) + static_cast<size_t>(y) * width);
  }
  png_write_image(png, rows->data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::vector<uint8_t>> EncodePng(const uint32_t* colors, int width, int height,
                                       const PngText& text) {
  // Checked before libpng is touched, so libpng never sees a zero-sized picture.
  if (!colors || width < 1 || height < 1) return Status::Fail("保存する画像がありません");
  Context c;
  std::vector<uint8_t> bytes;
  c.out = &bytes;
  // International text entries: the values are UTF-8 (Japanese settings among them).
  std::vector<png_text> entries(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    png_text& e = entries[i];
    // Uncompressed international text: libpng reads these entries' lengths from itxt_length, and
    // text_length stays 0.
    e.compression = PNG_ITXT_COMPRESSION_NONE;
    // The records borrow the strings in text, which outlive Encode because text is a const
    // reference held for the whole call.
    e.key = const_cast<char*>(text[i].first.c_str());
    e.text = const_cast<char*>(text[i].second.c_str());
    e.text_length = 0;
    e.itxt_length = text[i].second.size();
    e.lang = nullptr;
    e.lang_key = nullptr;
  }
  // Lives here, not in Encode, so that no object with a destructor sits in the frame libpng may
  // jump out of.
  std::vector<png_bytep> rows;
  if (!Encode(&c, colors, width, height, &entries, &rows)) {
    return Status::Fail(c.reason[0] ? std::string(c.reason) : "PNG を作れません");
  }
  return bytes;
}

PngWriter::PngWriter(std::function<PngText()> text) : text_(std::move(text)) {}

const std::string& PngWriter::Extension() const {
  static const std::string extension = ".png";
  return extension;
}

Status PngWriter::Write(int fd, const PixelRows& picture) const {
  const Result<std::vector<uint8_t>> bytes =
      EncodePng(picture.colors, picture.width, picture.height, text_ ? text_() : PngText{});
  if (!bytes) return bytes.status();
  return WriteAll(fd, bytes->data(), bytes->size());
}

}  // namespace nb::io
