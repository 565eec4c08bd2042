#include "io/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

namespace nb::io {

namespace {

constexpr char kNotBmp[] = "BMP ファイルではありません";
constexpr char kBroken[] = "BMP の形式が正しくありません";
constexpr char kUnsupported[] = "対応していない BMP です";
constexpr char kNoData[] = "画像のデータがありません";
constexpr char kCut[] = "画像のデータが途中で終わっています";

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

uint32_t Le16(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8; }
uint32_t Le32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint32_t Color(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// Indices past the file's palette stay black, as in Qt.
using Palette = std::array<uint32_t, 256>;

// One colour channel of a 16- or 32-bit pixel. Channels narrower than 8 bits are stretched so
// that their maximum is 255 (Qt only shifts them, which turns 16-bit white into 248 grey); wider
// ones keep their top 8 bits.
class Channel {
 public:
  // False for a mask with gaps.
  bool Set(uint32_t mask) {
    if (mask == 0) return true;  // the channel is always 0
    shift_ = std::countr_zero(mask);
    const uint32_t m = mask >> shift_;
    if ((m & (m + 1)) != 0) return false;
    int width = std::popcount(m);
    if (width > 8) {
      shift_ += width - 8;
      width = 8;
    }
    max_ = (1u << width) - 1;
    for (uint32_t v = 0; v <= max_; ++v)
      scale_[v] = static_cast<uint8_t>((v * 255 + max_ / 2) / max_);
    return true;
  }
  uint32_t operator()(uint32_t pixel) const { return scale_[pixel >> shift_ & max_]; }

 private:
  int shift_ = 0;
  uint32_t max_ = 0;
  std::array<uint8_t, 256> scale_{};
};

// How the stored pixels turn into colours.
struct Format {
  int bits = 0;
  bool bitfields = false;
  const Palette* palette = nullptr;
  Channel red, green, blue, alpha;  // alpha is 0 without a declared mask
};

void DecodeRow(const uint8_t* src, uint32_t* dst, int64_t width, const Format& f) {
  switch (f.bits) {
    case 1:
      for (int64_t x = 0; x < width; ++x) dst[x] = (*f.palette)[src[x >> 3] >> (7 - (x & 7)) & 1];
      break;
    case 4:
      for (int64_t x = 0; x < width; ++x)
        dst[x] = (*f.palette)[src[x >> 1] >> (x & 1 ? 0 : 4) & 15];
      break;
    case 8:
      for (int64_t x = 0; x < width; ++x) dst[x] = (*f.palette)[src[x]];
      break;
    case 16:
      for (int64_t x = 0; x < width; ++x, src += 2) {
        const uint32_t px = Le16(src);
        dst[x] = Color(f.red(px), f.green(px), f.blue(px)) | f.alpha(px) << 24;
      }
      break;
    case 24:
      for (int64_t x = 0; x < width; ++x, src += 3) dst[x] = Color(src[2], src[1], src[0]);
      break;
    case 32:
      if (f.bitfields) {
        for (int64_t x = 0; x < width; ++x, src += 4) {
          const uint32_t px = Le32(src);
          dst[x] = Color(f.red(px), f.green(px), f.blue(px)) | f.alpha(px) << 24;
        }
      } else {
        for (int64_t x = 0; x < width; ++x, src += 4) dst[x] = Color(src[2], src[1], src[0]);
      }
      break;
  }
}

// RLE lines go into the picture bottom line first over palette entry 0's colour (Qt leaves the
// pixels a stream skips uninitialised). Pixels past the right edge are dropped; a delta stops at
// the last column and line, as in Qt. Returns false when the stream ends before the picture
// does; what came before is kept.
bool DecodeRle(PictureSource& in, bool four, const Palette& palette, int64_t width, int64_t rows,
               uint32_t* colors) {
  int64_t x = 0, line = 0;
  uint32_t* row = colors + (rows - 1) * width;
  const auto put = [&](uint32_t index) {
    if (x < width) row[x] = palette[index];
    ++x;
  };
  uint8_t run[256];
  while (true) {
    const int count = in.Byte();
    const int value = count < 0 ? -1 : in.Byte();
    if (value < 0) return false;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(!four ? value : i & 1 ? value & 15 : value >> 4);
      continue;
    }
    if (value == 0) {  // end of line
      if (++line >= rows) return true;
      x = 0;
      row -= width;
      continue;
    }
    if (value == 1) return true;  // end of picture
    if (value == 2) {             // delta
      const int dx = in.Byte();
      const int dy = dx < 0 ? -1 : in.Byte();
      if (dy < 0) return false;
      x = std::min<int64_t>(x + dx, width - 1);
      line = std::min<int64_t>(line + dy, rows - 1);
      row = colors + (rows - 1 - line) * width;
      continue;
    }
    const size_t bytes = four ? (value + 1) / 2 : value;
    if (in.Read(run, bytes) != bytes) return false;
    for (int i = 0; i < value; ++i) put(!four ? run[i] : i & 1 ? run[i / 2] & 15 : run[i / 2] >> 4);
    if (bytes & 1) in.Byte();  // padding to 16 bits, which the file's last run may lack
  }
}

Format FormatOf(const BmpFormat& b) {
  Format f;
  f.bits = b.bits;
  f.bitfields = b.bitfields;
  f.palette = &b.palette;
  f.red.Set(b.masks[0]);
  f.green.Set(b.masks[1]);
  f.blue.Set(b.masks[2]);
  f.alpha.Set(b.masks[3]);
  return f;
}

}  // namespace

Result<BmpFormat> ReadBmpHeader(PictureSource& in) {
  uint8_t head[14 + 124] = {};
  const size_t got = in.Read(head, 18);
  if (got < 2 || head[0] != 'B' || head[1] != 'M') return Status::Fail(kNotBmp);
  if (got < 18) return Status::Fail(kBroken);
  const uint32_t headerSize = Le32(head + 14);
  switch (headerSize) {
    case 12:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      break;
    default:
      return Status::Fail(kUnsupported);
  }
  if (in.Read(head + 18, headerSize - 4) != headerSize - 4) return Status::Fail(kBroken);
  const uint8_t* h = head + 14;

  BmpFormat f;
  int64_t width, height;
  uint32_t colorsUsed = 0;
  if (headerSize == 12) {  // OS/2 1.x
    width = Le16(h + 4);
    height = Le16(h + 6);
    f.bits = static_cast<int>(Le16(h + 10));
  } else {  // the OS/2 2.x header starts as the Windows one, which is all we read of it
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    f.bits = static_cast<int>(Le16(h + 14));
    f.compression = Le32(h + 16);
    colorsUsed = Le32(h + 32);
  }
  if (width <= 0 || height == 0) return Status::Fail(kBroken);
  f.width = width;
  f.topDown = height < 0;
  f.rows = f.topDown ? -height : height;
  if (std::string why = SizeRefusal(width, f.rows); !why.empty()) return Status::Fail(why);
  DescribeBmpColour(h, headerSize, head, 14 + headerSize, &f.colour);
  // An embedded profile lies beyond the headers, most often after the pixels: its place is
  // kept, and it is read when the file gets there.
  if (headerSize >= 124 && Le32(h + 56) == 0x4D424544 && Le32(h + 116) <= kProfileLimitBytes &&
      f.colour.icc.empty()) {
    f.colour.problem.clear();
    f.profileAt = 14 + uint64_t{Le32(h + 112)};
    f.profileSize = Le32(h + 116);
  }

  const int bits = f.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return Status::Fail(kUnsupported);
  }
  const bool rle = f.compression == kRle8 || f.compression == kRle4;
  const bool fields = f.compression == kBitfields || f.compression == kAlphaBitfields;
  const bool fits = f.compression == kRgb || (f.compression == kRle8 && bits == 8) ||
                    (f.compression == kRle4 && bits == 4) || (fields && (bits == 16 || bits == 32));
  if (!fits || (rle && f.topDown)) return Status::Fail(kUnsupported);

