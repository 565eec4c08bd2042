// Writes the seed corpora and dictionaries of the fuzz targets, so that no binary file lives in
// the repository: small pictures in every format and layout the loader meets, texts of numbers,
// command lines, and the words of the command line.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QImageWriter>
#include <QTransform>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "batch/options.h"
#include "core/control_panel.h"
#include "io/bmp_bytes.h"
#include "io/four_ink_jpeg.h"
#include "output/commands.h"

namespace fs = std::filesystem;

namespace {

// A seed that cannot be written leaves a corpus that would test less than it claims.
void Write(const fs::path& path, const QByteArray& bytes) {
  // Opened in binary mode so the bytes land unchanged. A failed open and a failed write both leave
  // the stream failed, so the one check after the write covers either. Exiting with 1 stops the
  // corpus build instead of silently leaving a seed out.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.constData(), bytes.size());
  if (!out) {
    std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Text seeds and dictionaries go through the same byte writer, so they get the same exit on
// failure.
void Write(const fs::path& path, const std::string& text) {
  Write(path, QByteArray::fromStdString(text));
}

// Red rises from 0 at the left column to 255 at the right, and green rises from top to bottom. A
// single column or row takes 128 or 64 instead of dividing by zero. Blue flips between 20 and 230
// on 3-by-3 blocks, and every fourth diagonal has alpha 128. For example, x = 7, y = 0 on an
// 8-by-6 picture gives red 255, green 0, blue 20 (7/3 + 0/3 = 2, which is even) and alpha 255 ((7
// + 0) % 4 = 3).
QRgb GradientAt(int x, int y, int w, int h) {
  const int r = w > 1 ? x * 255 / (w - 1) : 128;
  const int g = h > 1 ? y * 255 / (h - 1) : 64;
  const int b = (x / 3 + y / 3) % 2 ? 230 : 20;  // edges for the line drawing
  return qRgba(r, g, b, (x + y) % 4 ? 255 : 128);
}

// Drawn in ARGB32 so every pixel first holds its alpha, then converted. Qt's conversion decides
// what a grey, indexed or mono format keeps of the colours.
QImage Gradient(int w, int h, QImage::Format format) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) img.setPixel(x, y, GradientAt(x, y, w, h));
  }
  return img.convertToFormat(format);
}

// Encodes into memory through a QBuffer; a quality of -1 leaves the choice to Qt. Any encoder
// failure ends the program, so a format Qt cannot write shows when the seeds are made.
QByteArray Encoded(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!img.save(&buffer, format, quality)) {
    std::fprintf(stderr, "make_seeds: cannot encode %s\n", format);
    std::exit(1);
  }
  return bytes;
}

// An APP1 segment whose EXIF orientation asks for a rotation, placed after the JFIF segment.
QByteArray WithOrientation(QByteArray jpeg, char orientation) {
  static const char kTiff[] = "Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01";
  // sizeof minus one drops only the literal's closing NUL and keeps the zero bytes inside it.
  QByteArray app1(kTiff, sizeof kTiff - 1);
  // After the table come a zero byte, the orientation byte and six zero bytes.
  app1 += QByteArray("\0", 1) + orientation + QByteArray(6, '\0');
  // The segment length counts its own two length bytes but not the marker, hence + 2. The low byte
  // is prepended first, so the final order is marker, high byte, low byte.
  const int length = static_cast<int>(app1.size()) + 2;
  app1.prepend(static_cast<char>(length & 0xFF));
  app1.prepend(static_cast<char>(length >> 8));
  app1.prepend("\xFF\xE1");
  // By default the segment goes at 2, just after the start-of-image marker. When byte 3 is 0xE0,
  // the APP0 segment starts at 2, and its big-endian length at bytes 4 and 5 includes those two
  // bytes, so it ends at 4 + length. For example, a length of 16 puts the new segment at 20.
  int at = 2;
  if (jpeg.size() > 6 && static_cast<uint8_t>(jpeg[3]) == 0xE0) {
    at = 4 + (static_cast<uint8_t>(jpeg[4]) << 8 | static_cast<uint8_t>(jpeg[5]));
  }
  return jpeg.insert(at, app1);
}

