// Picture files through the reader and the picture choice: the type told from the first bytes,
// bombs refused from their headers, files cut short read as far as they go, huge files never
// read whole, and what a header tells before decoding.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/startup.h"
#include "io/bmp_bytes.h"
#include "io/picture_file.h"
#include "io/picture_limits.h"
#include "output/test_files.h"

namespace nb::io {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr char kJpegEnded[] = "Premature end of JPEG file";
constexpr char kFileEnded[] = "ファイルが途中で終わっています";
constexpr char kBmpEnded[] = "画像のデータが途中で終わっています";
constexpr char kNotPicture[] = "JPEG、PNG、BMP のどれでもありません";

QImage Pattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 23 % 256, y * 41 % 256, x * y % 256));
  return img;
}

Bytes Encoded(const QImage& img, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(90);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(img)) << format;
  return Bytes(bytes.begin(), bytes.end());
}

Bytes Head(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); }

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

// A JPEG whose frame header declares w x h.
Bytes JpegDeclaring(int w, int h) {
  Bytes b = Encoded(Pattern(16, 16), "JPEG");
  for (size_t at = 2; at + 9 < b.size(); ++at) {
    if (b[at] == 0xFF && b[at + 1] == 0xC0) {
      Put16(b, at + 5, static_cast<uint32_t>(h));
      Put16(b, at + 7, static_cast<uint32_t>(w));
      return b;
    }
  }
  ADD_FAILURE() << "no frame header";
  return b;
}

uint32_t Crc(const uint8_t* p, size_t n) {
  uint32_t c = ~0u;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// A PNG of nothing but its signature and a header declaring w x h.
Bytes PngDeclaring(uint32_t w, uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h}) {
    for (int s : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> s));
  }
  for (uint8_t v : {8, 2, 0, 0, 0}) b.push_back(v);  // 8-bit RGB
  const uint32_t crc = Crc(b.data() + 12, 17);
  for (int s : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(crc >> s));
  return b;
}

Bytes BmpDeclaring(int w, int h) {
  return test::bmp::File({.width = w, .height = h, .bits = 24, .pixels = Bytes(12)});
}

// Where a JPEG's coded data starts.
size_t ScanStart(const Bytes& jpeg) {
  for (size_t at = 2; at + 3 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA)
      return at + 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  return 0;
}

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

enum class Expect { kWhole, kPartial, kRefused };

struct FileCase {
  std::string name;
  Bytes bytes;
  Expect expect;
  std::string reason = {};  // kPartial, kRefused
};

std::vector<FileCase> FileCases() {
  const QImage img = Pattern(40, 30);
  const Bytes jpeg = Encoded(img, "JPEG"), progressive = Encoded(img, "JPEG", true);
  const Bytes png = Encoded(img, "PNG"), bmp = Encoded(img, "BMP");
  return {
      {"whole.jpg", jpeg, Expect::kWhole},
      {"whole_progressive.jpg", progressive, Expect::kWhole},
      {"whole.png", png, Expect::kWhole},
      {"whole.bmp", bmp, Expect::kWhole},
      {"no_end_marker.jpg", Head(jpeg, jpeg.size() - 2), Expect::kWhole},
      {"cut.jpg", Head(jpeg, (ScanStart(jpeg) + jpeg.size()) / 2), Expect::kPartial, kJpegEnded},
      {"cut_at_scan.jpg", Head(jpeg, ScanStart(jpeg)), Expect::kPartial, kJpegEnded},
      {"cut_progressive.jpg", Head(progressive, progressive.size() * 2 / 3), Expect::kPartial,
       kJpegEnded},
      {"cut.png", Head(png, png.size() / 2), Expect::kPartial, kFileEnded},
      {"cut.bmp", Head(bmp, bmp.size() / 2), Expect::kPartial, kBmpEnded},
      {"cut_in_header.png", Head(png, 20), Expect::kRefused, kFileEnded},
      {"empty.jpg", {}, Expect::kRefused, "空のファイルです"},
      {"text.jpg", Bytes{'n', 'o', 't', 'e', 's'}, Expect::kRefused, kNotPicture},
      {"bomb.jpg", JpegDeclaring(20000, 20000), Expect::kRefused, SizeRefusal(20000, 20000)},
      {"bomb.png", PngDeclaring(100000, 100000), Expect::kRefused, SizeRefusal(100000, 100000)},
      {"bomb.bmp", BmpDeclaring(60000, 60000), Expect::kRefused, SizeRefusal(60000, 60000)},
      {"tall_bomb.png", PngDeclaring(1, 0x7FFFFFFF), Expect::kRefused, SizeRefusal(1, 0x7FFFFFFF)},
  };
}

