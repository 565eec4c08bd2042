#include "batch/photo_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "io/png_writer.h"
#include "output/test_files.h"

namespace nb::batch {
namespace {

using Names = std::vector<std::string>;

TEST(PhotoList, LinesAndNulSeparatedNames) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    bool nul;
    Names names;
  } cases[] = {
      {"", false, {}},
      {"a.jpg", false, {"a.jpg"}},
      {"a.jpg\nb.jpg\n", false, {"a.jpg", "b.jpg"}},
      {"\n\na.jpg\n\n\nb.jpg", false, {"a.jpg", "b.jpg"}},  // empty lines skipped
      {"a.jpg\r\nb.jpg\r\n", false, {"a.jpg", "b.jpg"}},    // CRLF
      {"a.jpg\r", false, {"a.jpg"}},                        // CR before the end of the file
      {"\r\n \n", false, {" "}},                            // a blank is a name
      {"a\rb.jpg\n", false, {"a\rb.jpg"}},                  // a CR inside stays
      {"a.jpg\r\r\n", false, {"a.jpg\r"}},                  // only one CR is the line end's
      {"d/x y.jpg\n\xff\xfe.jpg\n", false, {"d/x y.jpg", "\xff\xfe.jpg"}},
      {"a\nb.jpg\0c.jpg\r\n\0"s, true, {"a\nb.jpg", "c.jpg\r\n"}},  // every byte but NUL
      {"a.jpg\0b.jpg"s, true, {"a.jpg", "b.jpg"}},                  // the last NUL may be missing
      {"", true, {}},
      {"\0"s, true, {}},  // printf '%s\0' with no names
      {std::string(4095, 'x') + "\r\n", false, {std::string(4095, 'x')}},  // the longest path
      {std::string(4095, 'x'), true, {std::string(4095, 'x')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Result<Names> r = ParsePhotoList(c.bytes, c.nul);
    ASSERT_TRUE(r.ok()) << r.status().reason();
    EXPECT_EQ(*r, c.names);
  }
}

TEST(PhotoList, NulInALineIsRefusedWithItsLineNumber) {
  using namespace std::string_literals;
  const Result<Names> r = ParsePhotoList("a.jpg\n\nb\0c.jpg\n"s, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.status().reason(), "line 3 holds a NUL byte; a NUL-separated list needs -0");
}

TEST(PhotoList, EmptyEntriesAndOverlongNamesAreRefusedWithWhere) {
  using namespace std::string_literals;
  const std::string tooLong(4096, 'x');
  const struct {
    std::string bytes;
    bool nul;
    std::string reason;
  } cases[] = {
      {"\0\0"s, true, "entry 2 is empty"},
      {"\0a.jpg\0"s, true, "entry 1 is empty"},
      {"\0a.jpg"s, true, "entry 1 is empty"},
      {"a.jpg\0\0b.jpg\0"s, true, "entry 2 is empty"},
      {"a.jpg\0\0"s, true, "entry 2 is empty"},
      {"a\0"s + tooLong + "\0"s, true, "entry 2 is longer than a path can be (4095 bytes)"},
      {"a\0"s + tooLong, true, "entry 2 is longer than a path can be (4095 bytes)"},
      {"a\n\n" + tooLong + "\n", false, "line 3 is longer than a path can be (4095 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const Result<Names> r = ParsePhotoList(c.bytes, c.nul);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().reason(), c.reason);
  }
}

TEST(PhotoList, EndlessNulSeparatedListsEndAtOnce) {
  const struct {
    const char* path;
    const char* reason;  // of the first fault, which comes within the first bytes
  } cases[] = {
      {"/dev/zero", "the list /dev/zero: entry 2 is empty"},
      {"/dev/urandom", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Result<Names> r = ReadPhotoList(c.path, true);
    ASSERT_FALSE(r.ok());
    if (c.reason) {
      EXPECT_EQ(r.status().reason(), c.reason);
    }
  }
}

TEST(PhotoList, ReadFromAFileOrSaysWhyNot) {
  test::TempFolder dir;
  test::WriteText(dir / "list.txt", "a.jpg\r\nb.jpg\n");
  const Result<Names> r = ReadPhotoList((dir / "list.txt").string(), false);
  ASSERT_TRUE(r.ok()) << r.status().reason();
  EXPECT_EQ(*r, (Names{"a.jpg", "b.jpg"}));
  const std::string missing = (dir / "missing.txt").string();
  const Result<Names> none = ReadPhotoList(missing, false);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.status().reason(),
            "cannot read the list " + missing + ": " + SystemReason(ENOENT));
  const Result<Names> folder = ReadPhotoList(dir.path().string(), false);
  ASSERT_FALSE(folder.ok());
  EXPECT_NE(folder.status().reason().find(SystemReason(EISDIR)), std::string::npos);
}

TEST(PhotoList, NamesAcrossReadsAndEndlessNulsInLines) {
  // A name that straddles two reads of the file comes out whole.
  test::TempFolder dir;
  const std::string longName(4000, 'x');
  test::WriteText(dir / "list.txt", "a.jpg\n" + std::string(63000, '\n') + longName + "\r\nb.jpg");
  const Result<Names> r = ReadPhotoList((dir / "list.txt").string(), false);
  ASSERT_TRUE(r.ok()) << r.status().reason();
  EXPECT_EQ(*r, (Names{"a.jpg", longName, "b.jpg"}));
  // A list that never ends but holds a NUL in a line is refused as soon as it is read.
  const Result<Names> zeros = ReadPhotoList("/dev/zero", false);
  ASSERT_FALSE(zeros.ok());
  EXPECT_EQ(zeros.status().reason(),
            "the list /dev/zero: line 1 holds a NUL byte; a NUL-separated list needs -0");
}

TEST(PhotoList, ShardsFollowTheFnv1aHashOfTheSavedNamesHead) {
  // Published FNV-1a 64 test values.
  EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
  const struct {
    std::string photo;
    uint64_t hash;  // of the head
    std::string subfolder = "";
  } cases[] = {
      {"a.jpg", 0xaf63dc4c8601ec8cull},
      {"x/y/a.tar.png", 0xaf63dc4c8601ec8cull},  // the head is "a" whatever the folder
      {"foobar.bmp", 0x85944171f73967e8ull},
      {".jpg", 0xcbf29ce484222325ull},
      // Below a folder painted with -r, the subfolder comes first: "2024/a", "foo/bar".
      {"photos/2024/a.jpg", 0x9044904cb37f5c79ull, "2024"},
      {"x/bar.tar.bmp", 0x571d17d6ef2def0dull, "foo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.photo);
    for (uint64_t n : {1u, 2u, 3u, 7u, 64u}) {
      int shards = 0;
      for (uint64_t k = 1; k <= n; ++k) {
        const bool in = InShard(Photo{c.photo, c.subfolder, {}}, {k, n});
        EXPECT_EQ(in, c.hash % n == k - 1) << k << "/" << n;
        shards += in;
      }
      EXPECT_EQ(shards, 1) << n;  // in exactly one shard of each count
    }
  }
}

// Files whose first bytes are a picture's, and a PNG carrying text entries.
const std::string kJpeg = "\xFF\xD8\xFF\xE0 rest";
const std::string kBmp = "BM rest of a header";
std::string Png(const io::PngText& entries = {}) {
  const uint32_t pixels[4] = {0, 0xFFFFFF, 0x808080, 0x102030};
  const Result<std::vector<uint8_t>> png = io::EncodePng(pixels, 2, 2, entries);
  return png ? std::string(png->begin(), png->end()) : std::string();
}

std::vector<std::string> Paths(const FoundPhotos& found) {
  std::vector<std::string> paths;
  for (const Photo& p : found.photos) paths.push_back(p.path);
  return paths;
}

TEST(FolderPhotos, PicturesByContentInByteOrderPaintingsSkipped) {
  test::TempFolder dir;
  const std::filesystem::path in = dir / "in";
  std::filesystem::create_directories(in / "sub");
  const struct {
    const char* name;
    std::string bytes;
    bool kept;
  } files[] = {
      {"b.jpg", kJpeg, true},
      {"Z.JPG", kJpeg, true},  // capitals sort first
      {"\xC3\xA9.jpg", kJpeg, true},
      {"a.png", Png({{"Software", "another program"}}), true},
      {"c.bmp", kBmp, true},
      {"png named.bmp", Png(), true},  // the content decides, not the name
      {"notes.txt", "photos from the trip\n", false},
      {"empty.jpg", "", false},
      {"short.jpg", "\xFF\xD8", false},
      {"painting.png", Png({{"Software", "nubaros 0.1.0"}, {"Steps", "line"}}), false},
      {"NB5a 1.BMP", kBmp, false},
      {"NB1a 12.png", Png(), false},
      {"NB5 3.BMP", kBmp, false},    // a photo named ".jpg"
      {"NB5a 1.jpg", kJpeg, true},   // nubaros never saves a JPEG
      {"NB5a 01.BMP", kBmp, true},   // not a counter
      {"NB5a x.BMP", kBmp, true},    // nor this
      {"NB5a.b 1.BMP", kBmp, true},  // a head has no dot
      {"NB7a 1.BMP", kBmp, true},    // no such prefix
      {"NB5a 1.bmp", kBmp, true},    // nubaros writes .BMP
      {"sub/d.jpg", kJpeg, false},   // not entered without -r
  };
  std::vector<std::string> kept;
  for (const auto& f : files) {
    test::WriteText(in / f.name, f.bytes);
    if (f.kept) kept.push_back((in / f.name).string());
  }
  ASSERT_EQ(::mkfifo((in / "pipe.jpg").c_str(), 0644), 0);  // never opened: no hang
  std::sort(kept.begin(), kept.end());
  const FoundPhotos found = FindPhotos({in.string()}, false);
  EXPECT_EQ(Paths(found), kept);
  EXPECT_EQ(found.folders, 1u);
  EXPECT_EQ(found.listed, kept.size());
  EXPECT_EQ(found.paintings, 4u);
  EXPECT_EQ(found.subfolders, 1u);
  for (const Photo& p : found.photos) {
    EXPECT_EQ(p.subfolder, "") << p.path;
    EXPECT_EQ(p.refusal, "") << p.path;
  }

  // Named one by one, a painting is painted; a name that is no folder stays as it is; a
  // folder named with a slash gives no double slash.
  const std::vector<std::string> named{(in / "NB5a 1.BMP").string(), (in / "painting.png").string(),
                                       "missing.jpg", (in / "notes.txt").string()};
  EXPECT_EQ(Paths(FindPhotos(named, false)), named);
  EXPECT_EQ(Paths(FindPhotos({(in / "sub").string() + "/"}, false)),
            (std::vector<std::string>{(in / "sub/d.jpg").string()}));
}

TEST(FolderPhotos, RecursionKeepsTheLayoutAndFollowsNoFolderLink) {
  test::TempFolder dir;
  const std::filesystem::path in = dir / "photos", elsewhere = dir / "elsewhere";
  for (const char* folder : {"2024/summer", "a b", "empty", "elsewhere"}) {
    std::filesystem::create_directories(folder == std::string("elsewhere") ? elsewhere
                                                                           : in / folder);
  }
  for (const char* photo : {"2024/a.jpg", "2024/summer/b.jpg", "a b/c.jpg", "z.jpg"}) {
    test::WriteText(in / photo, kJpeg);
  }
  test::WriteText(in / "2024/NB5a 1.BMP", kBmp);
  test::WriteText(elsewhere / "far.jpg", kJpeg);
  // Loops through links, a link to a folder outside, a link to a file, one that leads nowhere.
  std::filesystem::create_directory_symlink("..", in / "2024/summer/up");
  std::filesystem::create_directory_symlink(".", in / "self");
  std::filesystem::create_directory_symlink(elsewhere, in / "linked");
  std::filesystem::create_symlink(elsewhere / "far.jpg", in / "2024/far.jpg");
  std::filesystem::create_symlink("missing.jpg", in / "gone.jpg");

  const FoundPhotos found = FindPhotos({in.string()}, true);
  // Depth first, the names of every folder in byte order.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"2024/a.jpg", "2024"}, {"2024/far.jpg", "2024"}, {"2024/summer/b.jpg", "2024/summer"},
      {"a b/c.jpg", "a b"},   {"gone.jpg", ""},         {"z.jpg", ""},
  };
  ASSERT_EQ(found.photos.size(), expected.size()) << testing::PrintToString(Paths(found));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(found.photos[i].path, (in / expected[i].first).string());
    EXPECT_EQ(found.photos[i].subfolder, expected[i].second);
  }
  EXPECT_EQ(found.folderLinks, 3u);
  EXPECT_EQ(found.paintings, 1u);
  EXPECT_EQ(found.subfolders, 0u);

  // A link to a folder named on the command line is listed; its own links still are not.
  const FoundPhotos linked = FindPhotos({(in / "linked").string()}, true);
  EXPECT_EQ(Paths(linked), (std::vector<std::string>{(in / "linked/far.jpg").string()}));
}

TEST(FolderPhotos, AFolderThatCannotBeListedIsAFailingEntry) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
  test::TempFolder dir;
  std::filesystem::create_directories(dir / "in/closed");
  test::WriteText(dir / "in/closed/a.jpg", kJpeg);
  test::WriteText(dir / "in/b.jpg", kJpeg);
  test::WriteText(dir / "in/locked.jpg", kJpeg);
  std::filesystem::permissions(dir / "in/closed", std::filesystem::perms::none);
  std::filesystem::permissions(dir / "in/locked.jpg", std::filesystem::perms::none);
  const FoundPhotos found = FindPhotos({(dir / "in").string()}, true);
  std::filesystem::permissions(dir / "in/closed", std::filesystem::perms::owner_all);
  ASSERT_EQ(found.photos.size(), 3u);
  EXPECT_EQ(found.photos[0].path, (dir / "in/b.jpg").string());
  const Photo& closed = found.photos[1];
  EXPECT_EQ(closed.path, (dir / "in/closed").string());
  EXPECT_EQ(closed.refusal,
            std::string(kCannotReadFolder) + "\n" + closed.path + "\n" + SystemReason(EACCES));
  // A file that cannot be read is kept, so that painting it says why.
  EXPECT_EQ(found.photos[2].path, (dir / "in/locked.jpg").string());
  EXPECT_EQ(found.photos[2].refusal, "");
}

TEST(FolderPhotos, SubfoldersAreMadeInsideTheOutputFolderNeverThroughALink) {
  test::TempFolder dir;
  std::filesystem::create_directories(dir / "out/have");
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "out/link");
  test::WriteText(dir / "out/file", "x");
  const std::string out = (dir / "out").string();
  EXPECT_TRUE(MakeSubfolder(out, "").ok());
  EXPECT_TRUE(MakeSubfolder(out, "2024/summer").ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "out/2024/summer"));
  EXPECT_TRUE(MakeSubfolder(out, "have/a b").ok());
  EXPECT_TRUE(MakeSubfolder(out, "have/a b").ok());  // made already, as by another painter
  for (const char* refused : {"link", "link/x", "file", "file/x"}) {
    SCOPED_TRACE(refused);
    const Status s = MakeSubfolder(out, refused);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.reason(), "フォルダーではありません");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
}

}  // namespace
}  // namespace nb::batch
