// The built program with the options that make a painting travel: --upright, --width, presets
// and --like.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cstdlib>

#include "batch/program.h"
#include "io/png_text.h"
#include "io/png_with_text.h"
#include "settings/like.h"

namespace nb {
namespace {

namespace fs = std::filesystem;

// The 4:3 squeeze warning: the shape test expects it among a report's warnings for some cases and
// never among its messages.
constexpr char kSqueezedLine[] = "squeezed to 4:3; --shape photo keeps its shape";

// Folder of real photos for the test that needs one: NB_PHOTOS when set and not empty, else a
// fixed path; that test skips when the photo is absent.
fs::path PhotosFolder() {
  const char* p = std::getenv("NB_PHOTOS");
  return p && *p ? fs::path(p) : fs::path("/work/shared/photos");
}

// Whole file as a string, for reading reports, presets and JSON text.
std::string TextIn(const fs::path& path) {
  const std::vector<uint8_t> bytes = test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Converted to RGB32 so pixels compare equal whatever format the file was decoded in, BMP or PNG
// alike; a file that fails to load gives a null image.
QImage Load(const fs::path& path) {
  return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
}

// The only file of the folder.
fs::path OnlyFile(const fs::path& folder) {
  const std::set<std::string> names = test::NamesIn(folder);
  // Any other count gives an empty path, which makes the caller's Load or comparison fail instead
  // of picking one file.
  return names.size() == 1 ? folder / *names.begin() : fs::path();
}

test::Outcome Paint(const fs::path& cwd, std::vector<std::string> args) {
  // Every run is the paint command made quiet; the caller's arguments follow, and the program runs
  // in cwd so relative names resolve there.
  args.insert(args.begin(), {"paint", "-q"});
  return test::RunProgram(args, cwd);
}

// The 120x160 portrait is turned 90 degrees into t/p.png; painting p.png with --upright must equal
// painting t/p.png without it and turning that result back by -90 degrees, once for the default
// save and once for a 512-wide full-size save.
TEST(PaintItAgainProgram, UprightEqualsPaintingTheTurnedPhotoAndTurningTheFileBack) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "p.png", 120, 160));
  // The turned photo, written losslessly so both runs read the same pixels.
  fs::create_directories(dir / "t");
  Load(dir / "p.png")
      .transformed(QTransform().rotate(90))
      .save(QString::fromStdString((dir / "t/p.png").string()));
  struct Case {
    const char* name;
    std::vector<std::string> steps;
  };
  const Case cases[] = {{"pad", {"--steps", "line,surface,save"}},
                        {"full size", {"--full-size", "--width", "512"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> upright{"--seed", "3", "--upright", "-o", "up", "--report", "up.json"};
    std::vector<std::string> plain{"--seed", "3", "-o", "plain"};
    upright.insert(upright.end(), c.steps.begin(), c.steps.end());
    plain.insert(plain.end(), c.steps.begin(), c.steps.end());
    upright.push_back("p.png");
    plain.push_back("t/p.png");
    // Each case clears both folders so OnlyFile finds just this case's painting.
    fs::remove_all(dir / "up");
    fs::remove_all(dir / "plain");
    ASSERT_EQ(Paint(dir.path(), upright).status, 0);
    ASSERT_EQ(Paint(dir.path(), plain).status, 0);
    const QImage got = Load(OnlyFile(dir / "up"));
    const QImage want = Load(OnlyFile(dir / "plain")).transformed(QTransform().rotate(-90));
    ASSERT_FALSE(got.isNull());
    // The upright painting is saved in the photo's own orientation, so it must be taller than
    // wide.
    EXPECT_GT(got.height(), got.width());
    EXPECT_EQ(got, want);
    const std::vector<QJsonObject> report = test::ReadReport(TextIn(dir / "up.json"));
    ASSERT_EQ(report.size(), 1u);
    EXPECT_TRUE(report[0]["upright"].toBool());
    EXPECT_TRUE(test::Strings(report[0]["messages"]).empty()) << "no portrait warning";
  }
}

// A 200x150 landscape has nothing to turn, so --upright must give the same bytes; and --full-size
// alone must equal --width 1024, its report giving painted_width 1024 and upright false.
TEST(PaintItAgainProgram, UprightLeavesLandscapesAndWidth1024LeavesFullSizeAsTheyAre) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "l.jpg", 200, 150));
  ASSERT_EQ(Paint(dir.path(), {"--seed", "4", "-o", "a", "l.jpg"}).status, 0);
  ASSERT_EQ(Paint(dir.path(), {"--seed", "4", "-o", "b", "--upright", "l.jpg"}).status, 0);
  EXPECT_TRUE(test::SameBytes(OnlyFile(dir / "a"), OnlyFile(dir / "b")));
  ASSERT_EQ(
      Paint(dir.path(), {"--seed", "4", "-o", "c", "--full-size", "--report", "c.json", "l.jpg"})
          .status,
      0);
  ASSERT_EQ(Paint(dir.path(), {"--seed", "4", "-o", "d", "--full-size", "--width", "1024", "l.jpg"})
                .status,
            0);
  EXPECT_TRUE(test::SameBytes(OnlyFile(dir / "c"), OnlyFile(dir / "d")));
  const std::vector<QJsonObject> report = test::ReadReport(TextIn(dir / "c.json"));
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0]["painted_width"].toInt(), 1024);
  EXPECT_FALSE(report[0]["upright"].toBool());
}