// From memory and from the file, the reader gives the same; the choice chooses what could be
// read, saying so when it was only a part, and refuses the rest with the reason.
TEST(PictureFile, EachFileIsReadWholeInPartOrRefusedWithItsReason) {
  test::TempFolder dir;
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.name);
    Write(dir / c.name, c.bytes);
    const LoadResult memory = LoadPictureBytes(c.bytes.data(), c.bytes.size());
    const LoadResult file = LoadPictureFile((dir / c.name).string());
    EXPECT_EQ(file.ok, memory.ok);
    EXPECT_EQ(file.error, memory.error);
    EXPECT_EQ(file.partial, memory.partial);
    EXPECT_EQ(file.picture.colors, memory.picture.colors);
    const Result<PictureInfo> info = ReadPictureInfo((dir / c.name).string());

    HeadlessServices services(1);
    services.loader = LoadPictureFile;
    Session s(services);
    StartUp(s);
    std::string partial = "unset";
    const bool chosen = ChoosePicture(s, dir.path().string(), c.name, &partial);

    switch (c.expect) {
      case Expect::kWhole:
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_EQ(file.partial, "");
        EXPECT_EQ(file.picture.width, 40);
        EXPECT_EQ(file.picture.height, 30);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(partial, "");
        EXPECT_EQ(services.messages, std::vector<std::string>{});
        ASSERT_TRUE(info.ok()) << info.status().reason();
        EXPECT_EQ(info->width, 40);
        EXPECT_EQ(info->height, 30);
        break;
      case Expect::kPartial:
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_EQ(file.partial, c.reason);
        EXPECT_EQ(file.picture.width, 40);
        EXPECT_EQ(file.picture.height, 30);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(partial, c.reason);
        EXPECT_EQ(services.messages, std::vector<std::string>{std::string(kPartlyRead) + "\n" +
                                                              c.name + "\n" + c.reason});
        EXPECT_EQ(s.Picture1.Width(), 40);
        EXPECT_EQ(services.beeps, 1);
        break;
      case Expect::kRefused:
        EXPECT_FALSE(file.ok);
        EXPECT_EQ(file.error, c.reason);
        EXPECT_FALSE(chosen);
        EXPECT_EQ(services.messages, std::vector<std::string>{std::string(kCannotRead) + "\n" +
                                                              c.name + "\n" + c.reason});
        ASSERT_FALSE(info.ok());
        EXPECT_EQ(info.status().reason(), c.reason);
        break;
    }
  }
}

