// PNG files written: their chunks, their text entries and their pixels, read back by Qt and by
// our own reader.
#include "io/png_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <string>
#include <vector>

#include "io/picture_file.h"
#include "output/test_files.h"

namespace nb::io {
namespace {

// One chunk of a PNG file: its four-character type and its data, without the length or the CRC
// around it.
struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// The chunks of a PNG file, read from the format rather than through libpng.
std::vector<Chunk> ChunksOf(const std::vector<uint8_t>& png) {
  std::vector<Chunk> chunks;
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Without the eight-byte signature no chunks are returned, so the type list in the first test
  // cannot match.
  if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin())) return chunks;
  size_t at = 8;
  // Each chunk takes 12 bytes beyond its data: 4 of length, 4 of type and 4 of CRC, which is
  // skipped unchecked. A chunk whose data would run past the end stops the walk, so a truncated
  // file yields only its whole chunks.
  while (at + 12 <= png.size()) {
    const size_t length =
        size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
    if (at + 12 + length > png.size()) break;
    Chunk c;
    c.type.assign(png.begin() + at + 4, png.begin() + at + 8);
    c.data.assign(png.begin() + at + 8, png.begin() + at + 8 + length);
    chunks.push_back(c);
    at += 12 + length;
  }
  return chunks;
}

std::vector<uint32_t> Pixels(int w, int h) {
  std::vector<uint32_t> p;
  // Colours are 0xBBGGRR with red in the low byte; pixel 1 is 0x0A0B0C (red 0x0C, green 0x0B, blue
  // 0x0A), pixel 2 is 0x141618, so neighbours differ in every channel.
  for (int i = 0; i < w * h; ++i) p.push_back(static_cast<uint32_t>(i * 0x0A0B0C) & 0xFFFFFF);
  return p;
}

TEST(EncodePng, WritesRgbMarkedSrgbWithTheTextEntriesAndNothingElse) {
  const std::vector<uint32_t> pixels = Pixels(5, 3);
  const PngText text{{"Seed", "42"}, {"Source", "写真.jpg"}, {"Empty", ""}};
  const Result<std::vector<uint8_t>> png = EncodePng(pixels.data(), 5, 3, text);
  ASSERT_TRUE(png) << png.status().reason();

  std::vector<std::string> types;
  for (const Chunk& c : ChunksOf(*png)) {
    // Runs of one type are collapsed, so several IDAT chunks count once; the list then checks both
    // the order of chunks and that no other type is written.
    if (types.empty() || types.back() != c.type) types.push_back(c.type);
    if (c.type == "IHDR") {
      // IHDR data holds the width and height in four bytes each, so bit depth sits at offset 8,
      // colour type at 9 and interlace at 12.
      EXPECT_EQ(c.data[8], 8) << "bit depth";
      EXPECT_EQ(c.data[9], 2) << "colour type RGB";
      EXPECT_EQ(c.data[12], 0) << "not interlaced";
    }
    if (c.type == "sRGB") {
      EXPECT_EQ(c.data, std::vector<uint8_t>{0}) << "perceptual intent";
    }
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "sRGB", "iTXt", "IDAT", "IEND"}));

  const QByteArray bytes(reinterpret_cast<const char*>(png->data()),
                         static_cast<qsizetype>(png->size()));
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Every entry must read back through Qt exactly as given, the non-ASCII value and the empty one
  // included.
  for (const auto& [key, value] : text) {
    EXPECT_EQ(reader.text(QString::fromStdString(key)).toStdString(), value) << key;
  }
  const QImage img = reader.read().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(img.size(), QSize(5, 3));
  const LoadResult ours = LoadPictureBytes(png->data(), png->size());
  ASSERT_TRUE(ours.ok) << ours.error;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const QRgb c = img.pixel(x, y);
      const uint32_t want = pixels[y * 5 + x];
      // Qt's channels are repacked with red lowest to match the layout of the input colours.
      EXPECT_EQ(static_cast<uint32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16), want);
      EXPECT_EQ(ours.picture.colors[y * 5 + x], want);
    }
}

TEST(EncodePng, RefusesAnEmptyPicture) {
  const uint32_t pixel = 0;
  const struct {
    const uint32_t* colors;
    int w, h;
  } cases[] = {{nullptr, 1, 1}, {&pixel, 0, 1}, {&pixel, 1, 0}, {&pixel, -1, 1}};
  for (const auto& c : cases) {
    const Result<std::vector<uint8_t>> png = EncodePng(c.colors, c.w, c.h, {});
    EXPECT_FALSE(png);
    EXPECT_FALSE(png.status().reason().empty());
  }
}

TEST(PngWriter, AsksForTheTextAtEachSave) {
  int saves = 0;
  // The counter rises each time the writer asks for the text, so a writer that asked only once
  // would give both files the seed 1.
  const PngWriter writer([&saves] { return PngText{{"Seed", std::to_string(++saves)}}; });
  EXPECT_EQ(writer.Extension(), ".png");
  test::TempFolder dir;
  const std::vector<uint32_t> pixels = Pixels(2, 2);
  for (const char* name : {"a.png", "b.png"}) {
    ASSERT_TRUE(WritePictureFile(dir / name, writer, {pixels.data(), 2, 2}));
  }
  EXPECT_EQ(QImageReader(QString::fromStdString((dir / "a.png").string())).text("Seed"), "1");
  EXPECT_EQ(QImageReader(QString::fromStdString((dir / "b.png").string())).text("Seed"), "2");
}

}  // namespace
}  // namespace nb::io
