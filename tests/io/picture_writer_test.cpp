// Every format through the one save: the pixels as painted, names counted among the files of
// the format written, painters racing for the same names, the longest names, failures.
#include <gtest/gtest.h>

#include <QImage>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "io/bmp_writer.h"
#include "io/picture_file.h"
#include "io/png_writer.h"
#include "output/save.h"
#include "output/test_files.h"
#include "test_support.h"

namespace nb {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// One saving format as these tests drive it, with the extension of the other format so that a file
// the save must not count can be planted.
struct Format {
  const char* name;
  std::shared_ptr<const PictureWriter> writer;  // none: the window's BMP
  const char* extension;
  const char* other;  // another format's extension
};

// BMP has a null writer and an upper-case extension; PNG has a writer whose text callback gives
// the single entry Seed = 1 and a lower-case extension.
std::vector<Format> Formats() {
  return {{"BMP", nullptr, ".BMP", ".png"},
          {"PNG", std::make_shared<io::PngWriter>([] {
             return io::PngText{{"Seed", "1"}};
           }),
           ".png", ".BMP"}};
}

// Turns the null writer into BmpFormat(), so every caller gets a writer to pass to
// WritePictureFile.
const PictureWriter& WriterOf(const Format& f) { return f.writer ? *f.writer : BmpFormat(); }

// Every pixel different, and every channel's whole range met in the larger pictures.
std::vector<uint32_t> Pattern(int w, int h) {
  // Pixels row by row from the top left: at x = 1, y = 2 the channels are 9, 26 and 3, and in the
  // 516 x 383 picture red (x * 7 + y) wraps several times.
  std::vector<uint32_t> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.push_back(RGB((x * 7 + y) % 256, (y * 13) % 256, (x + y) % 256));
  return p;
}

// An unreadable file gives a null QImage and so an empty vector, which then fails the comparison
// with the pattern.
std::vector<uint32_t> DecodedByQt(const fs::path& path) {
  const QImage img =
      QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
  std::vector<uint32_t> p;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      // Red in the low byte, then green and blue, with the top byte left zero, so the result
      // compares word for word with the pattern.
      p.push_back(static_cast<uint32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16));
    }
  return p;
}

TEST(PictureWriters, KeepEveryPixel) {
  // Tiny and odd sizes give many row lengths, and the largest one meets every value of each
  // channel.
  const struct { int w, h; } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 2}, {516, 383}};
  for (const Format& f : Formats()) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size.w) + " x " +
                   std::to_string(size.h));
      TempFolder dir;
      const std::vector<uint32_t> pixels = Pattern(size.w, size.h);
      const fs::path path = dir / (std::string("p") + f.extension);
      const Status written = WritePictureFile(path, WriterOf(f), {pixels.data(), size.w, size.h});
      ASSERT_TRUE(written) << written.reason();
      // Only the file asked for is left in the folder, with nothing written beside it.
      EXPECT_EQ(dir.Names(), std::set<std::string>{path.filename().string()});
      const LoadResult ours = LoadPictureFile(path.string());
      ASSERT_TRUE(ours.ok) << ours.error;
      EXPECT_EQ(ours.picture.width, size.w);
      EXPECT_EQ(ours.picture.height, size.h);
      // The four-iterator std::equal also fails when the decoded picture has a different number of
      // pixels.
      EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), ours.picture.colors.begin(),
                             ours.picture.colors.end()));
      // Qt reads the file as a second, separate decoder.
      EXPECT_TRUE(DecodedByQt(path) == pixels);
    }
  }
}

// A chosen photo.jpg marked as sampled, with a pattern on its pad, saving into a fresh folder
// in the format given.
struct Painter : test::Sampled {
  // Constructed before the constructor body runs, so saveFolder can point into it.
  TempFolder dir;
  explicit Painter(const Format& f) {
    s().saveFolder = dir.path();
    // For BMP this is null, which the save takes as the window's BMP.
    s().writer = f.writer;
    s().PersistSketchPad();  // drawing goes into the image a save writes
    for (int y = 0; y < s().Picture4.Height(); ++y)
      for (int x = 0; x < s().Picture4.Width(); ++x)
        s().Picture4.PSetAt(x, y, RGB(x % 256, y % 256, (x + y) % 256));
  }
};