// A sparse file of a terabyte could never be read into memory: only its first bytes and the
// picture at its start may be read.
TEST(PictureFile, HugeFilesAreReadOnlyAsFarAsTheirTypeAndPicture) {
  test::TempFolder dir;
  constexpr off_t kTerabyte = off_t{1} << 40;
  const QImage img = Pattern(40, 30);
  const struct {
    std::string name;
    Bytes start;
    std::optional<std::string> refusal;
  } cases[] = {
      {"zeros.jpg", {}, kNotPicture},
      {"text.png", Bytes{'h', 'e', 'l', 'l', 'o'}, kNotPicture},
      {"picture_then_zeros.jpg", Encoded(img, "JPEG"), std::nullopt},
      {"picture_then_zeros.png", Encoded(img, "PNG"), std::nullopt},
      {"picture_then_zeros.bmp", Encoded(img, "BMP"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / c.name;
    Write(path, c.start);
    if (::truncate(path.c_str(), kTerabyte) != 0) GTEST_SKIP() << "no sparse file of 1 TiB here";
    const LoadResult r = LoadPictureFile(path.string());
    const Result<PictureInfo> info = ReadPictureInfo(path.string());
    if (c.refusal) {
      EXPECT_EQ(r.error, *c.refusal);
      EXPECT_EQ(info.status().reason(), *c.refusal);
    } else {
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(r.partial, "");
      EXPECT_EQ(r.picture.width, 40);
      ASSERT_TRUE(info.ok()) << info.status().reason();
      EXPECT_EQ(info->height, 30);
    }
  }
}

// Nothing but a regular file is read: a named pipe would block, a device never end.
TEST(PictureFile, OnlyRegularFilesAreRead) {
  test::TempFolder dir;
  const fs::path pipe = dir / "pipe.jpg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const fs::path& path : {pipe, fs::path("/dev/zero"), dir.path()}) {
    EXPECT_EQ(LoadPictureFile(path.string()).error, "ファイルではありません") << path;
    EXPECT_EQ(ReadPictureInfo(path.string()).status().reason(), "ファイルではありません") << path;
  }
}

// The header tells the size upright and what the decode will hold, before anything is decoded.
TEST(PictureFile, InfoGivesTheUprightSizeAndTheMemoryTheDecodeNeeds) {
  test::TempFolder dir;
  const QImage img = Pattern(40, 30);
  Bytes turned = Encoded(img, "JPEG");
  // An EXIF block turning the picture a quarter (orientation 6), after the first segment.
  const Bytes app1 = {0xFF, 0xE1, 0, 34,   'E', 'x', 'i', 'f', 0, 0,              // segment, EXIF
                      'M',  'M',  0, 42,   0,   0,   0,   8,                      // TIFF header
                      0,    1,    1, 0x12, 0,   3,   0,   0,   0, 1, 0, 6, 0, 0,  // orientation 6
                      0,    0,    0, 0};                                          // no next block
  turned.insert(turned.begin() + 4 + (turned[4] << 8 | turned[5]), app1.begin(), app1.end());
  const struct {
    std::string name;
    Bytes bytes;
    PictureFormat format;
    int64_t width, height;
  } cases[] = {
      {"a.jpg", Encoded(img, "JPEG"), PictureFormat::kJpeg, 40, 30},
      {"turned.jpg", turned, PictureFormat::kJpeg, 30, 40},
      {"progressive.jpg", Encoded(img, "JPEG", true), PictureFormat::kJpeg, 40, 30},
      {"a.png", Encoded(img, "PNG"), PictureFormat::kPng, 40, 30},
      {"png_named.bmp", Encoded(img, "PNG"), PictureFormat::kPng, 40, 30},
      {"a.bmp", Encoded(img, "BMP"), PictureFormat::kBmp, 40, 30},
      {"16384x16384.jpg", JpegDeclaring(16384, 16384), PictureFormat::kJpeg, 16384, 16384},
  };
  int64_t baseline = 0, progressive = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(dir / c.name, c.bytes);
    const Result<PictureInfo> info = ReadPictureInfo((dir / c.name).string());
    ASSERT_TRUE(info.ok()) << info.status().reason();
    EXPECT_EQ(info->format, c.format);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    EXPECT_GE(info->decodeBytes, 4 * c.width * c.height);
    if (c.name == "a.jpg") baseline = info->decodeBytes;
    if (c.name == "progressive.jpg") progressive = info->decodeBytes;
    if (c.width <= 40) {
      const LoadResult r = LoadPictureFile((dir / c.name).string());
      EXPECT_EQ(r.picture.width, c.width) << r.error;
      EXPECT_EQ(r.picture.height, c.height);
    }
  }
  // A progressive JPEG keeps every coefficient until its last scan.
  EXPECT_GT(progressive, baseline);
}

}  // namespace
}  // namespace nb::io