  int64_t pos = 14 + int64_t{headerSize};
  if (bits == 16 || bits == 32) {
    f.masks = {0x7C00, 0x3E0, 0x1F, 0};
    if (fields) {
      const uint8_t* at = h + 40;
      uint8_t after[16];
      if (headerSize == 40 || headerSize == 64) {  // the masks follow these headers
        const size_t n = f.compression == kAlphaBitfields ? 16 : 12;
        if (in.Read(after, n) != n) return Status::Fail(kBroken);
        at = after;
        pos += static_cast<int64_t>(n);
      }
      // Only V4 and V5 headers and BI_ALPHABITFIELDS declare an alpha mask.
      const int count =
          headerSize >= 108 || (f.compression == kAlphaBitfields && headerSize != 52) ? 4 : 3;
      for (int i = 0; i < count; ++i) f.masks[i] = Le32(at + 4 * i) & (bits == 16 ? 0xFFFF : ~0u);
      if ((f.masks[0] | f.masks[1] | f.masks[2]) == 0) return Status::Fail(kBroken);
    }
    f.bitfields = bits == 16 || fields;
    Channel check;
    for (int i = 0; i < 3; ++i) {
      if (!check.Set(f.masks[i])) return Status::Fail(kUnsupported);
    }
    // An alpha mask with gaps or over a colour's bits is no opacity to trust.
    if (f.masks[3] && !(f.masks[3] & (f.masks[0] | f.masks[1] | f.masks[2])) &&
        check.Set(f.masks[3])) {
      f.colour.alpha = ColourDescription::Alpha::kUnlessAllZero;
    } else {
      f.masks[3] = 0;
    }
  } else if (bits <= 8) {
    const int64_t count = colorsUsed == 0 || headerSize == 12 ? int64_t{1} << bits : colorsUsed;
    const size_t entry = headerSize == 12 ? 3 : 4;
    if (count > 256) return Status::Fail(kBroken);
    uint8_t table[256 * 4];
    const size_t bytes = static_cast<size_t>(count) * entry;
    if (in.Read(table, bytes) != bytes) return Status::Fail(kBroken);
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* e = table + i * entry;
      f.palette[i] = Color(e[2], e[1], e[0]);
    }
    pos += static_cast<int64_t>(bytes);
  }

  // An offset into the headers or the palette is the writer's mistake; Qt then reads the pixels
  // right after them, and so do we.
  const int64_t start = std::max<int64_t>(Le32(head + 10), pos);
  uint64_t gap = static_cast<uint64_t>(start - pos);
  if (f.profileSize > 0 && f.profileAt < static_cast<uint64_t>(start)) {
    // Before the pixels: read on the way to them, when it does not overlap what came before.
    const uint64_t ahead = f.profileAt - static_cast<uint64_t>(pos);
    if (f.profileAt < static_cast<uint64_t>(pos) || f.profileSize > gap - ahead) {
      f.colour.problem = "プロファイルの場所がありません";
    } else if (in.Skip(ahead) == ahead) {
      f.colour.icc.resize(f.profileSize);
      const size_t got = in.Read(f.colour.icc.data(), f.profileSize);
      gap -= ahead + got;
      if (got != f.profileSize) {
        f.colour.icc.clear();
        f.colour.problem = "途中で終わっています";
      }
    } else {
      gap -= ahead;  // the file ends in the gap: no pixels either
    }
    f.profileSize = 0;
  }
  if (in.Skip(gap) != gap || in.Peek(1).empty()) return Status::Fail(kNoData);
  return f;
}

