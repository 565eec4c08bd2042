// The built program, run on photos made here: `nubaros paint` end to end.
#include "batch/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColorSpace>
#include <QJsonArray>
#include <cerrno>
#include <fstream>

#include "core/choose_picture.h"
#include "core/session.h"
#include "core/status.h"

namespace nb {
namespace {

using test::NamesIn;
using test::Outcome;
using test::RunProgram;
using test::RunSetup;
using test::RunShardScript;
using test::SameBytes;
using test::Strings;

// Follows the portrait warning on standard error when the portrait is squeezed into 4:3.
constexpr char kPortraitHint[] = " (--upright paints it upright; --shape photo keeps its shape)";

// Three photos of different formats and shapes go through the default steps into a nested output
// folder. Each photo's head is its name cut at the first dot, so c.d.png is saved as "NB5c 1.BMP".
// No two heads collide here, so each saved name takes the number 1.
TEST(BatchProgram, DefaultStepsSaveEachPhotoIntoTheOutputFolder) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "in/a.jpg", 200, 150));
  ASSERT_TRUE(test::MakePhoto(dir / "in/b.bmp", 240, 120));
  ASSERT_TRUE(test::MakePhoto(dir / "in/c.d.png", 90, 120));  // portrait
  // "--report -" puts the report on standard output, so r.out holds one JSON line per photo, and
  // --seed 1 fixes every random choice.
  const Outcome r = RunProgram({"paint", "-o", "out/sub", "--report", "-", "--seed", "1",
                                "in/a.jpg", "in/b.bmp", "in/c.d.png"},
                               dir.path());
  // The squeezed portrait only adds a message, so the run still exits 0.
  EXPECT_EQ(r.status, 0) << r.err;
  // A portrait squeezed into 4:3 is said to be, without failing: its message says it.
  EXPECT_EQ(r.err, std::string("in/c.d.png: ") + kPortrait + kPortraitHint + "\n");
  EXPECT_EQ(NamesIn(dir / "out/sub"),
            (std::set<std::string>{"NB5a 1.BMP", "NB5b 1.BMP", "NB5c 1.BMP"}));

  // The report lines come back in the order the photos were given, which is why the index i below
  // pairs each line with the same row of expected.
  const std::vector<QJsonObject> report = test::ReadReport(r.out);
  ASSERT_EQ(report.size(), 3u) << r.out;
  // padHeight follows the shape each photo is painted at. a.jpg is 200x150, which is 4:3, and the
  // portrait c.d.png is squeezed into 4:3, so both get 383. The 2:1 b.bmp (240x120) gets 255.
  const struct {
    const char* photo;
    int width, height, padHeight;
    const char* saved;
    std::vector<std::string> messages;
  } expected[] = {
      {"in/a.jpg", 200, 150, 383, "out/sub/NB5a 1.BMP", {}},  // read by the JPEG reader
      {"in/b.bmp", 240, 120, 255, "out/sub/NB5b 1.BMP", {}},
      {"in/c.d.png", 90, 120, 383, "out/sub/NB5c 1.BMP", {kPortrait}},
  };
  // SCOPED_TRACE names the photo in any failure inside this loop, since all three rows share the
  // same checks.
  for (size_t i = 0; i < 3; ++i) {
    const auto& e = expected[i];
    const QJsonObject& o = report[i];
    SCOPED_TRACE(e.photo);
    EXPECT_EQ(o["photo"].toString().toStdString(), e.photo);
    EXPECT_EQ(o["width"].toInt(), e.width);
    EXPECT_EQ(o["height"].toInt(), e.height);
    // With no --steps given, the steps run are line, surface and save, in that order.
    EXPECT_EQ(Strings(o["steps"]), (std::vector<std::string>{"line", "surface", "save"}));
    EXPECT_EQ(Strings(o["saved"]), std::vector<std::string>{e.saved});
    EXPECT_EQ(Strings(o["messages"]), e.messages);
    EXPECT_EQ(Strings(o["warnings"]), std::vector<std::string>{});
    // The seed is read with toInteger so that a value beyond int range would still compare
    // correctly.
    EXPECT_EQ(o["seed"].toInteger(), 1);
    // A single save step means one save and one saved pad in the state counters.
    EXPECT_EQ(o["state"]["SaveCount"].toInt(), 1);
    EXPECT_EQ(o["state"]["PadSaved"].toInt(), 1);
    // line_pixels above zero shows the line step drew something before the surface step.
    EXPECT_GT(o["line_pixels"].toInt(), 0);
    // The pad's size, and a painting rather than an empty pad.
    const QImage img(QString::fromStdString((dir / e.saved).string()));
    // The width is 516 for every photo, and only the height varies with the shape.
    EXPECT_EQ(img.size(), QSize(516, e.padHeight));
    // Every 7th pixel in both directions is sampled. More than 50 distinct colours rules out a
    // blank or single-tone pad.
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 7)
      for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 50u);
  }
}

