#include "io/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

namespace nb::io {

namespace {

constexpr char kCut[] = "ファイルが途中で終わっています";

struct Context {
  std::vector<uint8_t>* out = nullptr;
  char reason[200] = {};
};

Context* ContextOf(png_structp png) { return static_cast<Context*>(png_get_error_ptr(png)); }

[[noreturn]] void EscapeOnError(png_structp png, png_const_charp message) {
  Context* c = ContextOf(png);
  std::snprintf(c->reason, sizeof c->reason, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void Silent(png_structp, png_const_charp) {}

void WriteBytes(png_structp png, png_bytep from, png_size_t n) {
  auto* c = static_cast<Context*>(png_get_io_ptr(png));
  c->out->insert(c->out->end(), from, from + n);
}

void Flush(png_structp) {}

// Everything that lives across libpng's jumps: no C++ object in a frame that it leaves.
struct Decoder {
  Context c;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_uint_32 width = 0, height = 0;
  UprightPicture* out = nullptr;  // null: the header alone
  int passes = 1;
  bool started = false;      // the picture is allocated and rows may come
  bool ended = false;        // the end of the file was read
  png_uint_32 rowsDone = 0;  // rows read whole, when not interlaced

  Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() {
    if (png) png_destroy_read_struct(&png, &info, nullptr);
  }
};

Decoder* DecoderOf(png_structp png) { return static_cast<Decoder*>(png_get_progressive_ptr(png)); }

// The header is in: refuse a picture too large, else set the conversions to our colour values
// and make room for it.
void OnInfo(png_structp png, png_infop info) {
  Decoder* j = DecoderOf(png);
  j->width = png_get_image_width(png, info);
  j->height = png_get_image_height(png, info);
  bool refused = false;
  {
    const std::string why = SizeRefusal(j->width, j->height);
    std::snprintf(j->c.reason, sizeof j->c.reason, "%s", why.c_str());
    refused = !why.empty();
  }
  if (refused || !j->out) png_error(png, refused ? j->c.reason : nullptr);
  // Everything to 8-bit R, G, B and a zero byte: our colour values in memory order.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  j->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  {
    const Status s = j->out->Allocate(static_cast<int>(j->width), static_cast<int>(j->height));
    std::snprintf(j->c.reason, sizeof j->c.reason, "%s", s.reason().c_str());
    refused = !s.ok();
  }
  if (refused) png_error(png, j->c.reason);
  if (j->passes > 1) j->out->FillAll(0);  // a cut pass leaves gaps
  j->started = true;
}

// Each pass of an interlaced picture adds its pixels to rows that the earlier ones began.
void OnRow(png_structp png, png_bytep row, png_uint_32 y, int) {
  Decoder* j = DecoderOf(png);
  if (!row || y >= j->height) return;
  png_progressive_combine_row(png, reinterpret_cast<png_bytep>(j->out->Row(static_cast<int>(y))),
                              row);
  if (j->passes == 1) {
    j->out->Finish(static_cast<int>(y));
    j->rowsDone = y + 1;
  }
}

void OnEnd(png_structp png, png_infop) { DecoderOf(png)->ended = true; }

// Hands the file to libpng as it is read, so that a file cut short keeps the rows before the
// cut. False when libpng gave up (its reason in c.reason).
bool Feed(Decoder* j, PictureSource* in) {
  j->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &j->c, EscapeOnError, Silent);
  if (!j->png) return false;
  j->info = png_create_info_struct(j->png);
  if (!j->info) return false;
  if (setjmp(png_jmpbuf(j->png))) return false;
  png_set_progressive_read_fn(j->png, j, OnInfo, OnRow, OnEnd);
  while (!j->ended) {
    const std::span<const uint8_t> have = in->Fill();
    if (have.empty()) return true;
    png_process_data(j->png, j->info, const_cast<png_bytep>(have.data()), have.size());
    in->Consume(have.size());
  }
  return true;
}

Status Refused(const Decoder& j) {
  return Status::Fail(j.c.reason[0] ? std::string(j.c.reason) : "PNG として読めません");
}

// The reason a read stopped early: the file's end, or the system's reason for a failed read.
std::string EndReason(const PictureSource& in) {
  return in.error().ok() ? std::string(kCut) : in.error().reason();
}

bool Encode(Context* c, const uint32_t* colors, int width, int height, std::vector<png_text>* text,
            std::vector<png_bytep>* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, c, EscapeOnError, Silent);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, c, WriteBytes, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!text->empty()) png_set_text(png, info, text->data(), static_cast<int>(text->size()));
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // each colour value's top byte is skipped
  rows->resize(static_cast<size_t>(height));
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

// The size the header declares, checked before libpng reads on: it would otherwise read up
// to the image data first, and refuse sides above its own limit with a vaguer reason.
Status DeclaredSizeFits(PictureSource& in) {
  const std::span<const uint8_t> head = in.Peek(24);
  if (head.size() < 24 || std::memcmp(head.data() + 12, "IHDR", 4) != 0) return {};
  const auto side = [&head](size_t at) {
    return int64_t{head[at]} << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
  };
  if (std::string why = SizeRefusal(side(16), side(20)); !why.empty()) return Status::Fail(why);
  return {};
}

Result<PictureInfo> ReadPngInfo(PictureSource& in) {
  if (Status s = DeclaredSizeFits(in); !s.ok()) return s;
  Decoder j;
  if (!Feed(&j, &in) && j.width == 0) return Refused(j);
  if (j.width == 0) return Status::Fail(EndReason(in));
  if (std::string why = SizeRefusal(j.width, j.height); !why.empty()) return Status::Fail(why);
  PictureInfo info;
  info.format = PictureFormat::kPng;
  info.width = j.width;
  info.height = j.height;
  // The picture and libpng's rows of up to 8 bytes a pixel.
  info.decodeBytes = 4 * info.width * info.height + 24 * info.width;
  return info;
}

Result<Decoded> DecodePng(PictureSource& in) {
  if (Status s = DeclaredSizeFits(in); !s.ok()) return s;
  Decoder j;
  UprightPicture out;
  j.out = &out;
  const bool fed = Feed(&j, &in);
  if (!j.started) return fed ? Status::Fail(EndReason(in)) : Refused(j);
  Decoded decoded;
  if (!fed) {
    decoded.partial = j.c.reason[0] ? j.c.reason : "PNG として読めません";
  } else if (j.passes == 1 ? j.rowsDone < j.height : !j.ended) {
    decoded.partial = EndReason(in);
  }
  if (j.passes > 1) {
    for (png_uint_32 y = 0; y < j.height; ++y) out.Finish(static_cast<int>(y));
  }
  decoded.picture = out.Take();
  return decoded;
}

std::string EncodePng(const uint32_t* colors, int width, int height, const PngText& text,
                      std::vector<uint8_t>* out) {
  Context c;
  std::vector<uint8_t> bytes;
  c.out = &bytes;
  // International text entries: the values are UTF-8 (Japanese settings among them).
  std::vector<png_text> entries(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    png_text& e = entries[i];
    e.compression = PNG_ITXT_COMPRESSION_NONE;
    e.key = const_cast<char*>(text[i].first.c_str());
    e.text = const_cast<char*>(text[i].second.c_str());
    e.text_length = 0;
    e.itxt_length = text[i].second.size();
    e.lang = nullptr;
    e.lang_key = nullptr;
  }
  std::vector<png_bytep> rows;
  if (!Encode(&c, colors, width, height, &entries, &rows)) {
    return c.reason[0] ? std::string(c.reason) : "PNG を作れません";
  }
  *out = std::move(bytes);
  return {};
}

}  // namespace nb::io