// A JPEG whose scans refine the whole picture in turn, which only libjpeg's progressive decoder
// reads.
QByteArray Progressive(const QImage& img) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The progressive option is set on a QImageWriter rather than passed to QImage::save.
  QImageWriter writer(&buffer, "JPEG");
  writer.setProgressiveScanWrite(true);
  // Without the progressive frame marker the option was ignored and the seed would be a plain
  // JPEG again.
  if (!writer.write(img) || !bytes.contains("\xFF\xC2")) {
    std::fputs("make_seeds: cannot write a progressive JPEG\n", stderr);
    std::exit(1);
  }
  return bytes;
}

// Four-ink JPEGs with inverted inks, as Photoshop writes them.
QByteArray Cmyk(int w, int h, J_COLOR_SPACE stored) {
  // Inks are packed four bytes a pixel, line by line. The gradient's red, green and blue become
  // the first three inks, and the gradient's alpha is dropped. The fourth ink steps 255, 215, 175,
  // 135 along the diagonals. The same inks serve cmyk.jpg and ycck.jpg; only stored differs.
  std::vector<uint8_t> inks;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb rgb = GradientAt(x, y, w, h);
      inks.insert(inks.end(), {static_cast<uint8_t>(qRed(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                               static_cast<uint8_t>(qBlue(rgb)),
                               static_cast<uint8_t>(255 - (x + y) % 4 * 40)});  // some black
    }
  }
  return nb::test::FourInkJpeg(inks, w, h, stored, 75);
}

using nb::test::bmp::Layout;
using nb::test::bmp::Masks;

// The gradient's channels scaled into the masks' bits.
nb::test::bmp::Bytes Direct(int w, int h, int bits, const Masks& masks, bool topDown = false) {
  // For each channel with a nonzero mask, the 0..255 level is scaled to the mask's width with
  // rounding and shifted up to the mask's lowest set bit. A zero mask, such as the missing alpha,
  // leaves its bits zero. For example, k565's green mask 0x7E0 has 6 bits, so max is 63 and the
  // shift is 5. Level 128 then gives (128 * 63 + 127) / 255 = 32, stored as 32 << 5 = 0x400.
  return nb::test::bmp::Rows(
      w, h, bits,
      [&](int x, int y) {
        const QRgb c = GradientAt(x, y, w, h);
        const int levels[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
          if (masks[i] == 0) continue;
          // Computed in 64 bits so that a full 32-bit mask yields 0xFFFFFFFF instead of shifting
          // past a 32-bit type, and so that level * max cannot overflow.
          const uint64_t max = (uint64_t{1} << std::popcount(masks[i])) - 1;
          v |= static_cast<uint32_t>((levels[i] * max + 127) / 255) << std::countr_zero(masks[i]);
        }
        return v;
      },
      topDown);
}

// The index is x + 3y, wrapped to the bit depth. At 4 bits it counts modulo 16. At 1 bit it
// alternates along a line, and each line starts one step on from the last, because 3y and y have
// the same parity.
nb::test::bmp::Bytes Indices(int w, int h, int bits) {
  return nb::test::bmp::Rows(
      w, h, bits, [&](int x, int y) { return static_cast<uint32_t>(x + 3 * y) % (1u << bits); });
}

// n distinct colours (red | green << 8 | blue << 16), so that a wrong index shows in a seed.
std::vector<uint32_t> Palette(int n) {
  // Red climbs evenly from 0 to 255, green falls as red climbs, and blue steps by 97 modulo 256.
  // For n = 2 the entries are 0x00FF00 and 0x6100FF; for n = 1 the single entry is 0x00FF00.
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) {
    const uint32_t level = n > 1 ? i * 255 / (n - 1) : 0;
    p.push_back(level | (255 - level) << 8 | (i * 97 & 255) << 16);
  }
  return p;
}