// --shape photo paints at the photo's own shape, turned first with --upright; the default
// squeezes a taller photo into 4:3 and says so without failing.
TEST(PaintItAgainProgram, ShapePhotoKeepsTheShapeAndTheDefaultSaysItSqueezes) {
  // Each case gives the size the saved painting must have and the one warning expected, if any;
  // the report must also say ok and name the shape used. Bad --shape values, the empty text,
  // 'Photo', 4:5 and 3:4 among them, end with status 2.
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "sq.jpg", 160, 160));
  ASSERT_TRUE(test::MakePhoto(dir / "p45.jpg", 120, 150));
  ASSERT_TRUE(test::MakePhoto(dir / "p12.jpg", 80, 160));
  ASSERT_TRUE(test::MakePhoto(dir / "wide.jpg", 160, 90));
  struct Case {
    const char* photo;
    bool shape, upright;
    int width, height;  // of the painting
    const char* warning;
  } cases[] = {
      {"sq.jpg", true, false, 516, 510, nullptr},
      {"sq.jpg", false, false, 516, 383, kSqueezedLine},
      {"p45.jpg", true, false, 516, 638, nullptr},
      {"p45.jpg", false, false, 516, 383, nullptr},  // the portrait's message says it
      {"p45.jpg", true, true, 408, 516, nullptr},    // painted 5:4, saved turned back
      {"p45.jpg", false, true, 383, 516, kSqueezedLine},
      {"p12.jpg", true, false, 516, 1020, nullptr},
      {"p12.jpg", true, true, 255, 516, nullptr},
      {"p12.jpg", false, true, 255, 516, nullptr},  // turned it is 2:1 and nothing is squeezed
      {"wide.jpg", false, false, 516, 287, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.photo << (c.shape ? " photo" : " 4:3") << (c.upright ? " upright" : ""));
    fs::remove_all(dir / "o");
    std::vector<std::string> args{"--seed", "5", "-o", "o", "--report", "r.json"};
    if (c.shape) args.insert(args.end(), {"--shape", "photo"});
    if (c.upright) args.push_back("--upright");
    args.push_back(c.photo);
    ASSERT_EQ(Paint(dir.path(), args).status, 0);
    // Width and height are read from the saved file, after any turn back for --upright.
    const QImage painting = Load(OnlyFile(dir / "o"));
    EXPECT_EQ(painting.width(), c.width);
    EXPECT_EQ(painting.height(), c.height);
    const std::vector<QJsonObject> report = test::ReadReport(TextIn(dir / "r.json"));
    ASSERT_EQ(report.size(), 1u);
    EXPECT_TRUE(report[0]["ok"].toBool());
    EXPECT_EQ(report[0]["shape"].toString(), c.shape ? "photo" : "4:3");
    // The window has no message for it: a remark of the batch mode's own, apart.
    const std::vector<std::string> messages = test::Strings(report[0]["messages"]);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kSqueezedLine), 0);
    // Warnings must hold exactly the expected line or be empty, so no other warning may appear in
    // these runs.
    EXPECT_EQ(test::Strings(report[0]["warnings"]),
              c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  }
  for (const char* bad : {"", "Photo", "4:5", "3:4"}) {
    EXPECT_EQ(Paint(dir.path(), {"--shape", bad, "sq.jpg"}).status, 2) << bad;
  }
}

