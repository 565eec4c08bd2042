#include "batch/photo_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  } cases[] = {
      {"a.jpg", 0xaf63dc4c8601ec8cull},
      {"x/y/a.tar.png", 0xaf63dc4c8601ec8cull},  // the head is "a" whatever the folder
      {"foobar.bmp", 0x85944171f73967e8ull},
      {".jpg", 0xcbf29ce484222325ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.photo);
    for (uint64_t n : {1u, 2u, 3u, 7u, 64u}) {
      int shards = 0;
      for (uint64_t k = 1; k <= n; ++k) {
        const bool in = InShard(c.photo, {k, n});
        EXPECT_EQ(in, c.hash % n == k - 1) << k << "/" << n;
        shards += in;
      }
      EXPECT_EQ(shards, 1) << n;  // in exactly one shard of each count
    }
  }
}

}  // namespace
}  // namespace nb::batch
