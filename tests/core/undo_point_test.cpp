// An undo point brings the session back as it was before a step, keeping only what the step
// can change; and a photo's painting never holds anything of the photo painted before it.
#include "core/undo_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/commands.h"
#include "output/test_files.h"
#include "robustness/session_state.h"
#include "test_support.h"

namespace nb {
namespace {

using test::Differences;
using test::StateOf;

Picture Photo(int w, int h, int shift = 0) {
  return test::MakePicture(w, h, [shift](int x, int y) {
    return RGB((7 * x + shift) % 256, (5 * y + 3 * x) % 256, (255 - 4 * y + shift) % 256);
  });
}

struct Painter : test::Fixture {
  test::TempFolder dir;
  Painter() { s().saveFolder = dir.path(); }
  void Press(CommandId id) {
    // A saturation that changes the photo: a line drawing sets its slider back to 0.
    if (id == CommandId::kSaturation) s().panel.HScroll6.SetValue(20);
    RunCommand(s(), CommandOf(id));
  }
  void Press(const std::vector<CommandId>& ids) {
    for (CommandId id : ids) Press(id);
  }
};

// Only the grids outside a point's changes are left to the step; so the declaration of each
// command must cover every grid it writes, or an undo would leave part of the step behind.
void ExpectOnlyDeclaredChanges(const test::SessionState& before, const test::SessionState& after,
                               StepChanges changes, const char* step) {
  const std::pair<const char*, unsigned> parts[] = {
      {"grid.SrcR", kSourceColours}, {"grid.SrcG", kSourceColours}, {"grid.SrcB", kSourceColours},
      {"grid.SrcGray", kSourceGray}, {"grid.LineMask", kLineGrids}, {"grid.LevelMap", kLineGrids},
      {"grid.LineR", kLineGrids},    {"grid.LineG", kLineGrids},    {"grid.LineB", kLineGrids},
      {"grid.Paint", kPaintGrid},
  };
  for (const auto& [name, part] : parts) {
    if (!(changes.grids & part)) {
      EXPECT_EQ(before.at(name), after.at(name)) << step << " wrote " << name;
    }
  }
  if (!changes.pad) {
    for (const char* name : {"Picture4.size", "Picture4.autoRedraw", "Picture4.offset",
                             "Picture4.image", "Picture4.shown", "Picture4.label"}) {
      EXPECT_EQ(before.at(name), after.at(name)) << step << " drew on the pad: " << name;
    }
  }
}

struct StepCase {
  const char* name;
  std::vector<CommandId> before;  // after the photo's choice
  int renderWidth;
  int threads = 1;  // the passes' rows shared out, the saturation's kept by several threads
};

TEST(UndoPoint, EveryCommandUndoneLeavesTheSessionAsBefore) {
  const StepCase cases[] = {
      {"fresh choice", {}, 1024},
      {"lines drawn", {CommandId::kLine}, 1024},
      {"painted and blended",
       {CommandId::kLine, CommandId::kSurface, CommandId::kBlend, CommandId::kSaturation},
       1024},
      // Two saturations push the photo's values past a byte.
      {"saturated twice on two threads",
       {CommandId::kLine, CommandId::kSaturation, CommandId::kSaturation},
       1024,
       2},
      {"saved at pad size", {CommandId::kAuto, CommandId::kSave}, 1024},
      // The render grows the grids; its undo gives the grown blocks back.
      {"rendered wider", {CommandId::kLine, CommandId::kSurface, CommandId::kFull}, 1100},
  };
  for (const StepCase& c : cases) {
    for (const CommandDef& command : Commands()) {
      // Compressed as a print-size point would be, the one after a render.
      const bool compress = c.renderWidth > 1024;
      Painter p;
      p.s().renderWidth = c.renderWidth;
      p.s().SetThreads(c.threads);
      ASSERT_TRUE(p.Choose("photo.jpg", Photo(60, 45)));
      p.Press(c.before);
      p.s().panel.HScroll6.SetValue(20);
      const test::SessionState before = StateOf(p.s(), true);
      // As the window takes it: a line drawing that does not sample keeps no photo's grids.
      const StepChanges changes = ChangesOf(command, p.s());
      const size_t estimate = UndoPoint::Estimate(p.s(), changes);
      UndoPoint point(p.s(), changes, compress);
      p.s().keepSource = point.Keeper();
      RunCommand(p.s(), command);
      p.s().keepSource = nullptr;
      point.Finish(p.s());
      EXPECT_LE(point.Bytes(), estimate);
      ExpectOnlyDeclaredChanges(before, StateOf(p.s(), true), changes, command.step);
      point.Restore(p.s());
      EXPECT_EQ(Differences(before, StateOf(p.s(), true)), "")
          << c.name << ", then " << command.step << " undone";
    }
  }
}

TEST(UndoPoint, APhotoChoiceUndoneBringsBackThePhotoAndItsPainting) {
  Painter p;
  p.s().renderWidth = 2048;
  ASSERT_TRUE(p.Choose("first.jpg", Photo(80, 60)));
  p.Press({CommandId::kLine, CommandId::kSurface, CommandId::kFull, CommandId::kBlend});
  const test::SessionState before = StateOf(p.s(), true);
  const bool unsaved = p.s().PaintingUnsaved();
  UndoPoint point(p.s(), {kEveryGrid, true}, true);
  p.s().photoShape = true;
  ASSERT_TRUE(p.Choose("tall.jpg", Photo(30, 90, 17)));
  p.Press(CommandId::kAuto);
  point.Restore(p.s());
  EXPECT_EQ(Differences(before, StateOf(p.s(), true)), "");
  EXPECT_FALSE(p.s().photoShape);
  EXPECT_EQ(p.s().PaintingUnsaved(), unsaved);
}

// Points share the paint grid's colour table rather than copy it: each still brings back the
// colours of its own moment, whichever was taken or brought back first.
TEST(UndoPoint, PointsSharingTheColourTableEachBringBackTheirOwn) {
  Painter p;
  ASSERT_TRUE(p.Choose("photo.jpg", Photo(60, 45)));
  p.Press({CommandId::kLine, CommandId::kSurface});
  const StepChanges blend = ChangesOf(CommandOf(CommandId::kBlend)),
                    surface = ChangesOf(CommandOf(CommandId::kSurface));
  const test::SessionState start = StateOf(p.s(), true);
  UndoPoint beforeBlend(p.s(), blend);
  p.s().panel.HScroll5.SetValue(6);
  p.Press(CommandId::kBlend);  // captures the pad: colours added to the table
  const test::SessionState blended = StateOf(p.s(), true);
  UndoPoint beforeSurface(p.s(), surface);
  p.Press(CommandId::kSurface);  // fills: a table of its own
  UndoPoint redoSurface(p.s(), surface);
  beforeSurface.Restore(p.s());
  EXPECT_EQ(Differences(blended, StateOf(p.s(), true)), "");
  UndoPoint redoBlend(p.s(), blend);
  beforeBlend.Restore(p.s());
  EXPECT_EQ(Differences(start, StateOf(p.s(), true)), "");
  redoBlend.Restore(p.s());
  EXPECT_EQ(Differences(blended, StateOf(p.s(), true)), "");
}

// A photo's channel is kept in as few bytes a cell as hold its values: each width, and the
// values at its edges, must come back exactly, compressed or not.
TEST(UndoPoint, ChannelsOfEveryRangeComeBackExactly) {
  const std::vector<int32_t> cases[] = {
      {0, 1, 254, 255},                   // bytes, as sampled
      {0, 256, 4000, 65535},              // pushed up by saturations
      {-1, 7, 255},                       // a factor past 100 % turns values negative
      {65536, 1 << 30, -(1 << 30), 300},  // the limits of a saturation
  };
  for (const bool compress : {false, true}) {
    for (const std::vector<int32_t>& values : cases) {
      test::Sampled p(20, 15);
      WorkState& st = p.s().st;
      const int w = 20, h = 15;
      st.GrowGrids(w, h);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) st.SrcG(x, y) = values[(x + y) % values.size()];
      }
      const test::SessionState before = StateOf(p.s(), true);
      UndoPoint point(p.s(), {kSourceColours, false, false, false}, compress);
      st.SrcG.Fill(w - 1, h - 1, 12345);
      point.Restore(p.s());
      EXPECT_EQ(Differences(before, StateOf(p.s(), true)), "")
          << values.front() << ".." << values.back() << (compress ? ", compressed" : "");
    }
  }
}

TEST(ChoosePicture, EveryGridStartsAtZeroAsInAFreshSession) {
  // A tall photo at its own shape and a wider render fill grids outside the next photo's area,
  // where its strokes near the edge and its render's last column and row would read them.
  Painter earlier;
  earlier.s().photoShape = true;
  earlier.s().renderWidth = 1100;
  ASSERT_TRUE(earlier.Choose("tall.jpg", Photo(30, 80, 90)));
  earlier.Press({CommandId::kLine, CommandId::kSurface, CommandId::kFull});
  ASSERT_TRUE(earlier.Choose("photo.jpg", Photo(40, 30)));

  Painter fresh;
  fresh.s().photoShape = true;
  ASSERT_TRUE(fresh.Choose("photo.jpg", Photo(40, 30)));
  const test::SessionState now = StateOf(earlier.s(), true), start = StateOf(fresh.s(), true);
  for (const auto& [name, value] : start) {
    if (name.starts_with("grid.")) {
      EXPECT_EQ(now.at(name), value) << name;
    }
  }
}

}  // namespace
}  // namespace nb