// Reads a profile that lies after the pixels, by passing over the bytes up to it.
void ReadTrailingProfile(PictureSource& in, const BmpFormat& b, bool cut,
                         ColourDescription* colour) {
  if (b.profileSize == 0) return;
  const uint64_t here = in.Position();
  if (cut || b.profileAt < here || in.Skip(b.profileAt - here) != b.profileAt - here) {
    colour->problem = "途中で終わっています";
    return;
  }
  colour->icc.resize(b.profileSize);
  if (in.Read(colour->icc.data(), b.profileSize) != b.profileSize) {
    colour->icc.clear();
    colour->problem = "途中で終わっています";
  }
}

Result<Decoded> DecodeBmpPixels(PictureSource& in, const BmpFormat& b, ColourDescription* colour) {
  ColourDescription ignored;
  if (!colour) colour = &ignored;
  *colour = b.colour;
  UprightPicture out;
  if (Status s = out.Allocate(static_cast<int>(b.width), static_cast<int>(b.rows)); !s.ok()) {
    return s;
  }
  Decoded decoded;
  const auto cut = [&in, &decoded] {
    decoded.partial = in.error().ok() ? std::string(kCut) : in.error().reason();
  };
  if (b.compression == kRle8 || b.compression == kRle4) {
    out.FillAll(b.palette[0]);
    if (!DecodeRle(in, b.compression == kRle4, b.palette, b.width, b.rows, out.Stored())) cut();
    for (int64_t y = 0; y < b.rows; ++y) out.Finish(static_cast<int>(y));
    decoded.picture = out.Take();
    ReadTrailingProfile(in, b, !decoded.partial.empty(), colour);
    return decoded;
  }
  const Format format = FormatOf(b);
  const int64_t stride = (b.width * b.bits + 31) / 32 * 4;
  const size_t pixelBytes = static_cast<size_t>((b.width * b.bits + 7) / 8);
  std::vector<uint8_t> row;
  try {
    row.resize(pixelBytes);
  } catch (const std::bad_alloc&) {
    return Status::Fail("メモリが足りません");
  }
  for (int64_t stored = 0; stored < b.rows; ++stored) {
    const int y = static_cast<int>(b.topDown ? stored : b.rows - 1 - stored);
    const size_t got = in.Read(row.data(), pixelBytes);
    if (got < pixelBytes) {
      // The whole pixels of a cut row, the rest black.
      const int64_t whole = static_cast<int64_t>(got) * 8 / b.bits;
      uint32_t* place = out.Row(y);
      DecodeRow(row.data(), place, whole, format);
      std::fill(place + whole, place + b.width, 0u);
      if (whole > 0) out.Finish(y);
      cut();
      break;
    }
    DecodeRow(row.data(), out.Row(y), b.width, format);
    out.Finish(y);
    // The padding, which the file's last row may lack.
    if (stored + 1 < b.rows) in.Skip(static_cast<uint64_t>(stride) - pixelBytes);
  }
  decoded.picture = out.Take();
  ReadTrailingProfile(in, b, !decoded.partial.empty(), colour);
  return decoded;
}

Result<Decoded> DecodeBmp(PictureSource& in, ColourDescription* colour) {
  Result<BmpFormat> f = ReadBmpHeader(in);
  if (!f.ok()) return f.status();
  return DecodeBmpPixels(in, *f, colour);
}

Result<PictureInfo> ReadBmpInfo(PictureSource& in) {
  Result<BmpFormat> f = ReadBmpHeader(in);
  if (!f.ok()) return f.status();
  PictureInfo info;
  info.format = PictureFormat::kBmp;
  info.width = f->width;
  info.height = f->rows;
  info.decodeBytes = 4 * f->width * f->rows + (f->width * f->bits + 7) / 8;
  return info;
}

}  // namespace nb::io
