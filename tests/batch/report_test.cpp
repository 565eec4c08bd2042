/*
 * Tests the pieces that build the batch report and the progress line. AppendJsonString and
 * AppendJsonNumber write JSON values. CountLinePixels counts line-mask cells over the area last
 * painted. DescribeSession fills a PhotoReport from a Session, and ReportLine turns that report
 * into one JSON object. The report tests drive a test::Fixture session by choosing a photo and
 * setting controls and state, then parse the line back with nlohmann::json. ProgressBoard::Line is
 * checked for layout and for cutting to a column width.
 */
#include "batch/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "batch/progress.h"
#include "core/shape.h"
#include "settings/json_text.h"
#include "test_support.h"

namespace nb::batch {
namespace {

using nlohmann::json;

TEST(BatchReport, StringsAreValidJson) {
  const struct {
    std::string text, json;
  } cases[] = {
      {"", R"("")"},
      {"plain 1.BMP", R"("plain 1.BMP")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"画像を読み込めません\nx.jpg\tz\r", R"("画像を読み込めません\nx.jpg\tz\r")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      // Bytes that are not UTF-8 keep their value as surrogate escapes.
      {"\xff", R"("\udcff")"},                                          // not a lead byte
      {"\xC0\xAF", R"("\udcc0\udcaf")"},                                // overlong "/"
      {"\xED\xA0\x80", R"("\udced\udca0\udc80")"},                      // a surrogate
      {"\xE7\xB7", R"("\udce7\udcb7")"},                                // cut short
      {"\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},            // > U+10FFFF
      {"caf\xe9 \xe7\x94\xbb.jpg", "\"caf\\udce9 \xe7\x94\xbb.jpg\""},  // Latin-1 beside UTF-8
      {"\xF0\x9F\x8E\xA8", "\"\xF0\x9F\x8E\xA8\""},                     // four bytes, kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string out;
    AppendJsonString(out, c.text);
    EXPECT_EQ(out, c.json);
    // Strict readers refuse lone surrogates, which the grammar allows and Python reads back.
    if (out.find("\\udc") == std::string::npos) {
      // Only outputs without such escapes go to the strict parser. They are wrapped in brackets so
      // that the bare string forms a complete document.
      EXPECT_TRUE(json::accept("[" + out + "]")) << out;
    }
  }
}

// Each number is written in the shortest form that reads back to the same double: 1/3 needs 16
// digits and 300/400 prints 0.75. NaN and infinity, which JSON cannot hold, become null.
TEST(BatchReport, NumbersReadBackExactly) {
  const struct {
    double value;
    const char* json;
  } cases[] = {
      {0, "0"},
      {85, "85"},
      {-20, "-20"},
      {0.75, "0.75"},
      {0.1, "0.1"},
      {300.0 / 400, "0.75"},
      {1.0 / 3, "0.3333333333333333"},
      {1e300, "1e+300"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendJsonNumber(out, c.value);
    EXPECT_EQ(out, c.json);
  }
}

TEST(BatchReport, CountsLinePixelsOverTheAreaTheLastDrawingPainted) {
  test::Fixture f;
  Session& s = f.s();
  // Before any picture is chosen the count is 0 rather than an error.
  EXPECT_EQ(CountLinePixels(s), 0);                                  // no picture yet
  ASSERT_TRUE(f.Choose("a.jpg", test::Uniform(640, 480, 1, 2, 3)));  // Aspect 0.75
  // The grids are grown to the 2048-wide render's size so that every marked cell below lies inside
  // them.
  const GridSize grids = GridSizeFor(2048, 0.75);
  s.st.GrowGrids(grids.width, grids.height);
  WorkGrid<uint8_t>& m = s.st.LineMask;
  m(0, 0) = m(511, 383) = 1;         // the sketch pad's area: its corners
  m(512, 0) = 1;                     // right of it
  m(799, 599) = 1;                   // the far corner of a render 800 wide
  m(800, 0) = m(0, 600) = 1;         // just outside that
  m(1023, 767) = m(2047, 1535) = 1;  // the far corners at 1024 and 2048
  m(2048, 0) = 1;                    // outside them all
  m(5, 5) = 2;                       // only 1 marks a line
  // Each pad width is the painted width plus four. For 804 the area is x 0..799 by y 0..599,
  // holding (0,0), (511,383), (512,0) and (799,599): 4 cells. At 1028, (800,0), (0,600) and
  // (1023,767) add three more for 7.
  const struct {
    const char* drawing;
    int padWidth;  // as the drawing leaves the pad
    int64_t lines;
  } cases[] = {
      {"line drawing", 516, 2},      {"render 512 wide", 516, 2},   {"render 800 wide", 804, 4},
      {"render 1024 wide", 1028, 7}, {"render 2048 wide", 2052, 8},
  };
  for (const auto& c : cases) {
    // Only the pad size changes between cases, so it alone selects the area counted.
    s.Picture4.Resize(c.padWidth, 0.75 * c.padWidth);
    EXPECT_EQ(CountLinePixels(s), c.lines) << c.drawing;
  }
}

TEST(BatchReport, LineHoldsEveryFieldOfTheSession) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("a.b.jpg", test::Uniform(300, 400, 1, 2, 3)));
  Session& s = f.s();
  s.panel.HScroll3.SetValue(40);
  s.panel.Text27.SetText("typed \"x\"");
  s.st.AvgGray = 97;
  s.st.SaveCount = 2;
  s.st.CanvasCaptured = true;
  PhotoReport r;
  r.photo = "dir/a.b.jpg";
  // 2^53 - 1 is the largest integer a double holds exactly, so the seed survives readers that
  // parse every number as a double.
  r.seed = (uint64_t{1} << 53) - 1;
  r.steps = {"line", "contour=40"};
  r.messages = f.services.messages;
  r.warnings = {"a remark"};
  r.saved = {"out/NB5a 1.BMP"};
  r.seconds = 1.23456;
  DescribeSession(s, &r);

  const std::string line = ReportLine(r);
  ASSERT_TRUE(json::accept(line)) << line;
  const json o = json::parse(line);
  ASSERT_TRUE(o.is_object()) << line;
  EXPECT_EQ(o.at("photo"), "dir/a.b.jpg");
  EXPECT_EQ(o.at("width"), 300);
  EXPECT_EQ(o.at("height"), 400);
  EXPECT_EQ(o.at("aspect").get<double>(), 0.75);
  EXPECT_EQ(o.at("seed").get<int64_t>(), (int64_t{1} << 53) - 1);
  EXPECT_EQ(o.at("steps"), json::array({"line", "contour=40"}));
  // Choosing a 300 by 400 photo leaves kPortrait in the fixture's messages, which were copied into
  // the report.
  EXPECT_EQ(o.at("messages"), json::array({kPortrait}));
  EXPECT_EQ(o.at("warnings"), json::array({"a remark"}));
  EXPECT_EQ(o.at("saved"), json::array({"out/NB5a 1.BMP"}));
  // 1.23456 reads back as 1.235, so seconds are written to three decimals.
  EXPECT_EQ(o.at("seconds").get<double>(), 1.235);
  const json& controls = o.at("controls");
  // controls holds one entry per slider, text box and list, each keyed by its control name.
  EXPECT_EQ(controls.size(),
            s.panel.Sliders().size() + s.panel.Boxes().size() + s.panel.Lists().size());
  EXPECT_EQ(controls.at("HScroll3"), 40);
  // Setting HScroll3 to 40 also leaves "40" in Text5, and the report shows both.
  EXPECT_EQ(controls.at("Text5"), "40");
  EXPECT_EQ(controls.at("Text27"), "typed \"x\"");
  EXPECT_EQ(controls.at("Text2"), "300");
  EXPECT_EQ(controls.at("Combo1"), "乗除");
  const json& state = o.at("state");
  const std::pair<const char*, double> expected[] = {
      {"AvgR", 0},           {"AvgG", 0},         {"AvgB", 0},           {"AvgGray", 97},
      {"ContourDensity", 0}, {"SaveCount", 2},    {"SourceLoaded", 0},   {"PadSaved", 0},
      {"FullSizeSaved", 0},  {"FullSizeDone", 0}, {"CanvasCaptured", 1},
  };
  // state has exactly these 11 entries, with flags written as 0 or 1, so CanvasCaptured set true
  // reads back as 1.
  EXPECT_EQ(state.size(), 11u);
  for (const auto& [name, value] : expected) EXPECT_EQ(state.value(name, -1.0), value) << name;
  // No line drawing has run, so no mask cell is set and the count is 0.
  EXPECT_EQ(o.value("line_pixels", int64_t{-1}), 0);
  EXPECT_TRUE(o.at("ok").is_boolean());
  EXPECT_EQ(o.at("colour"), (json{{"profile", "sRGB"}, {"converted", false}}));
}

TEST(BatchReport, ColourSaysWhichProfileAndWhetherItConverted) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("a.jpg", test::Uniform(30, 20, 1, 2, 3)));
  // Quotes in the profile name check that it is escaped like any other string.
  f.s().pictureColour = {"Adobe \"RGB\" (1998)", true};
  PhotoReport r;
  DescribeSession(f.s(), &r);
  const json o = json::parse(ReportLine(r));
  EXPECT_EQ(o.at("colour"), (json{{"profile", "Adobe \"RGB\" (1998)"}, {"converted", true}}));
}

TEST(BatchReport, NoPictureGivesNullAspect) {
  test::Fixture f;
  // Choosing with an empty picture fails and leaves no picture, so the aspect and colour are null
  // and the width is 0.
  EXPECT_FALSE(f.Choose("bad.jpg", {}));
  PhotoReport r;
  DescribeSession(f.s(), &r);
  const json o = json::parse(ReportLine(r));
  EXPECT_TRUE(o.at("aspect").is_null());
  EXPECT_TRUE(o.at("colour").is_null());
  EXPECT_EQ(o.value("width", -1), 0);
}

// The work state holds the size in single precision, which rounds 16777217 to 16777216; the
// report gives the picture's own.
TEST(BatchReport, SizeIsThePicturesOwnAboveTwoToTheTwentyFour) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("wide.bmp", test::Uniform(16777217, 1, 1, 2, 3)));
  EXPECT_EQ(f.s().st.ImageWidth, 16777216.0f);
  PhotoReport r;
  DescribeSession(f.s(), &r);
  // The raw text is searched instead of a parsed value, so the digits are checked as written
  // rather than after a reader's own conversion.
  EXPECT_NE(ReportLine(r).find("\"width\":16777217,\"height\":1,"), std::string::npos)
      << ReportLine(r);
}