void HandMadeBmps(const fs::path& dir) {
  constexpr Masks k888{0xFF0000, 0xFF00, 0xFF, 0};
  constexpr Masks k565{0xF800, 0x7E0, 0x1F, 0};
  constexpr Masks k8888{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  constexpr Masks k101010{0x3FF00000, 0xFFC00, 0x3FF, 0};  // channels wider than 8 bits
  // Bottom line first, every escape: runs, absolute runs with and without their padding byte,
  // line ends, a delta, the end of the picture.
  const nb::test::bmp::Bytes rle8 = {
      3, 1, 0, 5, 2, 3, 4, 5, 6, 0, 0, 0,  // a run of 3, 5 pixels as they are, a line end
      0, 2, 2, 1, 4, 7, 0, 0,              // 2 right and a line up, a run of 4, a line end
      8, 9, 0, 1,                          // a full line, the end
  };
  const nb::test::bmp::Bytes rle4 = {
      0x05, 0x12, 0x00, 0x03, 0x34, 0x50, 0x00, 0x00,  // a run of 5, 3 as they are, a line end
      0x00, 0x02, 0x03, 0x00, 0x04, 0xAB, 0x00, 0x00,  // 3 right, a run of 4, a line end
      0x00, 0x05, 0xCD, 0xEF, 0x10, 0x00, 0x00, 0x01,  // 5 as they are, padding, the end
  };
  // Fields not named in an entry keep Layout's own default member values.
  const struct {
    const char* name;
    Layout bmp;
  } bmps[] = {
      {"core_24bit.bmp", {.header = 12, .width = 7, .height = 5, .pixels = Direct(7, 5, 24, k888)}},
      {"bitfields_565.bmp",
       {.width = 7,
        .height = 5,
        .bits = 16,
        .compression = 3,
        .masks = k565,
        .pixels = Direct(7, 5, 16, k565)}},
      {"v4_bitfields_32bit.bmp",
       {.header = 108,
        .width = 7,
        .height = 5,
        .bits = 32,
        .compression = 3,
        .masks = k8888,
        .pixels = Direct(7, 5, 32, k8888)}},
      {"v5_bitfields_10bit.bmp",
       {.header = 124,
        .width = 7,
        .height = 5,
        .bits = 32,
        .compression = 3,
        .masks = k101010,
        .pixels = Direct(7, 5, 32, k101010)}},
      {"top_down_24bit.bmp", {.width = 7, .height = -5, .pixels = Direct(7, 5, 24, k888, true)}},
      {"palette_4bit.bmp",
       {.width = 7,
        .height = 5,
        .bits = 4,
        .palette = Palette(16),
        .colorsUsed = 16,
        .pixels = Indices(7, 5, 4)}},
      {"palette_1bit.bmp",
       {.width = 13,
        .height = 5,
        .bits = 1,
        .palette = Palette(2),
        .colorsUsed = 2,
        .pixels = Indices(13, 5, 1)}},
      {"rle8.bmp",
       {.width = 8,
        .height = 4,
        .bits = 8,
        .compression = 1,
        .palette = Palette(16),
        .colorsUsed = 16,
        .pixels = rle8}},
      {"rle4.bmp",
       {.width = 8,
        .height = 3,
        .bits = 4,
        .compression = 2,
        .palette = Palette(16),
        .colorsUsed = 16,
        .pixels = rle4}},
  };
  // File assembles each Layout into a whole file, which is copied into a QByteArray for Write.
  for (const auto& b : bmps) {
    const nb::test::bmp::Bytes bytes = nb::test::bmp::File(b.bmp);
    Write(dir / b.name, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size())));
  }
}

// Declared ahead so Pictures can call it although its definition follows.
void ColourPictures(const fs::path& dir);