// A 40x200 photo is refused under --shape photo: the run exits non-zero, the report records ok
// false with a message naming the file and its size, and the output folder holds nothing.
TEST(PaintItAgainProgram, ShapePhotoRefusesAPhotoFiveTimesAsTallAsWide) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "t.jpg", 40, 200));
  const test::Outcome o =
      Paint(dir.path(), {"--shape", "photo", "-o", "o", "--report", "r.json", "t.jpg"});
  EXPECT_NE(o.status, 0);
  const std::vector<QJsonObject> report = test::ReadReport(TextIn(dir / "r.json"));
  ASSERT_EQ(report.size(), 1u);
  EXPECT_FALSE(report[0]["ok"].toBool());
  EXPECT_EQ(test::Strings(report[0]["messages"]),
            std::vector<std::string>{"写真が細長すぎます\nt.jpg\n40 x 200"});
  EXPECT_TRUE(test::NamesIn(dir / "o").empty());
}

// --width photo paints a 600-wide photo at 600 and a 200-wide one at 512, the lowest width
// allowed; widths outside 512 to 8192, exponent forms, the empty text and 'Photo' exit with status
// 2.
TEST(PaintItAgainProgram, WidthPhotoPaintsAtThePhotosOwnWidthWithinItsRange) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "w.jpg", 600, 450));
  ASSERT_TRUE(test::MakePhoto(dir / "s.jpg", 200, 150));
  ASSERT_EQ(Paint(dir.path(), {"--seed", "4", "-o", "o", "--full-size", "--width", "photo",
                               "--report", "r.json", "w.jpg", "s.jpg"})
                .status,
            0);
  const std::vector<QJsonObject> report = test::ReadReport(TextIn(dir / "r.json"));
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0]["painted_width"].toInt(), 600);
  EXPECT_EQ(report[1]["painted_width"].toInt(), 512);
  for (const char* bad : {"511", "8193", "1e3", "", "Photo"}) {
    EXPECT_EQ(Paint(dir.path(), {"--width", bad, "w.jpg"}).status, 2) << bad;
  }
}

