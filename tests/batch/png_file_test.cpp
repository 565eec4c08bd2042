/*
 * Tests ConvertBmpToPng against real files in a temporary folder. A BMP is written with
 * WriteBmpFile, converted with text entries, then read back through Qt to check the format, the
 * text and every pixel. The other tests check that an existing PNG is never overwritten and that a
 * bad BMP fails, and each checks which files remain afterwards.
 */
#include "batch/png_file.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "output/bmp_file.h"
#include "output/test_files.h"

namespace nb::batch {
namespace {

// Packs red into the low byte, then green, then blue, so pixels read back through qRed, qGreen and
// qBlue can be compared to the written values.
uint32_t Color(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// 5 x 3 colour values, each pixel different.
std::vector<uint32_t> Pixels() {
  std::vector<uint32_t> p;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) p.push_back(Color(50 * x, 100 * y, 7 * x + 3 * y));
  return p;
}

TEST(ConvertBmpToPng, KeepsThePixelsAddsTheTextAndRemovesTheBmp) {
  test::TempFolder dir;
  const std::vector<uint32_t> pixels = Pixels();
  ASSERT_TRUE(WriteBmpFile(dir / "NB5a 1.BMP", pixels.data(), 5, 3, nullptr));
  const TextEntries text{{"Seed", "42"}, {"Steps", "line,surface,save"}, {"Source", "写真.jpg"}};
  std::string error;
  ASSERT_TRUE(ConvertBmpToPng(dir / "NB5a 1.BMP", dir / "NB5a 1.png", text, &error)) << error;
  // The PNG is the only name left, so the BMP was removed after the conversion succeeded.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"NB5a 1.png"});

  QImageReader reader(QString::fromStdString((dir / "NB5a 1.png").string()));
  EXPECT_EQ(reader.format(), "png");
  for (const auto& [key, value] : text) {
    EXPECT_EQ(reader.text(QString::fromStdString(key)).toStdString(), value) << key;
  }
  const QImage img = reader.read();
  ASSERT_EQ(img.size(), QSize(5, 3));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const QRgb c = img.pixel(x, y);
      EXPECT_EQ(Color(qRed(c), qGreen(c), qBlue(c)), pixels[y * 5 + x]) << x << "," << y;
    }
  }
}

TEST(ConvertBmpToPng, NeverReplacesAFile) {
  test::TempFolder dir;
  const std::vector<uint32_t> pixels = Pixels();
  ASSERT_TRUE(WriteBmpFile(dir / "NB5a 1.BMP", pixels.data(), 5, 3, nullptr));
  test::WriteText(dir / "NB5a 1.png", "mine");
  std::string error;
  EXPECT_FALSE(ConvertBmpToPng(dir / "NB5a 1.BMP", dir / "NB5a 1.png", {}, &error));
  EXPECT_FALSE(error.empty());
  // The failed conversion leaves no temporary file behind, and the BMP is still there.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"NB5a 1.BMP", "NB5a 1.png"}));  // no leftover
  const std::vector<uint8_t> kept = test::ReadBytes(dir / "NB5a 1.png");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "mine");
}

TEST(ConvertBmpToPng, UnreadableBmpFails) {
  test::TempFolder dir;
  test::WriteText(dir / "x.BMP", "BM not really");
  std::string error;
  EXPECT_FALSE(ConvertBmpToPng(dir / "x.BMP", dir / "x.png", {}, &error));
  EXPECT_FALSE(error.empty());
  // A failed read creates no PNG and keeps the source BMP.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"x.BMP"});
}

}  // namespace
}  // namespace nb::batch