// Each case is the gradient converted to its format and encoded by Qt. The 1-by-1, 64-by-1 and
// 1-by-64 cases reach GradientAt's single-row and single-column branches.
void Pictures(const fs::path& dir) {
  struct Case {
    const char* name;
    int w, h;
    QImage::Format format;
    const char* type;
  } cases[] = {
      {"landscape.png", 8, 6, QImage::Format_RGB32, "PNG"},
      {"portrait.png", 6, 8, QImage::Format_RGB32, "PNG"},
      {"dot.png", 1, 1, QImage::Format_RGB32, "PNG"},
      {"row.png", 64, 1, QImage::Format_RGB32, "PNG"},
      {"column.png", 1, 64, QImage::Format_RGB32, "PNG"},
      {"alpha.png", 40, 30, QImage::Format_ARGB32, "PNG"},
      {"grey.png", 16, 12, QImage::Format_Grayscale8, "PNG"},
      {"palette.png", 12, 9, QImage::Format_Indexed8, "PNG"},
      {"landscape.bmp", 8, 6, QImage::Format_RGB32, "BMP"},
      {"odd_width.bmp", 7, 5, QImage::Format_RGB32, "BMP"},
      {"palette.bmp", 12, 9, QImage::Format_Indexed8, "BMP"},
      {"mono.bmp", 9, 7, QImage::Format_Mono, "BMP"},
      {"portrait.bmp", 5, 9, QImage::Format_RGB32, "BMP"},
      {"landscape.jpg", 16, 12, QImage::Format_RGB32, "JPEG"},
      {"portrait.jpg", 6, 8, QImage::Format_RGB32, "JPEG"},
      {"grey.jpg", 8, 8, QImage::Format_Grayscale8, "JPEG"},
      {"rgba64.png", 10, 7, QImage::Format_RGBA64, "PNG"},
      {"grey16.png", 9, 6, QImage::Format_Grayscale16, "PNG"},
  };
  for (const Case& c : cases) Write(dir / c.name, Encoded(Gradient(c.w, c.h, c.format), c.type));
  // One quality-50 JPEG is the base of both orientation seeds and of cut.jpg. Each of those seeds
  // differs from it only by the inserted segment or by the cut.
  const QByteArray jpeg = Encoded(Gradient(16, 12, QImage::Format_RGB32), "JPEG", 50);
  Write(dir / "rotated.jpg", WithOrientation(jpeg, 6));
  Write(dir / "mirrored.jpg", WithOrientation(jpeg, 2));
  Write(dir / "progressive.jpg", Progressive(Gradient(24, 17, QImage::Format_RGB32)));
  Write(dir / "cmyk.jpg", Cmyk(16, 12, JCS_CMYK));
  Write(dir / "ycck.jpg", Cmyk(16, 12, JCS_YCCK));
  // Files cut short: chosen with what could be read.
  const QByteArray progressive = Progressive(Gradient(24, 17, QImage::Format_RGB32));
  // Keeps the first two thirds of the baseline JPEG, and half of each of the other files below;
  // for example, 900 bytes become 600.
  Write(dir / "cut.jpg", jpeg.left(jpeg.size() * 2 / 3));
  Write(dir / "cut_progressive.jpg", progressive.left(progressive.size() / 2));
  const QByteArray png = Encoded(Gradient(40, 30, QImage::Format_RGB32), "PNG");
  Write(dir / "cut.png", png.left(png.size() / 2));
  const QByteArray bmp = Encoded(Gradient(9, 7, QImage::Format_RGB32), "BMP");
  Write(dir / "cut.bmp", bmp.left(bmp.size() / 2));
  // The hand-made BMPs and the colour seeds go into the same picture folder as the Qt-encoded
  // ones.
  HandMadeBmps(dir);
  ColourPictures(dir);
}

