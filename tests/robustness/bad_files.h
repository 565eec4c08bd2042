#pragma once
// The bad-input set: files a photo folder may hold, made by the test, each with what choosing it
// must give, through LoadPictureFile (libjpeg-turbo for JPEG, libpng for PNG, our own BMP reader).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace nb::test {

namespace fs = std::filesystem;

enum class Expect {
  kMessage,  // refused with "画像を読み込めません"
  kPaints,   // chosen and painted, without a message
  kPartial,  // only part could be read: chosen with "画像の一部しか読み込めません", and painted
};

/// A decoded pixel that must come out within tolerance of each channel of color.
struct Probe {
  int x, y;
  uint32_t color;
  int tolerance;
};

struct BadFile {
  std::string name;
  Expect expect;
  std::string reason;         // kMessage: the reason shown; "" where it is the decoder's own words
  int width = 0, height = 0;  // kPaints: the picture's size
  std::vector<Probe> probes;  // kPaints
  std::function<void(const fs::path&)> make;
  bool deletedAfterListing = false;
};

namespace bad {

inline void Write(const fs::path& path, const QByteArray& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

inline QByteArray Encoded(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format, 90);
  return bytes;
}

/// Colour value (red + 256 green + 65536 blue) of the gradient below at (x, y).
inline uint32_t GradientAt(int x, int y) {
  return static_cast<uint32_t>(x * 4 % 256) | static_cast<uint32_t>(y * 5 % 256) << 8 | 100u << 16;
}

inline QImage Gradient(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, 100));
  return img;
}

/// The 64 x 48 gradient as JPEG, and where its entropy-coded data starts.
inline const QByteArray& Jpeg() {
  static const QByteArray bytes = Encoded(Gradient(64, 48), "JPEG");
  return bytes;
}
inline int ScanStart() {
  const QByteArray& j = Jpeg();
  const int sos = static_cast<int>(j.indexOf("\xFF\xDA"));
  return sos + 2 + (static_cast<uint8_t>(j[sos + 2]) << 8 | static_cast<uint8_t>(j[sos + 3]));
}

/// A BMP file with a 40-byte info header, palette entry i grey 10 i, every pixel byte 0x0A.
struct BmpHeader {
  char magic[2] = {'B', 'M'};
  int32_t width = 4, height = 3;
  uint16_t bits = 24;
  uint32_t colorsUsed = 0;
  int64_t pixelOffset = -1;  // -1: right after the header and palette
  int rowsPresent = -1;      // -1: all
};

inline QByteArray Bmp(const BmpHeader& h) {
  const uint32_t palette = h.bits <= 8 ? (h.colorsUsed ? h.colorsUsed : 1u << h.bits) : 0;
  const int64_t stride = (int64_t{h.width < 0 ? -h.width : h.width} * h.bits + 31) / 32 * 4;
  const int64_t rows = h.rowsPresent >= 0 ? h.rowsPresent : (h.height < 0 ? -h.height : h.height);
  QByteArray d(54, '\0');
  auto put = [&d](int at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) d[at + i] = static_cast<char>(v >> (8 * i));
  };
  d[0] = h.magic[0];
  d[1] = h.magic[1];
  const int64_t dataAt = 54 + 4 * int64_t{palette};
  put(10, static_cast<uint32_t>(h.pixelOffset >= 0 ? h.pixelOffset : dataAt), 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(h.width), 4);
  put(22, static_cast<uint32_t>(h.height), 4);
  put(26, 1, 2);
  put(28, h.bits, 2);
  put(46, h.colorsUsed, 4);
  for (uint32_t i = 0; i < palette; ++i) {
    const char grey = static_cast<char>(i * 10);
    d.append(grey).append(grey).append(grey).append('\0');
  }
  d.append(QByteArray(stride * rows, '\x0A'));
  put(2, static_cast<uint32_t>(d.size()), 4);
  return d;
}

}  // namespace bad

using Maker = std::function<void(const fs::path&)>;

/// A row whose choice shows "画像を読み込めません", the name and reason ("": the decoder's words).
inline BadFile Refused(std::string name, std::string reason, Maker make, bool deleted = false) {
  return {std::move(name), Expect::kMessage, std::move(reason), 0, 0, {}, std::move(make), deleted};
}

/// A row that is chosen, w x h, and paints.
inline BadFile Painted(std::string name, int w, int h, std::vector<Probe> probes, Maker make) {
  return {std::move(name), Expect::kPaints, "", w, h, std::move(probes), std::move(make)};
}

/// A row that is chosen, w x h, with the message that only part could be read, and paints.
inline BadFile Partial(std::string name, std::string reason, int w, int h,
                       std::vector<Probe> probes, Maker make) {
  return {std::move(name),   Expect::kPartial, std::move(reason), w, h,
          std::move(probes), std::move(make)};
}

