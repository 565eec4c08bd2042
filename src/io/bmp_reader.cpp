#include "io/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "io/picture_limits.h"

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
  bool bitfields = false;  // 16 bits always; 32 bits unless plain B, G, R, X
  Palette palette{};
  Channel red, green, blue, alpha;  // alpha is 0 without a declared mask
};

void DecodeRow(const uint8_t* src, uint32_t* dst, int64_t width, const Format& f) {
  switch (f.bits) {
    case 1:
      for (int64_t x = 0; x < width; ++x) dst[x] = f.palette[src[x >> 3] >> (7 - (x & 7)) & 1];
      break;
    case 4:
      for (int64_t x = 0; x < width; ++x) dst[x] = f.palette[src[x >> 1] >> (x & 1 ? 0 : 4) & 15];
      break;
    case 8:
      for (int64_t x = 0; x < width; ++x) dst[x] = f.palette[src[x]];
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
// the last column and line, as in Qt; a stream that ends early keeps what came before.
void DecodeRle(const uint8_t* p, const uint8_t* end, bool four, const Palette& palette,
               int64_t width, int64_t rows, uint32_t* colors) {
  int64_t x = 0, line = 0;
  uint32_t* row = colors + (rows - 1) * width;
  const auto put = [&](uint32_t index) {
    if (x < width) row[x] = palette[index];
    ++x;
  };
  while (end - p >= 2) {
    const uint32_t count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
      for (uint32_t i = 0; i < count; ++i) put(!four ? value : i & 1 ? value & 15 : value >> 4);
      continue;
    }
    if (value == 0) {  // end of line
      if (++line >= rows) return;
      x = 0;
      row -= width;
      continue;
    }
    if (value == 1) return;  // end of picture
    if (value == 2) {        // delta
      if (end - p < 2) return;
      x = std::min<int64_t>(x + p[0], width - 1);
      line = std::min<int64_t>(line + p[1], rows - 1);
      row = colors + (rows - 1 - line) * width;
      p += 2;
      continue;
    }
    const int64_t bytes = four ? (value + 1) / 2 : value;
    if (end - p < bytes) return;
    for (uint32_t i = 0; i < value; ++i) {
      put(!four ? p[i] : i & 1 ? p[i / 2] & 15 : p[i / 2] >> 4);
    }
    p += bytes;
    if (bytes & 1 && p < end) ++p;  // padding to 16 bits, which the file's last run may lack
  }
}

}  // namespace

std::string DecodeBmp(const uint8_t* data, size_t size, Picture* out, ColourDescription* colour) {
  ColourDescription ignored;
  if (!colour) colour = &ignored;
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return kNotBmp;
  const int64_t fileSize = static_cast<int64_t>(size);
  if (fileSize < 18) return kBroken;
  const uint32_t headerSize = Le32(data + 14);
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
      return kUnsupported;
  }
  if (fileSize < 14 + int64_t{headerSize}) return kBroken;
  const uint8_t* h = data + 14;

  int64_t width, height;
  int bits;
  uint32_t compression = kRgb, colorsUsed = 0;
  if (headerSize == 12) {  // OS/2 1.x
    width = Le16(h + 4);
    height = Le16(h + 6);
    bits = static_cast<int>(Le16(h + 10));
  } else {  // the OS/2 2.x header starts as the Windows one, which is all we read of it
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    bits = static_cast<int>(Le16(h + 14));
    compression = Le32(h + 16);
    colorsUsed = Le32(h + 32);
  }
  if (width <= 0 || height == 0) return kBroken;
  const bool topDown = height < 0;
  const int64_t rows = topDown ? -height : height;
  if (std::string why = SizeRefusal(width, rows); !why.empty()) return why;

  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return kUnsupported;
  }
  const bool rle = compression == kRle8 || compression == kRle4;
  const bool fields = compression == kBitfields || compression == kAlphaBitfields;
  const bool fits = compression == kRgb || (compression == kRle8 && bits == 8) ||
                    (compression == kRle4 && bits == 4) || (fields && (bits == 16 || bits == 32));
  if (!fits || (rle && topDown)) return kUnsupported;

  Format format;
  format.bits = bits;
  int64_t pos = 14 + int64_t{headerSize};
  if (bits == 16 || bits == 32) {
    uint32_t masks[4] = {0x7C00, 0x3E0, 0x1F, 0};
    if (fields) {
      const uint8_t* at = h + 40;
      if (headerSize == 40 || headerSize == 64) {  // the masks follow these headers
        const int64_t n = compression == kAlphaBitfields ? 16 : 12;
        if (pos + n > fileSize) return kBroken;
        at = data + pos;
        pos += n;
      }
      // Only V4 and V5 headers and BI_ALPHABITFIELDS declare an alpha mask.
      const int count =
          headerSize >= 108 || (compression == kAlphaBitfields && headerSize != 52) ? 4 : 3;
      for (int i = 0; i < count; ++i) masks[i] = Le32(at + 4 * i) & (bits == 16 ? 0xFFFF : ~0u);
      if ((masks[0] | masks[1] | masks[2]) == 0) return kBroken;
    }
    format.bitfields = bits == 16 || fields;
    if (!format.red.Set(masks[0]) || !format.green.Set(masks[1]) || !format.blue.Set(masks[2])) {
      return kUnsupported;
    }
    // An alpha mask with gaps or over a colour's bits is no opacity to trust.
    if (masks[3] && !(masks[3] & (masks[0] | masks[1] | masks[2])) && format.alpha.Set(masks[3])) {
      colour->alpha = ColourDescription::Alpha::kUnlessAllZero;
    } else {
      format.alpha = Channel{};
    }
  } else if (bits <= 8) {
    const int64_t count = colorsUsed == 0 || headerSize == 12 ? int64_t{1} << bits : colorsUsed;
    const int64_t entry = headerSize == 12 ? 3 : 4;
    if (count > 256 || pos + count * entry > fileSize) return kBroken;
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* e = data + pos + i * entry;
      format.palette[i] = Color(e[2], e[1], e[0]);
    }
    pos += count * entry;
  }

  // An offset into the headers or the palette is the writer's mistake; Qt then reads the pixels
  // right after them, and so do we.
  const int64_t start = std::max<int64_t>(Le32(data + 10), pos);
  if (start >= fileSize) return kNoData;
  const int64_t stride = (width * bits + 31) / 32 * 4;
  const int64_t lastRow = (width * bits + 7) / 8;  // the file may end before its padding
  if (!rle && start + stride * (rows - 1) + lastRow > fileSize) return kCut;

  DescribeBmpColour(h, headerSize, data, size, colour);
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(rows);
  picture.colors.resize(static_cast<size_t>(width * rows));
  uint32_t* colors = picture.colors.data();
  if (rle) {
    std::fill(picture.colors.begin(), picture.colors.end(), format.palette[0]);
    DecodeRle(data + start, data + size, compression == kRle4, format.palette, width, rows, colors);
  } else {
    for (int64_t y = 0; y < rows; ++y) {
      const int64_t stored = topDown ? y : rows - 1 - y;
      DecodeRow(data + start + stride * stored, colors + y * width, width, format);
    }
  }
  *out = std::move(picture);
  return {};
}

}  // namespace nb::io