TEST(SavePadImage, CountsNamesAmongFilesOfTheFormatWrittenOnly) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    Painter p(f);
    const std::string own = f.extension, other = f.other;
    test::WriteText(p.dir / ("NB5photo 1" + other), "other format");
    test::WriteText(p.dir / ("NB5photo 2" + own), "earlier");
    // Numbers start after SaveCount and skip names taken by files of this format: the first save
    // gets 1, because the other format's "1" does not count, and the second skips the planted 2
    // and gets 3.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(SavePadImage(p.s(), "NB5").Ok());
    EXPECT_EQ(p.dir.Names(), (std::set<std::string>{"NB5photo 1" + other, "NB5photo 1" + own,
                                                    "NB5photo 2" + own, "NB5photo 3" + own}));
    // The count ends at the last number used, 3, not at the two saves made.
    EXPECT_EQ(p.s().st.SaveCount, 3);
    const LoadResult saved = LoadPictureFile((p.dir / ("NB5photo 3" + own)).string());
    ASSERT_TRUE(saved.ok) << saved.error;
    const uint32_t* pad = p.s().Picture4.Image();
    // The saved file holds exactly the pad's pixels, the pattern painted in the constructor.
    EXPECT_TRUE(std::equal(saved.picture.colors.begin(), saved.picture.colors.end(), pad));
    EXPECT_TRUE(p.services.messages.empty());
  }
}

TEST(SavePadImage, PaintersRacingForOneHeadEachSaveUnderANameOfTheirOwn) {
  constexpr int kPainters = 6, kSaves = 5;
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    TempFolder dir;
    std::vector<std::unique_ptr<Painter>> painters;
    for (int i = 0; i < kPainters; ++i) {
      painters.push_back(std::make_unique<Painter>(f));
      // Each painter's own folder stays unused, and all of them race for names in the one shared
      // folder.
      painters.back()->s().saveFolder = dir.path();
    }
    std::vector<std::thread> threads;
    for (auto& p : painters) {
      threads.emplace_back([&p] {
        // The saves run on six threads at once, five each.
        for (int k = 0; k < kSaves; ++k) EXPECT_TRUE(SavePadImage(p->s(), "NB5").Ok());
      });
    }
    for (auto& t : threads) t.join();
    std::set<std::string> want;
    for (int i = 1; i <= kPainters * kSaves; ++i) {
      want.insert("NB5photo " + std::to_string(i) + f.extension);
    }
    // Thirty saves give the numbers 1 to 30 once each, so no two painters took the same name and
    // none overwrote another's file.
    EXPECT_EQ(dir.Names(), want);  // every number once, nothing else
    for (auto& p : painters) EXPECT_TRUE(p->services.messages.empty());
  }
}

TEST(SavePadImage, SavesUnderTheLongestNamesTheFileSystemTakes) {
  for (const Format& f : Formats()) {
    for (size_t length : {243, 250, 255, 256}) {
      SCOPED_TRACE(std::string(f.name) + ", name of " + std::to_string(length) + " bytes");
      Painter p(f);
      // "NB5" + head + " 1" + a four-byte extension.
      p.s().st.FileName = std::string(length - 9, 'l') + ".jpg";
      const std::string name = SaveName("NB5", p.s().st.FileName, 1, f.extension);
      ASSERT_EQ(name.size(), length);
      const bool saved = SavePadImage(p.s(), "NB5").Ok();
      // 256 bytes is past the common 255-byte limit for a name, so the system refuses it with
      // ENAMETOOLONG.
      if (length <= 255) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(p.dir.Names(), std::set<std::string>{name});
        EXPECT_EQ(p.s().st.SaveCount, 1);
      } else {
        EXPECT_FALSE(saved);
        // The message is three lines: kCannotSave, the full path tried and the system's reason.
        EXPECT_EQ(p.services.messages, std::vector<std::string>{std::string(kCannotSave) + "\n" +
                                                                (p.dir / name).string() + "\n" +
                                                                SystemReason(ENAMETOOLONG)});
        EXPECT_TRUE(p.dir.Names().empty());
        // A failed save leaves the count where it was and no file behind.
        EXPECT_EQ(p.s().st.SaveCount, 0);
      }
    }
  }
}

TEST(SavePadImage, FailedSaveNamesThePathAndReasonAndLeavesNothing) {
  const struct {
    const char* folder;
    int error;
  } cases[] = {{"missing", ENOENT}, {"plain", ENOTDIR}};
  for (const Format& f : Formats()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(f.name) + ", " + c.folder);
      Painter p(f);
      // This file is what makes the "plain" case fail with ENOTDIR.
      test::WriteText(p.dir / "plain", "x");
      p.s().saveFolder = p.dir / c.folder;
      // With the count at 4, the name tried is number 5, as the expected path shows.
      p.s().st.SaveCount = 4;
      EXPECT_FALSE(SavePadImage(p.s(), "NB5").Ok());
      const fs::path path = p.dir / c.folder / (std::string("NB5photo 5") + f.extension);
      EXPECT_EQ(p.services.messages,
                std::vector<std::string>{std::string(kCannotSave) + "\n" + path.string() + "\n" +
                                         SystemReason(c.error)});
      EXPECT_EQ(p.s().st.SaveCount, 4);
      // Only the planted file remains, so the failed save left no partial file in the test folder.
      EXPECT_EQ(p.dir.Names(), std::set<std::string>{"plain"});
    }
  }
}

}  // namespace
}  // namespace nb