// Pictures that carry colour descriptions: profiles in each container, a damaged one, a
// profile the pixels do not fit, a BMP's linked profile and calibrated primaries, EXIF's Adobe
// RGB.
void ColourPictures(const fs::path& dir) {
  // Qt's built-in colour spaces supply the ICC profiles. An empty profile would leave every
  // profile seed below without one, so the run stops.
  const QByteArray adobe = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  const QByteArray proPhoto = QColorSpace(QColorSpace::ProPhotoRgb).iccProfile();
  if (adobe.isEmpty() || proPhoto.isEmpty()) {
    std::fputs("make_seeds: Qt made no ICC profile\n", stderr);
    std::exit(1);
  }
  // With a colour space set, Qt embeds its profile when encoding; the check after the two
  // encodings confirms this for both containers.
  QImage img = Gradient(16, 12, QImage::Format_RGB32);
  img.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
  const QByteArray jpeg = Encoded(img, "JPEG", 80);
  const QByteArray png = Encoded(img, "PNG");
  if (!jpeg.contains("ICC_PROFILE") || !png.contains("iCCP")) {
    std::fputs("make_seeds: Qt wrote no profile\n", stderr);
    std::exit(1);
  }
  Write(dir / "profile_adobe.jpg", jpeg);
  Write(dir / "profile_adobe.png", png);
  QByteArray split = jpeg;
  // That check guarantees the name is found, so indexOf is not -1. The 11 letters and their
  // terminating zero put offset 12 on the first byte after the name.
  split[split.indexOf("ICC_PROFILE") + 12] = 9;  // a marker number past their count
  Write(dir / "profile_split_damaged.jpg", split);
  QImage withAlpha = Gradient(16, 12, QImage::Format_ARGB32);
  withAlpha.setColorSpace(QColorSpace(QColorSpace::ProPhotoRgb));
  Write(dir / "profile_prophoto_alpha.png", Encoded(withAlpha, "PNG"));

  constexpr Masks k8888{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  // Copies a QByteArray's bytes into the Bytes type that Layout holds.
  const auto bytes = [](const QByteArray& b) { return nb::test::bmp::Bytes(b.begin(), b.end()); };
  Layout v5{.header = 124,
            .width = 7,
            .height = 5,
            .bits = 32,
            .compression = 3,
            .masks = k8888,
            .pixels = Direct(7, 5, 32, k8888),
            .profile = bytes(adobe)};
  // The copy keeps only the first half of the profile, while the word at 116 still gives the full
  // size.
  Layout cut = v5;
  cut.profile.resize(cut.profile.size() / 2);
  cut.words = {{116, static_cast<uint32_t>(adobe.size())}};  // claims it all
  Layout linked = v5;
  // The profile field here holds a NUL-terminated path text of 9 bytes instead of profile data.
  linked.profile = {'C', ':', '\\', 'p', '.', 'i', 'c', 'c', 0};
  linked.words = {{56, 0x4C494E4B}};  // 'LINK'
  // Has no profile; its colours are described by the words filled in below.
  Layout calibrated{.header = 108,
                    .width = 7,
                    .height = 5,
                    .bits = 32,
                    .compression = 3,
                    .masks = k8888,
                    .pixels = Direct(7, 5, 32, k8888)};
  calibrated.words = {{56, 0}};  // calibrated RGB: Adobe RGB's primaries as x, y, z; gamma 2.2
  // Each primary's x and y, with z = 1 - x - y, is scaled by 2^30 and truncated into a 32-bit
  // word. For example, red's x of 0.64 becomes 687194767. Red, green and blue take three words
  // each, at 60, 72 and 84.
  const double xy[3][2] = {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}};
  for (int i = 0; i < 3; ++i) {
    const double xyz[3] = {xy[i][0], xy[i][1], 1 - xy[i][0] - xy[i][1]};
    for (int k = 0; k < 3; ++k) {
      calibrated.words.push_back({60 + 12 * i + 4 * k, static_cast<uint32_t>(xyz[k] * (1 << 30))});
    }
    // One gamma word per channel, at 96, 100 and 104, after the nine endpoint words that end at
    // byte 95.
    calibrated.words.push_back({96 + 4 * i, 0x23333});
  }
  // The array holds references to the Layouts above, which outlive the loop that writes them.
  const struct {
    const char* name;
    const Layout& bmp;
  } bmps[] = {{"profile_v5.bmp", v5},
              {"profile_v5_cut.bmp", cut},
              {"profile_linked.bmp", linked},
              {"calibrated_v4.bmp", calibrated}};
  for (const auto& b : bmps) {
    const nb::test::bmp::Bytes file = nb::test::bmp::File(b.bmp);
    Write(dir / b.name, QByteArray(reinterpret_cast<const char*>(file.data()),
                                   static_cast<qsizetype>(file.size())));
  }

  // Four inks with a profile for three channels; EXIF's Adobe RGB without a profile.
  std::vector<uint8_t> inks(16 * 12 * 4, 180);
  // A flat 16-by-12 picture with every ink at 180, handed the three-channel Adobe RGB profile.
  Write(dir / "profile_wrong_space_cmyk.jpg",
        nb::test::FourInkJpeg(inks, 16, 12, JCS_CMYK, 75,
                              std::vector<uint8_t>(adobe.begin(), adobe.end())));
  static const char kExif[] =
      "Exif\0\0MM\0\x2a\0\0\0\x08"
      "\0\x01\x87\x69\0\x04\0\0\0\x01\0\0\0\x1a\0\0\0\0"  // IFD0: EXIF at 26
      "\0\x02\xa0\x01\0\x03\0\0\0\x01\xff\xff\0\0"        // uncalibrated
      "\xa0\x05\0\x04\0\0\0\x01\0\0\0\x38\0\0\0\0"        // interop at 56
      "\0\x01\0\x01\0\x02\0\0\0\x04R03\0\0\0\0\0";
  // As with the orientation segment, sizeof minus one drops only the closing NUL. The length
  // counts the two length bytes and is written high byte first.
  QByteArray app1(kExif, sizeof kExif - 1);
  const int length = static_cast<int>(app1.size()) + 2;
  app1.prepend(static_cast<char>(length & 0xFF)).prepend(static_cast<char>(length >> 8));
  app1.prepend("\xFF\xE1");
  // The segment is inserted at 2, straight after the start-of-image marker and ahead of every
  // segment Qt wrote.
  QByteArray plain = Encoded(Gradient(16, 12, QImage::Format_RGB32), "JPEG", 80);
  Write(dir / "exif_adobe_rgb.jpg", plain.insert(2, app1));
}

