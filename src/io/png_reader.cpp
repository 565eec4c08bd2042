#include "io/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include "io/png_errors.h"

namespace nb::io {

namespace {

constexpr char kCut[] = "ファイルが途中で終わっています";

struct Context {
  char reason[200] = {};
  char profileWarning[200] = {};  // why libpng dropped the iCCP chunk
};

Context* ContextOf(png_structp png) { return static_cast<Context*>(png_get_error_ptr(png)); }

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

// Everything that lives across libpng's jumps: no C++ object in a frame that it leaves.
struct Decoder {
  Context c;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_uint_32 width = 0, height = 0;
  UprightPicture* out = nullptr;  // null: the header alone
  ColourDescription* colour = nullptr;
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
  DescribeColour(png, info, j->c, j->colour);
  // Everything to 8-bit R, G, B and a zero byte or the opacity: our colour values in memory
  // order.
  const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) ||
                     png_get_valid(png, info, PNG_INFO_tRNS);
  if (alpha) j->colour->alpha = ColourDescription::Alpha::kStraight;
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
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
  j->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &j->c, png::EscapeOnError<Context>,
                                  KeepProfileWarning);
  if (!j->png) return false;
  j->info = png_create_info_struct(j->png);
  if (!j->info) return false;
  if (setjmp(png_jmpbuf(j->png))) return false;
  // Text is never shown, and libpng would decompress and keep every entry: a small file can
  // hold gigabytes of it. Skipped, text chunks cost no more than their bytes in the file.
  static constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
  png_set_keep_unknown_chunks(j->png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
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

}  // namespace

// The size the header declares, checked before libpng reads on: it would otherwise read up
// to the image data first, and refuse sides above its own limit with a vaguer reason.
static Status DeclaredSizeFits(PictureSource& in) {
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

Result<Decoded> DecodePng(PictureSource& in, ColourDescription* colour) {
  if (Status s = DeclaredSizeFits(in); !s.ok()) return s;
  ColourDescription ignored;
  Decoder j;
  UprightPicture out;
  j.out = &out;
  j.colour = colour ? colour : &ignored;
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

}  // namespace nb::io
