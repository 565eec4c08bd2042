#include "io/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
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

// The headers' sizes: the file header, then one of the information headers.
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kOs2v1Bytes = 12;  // OS/2 1.x: 16-bit sizes
constexpr uint32_t kInfoBytes = 40;   // Windows
constexpr uint32_t kOs2v2Bytes = 64;  // OS/2 2.x: starts as the Windows one
constexpr uint32_t kV4Bytes = 108;    // with a colour space
constexpr uint32_t kV5Bytes = 124;    // with an embedded or linked profile

// The V4 and V5 headers' colour spaces.
enum : uint32_t {
  kCalibratedRgb = 0,
  kSrgb = 0x73524742,     // 'sRGB'
  kWindows = 0x57696E20,  // 'Win ': the system's, which is sRGB
  kLinked = 0x4C494E4B,   // 'LINK'
  kEmbedded = 0x4D424544  // 'MBED'
};

// The information header's fields, each read once where it is stored. Fields a header of its
// size lacks are 0.
struct Info {
  int64_t width = 0, height = 0;  // height < 0: the top row is stored first
  int bits = 0;
  uint32_t compression = kRgb;
  uint32_t coloursUsed = 0;         // of the palette; 0: as many as the bits tell apart
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha, in headers of 52 bytes and more
  uint32_t colourSpace = kCalibratedRgb;  // V4 and V5 from here on
  std::array<uint32_t, 9> endpoints{};    // CIE XYZ of red, green and blue, 2.30 fixed point
  std::array<uint32_t, 3> gammas{};       // of red, green and blue, 16.16 fixed point
  uint32_t profileOffset = 0;             // V5: from the information header's start
  uint32_t profileSize = 0;
};

// `at` holds `size` bytes of the header, zeros after them up to kV5Bytes.
Info ReadInfo(const uint8_t* at, uint32_t size) {
  Info i;
  if (size == kOs2v1Bytes) {
    i.width = Le16(at + 4);
    i.height = Le16(at + 6);
    i.bits = static_cast<int>(Le16(at + 10));
    return i;
  }
  // The OS/2 2.x header starts as the Windows one, which is all we read of it.
  i.width = static_cast<int32_t>(Le32(at + 4));
  i.height = static_cast<int32_t>(Le32(at + 8));
  i.bits = static_cast<int>(Le16(at + 14));
  i.compression = Le32(at + 16);
  i.coloursUsed = Le32(at + 32);
  if (size == kInfoBytes || size == kOs2v2Bytes) return i;
  for (size_t k = 0; k < i.masks.size(); ++k) i.masks[k] = Le32(at + 40 + 4 * k);
  i.colourSpace = Le32(at + 56);
  for (size_t k = 0; k < i.endpoints.size(); ++k) i.endpoints[k] = Le32(at + 60 + 4 * k);
  for (size_t k = 0; k < i.gammas.size(); ++k) i.gammas[k] = Le32(at + 96 + 4 * k);
  i.profileOffset = Le32(at + 112);
  i.profileSize = Le32(at + 116);
  return i;
}

