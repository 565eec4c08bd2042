/*
 * Checks ReadPngText, which pulls the text entries asked for out of a PNG file and fails with the
 * file's path followed by a reason. Files come from libpng through WritePngWithText, or are put
 * together chunk by chunk with PngChunk, ZtxtChunk and PngWithChunks for cases libpng would not
 * write. Entries not asked for are passed over, however odd they are. An entry that is asked for
 * but given twice, longer than kMaxPngTextBytes or damaged stops the read at once. Floods of
 * compressed text are neither inflated nor kept, by this reader or by LoadPictureFile, and pixel
 * data is never decompressed.
 */
#include "io/png_text.h"

#include <gtest/gtest.h>

#include "io/picture_file.h"
#include "io/png_with_text.h"
#include "output/test_files.h"

namespace nb::io {
namespace {

using test::WritePngWithText;

// Plain tEXt, compressed zTXt, UTF-8 iTXt and a compressed iTXt written after the pixels are all
// read. Author is not asked for, so it is absent from the result.
TEST(PngText, ReadsEveryKindOfEntryBeforeAndAfterThePixels) {
  test::TempFolder dir;
  ASSERT_TRUE(WritePngWithText(dir / "a.png",
                               {{"Title", "plain", PNG_TEXT_COMPRESSION_NONE},
                                {"Comment", std::string(300, 'z'), PNG_TEXT_COMPRESSION_zTXt},
                                {"Source", "写真.jpg", PNG_ITXT_COMPRESSION_NONE},
                                {"Author", "not asked for", PNG_TEXT_COMPRESSION_zTXt},
                                {"Settings", "Combo1=乱数", PNG_ITXT_COMPRESSION_zTXt, true}}));
  const Result<io::PngTextEntries> r =
      io::ReadPngText(dir / "a.png", {"Title", "Comment", "Source", "Settings"});
  ASSERT_TRUE(r.ok()) << r.status().reason();
  const io::PngTextEntries expected{{"Title", "plain"},
                                    {"Comment", std::string(300, 'z')},
                                    {"Source", "写真.jpg"},
                                    {"Settings", "Combo1=乱数"}};
  EXPECT_EQ(*r, expected);
}

TEST(PngText, AFileThatIsNoGoodPngIsRefusedWithItsPath) {
  test::TempFolder dir;
  ASSERT_TRUE(WritePngWithText(dir / "good.png", {{"Software", "nubaros 0.1.0"}}));
  const std::vector<uint8_t> good = test::ReadBytes(dir / "good.png");
  // Dropping the last 30 bytes cuts off the IEND chunk and part of the data before it.
  test::WriteText(dir / "cut.png", std::string(good.begin(), good.end() - 30));
  test::WriteText(dir / "text.png", "not a picture at all");
  std::filesystem::create_directory(dir / "folder.png");
  // For a missing file or a folder, only the path and ": " are checked, because the reason comes
  // from the system.
  for (const auto& [name, reason] :
       std::vector<std::pair<std::string, std::string>>{{"cut.png", "damaged PNG file"},
                                                        {"text.png", "not a PNG file"},
                                                        {"missing.png", ""},
                                                        {"folder.png", ""}}) {
    SCOPED_TRACE(name);
    const Result<io::PngTextEntries> r = io::ReadPngText(dir / name, {"Software"});
    ASSERT_FALSE(r.ok());
    // rfind at position 0 is a starts-with test: the reason must begin with the path, ": " and the
    // expected text.
    EXPECT_EQ(r.status().reason().rfind((dir / name).string() + ": " + reason, 0), 0u)
        << r.status().reason();
  }
}

// An uncompressed iTXt chunk.
std::string ItxtChunk(std::string_view keyword, std::string_view text) {
  // Keyword, then five zero bytes: the keyword's terminator, compression flag 0, method 0, and an
  // empty language tag and translated keyword, each ended by a zero.
  return test::PngChunk("iTXt", std::string(keyword) + std::string(5, '\0') + std::string(text));
}

std::string WithWrongChecksum(std::string chunk) {
  // Flipping bits in the last byte spoils the chunk's CRC and nothing else.
  chunk.back() ^= 0x55;
  return chunk;
}

// A few KB of file that libpng would make into hundreds of MB of text, kept until the end.
std::string TextFlood(std::string_view keyword) {
  // Seven million identical bytes deflate to a few KB each; 24 copies would inflate to 168 MB.
  const std::string bomb = test::Compressed(std::string(7'000'000, 'a'));  // under libpng's 8 MB
  std::vector<std::string> chunks(24, test::ZtxtChunk(keyword, bomb));
  // A real entry comes first, so the reader has something to return before the flood.
  chunks.insert(chunks.begin(), ItxtChunk("Software", "nubaros 0.1.0"));
  return test::PngWithChunks(64, 48, chunks);
}

TEST(PngText, AFloodOfTextIsSkippedWithoutDecompressingIt) {
  test::TempFolder dir;
  ASSERT_TRUE(test::WriteBytes(dir / "flood.png", TextFlood("Comment")));
  ASSERT_LT(std::filesystem::file_size(dir / "flood.png"), 400'000u);
  const struct {
    const char* reader;
    std::function<void()> read;
  } readers[] = {
      {"the entries",
       [&dir] {
         // Steps is absent from the file, which leaves it out of the result without an error.
         const Result<PngTextEntries> r = ReadPngText(dir / "flood.png", {"Software", "Steps"});
         ASSERT_TRUE(r.ok()) << r.status().reason();
         EXPECT_EQ(*r, (PngTextEntries{{"Software", "nubaros 0.1.0"}}));
       }},
      {"the photo",
       [&dir] {
         const LoadResult r = LoadPictureFile((dir / "flood.png").string());
         ASSERT_TRUE(r.ok) << r.error;
         // An empty partial means the photo loaded whole, with no complaint about the text.
         EXPECT_EQ(r.partial, "");
         EXPECT_EQ(r.picture.width, 64);
         EXPECT_EQ(r.picture.height, 48);
       }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.reader);
    // Growth of the resident peak must stay under 40,000 KB, far below the 168 MB the inflated
    // texts would take.
    const std::optional<long> grown = test::PeakMemoryGrowthKb(r.read);
    if (!grown) GTEST_SKIP() << "the kernel does not let the test reset the memory peak";
    // Kept, the texts would take 168 MB.
    EXPECT_LT(*grown, 40'000) << "KB";
  }
}

TEST(PngText, AnEntryAskedForIsRefusedAtOnceWhenGivenTwiceTooLongOrDamaged) {
  // One byte over the limit, whether stored plainly or compressed.
  const std::string justTooLong(kMaxPngTextBytes + 1, 'x');
  const struct {
    std::vector<std::string> chunks;
    const char* reason;  // "" when read
  } cases[] = {
      // The file is cut short after them: a reader that went on would say so instead.
      {{ItxtChunk("Steps", "line"), ItxtChunk("Steps", "save")}, "its Steps entry is given twice"},
      {{ItxtChunk("Steps", "line"), test::ZtxtChunk("Steps", test::Compressed("save"))},
       "its Steps entry is given twice"},
      {{ItxtChunk("Controls", justTooLong)}, "its Controls entry holds more than 1 MB"},
      {{test::ZtxtChunk("Controls", test::Compressed(justTooLong))},
       "its Controls entry holds more than 1 MB"},
      {{test::ZtxtChunk("Seed", "not a zlib stream")}, "its Seed entry is damaged"},
      {{test::ZtxtChunk("Seed", test::Compressed("42").substr(0, 5))}, "its Seed entry is damaged"},
      {{WithWrongChecksum(ItxtChunk("Seed", "42"))}, "its Seed entry is damaged"},
      // Others' entries are not looked at, however odd.
      {{ItxtChunk("Comment", "one"), ItxtChunk("Comment", "two"),
        test::ZtxtChunk("Comment", "not a zlib stream"), test::PngChunk("tEXt", "no keyword end")},
       "damaged PNG file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    test::TempFolder dir;
    std::string png = test::PngWithChunks(3, 2, c.chunks);
    // Cutting six bytes spoils the IEND chunk, so a reader that passed the faulty entry would
    // report a damaged file instead of the reason expected.
    png.resize(png.size() - 6);
    ASSERT_TRUE(test::WriteBytes(dir / "a.png", png));
    // Comment appears only in the last case and is not asked for, so that read runs on to the cut
    // end and reports "damaged PNG file".
    const Result<PngTextEntries> r = ReadPngText(dir / "a.png", {"Steps", "Controls", "Seed"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().reason().rfind((dir / "a.png").string() + ": " + c.reason, 0), 0u)
        << r.status().reason();
  }
}

// A compressed entry of exactly kMaxPngTextBytes is accepted, and an entry after the pixels is
// still reached.
TEST(PngText, AnEntryOfExactlyTheLimitIsRead) {
  const std::string longest(kMaxPngTextBytes, 'x');
  test::TempFolder dir;
  ASSERT_TRUE(test::WriteBytes(
      dir / "a.png",
      test::PngWithChunks(3, 2, {test::ZtxtChunk("Controls", test::Compressed(longest))},
                          {ItxtChunk("Seed", "42")})));
  const Result<PngTextEntries> r = ReadPngText(dir / "a.png", {"Controls", "Seed"});
  ASSERT_TRUE(r.ok()) << r.status().reason();
  EXPECT_EQ(*r, (PngTextEntries{{"Controls", longest}, {"Seed", "42"}}));
}

// A file as large as the format allows would take hours to decompress, and no pixel data can
// stand in the way of the entries: here it is not even a zlib stream.
TEST(PngText, ThePixelsAreNeverDecompressedWhateverSizeTheHeaderDeclares) {
  // The header declares 400,000 x 400,000 pixels over an IDAT that is not deflate data, yet the
  // entries on both sides of it are read.
  test::TempFolder dir;
  ASSERT_TRUE(test::WriteBytes(
      dir / "a.png", test::PngWithChunks(400'000, 400'000, {ItxtChunk("Software", "nubaros 0.1.0")},
                                         {ItxtChunk("Seed", "42")}, "not a zlib stream")));
  const Result<PngTextEntries> r = ReadPngText(dir / "a.png", {"Software", "Seed"});
  ASSERT_TRUE(r.ok()) << r.status().reason();
  EXPECT_EQ(*r, (PngTextEntries{{"Software", "nubaros 0.1.0"}, {"Seed", "42"}}));
}

// What libpng refused, refused without it. Damage inside the pixel data is not looked for.
TEST(PngText, AFileThatIsNotAWholePngIsRefusedAsDamaged) {
  const std::string signature = "\x89PNG\r\n\x1a\n";
  const std::string good = test::PngWithChunks(3, 2, {});
  // The 25 bytes after the signature are the IHDR chunk: length, type, 13 bytes of data and the
  // CRC.
  const std::string ihdr = good.substr(signature.size(), 25);
  // Filter byte 0 and then three mid-grey pixels: one row of the 3 x 2 picture.
  const std::string row("\0\x80\x80\x80", 4);
  const std::string idat = test::PngChunk("IDAT", test::Compressed(row + row));
  const std::string iend = test::PngChunk("IEND", "");
  // This proves the pieces match PngWithChunks, so each case below differs from a good file only
  // where it says.
  ASSERT_EQ(good, signature + ihdr + idat + iend);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"cut short in the pixels", signature + ihdr + idat.substr(0, 12), "it is cut short"},
      {"no header", signature + ItxtChunk("Seed", "42") + idat + iend, "it does not start with"},
      {"no pixels", signature + ihdr + ItxtChunk("Seed", "42") + iend, "it has no pixels"},
      {"damaged header", signature + WithWrongChecksum(ihdr) + idat + iend,
       "its header is damaged"},
      {"no chunk type", signature + ihdr + test::PngChunk("ID T", "") + idat + iend, "a chunk's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder dir;
    ASSERT_TRUE(test::WriteBytes(dir / "a.png", c.bytes));
    const Result<PngTextEntries> r = ReadPngText(dir / "a.png", {"Seed"});
    ASSERT_FALSE(r.ok());
    // Every case shares the "damaged PNG file (" prefix, followed by the part of the reason that
    // names the fault.
    EXPECT_EQ(
        r.status().reason().rfind((dir / "a.png").string() + ": damaged PNG file (" + c.reason, 0),
        0u)
        << r.status().reason();
  }
}

}  // namespace
}  // namespace nb::io