// The same five photos are painted four times: with 1 job and with 4 jobs at seed 5, again with 4
// jobs at seed 5, and with 4 jobs at seed 6. The bytes must match across job counts and repeats
// and must differ when the seed changes.
TEST(BatchProgram, SameSeedGivesIdenticalFilesWhateverTheJobCount) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  // x/a.png shares the head "a" with a.jpg: the two take the numbers 1 and 2 in the order given.
  const std::vector<std::string> photos{"in/a.jpg", "in/b.png", "in/x/a.png", "in/c.bmp",
                                        "in/d.jpg"};
  // shade grows by 40 per photo (40, 80, 120, 160, 200), so the five inputs differ and no two
  // outputs can match by accident.
  int shade = 0;
  for (const std::string& p : photos) ASSERT_TRUE(test::MakePhoto(dir / p, 160, 120, shade += 40));
  // Each run writes its report beside its output folder, as "one.jsonl" next to "one", and -q
  // keeps standard error free of messages.
  auto run = [&](const std::string& jobs, const std::string& seed, const std::string& out) {
    std::vector<std::string> args{"paint", "-q", "-j", jobs,       "--seed",
                                  seed,    "-o", out,  "--report", out + ".jsonl"};
    args.insert(args.end(), photos.begin(), photos.end());
    const Outcome r = RunProgram(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
  };
  run("1", "5", "one");
  run("4", "5", "four");
  run("4", "5", "again");
  run("4", "6", "other");

  // in/a.jpg and in/x/a.png share the head "a", so they become "NB5a 1.BMP" and "NB5a 2.BMP",
  // while every other head gets 1.
  const std::set<std::string> names{"NB5a 1.BMP", "NB5a 2.BMP", "NB5b 1.BMP", "NB5c 1.BMP",
                                    "NB5d 1.BMP"};
  for (const char* out : {"one", "four", "again", "other"}) EXPECT_EQ(NamesIn(dir / out), names);
  for (const std::string& name : names) {
    EXPECT_TRUE(SameBytes(dir / "one" / name, dir / "four" / name)) << name;
    EXPECT_TRUE(SameBytes(dir / "one" / name, dir / "again" / name)) << name;
    // Every file has to change with seed 6, not just some of them.
    EXPECT_FALSE(SameBytes(dir / "one" / name, dir / "other" / name)) << name;
  }
  // Even with 4 jobs, the report keeps command-line order, and the number 2 goes to the third
  // photo, x/a.png, as it would with one job.
  for (const char* out : {"one", "four"}) {
    const std::vector<uint8_t> text = test::ReadBytes(dir / (std::string(out) + ".jsonl"));
    const std::vector<QJsonObject> report = test::ReadReport({text.begin(), text.end()});
    ASSERT_EQ(report.size(), photos.size());
    EXPECT_EQ(report[0]["photo"].toString(), "in/a.jpg");
    EXPECT_EQ(Strings(report[0]["saved"]),
              std::vector<std::string>{out + std::string("/NB5a 1.BMP")});
    EXPECT_EQ(report[2]["photo"].toString(), "in/x/a.png");
    EXPECT_EQ(Strings(report[2]["saved"]),
              std::vector<std::string>{out + std::string("/NB5a 2.BMP")});
  }
}

// Without --seed a seed is drawn from the clock. The run must print "seed N" on standard error and
// put the same N in the report, and passing N back with --seed must rebuild identical bytes.
TEST(BatchProgram, SeedFromTheClockIsReportedAndMakesTheSameFilesAgain) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
  // Without -o the current folder is the output folder.
  const Outcome first = RunProgram({"paint", "--auto", "--report", "-", "a.jpg"}, dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  const std::vector<QJsonObject> report = test::ReadReport(first.out);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(Strings(report[0]["saved"]), std::vector<std::string>{"NB5a 1.BMP"});
  // The seed is turned back into text so it can be passed as the --seed argument of the second
  // run.
  const std::string seed = std::to_string(report[0]["seed"].toInteger());
  EXPECT_NE(first.err.find("seed " + seed), std::string::npos) << first.err;
  const Outcome again =
      RunProgram({"paint", "--auto", "--seed", seed, "-o", "again", "a.jpg"}, dir.path());
  ASSERT_EQ(again.status, 0) << again.err;
  // The first run saved into the current folder and the second into "again"; the two files must be
  // equal byte for byte.
  EXPECT_TRUE(SameBytes(dir / "NB5a 1.BMP", dir / "again/NB5a 1.BMP"));
}

// The same painting is saved once as BMP and once as PNG. The PNG must carry the seed, steps,
// settings, source and control values as text entries, and its pixels must equal the BMP's.
TEST(BatchProgram, PngFilesKeepThePixelsAndCarryStepsSettingsAndSeed) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
  const std::vector<std::string> common{
      "paint", "--seed", "3", "--set", "contour=60", "--steps", "line,surface,save", "a.jpg"};
  // common already ends with the photo a.jpg, so the extra options land after it, and the program
  // must still accept options that follow a photo.
  auto with = [&common](std::vector<std::string> more) {
    more.insert(more.begin(), common.begin(), common.end());
    return more;
  };
  // This BMP run gives the reference pixels that the PNG is compared against.
  ASSERT_EQ(RunProgram(with({"-o", "bmp"}), dir.path()).status, 0);
  const Outcome png =
      RunProgram(with({"-o", "png", "--format", "png", "--report", "-"}), dir.path());
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(NamesIn(dir / "png"), std::set<std::string>{"NB5a 1.png"});
  EXPECT_EQ(Strings(test::ReadReport(png.out).at(0)["saved"]),
            std::vector<std::string>{"png/NB5a 1.png"});

  // The text entries read here are stored in the PNG file itself, so they travel with the picture.
  QImageReader reader(QString::fromStdString((dir / "png/NB5a 1.png").string()));
  EXPECT_EQ(reader.format(), "png");
  EXPECT_EQ(reader.text("Seed"), "3");
  EXPECT_EQ(reader.text("Steps"), "line,surface,save");
  EXPECT_EQ(reader.text("Settings"), "contour=60");
  EXPECT_EQ(reader.text("Source"), "a.jpg");
  // "contour=60" reaches the control HScroll3 as 60, matching the "contour HScroll3" line of the
  // help.
  const QJsonObject controls = QJsonDocument::fromJson(reader.text("Controls").toUtf8()).object();
  EXPECT_EQ(controls["HScroll3"].toInt(), 60);
  // Both images are converted to RGB32 so that the comparison does not depend on how each file
  // stores its pixels.
  QImage fromPng = reader.read().convertToFormat(QImage::Format_RGB32);
  const QImage fromBmp = QImage(QString::fromStdString((dir / "bmp/NB5a 1.BMP").string()))
                             .convertToFormat(QImage::Format_RGB32);
  EXPECT_FALSE(fromBmp.isNull());
  // The PNG is tagged sRGB, while the BMP has no colour space to compare against.
  EXPECT_EQ(fromPng.colorSpace(), QColorSpace(QColorSpace::SRgb));
  fromPng.setColorSpace(fromBmp.colorSpace());  // a BMP file names none; the pixels must agree
  EXPECT_EQ(fromPng, fromBmp);

  // Another run into the same folder takes the next number and leaves the first file alone.
  const std::vector<uint8_t> before = test::ReadBytes(dir / "png/NB5a 1.png");
  // Same seed, same folder: the new file takes number 2 with identical bytes, and the earlier file
  // must not be rewritten.
  ASSERT_EQ(RunProgram(with({"-o", "png", "--format", "png"}), dir.path()).status, 0);
  EXPECT_EQ(NamesIn(dir / "png"), (std::set<std::string>{"NB5a 1.png", "NB5a 2.png"}));
  EXPECT_EQ(test::ReadBytes(dir / "png/NB5a 1.png"), before);
  EXPECT_TRUE(SameBytes(dir / "png/NB5a 1.png", dir / "png/NB5a 2.png"));
}