/// Every row; make() writes the file at the path given.
inline std::vector<BadFile> BadFiles() {
  using bad::Bmp;
  using bad::GradientAt;
  using bad::Jpeg;
  using bad::ScanStart;
  const std::string kDecoders;      // the reason is the decoder's own
  const uint32_t kGrey = 0x808080;  // what libjpeg gives where the data ran out
  auto bytes = [](QByteArray b) { return [b](const fs::path& p) { bad::Write(p, b); }; };
  auto cut = [&bytes](int size) { return bytes(Jpeg().left(size)); };
  const int jpegSize = static_cast<int>(Jpeg().size());
  const int midScan = (ScanStart() + jpegSize) / 2;
  QByteArray flipped = Jpeg();
  for (int i = ScanStart(); i < jpegSize - 2; i += 37) flipped[i] = flipped[i] ^ 0x5A;
  QByteArray marker = Jpeg();
  marker[midScan] = '\xFF';
  marker[midScan + 1] = '\xC0';  // a frame header where coded data belongs
  const Probe topLeft{0, 0, GradientAt(0, 0), 16}, bottomRight{63, 47, GradientAt(63, 47), 16};

  return {
      Refused("empty.jpg", "空のファイルです", bytes({})),
      Refused("text.jpg", kDecoders, bytes("Just some notes, not a photo.\n")),
      Painted("png_inside.bmp", 64, 48,
              {{0, 0, GradientAt(0, 0), 0}, {63, 47, GradientAt(63, 47), 0}},
              bytes(bad::Encoded(bad::Gradient(64, 48), "PNG"))),
      Refused("cut_after_2.jpg", kDecoders, cut(2)),
      Refused("cut_in_header.jpg", kDecoders, cut(ScanStart() / 2)),
      // A JPEG cut in its coded data decodes, saying so; the rows it lacks are grey. Without
      // only its end marker nothing is lost.
      Partial("cut_at_scan.jpg", kDecoders, 64, 48, {{63, 47, kGrey, 0}}, cut(ScanStart())),
      Partial("cut_in_scan.jpg", kDecoders, 64, 48, {topLeft, {63, 47, kGrey, 0}}, cut(midScan)),
      Painted("cut_before_end.jpg", 64, 48, {topLeft, bottomRight}, cut(jpegSize - 2)),
      Painted("scan_bits_flipped.jpg", 64, 48, {}, bytes(flipped)),
      // A PNG cut in its image data keeps the rows before the cut; those after are black.
      Partial("cut.png", "ファイルが途中で終わっています", 64, 48,
              {{0, 0, GradientAt(0, 0), 0}, {63, 47, 0, 0}},
              bytes(bad::Encoded(bad::Gradient(64, 48), "PNG").chopped(40))),
      Refused("scan_marker.jpg", kDecoders, bytes(marker)),
      Refused("wrong_magic.bmp", kDecoders, bytes(Bmp({.magic = {'X', 'M'}}))),
      Refused("negative_width.bmp", kDecoders, bytes(Bmp({.width = -4}))),
      Refused("zero_width.bmp", kDecoders, bytes(Bmp({.width = 0}))),
      Refused("bomb.bmp", "画像が大きすぎます（60000 x 60000）",
              bytes(Bmp({.width = 60000, .height = 60000, .rowsPresent = 1}))),
      Refused("bits_0.bmp", kDecoders, bytes(Bmp({.bits = 0}))),
      Refused("bits_13.bmp", kDecoders, bytes(Bmp({.bits = 13}))),
      Refused("palette_1000.bmp", kDecoders, bytes(Bmp({.bits = 8, .colorsUsed = 1000}))),
      // Entries beyond the 16 a 4-bit picture can index are never used: 0x0A is entries 0, 10.
      Painted("palette_17.bmp", 4, 3, {{0, 0, 0x000000, 0}, {1, 0, 0x646464, 0}},
              bytes(Bmp({.bits = 4, .colorsUsed = 17}))),
      Refused("offset_past_end.bmp", "画像のデータがありません",
              bytes(Bmp({.pixelOffset = 100000}))),
      // The bottom row, stored first, is all there is.
      Partial("rows_missing.bmp", "画像のデータが途中で終わっています", 4, 3,
              {{0, 2, 0x0A0A0A, 0}, {3, 0, 0, 0}}, bytes(Bmp({.rowsPresent = 1}))),
      Painted("1x1.jpg", 1, 1, {{0, 0, GradientAt(0, 0), 12}},
              bytes(bad::Encoded(bad::Gradient(1, 1), "JPEG"))),
      Painted("1x4000.bmp", 1, 4000,
              {{0, 0, GradientAt(0, 0), 0}, {0, 3999, GradientAt(0, 3999), 0}},
              bytes(bad::Encoded(bad::Gradient(1, 4000), "BMP"))),
      Painted("4000x1.bmp", 4000, 1,
              {{0, 0, GradientAt(0, 0), 0}, {3999, 0, GradientAt(3999, 0), 0}},
              bytes(bad::Encoded(bad::Gradient(4000, 1), "BMP"))),
      Refused("folder.jpg", "ファイルではありません",
              [](const fs::path& p) { fs::create_directory(p); }),
      Refused("deleted.jpg", "ファイルがありません", bytes(Jpeg()), /*deleted=*/true),
      Refused("loop.jpg", "リンク先がありません",
              [](const fs::path& p) { fs::create_symlink(p.filename(), p); }),
  };
}

}  // namespace nb::test
