// The frame plan: the progress marks it expects of the commands, before they run, against those
// they make when they run.
#include "timelapse/frame_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/commands.h"
#include "test_support.h"

namespace nb::timelapse {
namespace {

// A step: a command, or a control set to a value between commands.
struct Step {
  const char* control = nullptr;  // or the command
  std::string value;
  CommandId id = CommandId::kLine;
};
Step Press(CommandId id) { return {nullptr, "", id}; }
Step Set(const char* control, std::string value) { return {control, std::move(value)}; }

void Apply(ControlPanel& p, const Step& step) {
  if (Slider* s = p.FindSlider(step.control)) s->SetValue(std::stod(step.value));
  if (TextBox* b = p.FindBox(step.control)) b->SetText(step.value);
  if (ComboBox* l = p.FindList(step.control)) l->SetText(step.value);
}

struct Case {
  const char* name;
  int width, height;  // of the photo
  std::vector<Step> steps;
  bool padBrush = false;
};

// A photo with edges and colours, so that every pass has something to find.
Picture Photo(int w, int h) {
  return test::MakePicture(w, h, [](int x, int y) {
    return static_cast<uint32_t>((x * 37 + y * 11) % 256) |
           static_cast<uint32_t>((x * y) % 200) << 8 |
           static_cast<uint32_t>(x > y ? 200 : 30) << 16;
  });
}

using C = CommandId;

// Each command from the state the ones before left, with the controls they read set
// between them: the plan of each command alone and of the whole run equal the marks made.
TEST(WorkPlan, ExpectsTheMarksTheCommandsMake) {
  const std::vector<Case> cases = {
      {"line, surface, save", 40, 30, {Press(C::kLine), Press(C::kSurface), Press(C::kSave)}},
      {"portrait", 30, 45, {Press(C::kLine), Press(C::kSurface), Press(C::kSave)}},
      {"wide", 90, 20, {Press(C::kLine), Press(C::kSurface), Press(C::kSave)}},
      {"refused before a line drawing",
       40,
       30,
       {Press(C::kSurface), Press(C::kSave), Press(C::kBlend), Press(C::kLine), Press(C::kSave)}},
      {"levels and no lines",
       40,
       30,
       {Set("Text42", "200"), Set("Text43", "120"), Set("Text45", "60"), Set("Combo2", "none"),
        Press(C::kLine), Press(C::kSurface), Press(C::kSave)}},
      {"no contours",
       40,
       30,
       {Set("HScroll3", "0"), Press(C::kLine), Press(C::kSave), Set("HScroll3", "40"),
        Press(C::kLine), Press(C::kSurface), Press(C::kSave)}},
      {"saturation and blends",
       40,
       30,
       {Press(C::kLine), Press(C::kSurface), Set("HScroll6", "-20"), Press(C::kSaturation),
        Set("HScroll5", "3"), Press(C::kBlend), Press(C::kBlend), Press(C::kSave), Press(C::kBlend),
        Press(C::kSave)}},
      {"auto", 40, 30, {Press(C::kAuto), Press(C::kSave), Press(C::kLine), Press(C::kSave)}},
      {"full size", 40, 30, {Press(C::kLine), Press(C::kSurface), Press(C::kFull)}},
      {"full size after a saturation and a blend",
       40,
       30,
       {Set("Text42", "180"), Press(C::kLine), Set("HScroll6", "10"), Press(C::kSaturation),
        Set("HScroll5", "4"), Press(C::kBlend), Press(C::kFull), Press(C::kSave), Press(C::kLine),
        Press(C::kFull)}},
      {"full size, pad brush",
       40,
       30,
       {Set("Text42", "180"), Press(C::kLine), Press(C::kFull)},
       true},
      {"full size, no lines",
       40,
       30,
       {Set("Combo2", "none"), Press(C::kFull), Press(C::kLine), Press(C::kFull)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Fixture f;
    ASSERT_TRUE(f.Choose("photo.jpg", Photo(c.width, c.height)));
    Session& s = f.s();
    s.writesFiles = false;
    s.renderWidth = 600;
    s.brush = c.padBrush ? Brush::kPad : Brush::kFine;
    int64_t made = 0;
    f.services.onProgress = [&made] { ++made; };
    WorkPlan whole(s);
    for (const Step& step : c.steps) {
      if (step.control) {
        Apply(s.panel, step);
        Apply(whole.Panel(), step);
        continue;
      }
      SCOPED_TRACE(CommandOf(step.id).step);
      WorkPlan alone(s);
      const bool saves = alone.Press(step.id);
      whole.Press(step.id);
      const int64_t before = made;
      const Outcome outcome = RunCommand(s, CommandOf(step.id));
      EXPECT_EQ(alone.Marks(), made - before);
      EXPECT_EQ(whole.Marks(), made);
      EXPECT_EQ(saves, !outcome.saved.empty());
      EXPECT_EQ(whole.PadWidth(), s.Picture4.Width());
      EXPECT_EQ(whole.PadHeight(), s.Picture4.Height());
    }
  }
}

// A save's capture and re-plot are its last marks; a blend's capture comes before its blending.
TEST(WorkPlan, MarksTheRedrawsOfTheSavesAndTheCaptures) {
  test::Fixture f;
  ASSERT_TRUE(f.Choose("photo.jpg", Photo(40, 30)));
  f.s().renderWidth = 600;
  WorkPlan plan(f.s());
  plan.Press(C::kLine);
  plan.Press(C::kSurface);
  const int64_t painted = plan.Marks();
  ASSERT_TRUE(plan.Press(C::kSave));
  ASSERT_EQ(plan.Redraws().size(), 1u);
  EXPECT_EQ(plan.Redraws()[0], (Redraw{painted + 1, plan.Marks()}));

  // The blend's capture follows at once: one redraw with the save's.
  const int64_t saved = plan.Marks();
  plan.Press(C::kBlend);
  ASSERT_EQ(plan.Redraws().size(), 1u);
  EXPECT_GT(plan.Redraws()[0].last, saved);
  EXPECT_LT(plan.Redraws()[0].last, plan.Marks());  // the blending itself is painting

  const int64_t beforeFull = plan.Marks();
  ASSERT_TRUE(plan.Press(C::kFull));
  const Redraw last = plan.Redraws().back();
  EXPECT_GT(last.first, beforeFull);
  EXPECT_EQ(last.last, plan.Marks());
}

TEST(InRedraw, FindsTheMarkAmongTheRedraws) {
  const std::vector<Redraw> redraws = {{3, 5}, {9, 9}, {20, 40}};
  const struct {
    int64_t mark;
    bool in;
  } cases[] = {{1, false},  {3, true},  {5, true},  {6, false}, {9, true},
               {10, false}, {20, true}, {40, true}, {41, false}};
  for (const auto& c : cases) EXPECT_EQ(InRedraw(redraws, c.mark), c.in) << c.mark;
  EXPECT_FALSE(InRedraw({}, 1));
}

}  // namespace
}  // namespace nb::timelapse
