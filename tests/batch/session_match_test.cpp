// The program's report and files against a session driven here through the same clicks.
#include <gtest/gtest.h>

#include <functional>

#include "adjust/blend.h"
#include "adjust/saturation.h"
#include "auto/auto_painting.h"
#include "batch/options.h"
#include "batch/program.h"
#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/startup.h"
#include "io/picture_file.h"
#include "line/line_drawing.h"
#include "output/full_size.h"
#include "output/save.h"
#include "surface/surface_painting.h"

namespace nb {
namespace {

namespace fs = std::filesystem;
using test::NamesIn;
using test::Outcome;
using test::RunProgram;
using test::SameBytes;
using test::Strings;

// Counted here rather than with the program's helper: the cells set over x 0..last, y 0..
// floor(Aspect x last).
int64_t LinePixels(const Session& s, int last) {
  int64_t n = 0;
  for (int y = 0; y <= LastOf(s.Aspect() * last); ++y)
    for (int x = 0; x <= last; ++x) n += s.st.LineMask(x, y) == 1;
  return n;
}

// Runs the built program once per case with seed 77 and a report file. It then drives an
// in-process Session with the same seed, photo and clicks. Every report field must equal that
// session's state, and every saved file must match the session's copy byte for byte.
TEST(BatchProgram, ReportAndFilesMatchASessionDrivenThroughTheSameSteps) {
  NB_NEED_PROGRAM();
  const struct Case {
    const char* name;
    const char* photo;
    int w, h;
    std::vector<std::string> args;
    std::function<void(Session&)> clicks;
    std::vector<std::string> steps, saved;
    // This is 511 for the pad and renderWidth - 1 for renders. That gives 1023 for plain full
    // size, and 699 or 2047 when the width is 700 or 2048.
    int area;           // last column of the work area the line pixels are counted over
    bool squeezedLine;  // the batch mode's remark that it squeezed the photo into 4:3
  } cases[] = {
      {"default",
       "a.jpg",
       200,
       150,
       {},
       [](Session& s) { Command2Click(s), Command3Click(s), Command6Click(s); },
       {"line", "surface", "save"},
       {"NB5a 1.BMP"},
       511,
       false},
      {"auto",
       "p.png",
       120,
       160,
       {"--auto"},
       [](Session& s) { Command4Click(s), Command6Click(s); },
       {"auto", "save"},
       {"NB5p 1.BMP"},
       511,
       false},
      {"full size",
       "w.bmp",
       300,
       120,
       {"--full-size"},
       [](Session& s) { Command2Click(s), Command3Click(s), Command9Click(s); },
       {"line", "surface", "full"},
       {"NB1w 1.BMP"},
       1023,
       false},
      // Renders count their lines over their own painted width.
      {"full size at the photo's width",
       "w.bmp",
       700,
       400,
       {"--full-size", "--width", "photo"},
       [](Session& s) {
         // With --width photo the render takes the photo's own 700 pixels, so the session is given
         // that render width before its clicks.
         s.renderWidth = 700;
         Command2Click(s), Command3Click(s), Command9Click(s);
       },
       {"line", "surface", "full"},
       {"NB1w 1.BMP"},
       699,
       false},
      {"full size 2048 wide, squeezed",
       "sq.png",
       140,
       120,
       {"--full-size", "--width", "2048"},
       [](Session& s) {
         s.renderWidth = 2048;
         Command2Click(s), Command3Click(s), Command9Click(s);
       },
       {"line", "surface", "full"},
       {"NB1sq 1.BMP"},
       2047,
       true},
      {"lines again after a render",
       "w.bmp",
       300,
       120,
       {"--width", "2048", "--steps", "line,surface,full,line"},
       [](Session& s) {
         s.renderWidth = 2048;
         // The last Command2Click draws lines on the pad again, so the count falls back to the
         // pad's area of 511 despite the earlier 2048 render.
         Command2Click(s), Command3Click(s), Command9Click(s), Command2Click(s);
       },
       {"line", "surface", "full", "line"},
       {"NB1w 1.BMP"},
       511,
       false},
      {"steps with settings",
       "a.jpg",
       200,
       150,
       {"--set", "surface-type=加減", "--set", "Text35=3", "--steps",
        "line,contour=40,line-red=400,line,surface,save,saturation=20,saturation,blend=4,"
        "Text36=9,blend,save"},
       [](Session& s) {
         // Each --set and each name=value step becomes a control change just before the next
         // click, in step order. contour sets HScroll3, line-red HScroll8, saturation HScroll6 and
         // blend HScroll5, while Text36=9 names its box directly.
         ControlPanel& p = s.panel;
         p.Combo1.SetText("加減");
         p.Text35.SetText("3");
         Command2Click(s);
         p.HScroll3.SetValue(40);
         p.HScroll8.SetValue(400);
         Command2Click(s);
         Command3Click(s);
         Command6Click(s);
         p.HScroll6.SetValue(20);
         Command8Click(s);
         p.HScroll5.SetValue(4);
         p.Text36.SetText("9");
         Command5Click(s);
         Command6Click(s);
       },
       {"line", "contour=40", "line-red=400", "line", "surface", "save", "saturation=20",
        "saturation", "blend=4", "Text36=9", "blend", "save"},
       {"NB5a 1.BMP", "NB5a 2.BMP"},
       511,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder dir;
    ASSERT_TRUE(test::MakePhoto(dir / "in" / c.photo, c.w, c.h));
    // The seed 77 here equals the one given to HeadlessServices below, so both runs start from the
    // same seed.
    std::vector<std::string> args{"paint", "--seed", "77", "-o", "out", "--report", "r.jsonl"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(std::string("in/") + c.photo);
    const Outcome r = RunProgram(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;

    HeadlessServices svc(77);
    // The loader is set so that the session reads the photo file from disk.
    svc.loader = LoadPictureFile;
    Session s(svc);
    StartUp(s);
    // Session saves go to mine, apart from the program's out, so the two folders can be compared
    // name by name.
    s.saveFolder = dir / "mine";
    fs::create_directory(s.saveFolder);
    ASSERT_TRUE(ChoosePicture(s, (dir / "in").string(), c.photo));
    c.clicks(s);

    const std::vector<uint8_t> text = test::ReadBytes(dir / "r.jsonl");
    const std::vector<QJsonObject> report = test::ReadReport({text.begin(), text.end()});
    // One photo was given, so the report must hold exactly one line.
    ASSERT_EQ(report.size(), 1u);
    const QJsonObject& o = report[0];
    EXPECT_EQ(o["ok"].toBool(), true);
    EXPECT_EQ(o["seed"].toInteger(), 77);
    EXPECT_EQ(o["width"].toDouble(), s.st.ImageWidth);
    EXPECT_EQ(o["height"].toDouble(), s.st.ImageHeight);
    EXPECT_EQ(o["aspect"].toDouble(), *s.st.Aspect);
    EXPECT_EQ(Strings(o["steps"]), c.steps);
    // Messages are what the window would have shown; the batch mode's own remark that it
    // squeezed a photo goes apart, and not for a portrait, whose message says it.
    EXPECT_EQ(Strings(o["messages"]), svc.messages);
    EXPECT_EQ(Strings(o["warnings"]), c.squeezedLine ? std::vector<std::string>{batch::kSqueezed}
                                                     : std::vector<std::string>{});
    // Both sides count over the same area. The check that the count is above zero keeps the
    // comparison from passing when neither run drew lines.
    EXPECT_EQ(o["line_pixels"].toInteger(), LinePixels(s, c.area));
    EXPECT_GT(o["line_pixels"].toInteger(), 0);

    const QJsonObject controls = o["controls"].toObject();
    for (const Slider* sl : s.panel.Sliders()) {
      // toInt(-999) makes a missing control fail instead of matching a slider at zero.
      EXPECT_EQ(controls[sl->Info().name].toInt(-999), sl->Value()) << sl->Info().name;
    }
    for (const TextBox* b : s.panel.Boxes()) {
      EXPECT_EQ(controls[b->Info().name].toString().toStdString(), b->Text()) << b->Info().name;
    }
    for (const ComboBox* l : s.panel.Lists()) {
      EXPECT_EQ(controls[l->Info().name].toString().toStdString(), l->Text()) << l->Info().name;
    }
    const QJsonObject state = o["state"].toObject();
    const WorkState& st = s.st;
    const std::pair<const char*, double> values[] = {
        {"AvgR", st.AvgR},
        {"AvgG", st.AvgG},
        {"AvgB", st.AvgB},
        {"AvgGray", st.AvgGray},
        {"ContourDensity", st.ContourDensity},
        {"SaveCount", st.SaveCount},
        {"SourceLoaded", double(st.SourceLoaded)},
        {"PadSaved", double(st.PadSaved)},
        {"FullSizeSaved", double(st.FullSizeSaved)},
        {"FullSizeDone", double(st.FullSizeDone)},
        {"CanvasCaptured", double(st.CanvasCaptured)},
    };
    // A missing state entry reads as -1, which none of these values take here, so it fails.
    for (const auto& [name, value] : values) EXPECT_EQ(state[name].toDouble(-1), value) << name;

    std::vector<std::string> saved;
    for (const std::string& name : c.saved) {
      // The report lists saves relative to the program's working folder, hence the out/ prefix.
      saved.push_back("out/" + name);
      EXPECT_TRUE(SameBytes(dir / "out" / name, dir / "mine" / name)) << name;
    }
    EXPECT_EQ(Strings(o["saved"]), saved);
    // Neither folder may hold any file beyond the saves compared above.
    EXPECT_EQ(NamesIn(dir / "out"), NamesIn(dir / "mine"));
  }
}

}  // namespace
}  // namespace nb
