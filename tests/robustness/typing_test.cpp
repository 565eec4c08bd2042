// Absurd texts typed into every value box, then every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <set>
#include <string>
#include <vector>

#include "adjust/blend.h"
#include "adjust/saturation.h"
#include "auto/auto_painting.h"
#include "line/line_drawing.h"
#include "output/full_size.h"
#include "output/save.h"
#include "output/test_files.h"
#include "surface/surface_painting.h"
#include "test_support.h"

namespace nb {
namespace {

struct Typed {
  std::string text;
  double value;  // its leading number, 0 when there is none
};

const std::vector<Typed>& Texts() {
  static const std::vector<Typed> texts{
      {"", 0},
      {"abc", 0},
      {"-0", 0},
      {"1e308", 1e308},
      {"-1e308", -1e308},
      {"nan", 0},
      {"inf", 0},
      {"12abc", 12},
      {"  7", 7},
      {"９", 0},  // a full-width digit is not a digit
      {std::string(10000, '9'), DBL_MAX},
      {"3." + std::string(9998, '1'), 28.0 / 9},
  };
  return texts;
}

// Every colour value of the pad's persistent image is one of 0..0xFFFFFF.
bool OnlyColourValues(const Surface& pad) {
  const uint32_t* p = pad.Image();
  const size_t n = static_cast<size_t>(pad.Width()) * pad.Height();
  return std::all_of(p, p + n, [](uint32_t c) { return c <= 0xFFFFFF; });
}

// Pass k types text (i + k) of the table into box i, so every box gets every text and its
// neighbours get others.
TEST(Typing, EveryBoxTakesAnyTextAndEveryCommandStillRuns) {
  const std::vector<Typed>& texts = Texts();
  for (size_t pass = 0; pass < texts.size(); ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    test::Fixture f;
    test::TempFolder saves;
    Session& s = f.s();
    s.saveFolder = saves.path();
    ASSERT_TRUE(f.Choose("photo.jpg", test::MakePicture(320, 240, [](int x, int y) {
                           return RGB(x % 256, y, (x / 32 + y / 32) % 2 ? 230 : 20);
                         })));
    const std::vector<TextBox*>& boxes = s.panel.Boxes();
    auto typeAll = [&] {
      for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->SetText(texts[(i + pass) % texts.size()].text);
      }
    };
    auto valueIn = [&](const TextBox& box) {
      const size_t i = std::find(boxes.begin(), boxes.end(), &box) - boxes.begin();
      return texts[(i + pass) % texts.size()].value;
    };
    auto click = [&](const char* name, Outcome (*command)(Session&)) {
      SCOPED_TRACE(name);
      const int beeps = f.services.beeps;
      command(s);
      EXPECT_EQ(f.services.messages, std::vector<std::string>{});
      EXPECT_EQ(f.services.beeps, beeps + 1) << "did not run to its end";
      EXPECT_TRUE(OnlyColourValues(s.Picture4));
      f.services.messages.clear();
    };
    f.services.messages.clear();

    typeAll();
    click("Command2", Command2Click);
    // The brightness boundaries are read as typed, and left as typed.
    const LineSettings lines = ReadLineSettings(s.panel);
    EXPECT_EQ(lines.high, valueIn(s.panel.Text42));
    EXPECT_EQ(lines.mid, valueIn(s.panel.Text43));
    EXPECT_EQ(lines.low, valueIn(s.panel.Text45));
    click("Command3", Command3Click);
    click("Command8", Command8Click);
    click("Command5", Command5Click);
    click("Command6", Command6Click);

    typeAll();
    click("Command9", Command9Click);
    // The full-size render reads the boxes, not the sliders.
    EXPECT_EQ(s.st.SurfaceFactorR, valueIn(s.panel.Text27) / 100);
    EXPECT_EQ(s.st.SurfaceFactorG, valueIn(s.panel.Text28) / 100);
    EXPECT_EQ(s.st.SurfaceFactorB, valueIn(s.panel.Text29) / 100);
    EXPECT_EQ(s.st.ContourDensity, valueIn(s.panel.Text5));
    EXPECT_EQ(ReadLineSettings(s.panel).high, valueIn(s.panel.Text42));

    typeAll();
    click("Command4", Command4Click);
    click("Command6", Command6Click);

    for (const Slider* sl : s.panel.Sliders()) {
      EXPECT_TRUE(sl->Min() <= sl->Value() && sl->Value() <= sl->Max()) << sl->Info().name;
    }
    EXPECT_EQ(saves.Names(),
              (std::set<std::string>{"NB5photo 1.BMP", "NB1photo 2.BMP", "NB5photo 3.BMP"}));
    for (const std::string& name : saves.Names()) EXPECT_TRUE(test::ReadBmp(saves / name).ok);
  }
}

// A long number keeps the value its exponent gives it: neither the digits past the first
// thousands nor the exponent's leading zeros may be dropped.
TEST(Typing, LongNumbersKeepTheValueTheirExponentGives) {
  const Typed cases[] = {
      {"1e0000000000000308", 1e308},
      {"5e-00000000000000000001", 0.5},
      {"1" + std::string(5000, '0') + "e-5000", 1},
      {"0." + std::string(9996, '0') + "1e9999", 100},
  };
  for (const Typed& c : cases) {
    EXPECT_EQ(ValueOf(c.text), c.value)
        << c.text.substr(0, 40) << " (" << c.text.size() << " characters)";
  }
}

}  // namespace
}  // namespace nb
