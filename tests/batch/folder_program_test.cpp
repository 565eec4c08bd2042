// The built program on folders: the pictures in them, their subfolders with -r, and shards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "batch/program.h"

namespace nb {
namespace {

namespace fs = std::filesystem;
using test::NamesIn;
using test::Outcome;
using test::RunProgram;
using test::RunSetup;
using test::SameBytes;

std::vector<std::string> ReportedPhotos(const fs::path& report) {
  const std::vector<uint8_t> text = test::ReadBytes(report);
  std::vector<std::string> photos;
  for (const QJsonObject& o : test::ReadReport({text.begin(), text.end()})) {
    photos.push_back(o["photo"].toString().toStdString());
  }
  return photos;
}

// Every file below the folder, by its path there, with its bytes.
std::map<std::string, std::vector<uint8_t>> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = test::ReadBytes(e);
  }
  return files;
}

TEST(FolderProgram, PaintsThePicturesOfAFolderButNotAnEarlierPainting) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  int shade = 0;
  for (const char* p : {"in/c.bmp", "in/a.jpg", "in/b.png"}) {
    ASSERT_TRUE(test::MakePhoto(dir / p, 96, 72, shade += 40));
  }
  test::WriteText(dir / "in/notes.txt", "the trip, day one\n");
  // An earlier painting under a name of the user's: its entries give it away.
  ASSERT_EQ(RunProgram({"paint", "-q", "--seed", "3", "--format", "png", "-o", "alone", "in/a.jpg"},
                       dir.path())
                .status,
            0);
  fs::copy_file(dir / "alone/NB5a 1.png", dir / "in/earlier.png");
  ASSERT_EQ(
      RunProgram({"paint", "-q", "--seed", "3", "-o", "alone", "in/a.jpg"}, dir.path()).status, 0);

  // Painted into the folder itself, twice: the second run does not paint the first's paintings.
  const std::vector<std::string> paint{"paint",   "--seed", "3",  "--report",
                                       "r.jsonl", "-o",     "in", "in"};
  const std::vector<std::string> photos{"in/a.jpg", "in/b.png", "in/c.bmp"};
  const Outcome first = RunProgram(paint, dir.path());
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err,
            "nubaros paint: 3 photos found in 1 folder; 1 painting by nubaros skipped (named one "
            "by one, they are painted)\n");
  EXPECT_EQ(ReportedPhotos(dir / "r.jsonl"), photos);
  const Outcome second = RunProgram(paint, dir.path());
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.err.find("3 photos found in 1 folder; 4 paintings by nubaros skipped"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(ReportedPhotos(dir / "r.jsonl"), photos);
  EXPECT_EQ(NamesIn(dir / "in"),
            (std::set<std::string>{"a.jpg", "b.png", "c.bmp", "notes.txt", "earlier.png",
                                   "NB5a 1.BMP", "NB5b 1.BMP", "NB5c 1.BMP", "NB5a 2.BMP",
                                   "NB5b 2.BMP", "NB5c 2.BMP"}));
  // Found in a folder or named, a photo is painted the same.
  EXPECT_TRUE(SameBytes(dir / "in/NB5a 1.BMP", dir / "alone/NB5a 1.BMP"));

  // Named one by one, the earlier painting is painted; a folder in the list is listed, after
  // the photos given as arguments. Quiet: no line about what was found.
  test::WriteText(dir / "list.txt", "in/earlier.png\nin\n");
  const Outcome mixed = RunProgram({"paint", "-q", "--seed", "3", "-o", "mixed", "--report",
                                    "m.jsonl", "in/b.png", "--files-from", "list.txt"},
                                   dir.path());
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_EQ(mixed.err, "");
  EXPECT_EQ(
      ReportedPhotos(dir / "m.jsonl"),
      (std::vector<std::string>{"in/b.png", "in/earlier.png", "in/a.jpg", "in/b.png", "in/c.bmp"}));
}