// What a V4 or V5 header says of the colours; `file` holds the first `fileSize` bytes of the
// file, where an embedded profile may already lie.
void DescribeColour(const Info& info, const uint8_t* file, size_t fileSize,
                    ColourDescription* out) {
  if (fileSize < kFileHeaderBytes + kV4Bytes) return;
  switch (info.colourSpace) {
    case kCalibratedRgb: {
      ColourDescription::Endpoints e{};
      double* xyz[3] = {e.red, e.green, e.blue};
      bool any = false;
      for (size_t k = 0; k < info.endpoints.size(); ++k) {
        const uint32_t v = info.endpoints[k];
        any = any || v != 0;
        xyz[k / 3][k % 3] = v / double(1u << 30);
      }
      for (size_t k = 0; k < info.gammas.size(); ++k) e.gamma[k] = info.gammas[k] / 65536.0;
      // Many writers leave the endpoints 0: they describe nothing.
      if (any) out->endpoints = e;
      break;
    }
    case kSrgb:
    case kWindows:
      out->srgb = true;
      break;
    case kLinked:
      // A path on the machine that wrote the file: never opened.
      out->problem = "リンクされたプロファイルは開きません";
      break;
    case kEmbedded: {
      if (fileSize < kFileHeaderBytes + kV5Bytes) {
        out->problem = "プロファイルの場所がありません";
        break;
      }
      const uint64_t at = kFileHeaderBytes + uint64_t{info.profileOffset};
      const uint64_t n = info.profileSize;
      if (n > kProfileLimitBytes) {
        out->problem = "大きすぎます: " + std::to_string(n) + " バイト";
      } else if (at > fileSize || n > fileSize - at) {
        out->problem = "途中で終わっています";
      } else {
        out->icc.assign(file + at, file + at + n);
      }
      break;
    }
    default:  // unknown kinds are read as they come
      break;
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
  // The headers of the longest kind, zeros past the file's own.
  uint8_t head[kFileHeaderBytes + kV5Bytes] = {};
  const size_t got = in.Read(head, kFileHeaderBytes + 4);
  if (got < 2 || head[0] != 'B' || head[1] != 'M') return Status::Fail(kNotBmp);
  if (got < kFileHeaderBytes + 4) return Status::Fail(kBroken);
  const uint32_t headerSize = Le32(head + kFileHeaderBytes);
  switch (headerSize) {
    case kOs2v1Bytes:
    case kInfoBytes:
    case 52:  // with the colour masks
    case 56:  // with the alpha mask too
    case kOs2v2Bytes:
    case kV4Bytes:
    case kV5Bytes:
      break;
    default:
      return Status::Fail(kUnsupported);
  }
  if (in.Read(head + kFileHeaderBytes + 4, headerSize - 4) != headerSize - 4) {
    return Status::Fail(kBroken);
  }
  const uint32_t pixelsAt = Le32(head + 10);
  const Info info = ReadInfo(head + kFileHeaderBytes, headerSize);

  BmpFormat f;
  f.bits = info.bits;
  f.compression = info.compression;
  if (info.width <= 0 || info.height == 0) return Status::Fail(kBroken);
  f.width = info.width;
  f.topDown = info.height < 0;
  f.rows = f.topDown ? -info.height : info.height;
  if (std::string why = SizeRefusal(f.width, f.rows); !why.empty()) return Status::Fail(why);
  DescribeColour(info, head, kFileHeaderBytes + headerSize, &f.colour);
  // An embedded profile lies beyond the headers, most often after the pixels: its place is
  // kept, and it is read when the file gets there.
  if (headerSize >= kV5Bytes && info.colourSpace == kEmbedded &&
      info.profileSize <= kProfileLimitBytes && f.colour.icc.empty()) {
    f.colour.problem.clear();
    f.profileAt = kFileHeaderBytes + uint64_t{info.profileOffset};
    f.profileSize = info.profileSize;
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

  int64_t pos = kFileHeaderBytes + int64_t{headerSize};
  if (bits == 16 || bits == 32) {
    f.masks = {0x7C00, 0x3E0, 0x1F, 0};
    if (fields) {
      std::array<uint32_t, 4> masks = info.masks;
      if (headerSize == kInfoBytes || headerSize == kOs2v2Bytes) {  // the masks follow these
        const size_t n = f.compression == kAlphaBitfields ? 16 : 12;
        uint8_t after[16];
        if (in.Read(after, n) != n) return Status::Fail(kBroken);
        for (size_t i = 0; i < n / 4; ++i) masks[i] = Le32(after + 4 * i);
        pos += static_cast<int64_t>(n);
      }
      // Only V4 and V5 headers and BI_ALPHABITFIELDS declare an alpha mask.
      const int count =
          headerSize >= kV4Bytes || (f.compression == kAlphaBitfields && headerSize != 52) ? 4 : 3;
      for (int i = 0; i < count; ++i) f.masks[i] = masks[i] & (bits == 16 ? 0xFFFF : ~0u);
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
    const int64_t count =
        info.coloursUsed == 0 || headerSize == kOs2v1Bytes ? int64_t{1} << bits : info.coloursUsed;
    const size_t entry = headerSize == kOs2v1Bytes ? 3 : 4;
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
  const int64_t start = std::max<int64_t>(pixelsAt, pos);
  uint64_t gap = static_cast<uint64_t>(start - pos);
  if (f.profileSize > 0 && f.profileAt < static_cast<uint64_t>(start)) {
    // Before the pixels: read on the way to them, when it does not overlap what came before.
    const uint64_t ahead = f.profileAt - static_cast<uint64_t>(pos);
    if (f.profileAt < static_cast<uint64_t>(pos) || f.profileSize > gap - ahead) {
      f.colour.problem = "プロファイルの場所がありません";
    } else if (in.Skip(ahead) == ahead) {
      f.colour.icc.resize(f.profileSize);
      const size_t read = in.Read(f.colour.icc.data(), f.profileSize);
      gap -= ahead + read;
      if (read != f.profileSize) {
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
static void ReadTrailingProfile(PictureSource& in, const BmpFormat& b, bool cut,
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