void Texts(const fs::path& dir) {
  // Edges of a number reader: signs alone, dangling exponents, repeated points, spaces and control
  // characters, long runs of digits, values near the largest and smallest doubles, exponents past
  // either end, and 2^53 + 1, which a double cannot hold exactly.
  const std::vector<std::string> texts = {
      "85",
      "-0.5",
      " 1 2 . 5 e 3",
      "1E+20",
      "1d-3",
      ".5",
      "+",
      "-",
      "",
      "abc",
      "12abc",
      "1e",
      "1e+",
      "0000000000000000000000000001",
      "0.000000000000000000000001",
      "1.79769313486232E+308",
      "-1.79769313486232E+308",
      "4.94065645841247E-324",
      "2.2250738585072E-308",
      "1e400",
      "1e-400",
      "\t-\n7\r",
      "3..5",
      "1e5e6",
      "-.e1",
      "123456789012345678901234567890",
      " 0.1",
      "9007199254740993",
      "255.5",
      "0.5",
  };
  int n = 0;
  // Files are named text0, text1 and so on, in list order.
  for (const std::string& t : texts) Write(dir / ("text" + std::to_string(n++)), t);
}

// Every argument ends with a newline, the separator options_fuzzer splits on. An empty argument
// survives as an empty line there, and the final newline adds no extra argument.
std::string Lines(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += a + "\n";
  return s;
}

