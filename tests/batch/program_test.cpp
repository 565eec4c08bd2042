// The built program, run on photos made here: `nubaros paint` end to end.
#include "batch/program.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <fstream>

#include "core/choose_picture.h"
#include "core/session.h"

namespace nb {
namespace {

using test::NamesIn;
using test::Outcome;
using test::RunProgram;
using test::SameBytes;
using test::Strings;

TEST(BatchProgram, DefaultStepsSaveEachPhotoIntoTheOutputFolder) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "in/a.jpg", 200, 150));
  ASSERT_TRUE(test::MakePhoto(dir / "in/b.bmp", 240, 120));
  ASSERT_TRUE(test::MakePhoto(dir / "in/c.d.png", 90, 120));  // portrait
  const Outcome r = RunProgram({"paint", "-o", "out/sub", "--report", "-", "--seed", "1",
                                "in/a.jpg", "in/b.bmp", "in/c.d.png"},
                               dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, std::string("in/c.d.png: ") + kPortrait + "\n");
  EXPECT_EQ(NamesIn(dir / "out/sub"),
            (std::set<std::string>{"NB5a 1.BMP", "NB5b 1.BMP", "NB5c 1.BMP"}));

  const std::vector<QJsonObject> report = test::ReadReport(r.out);
  ASSERT_EQ(report.size(), 3u) << r.out;
  const struct {
    const char* photo;
    int width, height, padHeight;
    const char* saved;
  } expected[] = {
      {"in/a.jpg", 200, 150, 383, "out/sub/NB5a 1.BMP"},  // read by the JPEG reader
      {"in/b.bmp", 240, 120, 255, "out/sub/NB5b 1.BMP"},
      {"in/c.d.png", 90, 120, 383, "out/sub/NB5c 1.BMP"},
  };
  for (size_t i = 0; i < 3; ++i) {
    const auto& e = expected[i];
    const QJsonObject& o = report[i];
    SCOPED_TRACE(e.photo);
    EXPECT_EQ(o["photo"].toString().toStdString(), e.photo);
    EXPECT_EQ(o["width"].toInt(), e.width);
    EXPECT_EQ(o["height"].toInt(), e.height);
    EXPECT_EQ(Strings(o["steps"]), (std::vector<std::string>{"line", "surface", "save"}));
    EXPECT_EQ(Strings(o["saved"]), std::vector<std::string>{e.saved});
    EXPECT_EQ(o["seed"].toInteger(), 1);
    EXPECT_EQ(o["state"]["SaveCount"].toInt(), 1);
    EXPECT_EQ(o["state"]["PadSaved"].toInt(), 1);
    EXPECT_GT(o["line_pixels"].toInt(), 0);
    // The pad's size, and a painting rather than an empty pad.
    const QImage img(QString::fromStdString((dir / e.saved).string()));
    EXPECT_EQ(img.size(), QSize(516, e.padHeight));
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 7)
      for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 50u);
  }
}

TEST(BatchProgram, SameSeedGivesIdenticalFilesWhateverTheJobCount) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  // x/a.png shares the head "a" with a.jpg: the two take the numbers 1 and 2 in the order given.
  const std::vector<std::string> photos{"in/a.jpg", "in/b.png", "in/x/a.png", "in/c.bmp",
                                        "in/d.jpg"};
  int shade = 0;
  for (const std::string& p : photos) ASSERT_TRUE(test::MakePhoto(dir / p, 160, 120, shade += 40));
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

  const std::set<std::string> names{"NB5a 1.BMP", "NB5a 2.BMP", "NB5b 1.BMP", "NB5c 1.BMP",
                                    "NB5d 1.BMP"};
  for (const char* out : {"one", "four", "again", "other"}) EXPECT_EQ(NamesIn(dir / out), names);
  for (const std::string& name : names) {
    EXPECT_TRUE(SameBytes(dir / "one" / name, dir / "four" / name)) << name;
    EXPECT_TRUE(SameBytes(dir / "one" / name, dir / "again" / name)) << name;
    EXPECT_FALSE(SameBytes(dir / "one" / name, dir / "other" / name)) << name;
  }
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
  const std::string seed = std::to_string(report[0]["seed"].toInteger());
  EXPECT_NE(first.err.find("seed " + seed), std::string::npos) << first.err;
  const Outcome again =
      RunProgram({"paint", "--auto", "--seed", seed, "-o", "again", "a.jpg"}, dir.path());
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(SameBytes(dir / "NB5a 1.BMP", dir / "again/NB5a 1.BMP"));
}