// A --width typed in must reach a full-size save among the steps that will run, whether they
// come from the command line, a preset or a painting; a painting's own Width entry is only a
// default and never an error.
TEST(PaintItAgainProgram, WidthWithoutAFullSizeSaveIsAUsageError) {
  // Two presets named after their steps are saved first, one ending in save and one in full, and a
  // 512-wide full-step PNG is painted to serve as the --like painting.
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "g.jpg", 160, 120));
  for (const char* steps : {"line,surface,save", "line,surface,full"}) {
    ASSERT_EQ(
        Paint(dir.path(), {"--save-preset", std::string(steps) + ".json", "--steps", steps}).status,
        0);
  }
  ASSERT_EQ(Paint(dir.path(), {"--seed", "3", "--steps", "line,full", "--width", "512", "--format",
                               "png", "-o", "full", "g.jpg"})
                .status,
            0);
  const std::string painting = (dir / "full" / "NB1g 1.png").string();
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--width", "2048"}, 2},
      {{"--width", "photo", "--auto"}, 2},
      {{"--width", "512", "--preset", "line,surface,save.json"}, 2},
      {{"--width", "512", "--like", painting, "--steps", "line,save"}, 2},
      {{"--width", "512", "--full-size"}, 0},
      {{"--width", "512", "--preset", "line,surface,full.json"}, 0},
      {{"--width", "512", "--like", painting}, 0},
      {{"--like", painting, "--steps", "line,save"}, 0},  // its Width entry left unused
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    // Each case writes to its own folder, o0, o1 and so on, so a refused run can be shown to have
    // made none.
    const std::string out = "o" + std::to_string(run++);
    args.insert(args.end(), {"-o", out, "g.jpg"});
    args.insert(args.begin(), "paint");
    const test::Outcome o = test::RunProgram(args, dir.path());
    EXPECT_EQ(o.status, c.status) << o.err;
    // Status 2 is the usage error; its message names both ways of asking for a full-size save.
    if (c.status == 2) {
      EXPECT_NE(o.err.find("--width applies to full-size saves (--full-size or a full step)"),
                std::string::npos)
          << o.err;
      EXPECT_FALSE(fs::exists(dir / out));
    }
  }
}

// Paints with the arguments into a fresh folder "first", then --like that file into "again":
// the same pixels and the same entries but Software.
void ExpectLikeIdentity(const fs::path& cwd, const std::string& photo,
                        std::vector<std::string> args) {
  // Both folders are cleared so OnlyFile sees only this call's file.
  fs::remove_all(cwd / "first");
  fs::remove_all(cwd / "again");
  // The caller's options come first, then PNG output to 'first' and the photo; the PNG carries the
  // text entries read back below.
  args.insert(args.end(), {"--format", "png", "-o", "first", photo});
  ASSERT_EQ(Paint(cwd, args).status, 0);
  const fs::path first = OnlyFile(cwd / "first");
  ASSERT_FALSE(first.empty());
  // PNG without --format: a painting made again is written as the one it repeats.
  ASSERT_EQ(Paint(cwd, {"--like", first.string(), "-o", "again", photo}).status, 0);
  const fs::path again = OnlyFile(cwd / "again");
  // The repeat must choose the same file name, besides giving the same pixels.
  ASSERT_EQ(again.filename(), first.filename());
  EXPECT_EQ(Load(again), Load(first));
  Result<io::PngTextEntries> a = io::ReadPngText(first, settings::EntryKeywords()),
                             b = io::ReadPngText(again, settings::EntryKeywords());
  ASSERT_TRUE(a && b);
  // Software is dropped from both lists before comparing, so every other entry must match.
  std::erase_if(*a, [](const auto& e) { return e.first == "Software"; });
  std::erase_if(*b, [](const auto& e) { return e.first == "Software"; });
  EXPECT_EQ(*a, *b);
}

const std::vector<std::vector<std::string>>& LikeCases() {
  // Each case names its seed in args[1], used to label traces; together they cover the default
  // save, --auto, full-size saves with a width, --upright and the pad brush, and --shape photo.
  static const std::vector<std::vector<std::string>> cases{
      {"--seed", "11", "--set", "saturation=10", "--set", "blend=4"},
      {"--seed", "12", "--auto", "--set", "saturation=-5", "--set", "blend=7"},
      {"--seed", "13", "--full-size", "--width", "640", "--set", "saturation=15", "--set",
       "blend=2", "--upright"},
      {"--seed", "14", "--shape", "photo", "--set", "blend=3"},
      {"--seed", "15", "--full-size", "--width", "1000", "--brush", "pad", "--set", "blend=3"},
  };
  return cases;
}

TEST(PaintItAgainProgram, LikeRepeatsPadAutoAndFullSizePaintings) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "g.jpg", 240, 180));
  ASSERT_TRUE(test::MakePhoto(dir / "h.jpg", 150, 200));  // turned by --upright
  // Both a landscape and a portrait are repeated under every case, so --upright in the third case
  // is tried on a photo it turns.
  for (const auto& args : LikeCases()) {
    for (const char* photo : {"g.jpg", "h.jpg"}) {
      SCOPED_TRACE(std::string(photo) + " " + args[1]);
      ExpectLikeIdentity(dir.path(), photo, args);
    }
  }
}