// Each of these step lists reaches a step that needs lines before any line step has run. That step
// shows kLoadWithLines, the run exits 1, and only "surface,line,save" saves anything, because
// after the refused surface step the line and save steps still run. Even "save" alone saves
// nothing.
TEST(BatchProgram, StepRefusedByItsCheckShowsItsMessageAndTheNextStepRuns) {
  NB_NEED_PROGRAM();
  const struct {
    const char* steps;
    std::vector<std::string> saved;
  } cases[] = {
      {"surface", {}}, {"saturation", {}}, {"blend", {}},
      {"save", {}},    {"full", {}},       {"surface,line,save", {"out/NB5a 1.BMP"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    test::TempFolder dir;
    ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
    const Outcome r = RunProgram(
        {"paint", "--seed", "1", "-o", "out", "--report", "-", "--steps", c.steps, "a.jpg"},
        dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("a.jpg: ") + kLoadWithLines + "\n");
    const std::vector<QJsonObject> report = test::ReadReport(r.out);
    ASSERT_EQ(report.size(), 1u);
    // toBool(true) defaults to true, so a missing "ok" key also fails the check.
    EXPECT_EQ(report[0]["ok"].toBool(true), false);
    EXPECT_EQ(Strings(report[0]["messages"]), std::vector<std::string>{kLoadWithLines});
    EXPECT_EQ(Strings(report[0]["saved"]), c.saved);
    // The number of files in out must equal the number of saved entries, which rules out a file
    // written but not reported.
    EXPECT_EQ(NamesIn(dir / "out").size(), c.saved.size());
  }
}

// A file holding text and a path that does not exist each fail on their own. With two jobs, the
// two good photos are still painted, and the exit status is 1.
TEST(BatchProgram, UnreadablePhotoFailsAloneAndTheOthersAreSaved) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "good1.jpg", 160, 120));
  ASSERT_TRUE(test::MakePhoto(dir / "good2.png", 160, 120));
  test::WriteText(dir / "bad.jpg", "not a picture");
  const Outcome r = RunProgram({"paint", "--seed", "1", "-j", "2", "-o", "out", "--report", "-",
                                "good1.jpg", "bad.jpg", "missing.jpg", "good2.png"},
                               dir.path());
  EXPECT_EQ(r.status, 1);
  // The stderr line for bad.jpg repeats the file name after kCannotRead and then gives the
  // reader's reason, which is not checked.
  EXPECT_NE(r.err.find(std::string("bad.jpg: ") + kCannotRead + ": bad.jpg: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(std::string("missing.jpg: ") + kCannotRead), std::string::npos) << r.err;
  EXPECT_EQ(NamesIn(dir / "out"), (std::set<std::string>{"NB5good1 1.BMP", "NB5good2 1.BMP"}));

  const std::vector<QJsonObject> report = test::ReadReport(r.out);
  ASSERT_EQ(report.size(), 4u);
  // ok lists the expected result for each photo in the order given: good1, bad, missing, good2.
  const bool ok[] = {true, false, false, true};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The default passed to toBool is the opposite of the expected value, so a missing key always
    // fails.
    EXPECT_EQ(report[i]["ok"].toBool(!ok[i]), ok[i]);
    // Only photos that were read get an aspect, so the two failed ones must report null.
    EXPECT_EQ(report[i]["aspect"].isNull(), !ok[i]);
    EXPECT_EQ(Strings(report[i]["saved"]).size(), ok[i] ? 1u : 0u);
  }
  const std::vector<std::string> bad = Strings(report[1]["messages"]);
  ASSERT_EQ(bad.size(), 1u);
  // In the report the same message is split by newlines rather than ": ", as kCannotRead, the name
  // and the reason. rfind(..., 0) == 0 tests that the message begins with these.
  EXPECT_EQ(bad[0].rfind(std::string(kCannotRead) + "\nbad.jpg\n", 0), 0u) << bad[0];
}

// A photo cut short is painted from what could be read, but the report says it was not the
// whole photo; a portrait's warning changes nothing asked and leaves ok true.
TEST(BatchProgram, CutShortPhotoIsPaintedButNotOk) {
  // The cut photo keeps a readable header but loses the end of its data. The tall photo only adds
  // the portrait warning.
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "whole.jpg", 160, 120));
  ASSERT_TRUE(test::MakePhoto(dir / "tall.jpg", 120, 160));
  const std::vector<uint8_t> whole = test::ReadBytes(dir / "whole.jpg");
  // Only the first two thirds of the JPEG bytes are written, by integer division: a 3000-byte file
  // gives a 2000-byte cut.jpg.
  std::ofstream(dir / "cut.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()), static_cast<long>(whole.size() * 2 / 3));
  const Outcome r = RunProgram(
      {"paint", "--seed", "1", "-o", "out", "--report", "-", "tall.jpg", "cut.jpg"}, dir.path());
  // The status is 1 because cut.jpg is not ok, even though both photos are saved.
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string says =
      std::string("cut.jpg: ") + kPartlyRead + ": cut.jpg: Premature end of JPEG file";
  EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
  EXPECT_EQ(NamesIn(dir / "out"), (std::set<std::string>{"NB5tall 1.BMP", "NB5cut 1.BMP"}));
  const std::vector<QJsonObject> report = test::ReadReport(r.out);
  ASSERT_EQ(report.size(), 2u);
  EXPECT_TRUE(report[0]["ok"].toBool(false));
  EXPECT_EQ(Strings(report[0]["messages"]), std::vector<std::string>{kPortrait});
  EXPECT_FALSE(report[1]["ok"].toBool(true));
  // The width comes from the header, so the full 160 is reported although rows are missing.
  EXPECT_EQ(report[1]["width"].toDouble(), 160);
  EXPECT_EQ(
      Strings(report[1]["messages"]),
      std::vector<std::string>{std::string(kPartlyRead) + "\ncut.jpg\nPremature end of JPEG file"});
  EXPECT_EQ(Strings(report[1]["saved"]), std::vector<std::string>{"out/NB5cut 1.BMP"});
}