void CommandLines(const fs::path& dir) {
  const std::vector<std::vector<std::string>> lines = {
      {"photo.jpg"},
      {"--seed", "42", "photo.jpg"},
      {"--steps", "line,contour=40,line,surface,save,blend=3,blend,save", "a.jpg"},
      {"--auto", "--full-size", "-j", "2", "-o", "paintings", "a.jpg", "b.png"},
      {"--set", "surface-type=加減", "--format", "png", "--report", "-", "p.jpg"},
      {"-j4", "-q", "--", "-x.jpg", "--help"},
      {"--seed=9007199254740991", "--jobs=256", "--output=out", "x.bmp"},
      {"--full-size", "--steps", "save,line,save", "--report=r.json", "y.jpg"},
      {"--help"},
      {"--version"},
      {"--steps", "", "z.jpg"},
      {"--set", "HScroll3=+5", "--set", "Text5=abc", "--set", "Combo2=線描・赤", "c.jpg"},
  };
  int n = 0;
  // Files are named line0 to line11, in list order.
  for (const auto& args : lines) Write(dir / ("line" + std::to_string(n++)), Lines(args));
  // Every control once, at the low end of its range.
  const nb::ControlPanel& p = nb::settings::Catalog();
  for (const nb::Slider* s : p.Sliders()) {
    // Each slider of the catalog gets one seed named set_ plus the slider's name. It sets the
    // slider to its TableMin both with --set and as a step between line and surface.
    const std::string set = std::string(s->Info().name) + "=" + std::to_string(s->TableMin());
    Write(dir / ("set_" + std::string(s->Info().name)),
          Lines({"--set", set, "--steps", "line," + set + ",surface", "a.jpg"}));
  }
}

// A libFuzzer dictionary entry: printable ASCII as is, every other byte escaped.
std::string Entry(const std::string& word) {
  // A quote and a backslash are escaped too, so for example a"b becomes "a\x22b". A UTF-8 word,
  // such as a surface type, comes out as one \xNN for each byte.
  std::string s = "\"";
  for (unsigned char c : word) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    }
  }
  return s + "\"\n";
}

std::string OptionWords() {
  // Empty short or long names are skipped by testing their first character. Each control's name,
  // and its alias if it has one, is entered with '=' so the fuzzer meets it in NAME=VALUE form.
  std::vector<std::string> words = {"bmp", "png", "--", "=", ",", "/", "1/4"};
  for (const nb::batch::OptionDef& d : nb::batch::OptionTable()) {
    for (const char* name : {d.shortName, d.longName}) {
      if (*name) words.push_back(name);
    }
  }
  for (const nb::CommandDef& c : nb::Commands()) words.push_back(c.step);
  const nb::ControlPanel& p = nb::settings::Catalog();
  auto add = [&words](const nb::ControlInfo& info) {
    words.push_back(std::string(info.name) + "=");
    if (*info.alias) words.push_back(std::string(info.alias) + "=");
  };
  for (const nb::Slider* s : p.Sliders()) add(s->Info());
  for (const nb::TextBox* b : p.Boxes()) add(b->Info());
  for (const nb::ComboBox* l : p.Lists()) add(l->Info());
  // The surface and line type names are entered bare, as they appear as values.
  for (const auto* items : {&nb::SurfaceTypes(), &nb::LineTypes()}) {
    for (const std::string& item : *items) words.push_back(item);
  }
  std::string dict;
  for (const std::string& w : words) dict += Entry(w);
  return dict;
}

std::string NumberWords() {
  // Pieces of numbers for the value_of target: exponent letters in both cases, signs, the point,
  // whitespace, digits, long zero runs and exponents at the edges of double.
  std::string dict;
  for (const char* w : {"e", "E", "d", "D", "+", "-", ".", " ", "\t", "\n", "\r", "0", "9",
                        "000000000000", "e+308", "e-324", "1.79769313486232E+308"}) {
    dict += Entry(w);
  }
  return dict;
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 on wrong usage, with 1 from any failed encoding or write, and with 0 once every
  // corpus and both dictionaries are written.
  if (argc != 2) {
    std::fputs("usage: make_seeds OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  const fs::path out = argv[1];
  // create_directories leaves existing folders alone, and each Write truncates its file, so a
  // rerun overwrites the seeds in place.
  for (const char* d : {"picture", "value_of", "options"}) fs::create_directories(out / d);
  Pictures(out / "picture");
  Texts(out / "value_of");
  CommandLines(out / "options");
  Write(out / "options.dict", OptionWords());
  Write(out / "value_of.dict", NumberWords());
  return 0;
}