TEST(PaintItAgainProgram, LikeRepeatsPaintingsOfRealPhotos) {
  NB_NEED_PROGRAM();
  const fs::path photo = PhotosFolder() / "park_dogs.jpg";
  if (!fs::exists(photo)) GTEST_SKIP() << "no " << photo << ": set NB_PHOTOS";
  test::TempFolder dir;
  // Copied into the temporary folder so the paintings are written there and the photo is named by
  // a relative path.
  fs::copy_file(photo, dir / "park_dogs.jpg");
  for (const auto& args : LikeCases()) {
    SCOPED_TRACE(args[1]);
    ExpectLikeIdentity(dir.path(), "park_dogs.jpg", args);
  }
}

TEST(PaintItAgainProgram, LikeRefusesFilesNubarosDidNotWrite) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "g.jpg", 120, 90));
  ASSERT_TRUE(test::MakePhoto(dir / "other.png", 120, 90));
  // A PNG written elsewhere, a JPEG and a missing file are each refused with status 2 and an error
  // naming --like, and no painting appears in the folder.
  for (const char* like : {"other.png", "g.jpg", "missing.png"}) {
    const test::Outcome o = Paint(dir.path(), {"--like", like, "g.jpg"});
    EXPECT_EQ(o.status, 2) << like;
    EXPECT_NE(o.err.find("--like"), std::string::npos) << o.err;
    EXPECT_TRUE(test::NamesIn(dir.path()).count("NB5g 1.BMP") == 0);
  }
  // What a file lacks is said at once, whatever size it declares: its pixels, here not even a
  // zlib stream, are never decompressed.
  const std::string software = test::PngChunk("tEXt", std::string("Software\0nubaros 0.1.0", 22));
  // The image declares 400000x400000 pixels and its data is not compressed at all, so the refusal
  // must come from reading the text chunks alone.
  ASSERT_TRUE(test::WriteBytes(dir / "huge.png",
                               test::PngWithChunks(400'000, 400'000, {software}, {}, "no zlib")));
  const test::Outcome o = Paint(dir.path(), {"--like", "huge.png", "g.jpg"});
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("--like: huge.png: it has no Steps entry"), std::string::npos) << o.err;
}

// A preset saved without a photo from --set, --auto and --seed must paint the same bytes as the
// same options typed in. Options after --preset then override it: a later --set for the same
// control, and --seed over the preset's seed.
TEST(PaintItAgainProgram, SavedPresetPaintsAsItsSettingsAndCommandLineWins) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "g.jpg", 160, 120));
  ASSERT_EQ(Paint(dir.path(), {"--save-preset", "p.json", "--set", "saturation=10", "--set",
                               "blend=4", "--auto", "--seed", "9"})
                .status,
            0);
  ASSERT_TRUE(fs::exists(dir / "p.json"));
  ASSERT_EQ(Paint(dir.path(), {"--preset", "p.json", "-o", "a", "g.jpg"}).status, 0);
  ASSERT_EQ(Paint(dir.path(), {"--set", "saturation=10", "--set", "blend=4", "--auto", "--seed",
                               "9", "-o", "b", "g.jpg"})
                .status,
            0);
  EXPECT_TRUE(test::SameBytes(OnlyFile(dir / "a"), OnlyFile(dir / "b")));
  // --set after the preset, and --seed over its seed.
  ASSERT_EQ(Paint(dir.path(),
                  {"--preset", "p.json", "--set", "blend=6", "--seed", "2", "-o", "c", "g.jpg"})
                .status,
            0);
  ASSERT_EQ(Paint(dir.path(), {"--set", "saturation=10", "--set", "blend=6", "--auto", "--seed",
                               "2", "-o", "d", "g.jpg"})
                .status,
            0);
  EXPECT_TRUE(test::SameBytes(OnlyFile(dir / "c"), OnlyFile(dir / "d")));
  // A preset with a value the loader refuses ends with status 2 before any output folder is made.
  test::WriteText(dir / "bad.json", "{\"version\": 1, \"sliders\": {\"HScroll6\": 99}}");
  EXPECT_EQ(Paint(dir.path(), {"--preset", "bad.json", "-o", "e", "g.jpg"}).status, 2);
  EXPECT_FALSE(fs::exists(dir / "e"));
}