TEST(FolderProgram, RecursionKeepsTheLayoutUnderTheOutputFolder) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  int shade = 0;
  // Photos of the same name in different folders go to different folders, each its first.
  for (const char* p : {"photos/2024/a.jpg", "photos/2024/summer/a.png", "photos/b.jpg",
                        "photos/2023/c.jpg", "photos/2022/d.jpg"}) {
    ASSERT_TRUE(test::MakePhoto(dir / p, 96, 72, shade += 40));
  }
  // Output subfolders that are a link and a file are not written through or replaced.
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "out/2023");
  test::WriteText(dir / "out/2022", "a file");
  const Outcome r = RunProgram(
      {"paint", "-r", "--seed", "5", "-j", "2", "--report", "r.jsonl", "-o", "out", "photos/"},
      dir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<uint8_t> text = test::ReadBytes(dir / "r.jsonl");
  const std::vector<QJsonObject> report = test::ReadReport({text.begin(), text.end()});
  const struct {
    const char* photo;
    const char* saved;  // "" when the photo fails
  } expected[] = {
      {"photos/2022/d.jpg", ""},
      {"photos/2023/c.jpg", ""},
      {"photos/2024/a.jpg", "out/2024/NB5a 1.BMP"},
      {"photos/2024/summer/a.png", "out/2024/summer/NB5a 1.BMP"},
      {"photos/b.jpg", "out/NB5b 1.BMP"},
  };
  ASSERT_EQ(report.size(), std::size(expected));
  for (size_t i = 0; i < report.size(); ++i) {
    const QJsonObject& o = report[i];
    SCOPED_TRACE(expected[i].photo);
    EXPECT_EQ(o["photo"].toString().toStdString(), expected[i].photo);
    const std::vector<std::string> saved = test::Strings(o["saved"]);
    if (*expected[i].saved) {
      EXPECT_TRUE(o["ok"].toBool());
      EXPECT_EQ(saved, std::vector<std::string>{expected[i].saved});
      continue;
    }
    EXPECT_FALSE(o["ok"].toBool());
    EXPECT_TRUE(saved.empty());
    const std::string folder = std::string("out/") + (i == 0 ? "2022" : "2023");
    EXPECT_EQ(test::Strings(o["messages"]),
              std::vector<std::string>{"保存できません\n" + folder + "\nフォルダーではありません"});
  }
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  // Painted where it lies, a photo gives the same file as named alone.
  ASSERT_EQ(RunProgram({"paint", "-q", "--seed", "5", "-o", "alone", "photos/2024/summer/a.png"},
                       dir.path())
                .status,
            0);
  EXPECT_TRUE(SameBytes(dir / "out/2024/summer/NB5a 1.BMP", dir / "alone/NB5a 1.BMP"));

  // With the default output folder the saved paths start at the subfolder.
  const Outcome here = RunProgram(
      {"paint", "-q", "-r", "--seed", "5", "--report", "-", "../photos/2024"}, dir / "alone");
  EXPECT_EQ(here.status, 0) << here.err;
  const std::vector<QJsonObject> lines = test::ReadReport(here.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(test::Strings(lines[1]["saved"]), std::vector<std::string>{"summer/NB5a 1.BMP"});
}

TEST(FolderProgram, LinkLoopsEndTheListing) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "photos/deep/a.jpg", 96, 72));
  fs::create_directory_symlink("..", dir / "photos/deep/up");
  fs::create_directory_symlink(".", dir / "photos/self");
  fs::create_directory_symlink(dir / "photos", dir / "photos/deep/root");
  const RunSetup limited{.under = {"/usr/bin/timeout", "120"}};
  const Outcome r =
      RunProgram({"paint", "-r", "--seed", "1", "--report", "r.jsonl", "-o", "out", "photos"},
                 dir.path(), limited);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "nubaros paint: 1 photo found in 1 folder; 3 links to folders not followed\n");
  EXPECT_EQ(ReportedPhotos(dir / "r.jsonl"), std::vector<std::string>{"photos/deep/a.jpg"});
  EXPECT_EQ(FilesBelow(dir / "out").size(), 1u);
}

TEST(FolderProgram, ShardsOfAFolderWriteWhatOneRunWrites) {
  NB_NEED_SHARD_SCRIPT();
  test::TempFolder dir;
  int shade = 0;
  // The same names in several folders; a shard is still decided photo by photo.
  for (const char* folder : {"", "2023/", "2024/", "2024/summer/"}) {
    for (const char* name : {"a.jpg", "b.png", "c.bmp", "a.tiff.jpg"}) {
      ASSERT_TRUE(
          test::MakePhoto(dir / "photos" / (std::string(folder) + name), 64, 48, shade += 15));
    }
  }
  test::WriteText(dir / "photos/2023/notes.txt", "no photo\n");
  const std::vector<std::string> paint{"-q", "-r", "--seed", "9", "-o", "out", "../photos"};
  for (const char* run : {"one", "sharded"}) fs::create_directories(dir / run);
  std::vector<std::string> single{"paint", "--report", "one.jsonl"};
  single.insert(single.end(), paint.begin(), paint.end());
  const Outcome one = RunProgram(single, dir / "one");
  ASSERT_EQ(one.status, 0) << one.err;
  std::vector<std::string> script{"-n", "3",        "-p",       test::ProgramPath(),
                                  "--", "--report", "r{}.jsonl"};
  script.insert(script.end(), paint.begin(), paint.end());
  EXPECT_EQ(test::RunShardScript(script, dir / "sharded"), 0);
  const auto written = FilesBelow(dir / "one/out");
  EXPECT_EQ(written.size(), 16u);
  EXPECT_EQ(FilesBelow(dir / "sharded/out"), written);
  std::string shards;
  int nonEmpty = 0;
  for (int k = 1; k <= 3; ++k) {
    const std::vector<uint8_t> part =
        test::ReadBytes(dir / "sharded" / ("r" + std::to_string(k) + ".jsonl"));
    nonEmpty += !part.empty();
    shards.append(part.begin(), part.end());
  }
  EXPECT_GE(nonEmpty, 2);  // the photos did spread
  const std::vector<uint8_t> whole = test::ReadBytes(dir / "one/one.jsonl");
  EXPECT_EQ(test::SortedWithoutSeconds(shards),
            test::SortedWithoutSeconds(std::string(whole.begin(), whole.end())));
}

}  // namespace
}  // namespace nb