// Each bad command line must exit 2, name the problem, point to "nubaros paint --help", print
// nothing on standard output, and create neither the output folder nor r.jsonl.
TEST(BatchProgram, UsageErrorsExitWithTwoAndTouchNothing) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "no photo"},
      {{"--steps", "line,paint"}, "unknown step 'paint'; steps are line, surface, auto"},
      {{"--set", "contour=101"}, "contour (HScroll3) takes a whole number from 0 to 100"},
      {{"--steps", "line,saturation=30,save"}, "from -20 to 20"},
      {{"--set", "brightness=1"}, "unknown control 'brightness'; controls are contour"},
      {{"-j", "0"}, "from 1 to 256"},
      {{"--format", "gif"}, "bmp or png"},
      {{"--frobnicate"}, "unknown option"},
      {{"--shard", "1/2"}, "--shard needs --seed"},
      {{"--seed", "1", "--shard", "0/3"}, "--shard takes K/N"},
      {{"--files-from", "missing.txt"}, "cannot read the list missing.txt"},
      // The Settings entry holds one setting a line: the rest would be a setting of its own.
      {{"--set", "Text12=150\nHScroll8=0"},
       "--set 'Text12=150\\x0aHScroll8=0': holds a control character, line feed (U+000A)"},
      {{"--steps", "line,Text12=\x1b[2J,save"}, "'Text12=\\x1b[2J': holds a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args{"paint", "-o", "out", "--report", "r.jsonl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // a.jpg is added only when the case has arguments, so the empty case has no photo at all and
    // gets "no photo".
    if (!c.args.empty()) args.push_back("a.jpg");
    const Outcome r = RunProgram(args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nubaros paint --help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Only a.jpg remains, so the check happens before "out" or "r.jsonl" is created.
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"a.jpg"});
  }
}

// --help starts with the usage line and lists each named control with the controls it stands for.
// --version starts with the program name.
TEST(BatchProgram, HelpAndVersion) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  const Outcome help = RunProgram({"paint", "--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: nubaros paint [OPTIONS] PHOTO|FOLDER...", 0), 0u);
  EXPECT_NE(help.out.find("contour        HScroll3 > Text5"), std::string::npos) << help.out;
  const Outcome version = RunProgram({"paint", "--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("nubaros ", 0), 0u);
}

// With steps "surface,line", the surface step comes before any lines and is refused, so the run
// exits 1. The portrait warning comes first, then the refusal, each as one line on standard error.
TEST(BatchProgram, StandardErrorHoldsOnlyTheMessagesAndNothingWhenQuiet) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "p.png", 90, 120));  // portrait: a warning, not a failure
  const std::vector<std::string> args{"paint", "--seed", "2", "--steps", "surface,line", "p.png"};
  std::vector<std::string> reported = args;
  // The options are inserted right after "paint", so the photo stays last in every variant built
  // from args.
  reported.insert(reported.begin() + 1, {"--report", "-"});
  const Outcome loud = RunProgram(reported, dir.path());
  EXPECT_EQ(loud.status, 1);
  // Not a terminal: no progress line, only the messages.
  EXPECT_EQ(loud.err, std::string("p.png: ") + kPortrait + kPortraitHint +
                          "\np.png: " + kLoadWithLines + "\n");
  // The report's messages are the window's, in its order; no line of the batch mode's own.
  const std::vector<QJsonObject> report = test::ReadReport(loud.out);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(Strings(report[0]["messages"]), (std::vector<std::string>{kPortrait, kLoadWithLines}));
  EXPECT_EQ(Strings(report[0]["warnings"]), std::vector<std::string>{});
  // With --upright the photo is painted upright: no question, no hint.
  std::vector<std::string> upright = args;
  upright.insert(upright.begin() + 1, "--upright");
  // Painting upright means no portrait hint, so "--upright" never appears in the output.
  EXPECT_EQ(RunProgram(upright, dir.path()).err.find("--upright"), std::string::npos);
  // At its own shape the portrait is painted tall, as it stands: nothing to ask or suggest.
  std::vector<std::string> ownShape = args;
  ownShape.insert(ownShape.begin() + 1, {"--shape", "photo"});
  // At its own shape the photo gets no portrait warning, and only the refusal of the surface step
  // remains.
  EXPECT_EQ(RunProgram(ownShape, dir.path()).err, std::string("p.png: ") + kLoadWithLines + "\n");
  std::vector<std::string> quiet = args;
  quiet.insert(quiet.begin() + 1, "-q");
  // With -q and no --report, both streams are empty, yet the status still reports the refused
  // step.
  const Outcome silent = RunProgram(quiet, dir.path());
  EXPECT_EQ(silent.status, 1);
  EXPECT_EQ(silent.err, "");
  EXPECT_EQ(silent.out, "");
}