// The options that change the painting besides the controls travel in a preset, saved or
// written by hand, as in a painting's entries; those given on the command line win.
TEST(PaintItAgainProgram, APresetPaintsAtItsWidthShapeAndUprightUnlessTheCommandLineSaysOtherwise) {
  // The same options are given directly, saved by --save-preset, and written by hand as JSON; each
  // must paint the same two files. A preset overridden by --width 640 and --shape 4:3 must equal
  // those options typed in, with upright, steps and seed kept.
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "tall.jpg", 120, 200));    // turned by --upright
  ASSERT_TRUE(test::MakePhoto(dir / "square.jpg", 160, 160));  // kept square by --shape photo
  const std::vector<std::string> options{"--shape",   "photo",   "--width",           "512",
                                         "--upright", "--steps", "line,surface,full", "--seed",
                                         "5"};
  std::vector<std::string> save{"--save-preset", "saved.json"};
  save.insert(save.end(), options.begin(), options.end());
  ASSERT_EQ(Paint(dir.path(), save).status, 0);
  const QJsonObject saved =
      QJsonDocument::fromJson(QByteArray::fromStdString(TextIn(dir / "saved.json"))).object();
  // The saved file must hold width, upright and shape as JSON fields, the same names the
  // hand-written preset uses.
  EXPECT_EQ(saved["width"].toInt(), 512);
  EXPECT_EQ(saved["upright"].toBool(), true);
  EXPECT_EQ(saved["shape"].toString(), "photo");
  test::WriteText(dir / "by hand.json",
                  R"({"version": 1, "width": 512, "upright": true, "shape": "photo",
                      "steps": ["line", "surface", "full"], "seed": 5})");
  auto paint = [&dir](const std::string& out, std::vector<std::string> args) {
    args.insert(args.end(), {"-o", out, "tall.jpg", "square.jpg"});
    ASSERT_EQ(Paint(dir.path(), args).status, 0) << out;
  };
  paint("given", options);
  paint("saved", {"--preset", "saved.json"});
  paint("by hand", {"--preset", "by hand.json"});
  paint("given over", {"--upright", "--width", "640", "--shape", "4:3", "--steps",
                       "line,surface,full", "--seed", "5"});
  paint("preset under", {"--preset", "saved.json", "--width", "640", "--shape", "4:3"});
  const struct {
    const char* a;
    const char* b;
  } same[] = {{"saved", "given"}, {"by hand", "given"}, {"preset under", "given over"}};
  for (const auto& c : same) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    const std::set<std::string> names = test::NamesIn(dir / c.a);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(test::NamesIn(dir / c.b), names);
    for (const std::string& name : names) {
      EXPECT_TRUE(test::SameBytes(dir / c.a / name, dir / c.b / name)) << name;
    }
  }
}