TEST(BatchProgram, PngFilesKeepThePixelsAndCarryStepsSettingsAndSeed) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "a.jpg", 160, 120));
  const std::vector<std::string> common{
      "paint", "--seed", "3", "--set", "contour=60", "--steps", "line,surface,save", "a.jpg"};
  auto with = [&common](std::vector<std::string> more) {
    more.insert(more.begin(), common.begin(), common.end());
    return more;
  };
  ASSERT_EQ(RunProgram(with({"-o", "bmp"}), dir.path()).status, 0);
  const Outcome png =
      RunProgram(with({"-o", "png", "--format", "png", "--report", "-"}), dir.path());
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(NamesIn(dir / "png"), std::set<std::string>{"NB5a 1.png"});
  EXPECT_EQ(Strings(test::ReadReport(png.out).at(0)["saved"]),
            std::vector<std::string>{"png/NB5a 1.png"});

  QImageReader reader(QString::fromStdString((dir / "png/NB5a 1.png").string()));
  EXPECT_EQ(reader.format(), "png");
  EXPECT_EQ(reader.text("Seed"), "3");
  EXPECT_EQ(reader.text("Steps"), "line,surface,save");
  EXPECT_EQ(reader.text("Settings"), "contour=60");
  EXPECT_EQ(reader.text("Source"), "a.jpg");
  const QJsonObject controls = QJsonDocument::fromJson(reader.text("Controls").toUtf8()).object();
  EXPECT_EQ(controls["HScroll3"].toInt(), 60);
  const QImage fromPng = reader.read().convertToFormat(QImage::Format_RGB32);
  const QImage fromBmp = QImage(QString::fromStdString((dir / "bmp/NB5a 1.BMP").string()))
                             .convertToFormat(QImage::Format_RGB32);
  EXPECT_FALSE(fromBmp.isNull());
  EXPECT_EQ(fromPng, fromBmp);

  // Another run into the same folder takes the next number and leaves the first file alone.
  const std::vector<uint8_t> before = test::ReadBytes(dir / "png/NB5a 1.png");
  ASSERT_EQ(RunProgram(with({"-o", "png", "--format", "png"}), dir.path()).status, 0);
  EXPECT_EQ(NamesIn(dir / "png"), (std::set<std::string>{"NB5a 1.png", "NB5a 2.png"}));
  EXPECT_EQ(test::ReadBytes(dir / "png/NB5a 1.png"), before);
  EXPECT_TRUE(SameBytes(dir / "png/NB5a 1.png", dir / "png/NB5a 2.png"));
}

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
    EXPECT_EQ(report[0]["ok"].toBool(true), false);
    EXPECT_EQ(Strings(report[0]["messages"]), std::vector<std::string>{kLoadWithLines});
    EXPECT_EQ(Strings(report[0]["saved"]), c.saved);
    EXPECT_EQ(NamesIn(dir / "out").size(), c.saved.size());
  }
}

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
  EXPECT_NE(r.err.find(std::string("bad.jpg: ") + kCannotRead + ": bad.jpg: "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(std::string("missing.jpg: ") + kCannotRead), std::string::npos) << r.err;
  EXPECT_EQ(NamesIn(dir / "out"), (std::set<std::string>{"NB5good1 1.BMP", "NB5good2 1.BMP"}));

  const std::vector<QJsonObject> report = test::ReadReport(r.out);
  ASSERT_EQ(report.size(), 4u);
  const bool ok[] = {true, false, false, true};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(report[i]["ok"].toBool(!ok[i]), ok[i]);
    EXPECT_EQ(report[i]["aspect"].isNull(), !ok[i]);
    EXPECT_EQ(Strings(report[i]["saved"]).size(), ok[i] ? 1u : 0u);
  }
  const std::vector<std::string> bad = Strings(report[1]["messages"]);
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].rfind(std::string(kCannotRead) + "\nbad.jpg\n", 0), 0u) << bad[0];
}

// A photo cut short is painted from what could be read, but the report says it was not the
// whole photo; a portrait's warning changes nothing asked and leaves ok true.
TEST(BatchProgram, CutShortPhotoIsPaintedButNotOk) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "whole.jpg", 160, 120));
  ASSERT_TRUE(test::MakePhoto(dir / "tall.jpg", 120, 160));
  const std::vector<uint8_t> whole = test::ReadBytes(dir / "whole.jpg");
  std::ofstream(dir / "cut.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()), static_cast<long>(whole.size() * 2 / 3));
  const Outcome r = RunProgram(
      {"paint", "--seed", "1", "-o", "out", "--report", "-", "tall.jpg", "cut.jpg"}, dir.path());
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
  EXPECT_EQ(report[1]["width"].toDouble(), 160);
  EXPECT_EQ(
      Strings(report[1]["messages"]),
      std::vector<std::string>{std::string(kPartlyRead) + "\ncut.jpg\nPremature end of JPEG file"});
  EXPECT_EQ(Strings(report[1]["saved"]), std::vector<std::string>{"out/NB5cut 1.BMP"});
}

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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args{"paint", "-o", "out", "--report", "r.jsonl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (!c.args.empty()) args.push_back("a.jpg");
    const Outcome r = RunProgram(args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nubaros paint --help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"a.jpg"});
  }
}

TEST(BatchProgram, HelpAndVersion) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  const Outcome help = RunProgram({"paint", "--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: nubaros paint [OPTIONS] PHOTO...", 0), 0u);
  EXPECT_NE(help.out.find("contour        HScroll3 > Text5"), std::string::npos) << help.out;
  const Outcome version = RunProgram({"paint", "--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("nubaros ", 0), 0u);
}

TEST(BatchProgram, StandardErrorHoldsOnlyTheMessagesAndNothingWhenQuiet) {
  NB_NEED_PROGRAM();
  test::TempFolder dir;
  ASSERT_TRUE(test::MakePhoto(dir / "p.png", 90, 120));  // portrait: a warning, not a failure
  const std::vector<std::string> args{"paint", "--seed", "2", "--steps", "surface,line", "p.png"};
  const Outcome loud = RunProgram(args, dir.path());
  EXPECT_EQ(loud.status, 1);
  // Not a terminal: no progress line, only the messages.
  EXPECT_EQ(loud.err, std::string("p.png: ") + kPortrait + "\np.png: " + kLoadWithLines + "\n");
  std::vector<std::string> quiet = args;
  quiet.insert(quiet.begin() + 1, "-q");
  const Outcome silent = RunProgram(quiet, dir.path());
  EXPECT_EQ(silent.status, 1);
  EXPECT_EQ(silent.err, "");
  EXPECT_EQ(silent.out, "");
}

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

}  // namespace
}  // namespace nb