// "file" is a regular file, so "file/out" cannot be made. The run exits 1, not 2, and neither the
// folder nor r.jsonl appears.
TEST(BatchProgram, OutputFolderThatCannotBeMadeFailsBeforePainting) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
  test::WriteText(dir / "file", "");
  const Outcome r =
      RunProgram({"paint", "-o", "file/out", "--report", "r.jsonl", "a.jpg"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot use the output folder file/out"), std::string::npos) << r.err;
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"a.jpg", "file"}));
}

// Each case names as report a file the run reads or must keep: a photo under some other path, a
// list, a preset, or a file that is not a report. All must exit 2 before anything is written.
TEST(BatchProgram, ReportThatNamesAGivenFileIsAUsageErrorAndDestroysNothing) {
  NB_NEED_PROGRAM();
  const struct {
    std::vector<std::string> args;
    const char* why;
  } cases[] = {
      {{"--report", "a.jpg", "a.jpg"}, "the same path"},
      {{"--report", "./a.jpg", "b.jpg", "a.jpg"}, "another path"},
      {{"--report", "sub/../a.jpg", "a.jpg"}, "through a folder"},
      {{"--report", "link.jsonl", "a.jpg"}, "a symbolic link to the photo"},
      {{"--report", "hard.jsonl", "a.jpg"}, "a hard link to the photo"},
      {{"--report", "a.jpg", "sub/link.jpg"}, "the photo given through a link"},
      {{"--report", "missing.jpg", "sub/../missing.jpg"}, "a photo not there yet"},
      {{"--report", "a.jpg", "--files-from", "list.txt"}, "a photo of the list"},
      {{"--report", "list.txt", "--files-from", "list.txt"}, "the list itself"},
      // FNV-1a of "a" is even: a.jpg is in shard 1 of 2, yet another shard's report must not
      // destroy it either.
      {{"--report", "a.jpg", "--shard", "2/2", "a.jpg", "b.jpg"}, "a photo of another shard"},
      // `--report *.jpg`: the first photo became the report's name.
      {{"--report", "a.jpg", "b.jpg"}, "an existing file that is not a report"},
      {{"--report", "notes.txt", "b.jpg"}, "a text that is not a report"},
      {{"--report", "p.json", "b.jpg"}, "a preset"},
      // A preset on one line that is a report's first line too: only being read protects it.
      {{"--report", "both.json", "--preset", "both.json", "b.jpg"}, "the preset read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempFolder dir;
    ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
    ASSERT_TRUE(test::MakePhoto(dir / "b.jpg", 160, 120));
    // The links give other names for a.jpg: link.jsonl and sub/link.jpg are symbolic links, and
    // hard.jsonl shares its data.
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_symlink("a.jpg", dir / "link.jsonl");
    std::filesystem::create_symlink("../a.jpg", dir / "sub/link.jpg");
    std::filesystem::create_hard_link(dir / "a.jpg", dir / "hard.jsonl");
    test::WriteText(dir / "list.txt", "b.jpg\na.jpg\n");
    test::WriteText(dir / "notes.txt", "\n  keep me {\n");
    test::WriteText(dir / "p.json", "{\n  \"version\": 1\n}\n");
    test::WriteText(dir / "both.json", "{\"photo\":\"a.jpg\",\"ok\":true,\"version\":1}\n");
    const std::vector<uint8_t> photo = test::ReadBytes(dir / "a.jpg");
    const std::set<std::string> before = NamesIn(dir.path());
    std::vector<std::string> args{"paint", "--seed", "1", "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = RunProgram(args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nubaros paint: the report "), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadBytes(dir / "a.jpg"), photo);
    // The expected sizes are the byte lengths written above. "b.jpg\na.jpg\n" is 12 bytes, the
    // notes 13, the preset 19 and both.json 40, so any truncation or rewrite shows.
    EXPECT_EQ(test::ReadBytes(dir / "list.txt").size(), 12u);
    // Nothing new at the top level means no "out" folder and no report file.
    EXPECT_EQ(NamesIn(dir.path()), before);  // no output folder, no report, no painting
    EXPECT_EQ(test::ReadBytes(dir / "notes.txt").size(), 13u);
    EXPECT_EQ(test::ReadBytes(dir / "p.json").size(), 19u);
    EXPECT_EQ(test::ReadBytes(dir / "both.json").size(), 40u);
  }
  // An earlier report, one cut short, or an empty file, is replaced.
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
  test::WriteText(dir / "old.jsonl", "{\"photo\":\"x.jpg\",\"ok\":true}\n");
  test::WriteText(dir / "cut.jsonl", "{\"photo\":\"x.jpg\",\"ok\":tr");
  test::WriteText(dir / "empty.jsonl", "");
  for (const char* report : {"old.jsonl", "cut.jsonl", "empty.jsonl"}) {
    SCOPED_TRACE(report);
    const Outcome r =
        RunProgram({"paint", "-q", "--seed", "1", "--report", report, "a.jpg"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> text = test::ReadBytes(dir / report);
    ASSERT_EQ(test::ReadReport({text.begin(), text.end()}).size(), 1u);
    EXPECT_EQ(test::ReadReport({text.begin(), text.end()})[0]["photo"].toString(), "a.jpg");
  }
}

// A report that cannot be opened stops the run before painting. A report that fails while being
// written is announced once, the photos are still painted, and the status is 1 either way.
TEST(BatchProgram, ReportThatCannotBeWrittenSaysWhereAndWhy) {
  NB_NEED_PROGRAM();
  const struct {
    std::vector<std::string> report;
    RunSetup setup;
    std::string says;
    bool painted;
  } cases[] = {
      // Cannot be opened: nothing is painted.
      {{"--report", "nofolder/r.jsonl"},
       {},
       "nubaros paint: cannot write the report nofolder/r.jsonl: " + SystemReason(ENOENT) + "\n",
       false},
      {{"--report", "."},
       {},
       "nubaros paint: cannot write the report .: " + SystemReason(EISDIR) + "\n",
       false},
      // Fails while written: the report stops, said once, and the photos are still painted.
      {{"--report", "/dev/full"},
       {},
       "nubaros paint: cannot write the report /dev/full: " + SystemReason(ENOSPC) +
           "; the report stops here, the photos are still painted\n",
       true},
      {{"--report", "-"},
       {.closedOutput = true},
       "nubaros paint: cannot write the report on standard output: " + SystemReason(EPIPE) +
           "; the report stops here, the photos are still painted\n",
       true},
  };
  // /dev/full takes an open but fails every write with ENOSPC, which the third case needs.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    test::TempFolder dir;
    ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
    ASSERT_TRUE(test::MakePhoto(dir / "b.jpg", 160, 120));
    ASSERT_TRUE(test::MakePhoto(dir / "c.jpg", 160, 120));
    // Two jobs and three photos, so the write failure happens while other photos are still being
    // painted.
    std::vector<std::string> args{"paint", "-q", "--seed", "1", "-j", "2", "-o", "out"};
    args.insert(args.end(), c.report.begin(), c.report.end());
    for (const char* p : {"a.jpg", "b.jpg", "c.jpg"}) args.push_back(p);
    const Outcome r = RunProgram(args, dir.path(), c.setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.says);  // even with -q
    const std::set<std::string> painted{"NB5a 1.BMP", "NB5b 1.BMP", "NB5c 1.BMP"};
    if (c.painted) {
      EXPECT_EQ(NamesIn(dir / "out"), painted);
    } else {
      // Only a.jpg's output is checked to be absent when the report could not be opened.
      EXPECT_FALSE(std::filesystem::exists(dir / "out/NB5a 1.BMP"));
    }
  }
}

// Names holding escape bytes and a newline must reach standard error escaped, as \x1b, \x07 and
// \x0a, while the report keeps them byte for byte.
TEST(BatchProgram, ControlCharactersInNamesReachNoTerminal) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  const std::string evil = "evil\x1b]0;TITLE\x07\x1b[2J.jpg";
  const std::string cut = "cut\nshort.jpg";
  ASSERT_TRUE(test::MakePhoto(dir / evil, 120, 160));  // portrait: a warning
  test::WriteText(dir / cut, "not a picture");
  // One painter: with more, each line comes when its photo is done, in either order.
  const Outcome r =
      RunProgram({"paint", "--seed", "1", "-j", "1", "--report", "-", evil, cut}, dir.path());
  EXPECT_EQ(r.status, 1);
  const std::string shownEvil = "evil\\x1b]0;TITLE\\x07\\x1b[2J.jpg";
  const std::string shownCut = "cut\\x0ashort.jpg";
  EXPECT_EQ(r.err.rfind(shownEvil + ": " + kPortrait + kPortraitHint + "\n" + shownCut + ": " +
                            kCannotRead + ": " + shownCut + ": ",
                        0),
            0u)
      << r.err;
  // Two newlines mean one line per photo: the embedded newline of cut's name did not split its
  // line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  // The unsigned cast lets bytes of 0x80 and above pass, so only control bytes other than newline
  // are caught.
  for (char c : r.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << r.err;

  // The report keeps the names exact; the portrait warning leaves ok true.
  const std::vector<QJsonObject> report = test::ReadReport(r.out);
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0]["photo"].toString().toStdString(), evil);
  EXPECT_TRUE(report[0]["ok"].toBool(false));
  EXPECT_EQ(Strings(report[0]["messages"]), std::vector<std::string>{kPortrait});
  // The saved name keeps the raw escape bytes too, since only terminal output is escaped.
  EXPECT_EQ(Strings(report[0]["saved"]),
            std::vector<std::string>{"NB5evil\x1b]0;TITLE\x07\x1b[2J 1.BMP"});
  EXPECT_EQ(report[1]["photo"].toString().toStdString(), cut);
  EXPECT_FALSE(report[1]["ok"].toBool(true));
}