// --brush pad reaches the report, the PNG's entries and a saved preset, each of which paints
// the same again; it needs a full-size save, and the fine brush is the default.
TEST(PaintItAgainProgram, BrushPadTravelsInTheReportTheEntriesAndAPreset) {
  // The pad, explicit fine, default and preset runs all paint g.jpg at width 1024 with a full
  // step, PNG output and a report each.
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "g.jpg", 160, 120));
  const std::vector<std::string> options{
      "--brush", "pad", "--width", "1024", "--steps", "line,surface,full", "--seed", "9"};
  auto paint = [&dir](const std::string& out, std::vector<std::string> args) {
    args.insert(args.end(), {"--format", "png", "-o", out, "--report", out + ".json", "g.jpg"});
    ASSERT_EQ(Paint(dir.path(), args).status, 0) << out;
  };
  paint("pad", options);
  paint("fine",
        {"--brush", "fine", "--width", "1024", "--steps", "line,surface,full", "--seed", "9"});
  paint("default", {"--width", "1024", "--steps", "line,surface,full", "--seed", "9"});
  std::vector<std::string> save{"--save-preset", "pad.preset"};
  save.insert(save.end(), options.begin(), options.end());
  ASSERT_EQ(Paint(dir.path(), save).status, 0);
  EXPECT_NE(TextIn(dir / "pad.preset").find(R"("brush": "pad")"), std::string::npos);
  paint("preset", {"--preset", "pad.preset"});

  // All runs write the same file name, so paintings are told apart by their folder.
  const std::string name = "NB1g 1.png";
  EXPECT_EQ(test::ReadReport(TextIn(dir / "pad.json"))[0]["brush"].toString(), "pad");
  EXPECT_EQ(test::ReadReport(TextIn(dir / "default.json"))[0]["brush"].toString(), "fine");
  // Naming fine must give the same bytes as leaving the brush out.
  EXPECT_TRUE(test::SameBytes(dir / "fine" / name, dir / "default" / name));
  // The preset's controls come as --set items, which the Settings entry records.
  EXPECT_EQ(Load(dir / "preset" / name), Load(dir / "pad" / name));
  EXPECT_NE(Load(dir / "pad" / name), Load(dir / "fine" / name));
  Result<io::PngTextEntries> entries =
      io::ReadPngText(dir / "pad" / name, settings::EntryKeywords());
  ASSERT_TRUE(entries);
  EXPECT_NE(std::find(entries->begin(), entries->end(),
                      std::pair<std::string, std::string>{"Brush", "pad"}),
            entries->end());

  // Without a full-size save --brush is refused, and its value is case-sensitive and may not be
  // empty; each refusal exits 2 and makes no output folder.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } refused[] = {
      {{"--brush", "pad"}, "--brush applies to full-size saves (--full-size or a full step)"},
      {{"--brush", "Pad", "--full-size"}, "--brush takes pad or fine, not 'Pad'"},
      {{"--brush", "", "--full-size"}, "--brush takes pad or fine"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "paint");
    args.insert(args.end(), {"-o", "refused", "g.jpg"});
    const test::Outcome o = test::RunProgram(args, dir.path());
    EXPECT_EQ(o.status, 2) << c.error;
    EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "refused"));
  }
}

TEST(PaintItAgainProgram, SavingAPresetOverAnotherFileIsAUsageErrorAndWritesNothing) {
  // --save-preset onto an existing photo, a FIFO and, when running as root, a character device
  // must be refused with status 2 and a message naming the place; the photo's bytes and the
  // folder's names stay as they were, and neither special file becomes a regular file.
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "victim.jpg", 160, 120));
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  std::vector<std::string> places{"victim.jpg", "fifo"};
  // Making a character device with mknod needs root here, so that place is only tried then.
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    places.push_back("full");
  }
  const std::vector<uint8_t> photo = test::ReadBytes(dir / "victim.jpg");
  const std::set<std::string> before = test::NamesIn(dir.path());
  for (const std::string& place : places) {
    SCOPED_TRACE(place);
    const test::Outcome r = Paint(dir.path(), {"--save-preset", place, "--set", "blend=4"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nubaros paint: --save-preset: " + place + ": "), std::string::npos)
        << r.err;
  }
  EXPECT_EQ(test::ReadBytes(dir / "victim.jpg"), photo);
  EXPECT_EQ(test::NamesIn(dir.path()), before);
  EXPECT_FALSE(fs::is_regular_file(dir / "fifo"));
  EXPECT_FALSE(fs::is_regular_file(dir / "full"));
}

}  // namespace
}  // namespace nb