TEST(BatchProgress, LineShowsEachRunningPhotoWithItsStepAndPercent) {
  const std::vector<std::string> steps{"line", "surface", "save"};
  std::list<ProgressSlot> running;
  ProgressSlot& a = running.emplace_back();
  a.photo = "a.jpg";
  a.steps = &steps;
  a.step = 1;
  a.strokes = true;
  a.strokesDone = 0.5;  // half of the strokes: (1 + 0.5) / 3
  ProgressSlot& b = running.emplace_back();
  b.photo = "写真.jpg";
  b.steps = &steps;  // still being read
  // Each slot shows its photo, then its step name (or read while it has no step yet), then a
  // percent. a is half through step 1 of 3: (1 + 0.5) / 3 = 50%.
  EXPECT_EQ(ProgressBoard::Line(3, 10, running, 200), "[3/10] a.jpg surface 50% 写真.jpg read 0%");
  b.step = 2;
  b.rowsDone = 1;  // a pass done: the last step is complete
  // On the last of three steps with a full pass, (2 + 1) / 3 gives 100.
  EXPECT_EQ(b.Percent(), 100);
  // Cut to the width, never inside a character; wide characters take two columns.
  EXPECT_EQ(ProgressBoard::Line(3, 10, running, 28), "[3/10] a.jpg surface 50% 写");
  EXPECT_EQ(ProgressBoard::Line(3, 10, running, 26), "[3/10] a.jpg surface 50% ");
}

}  // namespace
}  // namespace nb::batch
