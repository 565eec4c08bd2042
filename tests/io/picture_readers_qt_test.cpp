// The JPEG and PNG readers against Qt's own decoders on pictures made here: the same pixels,
// EXIF orientations turned the same way, and the same choice of decoder by content.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <string>
#include <vector>

#include "io/four_ink_jpeg.h"
#include "io/jpeg_reader.h"
#include "io/picture_file.h"
#include "io/png_reader.h"
#include "io/upright_picture.h"

namespace nb::io {
namespace {

QByteArray Encoded(const QImage& img, const char* format, int quality = 90) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!img.save(&buffer, format, quality)) bytes.clear();  // no writer for it in this Qt
  return bytes;
}

// Every row and column distinct, so a flip or a turn shows.
QImage Pattern(int w, int h, QImage::Format format) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, qRgba(x * 23 % 256, y * 41 % 256, (x + y) * 7 % 256, (x * y) % 256));
  return img.convertToFormat(format);
}

// What Qt decodes, upright, as our colour values; with transparency, laid onto white (each
// channel c with opacity a: c x a + 255 x (255 - a) over 255, rounded).
Picture QtDecoded(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QImage img = reader.read().convertToFormat(QImage::Format_ARGB32);
  EXPECT_FALSE(img.isNull()) << reader.errorString().toStdString();
  Picture p;
  p.width = img.width();
  p.height = img.height();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      const auto onWhite = [a = qAlpha(c)](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
      p.colors.push_back(static_cast<uint32_t>(onWhite(qRed(c)) | onWhite(qGreen(c)) << 8 |
                                               onWhite(qBlue(c)) << 16));
    }
  return p;
}

Picture Ours(const QByteArray& bytes) {
  const LoadResult r = LoadPictureBytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                        static_cast<size_t>(bytes.size()));
  EXPECT_TRUE(r.ok) << r.error;
  return r.picture;
}

// The largest difference of one channel between the two pictures; -1 for different sizes.
int Difference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.colors.size() != b.colors.size()) return -1;
  int most = 0;
  for (size_t i = 0; i < a.colors.size(); ++i)
    for (int shift : {0, 8, 16, 24}) {
      const int d = static_cast<int>(a.colors[i] >> shift & 0xFF) -
                    static_cast<int>(b.colors[i] >> shift & 0xFF);
      most = std::max(most, std::abs(d));
    }
  return most;
}

// An APP1 segment with the EXIF orientation, after the JFIF segment.
QByteArray WithOrientation(QByteArray jpeg, int orientation, bool bigEndian) {
  QByteArray tiff =
      bigEndian ? QByteArray("MM\0\x2a\0\0\0\x08", 8) : QByteArray("II\x2a\0\x08\0\0\0", 8);
  auto put16 = [&](int v) {
    const char hi = static_cast<char>(v >> 8), lo = static_cast<char>(v & 0xFF);
    tiff.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
  };
  put16(2);  // two entries: a resolution first, then the orientation
  for (int v : {0x011A, 5, 0, 1, 0, 0}) put16(v);
  for (int v : {0x0112, 3, bigEndian ? 0 : 1, bigEndian ? 1 : 0, orientation, 0}) put16(v);
  tiff += QByteArray(4, '\0');
  QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
  const int length = static_cast<int>(app1.size()) + 2;
  app1.prepend(static_cast<char>(length & 0xFF))
      .prepend(static_cast<char>(length >> 8))
      .prepend("\xFF\xE1");
  const int at = 4 + (static_cast<uint8_t>(jpeg[4]) << 8 | static_cast<uint8_t>(jpeg[5]));
  return jpeg.insert(at, app1);
}

TEST(PictureReaders, DecodeAsQtDoes) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const QImage rgb = Pattern(37, 23, QImage::Format_RGB32);
  const std::vector<Case> cases = {
      {"jpeg colour", Encoded(rgb, "JPEG")},
      {"jpeg grey", Encoded(Pattern(37, 23, QImage::Format_Grayscale8), "JPEG")},
      {"jpeg 1 x 1", Encoded(Pattern(1, 1, QImage::Format_RGB32), "JPEG")},
      {"png colour", Encoded(rgb, "PNG")},
      {"png with alpha (laid onto white)", Encoded(Pattern(37, 23, QImage::Format_ARGB32), "PNG")},
      {"png grey", Encoded(Pattern(37, 23, QImage::Format_Grayscale8), "PNG")},
      {"png 16-bit grey", Encoded(Pattern(37, 23, QImage::Format_Grayscale16), "PNG")},
      {"png 16-bit colour", Encoded(Pattern(37, 23, QImage::Format_RGBA64), "PNG")},
      {"png palette", Encoded(Pattern(37, 23, QImage::Format_Indexed8), "PNG")},
      {"png mono", Encoded(Pattern(37, 23, QImage::Format_Mono), "PNG")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Difference(Ours(c.bytes), QtDecoded(c.bytes)), 0) << c.name;
  }
}

