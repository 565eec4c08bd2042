// The BMP reader against Qt's BMP reader on files made here, the files it must refuse, and
// the cut ones it reads as far as they go.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/bmp_bytes.h"
#include "io/bmp_reader.h"
#include "io/picture_limits.h"

namespace nb::io {
namespace {

using test::bmp::Bytes;
using test::bmp::File;
using test::bmp::Layout;
using test::bmp::Masks;
using test::bmp::Put;
using test::bmp::Rows;

constexpr char kNoData[] = "画像のデータがありません";
constexpr char kCut[] = "画像のデータが途中で終わっています";

constexpr Masks k888{0xFF0000, 0xFF00, 0xFF, 0};
constexpr Masks k888Alpha{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr Masks kRedLow{0xFF, 0xFF00, 0xFF0000, 0};
constexpr Masks k555{0x7C00, 0x3E0, 0x1F, 0};
constexpr Masks k565{0xF800, 0x7E0, 0x1F, 0};

uint32_t Color(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// No two rows and no two columns of the small pictures here are alike.
uint32_t Pattern(int x, int y) {
  return Color((x * 53 + y * 19 + 11) & 255, (x * 29 + y * 67 + 200) & 255,
               (x * x * 7 + y * 41 + x * y) & 255);
}
uint32_t IndexAt(int x, int y, uint32_t entries) {
  return ((x + 1) * 2654435761u ^ (y + 1) * 3928813u) >> 11 & (entries - 1);
}
// Distinct colours, so that a wrong index shows.
std::vector<uint32_t> Palette(uint32_t n) {
  std::vector<uint32_t> p;
  for (uint32_t i = 0; i < n; ++i) p.push_back(Color((i * 37 + 5) & 255, (i * 91 + 17) & 255, 200));
  return p;
}

// The reader over bytes in memory: "" and the picture, or the reason and the picture untouched.
// A file read only in part gives its reason in *partial.
std::string Decode(const uint8_t* data, size_t size, Picture* out, std::string* partial = nullptr,
                   ColourDescription* colour = nullptr) {
  PictureSource in(data, size);
  Result<Decoded> d = DecodeBmp(in, colour);
  if (!d.ok()) return d.status().reason();
  *out = std::move(d->picture);
  if (partial) {
    *partial = d->partial;
  } else if (!d->partial.empty()) {
    ADD_FAILURE() << "read only in part: " << d->partial;
  }
  return {};
}

Bytes With(Bytes d, size_t at, uint32_t v, int n) {
  Put(d, at, v, n);
  return d;
}
Bytes Head(const Bytes& d, size_t n) { return Bytes(d.begin(), d.begin() + n); }

// The pattern in the masks' top bits; channels wider than 8 bits get ones below the colour,
// and the bits outside the colour masks vary.
Bytes Direct(int w, int h, int bits, const Masks& m, bool topDown) {
  const uint32_t all = bits == 32 ? ~0u : (1u << bits) - 1;
  const uint32_t other = all & ~(m[0] | m[1] | m[2]);
  return Rows(
      w, h, bits,
      [&](int x, int y) {
        const uint32_t c = Pattern(x, y);
        uint32_t v = (x + y) % 2 ? other : 0;
        for (int i = 0; i < 3; ++i) {
          const int n = std::popcount(m[i]);
          const uint32_t level = c >> (8 * i) & 255;
          if (n == 0) continue;
          const uint32_t value =
              n <= 8 ? level >> (8 - n) : level << (n - 8) | ((1u << (n - 8)) - 1);
          v |= value << std::countr_zero(m[i]);
        }
        return v;
      },
      topDown);
}

Bytes DirectFile(int header, int w, int h, int bits, uint32_t compression, const Masks& m,
                 bool topDown = false) {
  return File({.header = header,
               .width = w,
               .height = topDown ? -h : h,
               .bits = bits,
               .compression = compression,
               .masks = m,
               .pixels = Direct(w, h, bits, m, topDown)});
}

// Indices use every value the depth allows, so a short palette has indices past its end.
Bytes PaletteFile(int header, int w, int h, int bits, uint32_t used = 0, bool topDown = false) {
  const uint32_t depth = 1u << bits;
  return File({.header = header,
               .width = w,
               .height = topDown ? -h : h,
               .bits = bits,
               .palette = Palette(used && header != 12 ? used : depth),
               .colorsUsed = used,
               .pixels = Rows(
                   w, h, bits, [&](int x, int y) { return IndexAt(x, y, depth); }, topDown)});
}

Bytes RleFile(int w, int h, int bits, Bytes stream) {
  return File({.width = w,
               .height = h,
               .bits = bits,
               .compression = bits == 8 ? 1u : 2u,
               .palette = Palette(1u << bits),
               .pixels = std::move(stream)});
}
// Encoded runs and absolute runs of even and odd length covering every pixel.
Bytes Rle8Runs() {
  return RleFile(7, 4, 8, {3, 11, 0,  4,  21, 22, 23, 24, 0,  0,  //
                           0, 3,  31, 32, 33, 0,  4,  34, 0,  0,  //
                           7, 41, 0,  0,                          //
                           2, 51, 0,  5,  52, 53, 54, 55, 56, 0, 0, 1});
}
Bytes Rle4Runs() {
  return RleFile(7, 3, 4, {7, 0x12, 0,    0,                       //
                           0, 3,    0x34, 0x50, 4,    0x67, 0, 0,  //
                           0, 5,    0x89, 0xAB, 0xC0, 0,    0, 2, 1, 0, 1, 0xD0, 0, 1});
}

// An uncompressed 8-bit file of the given indices, top row first.
Bytes Indexed8(int w, int h, const std::vector<uint8_t>& indices) {
  return File({.width = w,
               .height = h,
               .bits = 8,
               .palette = Palette(256),
               .pixels = Rows(w, h, 8, [&](int x, int y) { return indices[y * w + x]; })});
}

// Colour values of Qt's reading of the file, through RGB32 as the program's Qt path does.
Picture QtDecoded(const Bytes& file) {
  const QByteArray bytes(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
  const QImage img = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
  Picture p{img.width(), img.height(), {}};
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      p.colors.push_back(Color(qRed(c), qGreen(c), qBlue(c)));
    }
  }
  return p;
}

struct Case {
  std::string name;
  Bytes file;
  Bytes oracle = {};  // the file Qt reads for comparison where it misreads `file`; empty: `file`
  // Channel bits compared: Qt shifts narrow channels (5-bit white is 248), we stretch them to 255.
  int bits = 8;
  std::vector<std::string> unset = {};  // 'x': RLE skips the pixel (Qt leaves it uninitialised)
  bool cut = false;                     // the data ends before the picture: read in part
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    for (int w : {1, 3, 5, 7}) {
      cases.push_back({"bits" + std::to_string(bits) + "_width" + std::to_string(w),
                       bits <= 8 ? PaletteFile(40, w, 4, bits)
                                 : DirectFile(40, w, 4, bits, 0, bits == 16 ? k555 : k888),
                       {},
                       bits == 16 ? 5 : 8});
    }
  }
  const Bytes fields565 = DirectFile(40, 5, 3, 16, 3, k565);
  const Bytes padded24 = DirectFile(40, 5, 3, 24, 0, k888), padded1 = PaletteFile(40, 7, 3, 1);
  const std::vector<Case> more = {
      {"os2_1bit", PaletteFile(12, 7, 3, 1)},
      {"os2_4bit", PaletteFile(12, 5, 3, 4)},
      {"os2_8bit", PaletteFile(12, 3, 3, 8)},
      {"os2_24bit", DirectFile(12, 5, 3, 24, 0, k888)},
      {"os2v2_8bit_200_colours", PaletteFile(64, 5, 3, 8, 200)},
      {"os2v2_bitfields", DirectFile(64, 3, 3, 32, 3, kRedLow)},
      {"v4_rgb32_alpha_ignored", DirectFile(108, 3, 3, 32, 0, k888Alpha)},
      {"v5_4bit_10_colours", PaletteFile(124, 5, 3, 4, 10)},
      {"4bit_17_colours", PaletteFile(40, 5, 3, 4, 17)},
      {"8bit_3_colours", PaletteFile(40, 5, 3, 8, 3)},
      {"top_down_1bit", PaletteFile(40, 7, 3, 1, 0, true)},
      {"top_down_8bit_v5", PaletteFile(124, 5, 3, 8, 0, true)},
      {"top_down_24bit", DirectFile(40, 5, 3, 24, 0, k888, true)},
      {"top_down_565", DirectFile(40, 3, 3, 16, 3, k565, true), {}, 5},
      {"bitfields_565", fields565, {}, 5},
      {"bitfields_555_v4", DirectFile(108, 5, 3, 16, 3, k555), {}, 5},
      {"bitfields_4444_alpha_v5", DirectFile(124, 5, 3, 16, 3, {0xF00, 0xF0, 0xF, 0xF000}), {}, 4},
      {"bitfields_332", DirectFile(40, 3, 3, 16, 3, {0xE0, 0x1C, 0x3, 0}), {}, 2},
      {"bitfields_32_red_low", DirectFile(40, 3, 3, 32, 3, kRedLow)},
      {"bitfields_32_shuffled_v4",
       DirectFile(108, 3, 3, 32, 3, {0xFF00, ~0u << 24, 0xFF, 0xFF0000})},
      // Qt refuses these headers and compression 6, and zeroes channels above 8 bits.
      {"header_52", DirectFile(52, 3, 3, 32, 3, kRedLow), DirectFile(108, 3, 3, 32, 3, kRedLow)},
      {"header_56_565", DirectFile(56, 5, 3, 16, 3, k565), fields565, 5},
      {"alpha_bitfields_40", DirectFile(40, 3, 3, 32, 6, k888Alpha),
       DirectFile(108, 3, 3, 32, 3, k888Alpha)},
      {"alpha_bitfields_v5", DirectFile(124, 3, 3, 32, 6, {0xFF00, 0xFF0000, ~0u << 24, 0xFF}),
       DirectFile(108, 3, 3, 32, 3, {0xFF00, 0xFF0000, ~0u << 24, 0xFF})},
      {"channels_of_10_bits", DirectFile(108, 5, 3, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF, 0}),
       DirectFile(108, 5, 3, 32, 3, k888)},
      // Qt reads a last row without its padding as garbage.
      {"last_row_unpadded_24bit", Head(padded24, padded24.size() - 1), padded24},
      {"last_row_unpadded_1bit", Head(padded1, padded1.size() - 3), padded1},
      {"pixels_after_a_gap", File({.width = 5, .pixels = Direct(5, 3, 24, k888, false), .gap = 6})},
      {"offset_inside_palette", With(PaletteFile(40, 5, 3, 8, 4), 10, 54 + 8, 4)},
      {"offset_inside_masks", With(fields565, 10, 54, 4), {}, 5},
      {"offset_inside_alpha_masks", With(DirectFile(40, 3, 3, 32, 6, k888Alpha), 10, 54, 4),
       DirectFile(108, 3, 3, 32, 3, k888Alpha)},
      {"rle8_runs", Rle8Runs()},
      {"rle8_delta_and_line_ends",
       RleFile(7, 4, 8, {2,  61, 0, 2, 3, 1, 2, 62, 0, 0, 0,  3, 63,
                         64, 65, 0, 0, 0, 0, 2, 6,  0, 1, 66, 0, 1}),
       {},
       8,
       {"xxxxxx.", "...xxxx", "xxxxx..", "..xxxxx"}},
      // Qt writes absolute runs on past the right edge into the next row, so these compare with
      // the same pixels uncompressed (0 where nothing is set). Pixels past the edge are dropped, a
      // delta stops at the last column and line, and a line end past the top ends the picture.
      {"rle8_past_the_edges",
       RleFile(5, 3, 8, {7, 71, 1,  72, 0,  0,                                     //
                         0, 6,  73, 74, 75, 76, 77, 78, 0, 2,  1, 0, 1, 79, 0, 0,  //
                         0, 2,  2,  5,  3,  80, 0,  0,  2, 81, 0, 1}),
       Indexed8(5, 3, {0, 0, 80, 80, 80, 73, 74, 75, 76, 79, 71, 71, 71, 71, 71})},
      {"rle4_past_the_edge", RleFile(3, 2, 4, {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1}),
       Indexed8(3, 2, {3, 4, 5, 1, 2, 1})},
      {"rle8_without_end", RleFile(3, 2, 8, {3, 91, 0, 0, 2, 92}), {}, 8, {"..x", "..."}, true},
      {"rle4_runs", Rle4Runs(), {}, 8, {".....x.", ".......", "......."}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

::testing::AssertionResult DecodesLikeQt(const Case& c) {
  Picture got;
  std::string partial;
  ColourDescription colour;
  if (std::string why = Decode(c.file.data(), c.file.size(), &got, &partial, &colour);
      !why.empty()) {
    return ::testing::AssertionFailure() << "refused: " << why;
  }
  if (partial != (c.cut ? kCut : ""))
    return ::testing::AssertionFailure() << "partial: " << partial;
  // The colours are compared; an opacity, where the header declares one, rides in the top byte.
  if (colour.alpha != ColourDescription::Alpha::kNone) {
    for (uint32_t& v : got.colors) v &= 0xFFFFFF;
  }
  const Picture want = QtDecoded(c.oracle.empty() ? c.file : c.oracle);
  if (want.width == 0) return ::testing::AssertionFailure() << "Qt cannot read the file";
  if (got.width != want.width || got.height != want.height) {
    return ::testing::AssertionFailure()
           << got.width << "x" << got.height << " against " << want.width << "x" << want.height;
  }
  if (got.colors.size() != size_t(got.width) * got.height) {
    return ::testing::AssertionFailure() << got.colors.size() << " colours";
  }
  const uint32_t mask = 0xFF000000u | (0xFFu << (8 - c.bits) & 0xFF) * 0x010101u;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      const size_t i = size_t(y) * got.width + x;
      const bool unset = !c.unset.empty() && c.unset[y][x] == 'x';
      const uint32_t expected = unset ? Palette(1)[0] : want.colors[i];
      if ((got.colors[i] & mask) != (expected & mask)) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex
                                             << got.colors[i] << " against " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(BmpReader, DecodesLikeQt) {
  for (const Case& c : Cases()) EXPECT_TRUE(DecodesLikeQt(c)) << c.name;
}

TEST(BmpReader, NarrowChannelsReachFullScale) {
  const struct {
    const char* name;
    Bytes file;
    uint32_t color;
  } cases[] = {
      {"16-bit default white",
       File({.width = 1, .height = 1, .bits = 16, .pixels = {0xFF, 0x7F, 0, 0}}), 0xFFFFFF},
      {"565 white",
       File({.width = 1,
             .height = 1,
             .bits = 16,
             .compression = 3,
             .masks = k565,
             .pixels = {0xFF, 0xFF, 0, 0}}),
       0xFFFFFF},
      {"1-bit channels magenta",
       File({.width = 1,
             .height = 1,
             .bits = 16,
             .compression = 3,
             .masks = {4, 2, 1, 0},
             .pixels = {5, 0, 0, 0}}),
       0xFF00FF},
  };
  for (const auto& c : cases) {
    Picture p;
    ASSERT_EQ(Decode(c.file.data(), c.file.size(), &p), "") << c.name;
    ASSERT_EQ(p.colors.size(), 1u) << c.name;
    EXPECT_EQ(p.colors[0], c.color) << c.name;
  }
}

TEST(BmpReader, RefusesBrokenFilesAndLeavesThePictureAlone) {
  const Bytes good = DirectFile(40, 4, 3, 24, 0, k888);  // rows of 12 bytes, no padding
  const Bytes pal8 = PaletteFile(40, 4, 3, 8);
  const Bytes fields16 = DirectFile(40, 4, 3, 16, 3, k565);
  const Bytes rle8 = RleFile(3, 2, 8, {3, 1, 0, 1});
  const struct {
    const char* name;
    Bytes file;
    std::string reason = {};  // "": any
  } cases[] = {
      {"empty", {}},
      {"not BM", With(good, 0, 'X', 1)},
      {"header cut", Head(good, 30)},
      {"header of 20 bytes", With(good, 14, 20, 4)},
      {"width 0", With(good, 18, 0, 4)},
      {"width -4", With(good, 18, uint32_t(-4), 4)},
      {"height 0", With(good, 22, 0, 4)},
      {"bits 0", With(good, 28, 0, 2)},
      {"bits 2", With(good, 28, 2, 2)},
      {"bits 13", With(good, 28, 13, 2)},
      {"compression 4", With(good, 30, 4, 4)},
      {"RLE8 in 24 bits", With(good, 30, 1, 4)},
      {"RLE4 in 8 bits", With(pal8, 30, 2, 4)},
      {"bitfields in 24 bits", With(good, 30, 3, 4)},
      {"bitfields in 8 bits", With(pal8, 30, 3, 4)},
      {"RLE top row first", With(rle8, 22, uint32_t(-2), 4)},
      {"8-bit with 1000 colours", With(pal8, 46, 1000, 4)},
      {"4-bit with 300 colours held",
       File({.bits = 4, .palette = Palette(300), .colorsUsed = 300, .pixels = Bytes(12)})},
      {"palette cut", Head(pal8, 54 + 100)},
      {"os2 palette of 16 for 8 bits",
       File({.header = 12, .bits = 8, .palette = Palette(16), .pixels = Bytes(12)})},
      {"masks cut", Head(fields16, 54 + 8)},
      {"masks all 0", With(With(With(fields16, 54, 0, 4), 58, 0, 4), 62, 0, 4)},
      {"mask with a gap", With(fields16, 54, 0xF00F, 4)},
      {"pixel offset 100000", With(good, 10, 100000, 4), kNoData},
      {"pixel offset at the end", With(good, 10, uint32_t(good.size()), 4), kNoData},
      {"RLE without data", RleFile(3, 2, 8, {}), kNoData},
      {"60000 x 60000", With(With(good, 18, 60000, 4), 22, 60000, 4), SizeRefusal(60000, 60000)},
      {"height -2^31", With(good, 22, 0x80000000u, 4), SizeRefusal(4, int64_t{1} << 31)},
  };
  for (const auto& c : cases) {
    Picture p{1, 1, {0x123456}};
    const std::string why = Decode(c.file.data(), c.file.size(), &p);
    EXPECT_FALSE(why.empty()) << c.name;
    if (!c.reason.empty()) {
      EXPECT_EQ(why, c.reason) << c.name;
    }
    EXPECT_TRUE(p.width == 1 && p.height == 1 && p.colors == Pixels{0x123456}) << c.name;
  }
}

// Every cut of a good file, each in a buffer of just its length so that the sanitizers catch a
// read past it. A file cut in its headers is refused; one cut in its pixels is read in part:
// the whole pixels before the cut as in the full file, black after it (uncompressed), or palette
// entry 0 where an RLE stream had not reached (compressed). The last row may lack its padding.
TEST(BmpReader, CutFilesAreReadAsFarAsTheyGoAndNeverPast) {
  const struct {
    const char* name;
    Bytes file;
    int width, height, bits;
    bool topDown = false, rle = false;
  } cases[] = {
      {"24-bit", DirectFile(40, 5, 3, 24, 0, k888), 5, 3, 24},
      {"os2 4-bit", PaletteFile(12, 5, 3, 4), 5, 3, 4},
      {"v5 1-bit top row first", PaletteFile(124, 7, 3, 1, 0, true), 7, 3, 1, true},
      {"565", DirectFile(40, 5, 3, 16, 3, k565), 5, 3, 16},
      {"alpha bitfields", DirectFile(56, 3, 3, 32, 6, k888Alpha), 3, 3, 32},
      {"rle8", Rle8Runs(), 7, 4, 8, false, true},
      {"rle4", Rle4Runs(), 7, 3, 4, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture full;
    ASSERT_EQ(Decode(c.file.data(), c.file.size(), &full), "");
    const size_t start = c.file[10] | c.file[11] << 8;
    const size_t stride = (c.width * c.bits + 31) / 32 * 4, pixelBytes = (c.width * c.bits + 7) / 8;
    for (size_t n = 0; n < c.file.size(); ++n) {
      const std::unique_ptr<uint8_t[]> cut(new uint8_t[n]);
      std::copy_n(c.file.begin(), n, cut.get());
      Picture p;
      std::string partial;
      const std::string why = Decode(cut.get(), n, &p, &partial);
      if (n <= start) {
        EXPECT_FALSE(why.empty()) << n;
        if (n == start) {
          EXPECT_EQ(why, kNoData) << n;
        }
        continue;
      }
      ASSERT_EQ(why, "") << n;
      ASSERT_EQ(p.width, full.width);
      ASSERT_EQ(p.height, full.height);
      ASSERT_EQ(p.colors.size(), full.colors.size());
      if (c.rle) {
        EXPECT_EQ(partial, kCut) << n;
        for (size_t i = 0; i < p.colors.size(); ++i) {
          EXPECT_TRUE(p.colors[i] == full.colors[i] || p.colors[i] == Palette(1)[0]) << n;
        }
        continue;
      }
      const bool whole = n >= start + stride * (c.height - 1) + pixelBytes;
      EXPECT_EQ(partial, whole ? "" : kCut) << n;
      for (int stored = 0; stored < c.height; ++stored) {
        const size_t rowAt = start + stride * stored;
        const size_t present = n <= rowAt ? 0 : std::min(n - rowAt, pixelBytes);
        const int read = static_cast<int>(present * 8 / c.bits);
        const int y = c.topDown ? stored : c.height - 1 - stored;
        for (int x = 0; x < c.width; ++x) {
          const size_t i = size_t(y) * c.width + x;
          EXPECT_EQ(p.colors[i], x < read ? full.colors[i] : 0u) << n << " at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace nb::io
