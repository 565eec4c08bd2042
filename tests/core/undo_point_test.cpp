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
  void Press(CommandId id) { RunCommand(s(), CommandOf(id)); }
  void Press(const std::vector<CommandId>& ids) {
    for (CommandId id : ids) Press(id);
  }
};

// Only the grids outside a point's changes are left to the step; so the declaration of each
// command must cover every grid it writes, or an undo would leave part of the step behind.
void ExpectOnlyDeclaredGridsChange(const test::SessionState& before,
                                   const test::SessionState& after, unsigned grids,
                                   const char* step) {
  const std::pair<const char*, unsigned> parts[] = {
      {"grid.SrcR", kSourceGrids},    {"grid.SrcG", kSourceGrids},   {"grid.SrcB", kSourceGrids},
      {"grid.SrcGray", kSourceGrids}, {"grid.LineMask", kLineGrids}, {"grid.LevelMap", kLineGrids},
      {"grid.LineR", kLineGrids},     {"grid.LineG", kLineGrids},    {"grid.LineB", kLineGrids},
      {"grid.Paint", kPaintGrid},
  };
  for (const auto& [name, part] : parts) {
    if (!(grids & part)) {
      EXPECT_EQ(before.at(name), after.at(name)) << step << " wrote " << name;
    }
  }
}

struct StepCase {
  const char* name;
  std::vector<CommandId> before;  // after the photo's choice
  int renderWidth;
};

TEST(UndoPoint, EveryCommandUndoneLeavesTheSessionAsBefore) {
  const StepCase cases[] = {
      {"fresh choice", {}, 1024},
      {"lines drawn", {CommandId::kLine}, 1024},
      {"painted and blended",
       {CommandId::kLine, CommandId::kSurface, CommandId::kBlend, CommandId::kSaturation},
       1024},
      {"saved at pad size", {CommandId::kAuto, CommandId::kSave}, 1024},
      // The render grows the grids; its undo gives the grown blocks back.
      {"rendered wider", {CommandId::kLine, CommandId::kSurface, CommandId::kFull}, 1100},
  };
  for (const StepCase& c : cases) {
    for (const CommandDef& command : Commands()) {
      Painter p;
      p.s().renderWidth = c.renderWidth;
      ASSERT_TRUE(p.Choose("photo.jpg", Photo(60, 45)));
      p.Press(c.before);
      const test::SessionState before = StateOf(p.s(), true);
      UndoPoint point(p.s(), ChangesOf(command));
      EXPECT_LE(point.Bytes(), UndoPoint::Estimate(p.s(), ChangesOf(command)));
      RunCommand(p.s(), command);
      ExpectOnlyDeclaredGridsChange(before, StateOf(p.s(), true), command.grids, command.step);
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
  UndoPoint point(p.s(), {kEveryGrid, true});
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