TEST(BatchProgram, ReportPathsNameFilesWhoseNamesAreNotUtf8) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  const std::string latin1 = "caf\xe9 \xff.jpg";                 // Latin-1, not UTF-8
  ASSERT_TRUE(test::MakePhoto(dir / "in/plain.jpg", 160, 120));  // Qt would re-encode the name
  std::filesystem::rename(dir / "in/plain.jpg", dir / "in" / latin1);
  const Outcome r = RunProgram(
      {"paint", "--seed", "1", "-o", "out", "--report", "-", "in/" + latin1}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(R"("photo":"in/caf\udce9 \udcff.jpg")"), std::string::npos) << r.out;
  const std::vector<QJsonObject> report = test::ReadReport(r.out);
  ASSERT_EQ(report.size(), 1u);
  // FileBytes turns the surrogates back into the raw bytes, and the result must name an existing
  // file.
  const std::string photo = test::FileBytes(report[0]["photo"].toString());
  EXPECT_EQ(photo, "in/" + latin1);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / photo));
  const QJsonArray saved = report[0]["saved"].toArray();
  ASSERT_EQ(saved.size(), 1);
  const std::string file = test::FileBytes(saved[0].toString());
  // The output name keeps the same raw bytes after the "NB5" prefix.
  EXPECT_EQ(file, "out/NB5caf\xe9 \xff 1.BMP");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / file));
}

// The top-level --help, -h and --version must work both with every display variable empty and with
// DISPLAY set to ":97", writing nothing on standard error.
TEST(BatchProgram, HelpAndVersionNeedNoDisplay) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  const RunSetup displays[] = {
      {.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}},
      {.env = {{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}},
  };
  for (const RunSetup& display : displays) {
    // The trace shows the DISPLAY value of the failing setup.
    SCOPED_TRACE(display.env[0].second);
    for (const char* help : {"--help", "-h"}) {
      const Outcome r = RunProgram({help}, dir.path(), display);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.rfind("usage: nubaros [PHOTO]", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("nubaros paint --help"), std::string::npos);
      EXPECT_EQ(r.err, "");
    }
    const Outcome version = RunProgram({"--version"}, dir.path(), display);
    EXPECT_EQ(version.status, 0) << version.err;
    // substr(8) drops the 8 characters of "nubaros ", so both ways of asking give the same version
    // text.
    EXPECT_EQ(version.out,
              "nubaros " + RunProgram({"paint", "--version"}, dir.path()).out.substr(8));
    EXPECT_EQ(version.out.find("nubaros 0."), 0u) << version.out;
    EXPECT_EQ(version.err, "");
  }
}