TEST(PictureReaders, TurnJpegsUprightForEveryExifOrientation) {
  const QByteArray plain = Encoded(Pattern(37, 23, QImage::Format_RGB32), "JPEG");
  const Picture upright = Ours(plain);
  for (bool big : {true, false}) {
    for (int o = 1; o <= 8; ++o) {
      const QByteArray turned = WithOrientation(plain, o, big);
      const Picture ours = Ours(turned);
      EXPECT_EQ(ours.width, o >= 5 ? 23 : 37) << o;
      EXPECT_EQ(Difference(ours, QtDecoded(turned)), 0)
          << "orientation " << o << (big ? " MM" : " II");
    }
  }
  // Orientations outside 1..8 and a damaged EXIF block leave the picture as it is.
  for (int o : {0, 9, 0xFFFF}) {
    EXPECT_EQ(Difference(Ours(WithOrientation(plain, o, true)), upright), 0) << o;
  }
  QByteArray bad = WithOrientation(plain, 6, true);
  bad[bad.indexOf("Exif") + 6 + 4] = '\x7F';  // the first IFD far past the block
  EXPECT_EQ(Difference(Ours(bad), upright), 0);
}

// The turn as it was made before rows were laid upright one by one: a second, turned copy of
// the whole picture.
Picture ReferenceOrient(const Picture& picture, int orientation) {
  if (orientation <= 1 || orientation > 8) return picture;
  const int w = picture.width, h = picture.height;
  const bool swap = orientation >= 5;
  const int ow = swap ? h : w, oh = swap ? w : h;
  Picture out{ow, oh, Pixels(static_cast<size_t>(ow) * oh)};
  for (int oy = 0; oy < oh; ++oy) {
    for (int ox = 0; ox < ow; ++ox) {
      int sx, sy;
      switch (orientation) {
        case 2:
          sx = w - 1 - ox;
          sy = oy;
          break;
        case 3:
          sx = w - 1 - ox;
          sy = h - 1 - oy;
          break;
        case 4:
          sx = ox;
          sy = h - 1 - oy;
          break;
        case 5:
          sx = oy;
          sy = ox;
          break;
        case 6:
          sx = oy;
          sy = h - 1 - ox;
          break;
        case 7:
          sx = w - 1 - oy;
          sy = h - 1 - ox;
          break;
        default:
          sx = w - 1 - oy;
          sy = ox;
          break;
      }
      out.colors[static_cast<size_t>(oy) * ow + ox] =
          picture.colors[static_cast<size_t>(sy) * w + sx];
    }
  }
  return out;
}

// Rows laid upright one at a time give what turning the whole picture gave, and rows never
// read come out black wherever the turn puts them.
TEST(UprightPicture, TurnsAsTheWholePictureTurnDid) {
  for (const auto& [w, h] : {std::pair{5, 3}, {3, 5}, {1, 4}, {4, 1}, {1, 1}}) {
    Picture stored{w, h, {}};
    for (int i = 0; i < w * h; ++i)
      stored.colors.push_back(static_cast<uint32_t>(i + 1) * 0x010203);
    for (int o = 1; o <= 8; ++o) {
      for (int rowsRead : {h, h - 1, 0}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " orientation " +
                     std::to_string(o) + " rows " + std::to_string(rowsRead));
        Picture read = stored;
        std::fill(read.colors.begin() + static_cast<long>(rowsRead) * w, read.colors.end(), 0u);
        UprightPicture up;
        ASSERT_TRUE(up.Allocate(w, h, o).ok());
        for (int y = 0; y < rowsRead; ++y) {
          std::copy_n(stored.colors.begin() + static_cast<long>(y) * w, w, up.Row(y));
          up.Finish(y);
        }
        const Picture got = up.Take();
        const Picture want = ReferenceOrient(read, o);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.colors, want.colors);
      }
    }
  }
}

TEST(PictureReaders, ExifOrientationNeverReadsPastItsBlock) {
  const std::string good("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 28);
  EXPECT_EQ(ExifOrientation(reinterpret_cast<const uint8_t*>(good.data()), good.size()), 6);
  for (size_t n = 0; n < good.size() - 4; ++n) {
    std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_EQ(ExifOrientation(part.data(), part.size()), 1) << n;  // ASan sees any overread
  }
}

TEST(PictureReaders, CmykJpegsGiveTheirColours) {
  // Stored values: 255 - ink. No ink is white; full cyan leaves green and blue.
  struct Ink {
    uint8_t c, m, y, k;
    uint32_t color;
  };
  const std::vector<Ink> inks = {{255, 255, 255, 255, 0xFFFFFF},
                                 {0, 255, 255, 255, 0xFFFF00},
                                 {255, 255, 255, 0, 0x000000},
                                 {255, 128, 255, 255, 0xFF80FF}};
  for (const Ink& ink : inks) {
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < 16 * 16; ++i) cmyk.insert(cmyk.end(), {ink.c, ink.m, ink.y, ink.k});
    const Picture p = Ours(test::FourInkJpeg(cmyk, 16, 16));
    Picture want;
    want.width = want.height = 16;
    want.colors.assign(256, ink.color);
    EXPECT_LE(Difference(p, want), 2) << std::hex << ink.color;
  }
}

TEST(PictureReaders, ContentDecidesTheDecoderAndOthersAreRefusedClearly) {
  const QImage img = Pattern(9, 7, QImage::Format_RGB32);
  for (const char* format : {"PNG", "BMP", "JPEG"}) {
    const Picture p = Ours(Encoded(img, format));
    EXPECT_EQ(p.width, 9) << format;
  }
  for (const char* format : {"PPM", "GIF", "XPM"}) {
    const QByteArray bytes = Encoded(img, format);
    if (bytes.isEmpty()) continue;  // no writer for it in this Qt
    const LoadResult r = LoadPictureBytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                          static_cast<size_t>(bytes.size()));
    EXPECT_FALSE(r.ok) << format;
    EXPECT_EQ(r.error, "JPEG、PNG、BMP のどれでもありません") << format;
  }
}

}  // namespace
}  // namespace nb::io