TEST(BatchProgram, PhotosFromAListInItsOrder) {
  NB_NEED_PROGRAM();
  using namespace std::string_literals;
  const struct {
    std::vector<std::string> args;
    std::string list;
    bool fromInput;
    std::vector<std::string> photos;
    int status;
  } cases[] = {
      {{"--files-from", "list.txt"},
       "c.jpg\r\n\r\n\nmissing.jpg\na.jpg\r\n",
       false,
       {"c.jpg", "missing.jpg", "a.jpg"},
       1},
      {{"b.jpg", "--files-from", "-"}, "a.jpg\nc.jpg", true, {"b.jpg", "a.jpg", "c.jpg"}, 0},
      {{"--files-from", "list.txt", "-0"},
       "new\nline.jpg\0a.jpg\0"s,
       false,
       {"new\nline.jpg", "a.jpg"},
       0},
      {{"--files-from=-", "-0"}, "\0"s, true, {}, 0},           // printf '%s\0', no names
      {{"--files-from=-", "-0"}, "\0c.jpg\0\0"s, true, {}, 2},  // empty entries refused
      {{"--files-from", "list.txt"}, "\n\r\n", false, {}, 0},   // nothing to paint
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.list));
    test::TempFolder dir;
    for (const char* p : {"a.jpg", "b.jpg", "c.jpg", "new\nline.jpg"}) {
      ASSERT_TRUE(test::MakePhoto(dir / p, 160, 120));
    }
    if (!c.fromInput) test::WriteText(dir / "list.txt", c.list);
    std::vector<std::string> args{"paint", "-q", "--seed", "1",        "-j",
                                  "3",     "-o", "out",    "--report", "r.jsonl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunSetup setup;
    // With "-" the list comes from standard input, fed from c.list.
    if (c.fromInput) setup.input = c.list;
    const Outcome r = RunProgram(args, dir.path(), setup);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::vector<uint8_t> text = test::ReadBytes(dir / "r.jsonl");
    std::vector<std::string> photos;
    // Even with three jobs, the report follows the list's order.
    for (const QJsonObject& o : test::ReadReport({text.begin(), text.end()})) {
      photos.push_back(o["photo"].toString().toStdString());
    }
    EXPECT_EQ(photos, c.photos);
  }
}

// The same list is painted once by a single run and once by the shard script with four shards. The
// files, the combined reports and the exit status must all match.
TEST(BatchProgram, ShardsUnderGnuParallelWriteWhatOneRunWrites) {
  NB_NEED_SHARD_SCRIPT();
  test::TempFolder dir;
  // Heads shared by several photos ("a" three times) must land in one shard, in list order.
  const std::vector<std::string> photos{"a.jpg", "b.png", "x/a.png",  "c.bmp",
                                        "d.jpg", "e.jpg", "f.d.jpg",  "y/a.jpg",
                                        "g.jpg", "h.png", "写真.jpg", "i j.jpg"};
  std::string list;
  int shade = 0;
  for (const std::string& p : photos) {
    ASSERT_TRUE(test::MakePhoto(dir / "in" / p, 96, 72, shade += 20));
    // Each run works inside its own folder, one or sharded, so list entries point back to ../in.
    list += "../in/" + p + "\n";
  }
  // missing.jpg gives both the single run and the sharded run an exit status of 1.
  list += "../in/missing.jpg\n";  // one failure: every way of running exits 1
  for (const char* run : {"one", "sharded"}) {
    std::filesystem::create_directories(dir / run);
    test::WriteText(dir / run / "list.txt", list);
  }
  const std::vector<std::string> paint{"-q",       "--seed", "9",  "--files-from",
                                       "list.txt", "-o",     "out"};
  std::vector<std::string> single{"paint", "--report", "r.jsonl"};
  single.insert(single.end(), paint.begin(), paint.end());
  const Outcome one = RunProgram(single, dir / "one");
  EXPECT_EQ(one.status, 1) << one.err;

  // Through the recipe: four shards at once, exit status combined.
  EXPECT_EQ(RunShardScript({"-n", "4", "-p", test::ProgramPath(), "--", "-q", "--seed", "9",
                            "--files-from", "list.txt", "-o", "out", "--report", "r{}.jsonl"},
                           dir / "sharded"),
            1);

  const std::set<std::string> names = NamesIn(dir / "one/out");
  // Twelve files: missing.jpg saves nothing, and the three photos with the head "a" take numbers 1
  // to 3.
  EXPECT_EQ(names.size(), photos.size());
  EXPECT_EQ(NamesIn(dir / "sharded/out"), names);
  for (const std::string& name : names) {
    EXPECT_TRUE(SameBytes(dir / "one/out" / name, dir / "sharded/out" / name)) << name;
  }
  std::string shards;
  int nonEmpty = 0;
  // r{}.jsonl becomes r1.jsonl to r4.jsonl, one report per shard.
  for (int k = 1; k <= 4; ++k) {
    const std::vector<uint8_t> part =
        test::ReadBytes(dir / "sharded" / ("r" + std::to_string(k) + ".jsonl"));
    nonEmpty += !part.empty();
    shards.append(part.begin(), part.end());
  }
  EXPECT_GE(nonEmpty, 2);  // the photos did spread
  const std::vector<uint8_t> whole = test::ReadBytes(dir / "one/r.jsonl");
  // Both sides go through SortedWithoutSeconds, so shard order does not matter.
  EXPECT_EQ(test::SortedWithoutSeconds(shards),
            test::SortedWithoutSeconds(std::string(whole.begin(), whole.end())));
  // 13 lines: one per photo plus one for missing.jpg.
  EXPECT_EQ(test::SortedWithoutSeconds(shards).size(), photos.size() + 1);
}

// Names that carry GNU parallel's replacement syntax, quotes or shell code must reach the painter
// unchanged. No file named PWNED may appear, and every photo must be painted as in a single run.
TEST(BatchProgram, ShardsUnderGnuParallelTakeEveryNameAsItIs) {
  NB_NEED_SHARD_SCRIPT();
  test::TempFolder dir;
  // Names GNU parallel reads in a command as its own: replacement strings, {= perl =}, input
  // sources; "{}" stands for the shard in the values of -o and --report alone.
  const std::vector<std::string> photos{"cur{}ly.jpg",
                                        "{=qx{touch PWNED}=}.jpg",
                                        "holiday{.}.jpg",
                                        "{/}.jpg",
                                        "{#}.jpg",
                                        "{%}.jpg",
                                        "{1}.jpg",
                                        ":::",
                                        "::::",
                                        "a b.jpg",
                                        "it's $(touch PWNED).jpg",
                                        "new\nline.jpg"};
  // These two names look like options, so they are given after "--".
  const std::vector<std::string> afterDashes{"--report=r{}.jpg", "-x.jpg"};
  int shade = 0;
  for (const std::vector<std::string>* names : {&photos, &afterDashes}) {
    for (const std::string& name : *names) {
      // Each photo is made as made.png and then renamed. create_directories is needed because
      // "{/}.jpg" holds a slash and so lives in a folder named "{".
      ASSERT_TRUE(test::MakePhoto(dir / "made.png", 48, 36, shade += 15));
      std::filesystem::create_directories((dir / "in" / name).parent_path());
      std::filesystem::rename(dir / "made.png", dir / "in" / name);
    }
  }
  // A list named -o: the value of --files-from, not the option.
  ASSERT_TRUE(test::MakePhoto(dir / "in/listed.png", 48, 36));
  test::WriteText(dir / "in/-o", "listed.png\n");
  auto args = [&](std::vector<std::string> options) {
    // The list is a file named -o, passed as the value of --files-from, holding listed.png.
    options.insert(options.end(), {"-q", "--seed", "9", "--files-from", "-o"});
    options.insert(options.end(), photos.begin(), photos.end());
    options.push_back("--");
    options.insert(options.end(), afterDashes.begin(), afterDashes.end());
    return options;
  };
  const Outcome one =
      RunProgram(args({"paint", "-o", "../one", "--report", "../one.jsonl"}), dir / "in");
  ASSERT_EQ(one.status, 0) << one.err;
  // In "-o../sharded/{}" the braces become the shard number, so shard k saves into sharded/k and
  // reports to r{k}.jsonl.
  EXPECT_EQ(RunShardScript(args({"-n", "3", "-p", test::ProgramPath(), "--", "-o../sharded/{}",
                                 "--report=../r{}.jsonl"}),
                           dir / "in"),
            0);

  // The walk covers the whole temporary tree, so a PWNED file in any folder would be caught.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
    EXPECT_NE(e.path().filename(), "PWNED") << e.path();
  }
  auto photosIn = [](const std::filesystem::path& report) {
    const std::vector<uint8_t> text = test::ReadBytes(report);
    std::multiset<std::string> named;
    for (const QJsonObject& o : test::ReadReport({text.begin(), text.end()})) {
      // toBool() defaults to false, so a photo without "ok" fails here.
      EXPECT_TRUE(o["ok"].toBool()) << o["photo"].toString().toStdString();
      named.insert(o["photo"].toString().toStdString());
    }
    return named;
  };
  const std::set<std::string> names = NamesIn(dir / "one");
  // 15 names: twelve photos, two after "--" and listed.png from the list.
  EXPECT_EQ(names.size(), photos.size() + afterDashes.size() + 1);
  std::multiset<std::string> sharded, reported;
  int shardsWithPhotos = 0;
  for (int k = 1; k <= 3; ++k) {
    const std::filesystem::path out = dir / "sharded" / std::to_string(k);
    // A shard given no photos makes no folder and is skipped.
    if (!std::filesystem::exists(out)) continue;
    ++shardsWithPhotos;
    for (const std::string& name : NamesIn(out)) {
      sharded.insert(name);
      EXPECT_TRUE(SameBytes(dir / "one" / name, out / name)) << name;
    }
    const std::multiset<std::string> part = photosIn(dir / ("r" + std::to_string(k) + ".jsonl"));
    reported.insert(part.begin(), part.end());
  }
  // Multisets would also catch a file saved by two shards.
  EXPECT_EQ(sharded, std::multiset<std::string>(names.begin(), names.end()));
  EXPECT_EQ(reported, photosIn(dir / "one.jsonl"));
  EXPECT_GE(shardsWithPhotos, 2);  // the photos did spread
}

// The shard script must refuse a --shard in the paint options, in either spelling, and perl code
// in --workdir. It exits 2 and creates nothing beside a.jpg.
TEST(BatchProgram, ShardsUnderGnuParallelRefuseWhatWouldPaintLessOrRunCode) {
  NB_NEED_SHARD_SCRIPT();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 48, 36));
  const struct {
    const char* why;
    std::vector<std::string> before, options;  // the script's own, then the paint options
  } cases[] = {
      {"every shard would paint the same part", {}, {"--shard", "1/2"}},
      {"every shard would paint the same part", {}, {"--shard=2/2"}},
      {"GNU parallel runs perl in --workdir", {"-w", "{=qx{touch PWNED}=}"}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words{"-n", "2", "-p", test::ProgramPath()};
    words.insert(words.end(), c.before.begin(), c.before.end());
    // The paint options follow "--", and each case's options are added after the photo.
    words.insert(words.end(), {"--", "-q", "--seed", "1", "-o", "out", "a.jpg"});
    words.insert(words.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.why);
    EXPECT_EQ(RunShardScript(words, dir.path()), 2);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"a.jpg"});
  }
}

}  // namespace
}  // namespace nb
