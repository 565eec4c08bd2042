// What each press of a command reports, and the session a stop leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "output/commands.h"
#include "output/test_files.h"
#include "test_support.h"

namespace nb {
namespace {

using Kind = Outcome::Kind;
using test::TempFolder;

// A chosen 40 x 30 photo.jpg whose saves go into a fresh folder.
struct Chosen : test::Fixture {
  TempFolder dir;
  Chosen() {
    Choose("photo.jpg",
           test::MakePicture(40, 30, [](int x, int y) { return RGB(6 * x, 8 * y, 200 - 4 * x); }));
    s().saveFolder = dir.path();
    services.messages.clear();
  }
  Outcome Press(CommandId id) { return RunCommand(s(), CommandOf(id)); }
  // The progress points of a press of the command, on a session as this one is now.
  static int PointsOf(CommandId id, bool lineFirst) {
    Chosen c;
    if (lineFirst) c.Press(CommandId::kLine);
    int points = 0;
    c.services.onProgress = [&points] { ++points; };
    c.Press(id);
    return points;
  }
  // Asks for a stop at the progress point `at` of the next command (0: its first).
  void StopAt(int at) {
    services.onProgress = [this, at, seen = 0]() mutable {
      if (seen++ == at) services.RequestStop();
    };
  }
};

TEST(RunCommand, SaysWhatEachPressDid) {
  Chosen c;
  const Outcome refused = c.Press(CommandId::kSurface);
  EXPECT_EQ(refused.kind, Kind::kRefused);
  EXPECT_EQ(refused.message, kLoadWithLines);
  EXPECT_TRUE(refused.saved.empty());

  const Outcome drawn = c.Press(CommandId::kLine);
  EXPECT_EQ(drawn.kind, Kind::kDone);
  EXPECT_TRUE(drawn.saved.empty());

  const Outcome pad = c.Press(CommandId::kSave);
  EXPECT_EQ(pad.kind, Kind::kDone);
  EXPECT_EQ(pad.saved, std::vector{c.dir / "NB5photo 1.BMP"});

  const Outcome full = c.Press(CommandId::kFull);
  EXPECT_EQ(full.saved, std::vector{c.dir / "NB1photo 2.BMP"});
  EXPECT_EQ(c.dir.Names(), (std::set<std::string>{"NB5photo 1.BMP", "NB1photo 2.BMP"}));
}

TEST(RunCommand, AnUnwritableFolderIsAFailureThatASaveAgainElsewhereMends) {
  Chosen c;
  ASSERT_TRUE(c.Press(CommandId::kLine).Ok());
  for (CommandId id : {CommandId::kSave, CommandId::kFull}) {
    SCOPED_TRACE(CommandOf(id).step);
    // A folder under a file cannot be made, whoever runs the test.
    c.s().saveFolder = c.dir / "NB5photo 1.BMP" / "sub";
    if (id == CommandId::kSave) std::ofstream(c.dir / "NB5photo 1.BMP") << "x";
    const int beeps = c.services.beeps;
    const Outcome failed = c.Press(id);
    EXPECT_EQ(failed.kind, Kind::kFailed);
    EXPECT_EQ(failed.message.rfind(kCannotSave, 0), 0u) << failed.message;
    EXPECT_TRUE(failed.saved.empty());
    EXPECT_EQ(c.services.beeps, beeps);

    TempFolder other;
    c.s().saveFolder = other.path();
    const Outcome again = RetrySave(c.s(), CommandOf(id));
    EXPECT_EQ(again.kind, Kind::kDone);
    ASSERT_EQ(again.saved.size(), 1u);
    EXPECT_EQ(again.saved[0].parent_path(), other.path());
    EXPECT_EQ(other.Names().size(), 1u);
    EXPECT_EQ(c.services.beeps, beeps + 1);
  }
  EXPECT_TRUE(c.s().st.PadSaved);
}

TEST(RunCommand, AStoppedRenderLeavesTheSessionAsARenderThatCouldNotSave) {
  const int points = Chosen::PointsOf(CommandId::kFull, true);
  // At its first progress point, halfway (in its strokes) and at its last (the re-plot).
  for (int at : {0, points / 2, points - 1}) {
    SCOPED_TRACE(at);
    Chosen c;
    ASSERT_TRUE(c.Press(CommandId::kLine).Ok());
    ASSERT_TRUE(c.Press(CommandId::kSave).Ok());
    const WorkState& st = c.s().st;
    const int64_t count = st.SaveCount;
    const int beeps = c.services.beeps;
    c.StopAt(at);
    const Outcome stopped = c.Press(CommandId::kFull);
    EXPECT_EQ(stopped.kind, Kind::kStopped);
    EXPECT_TRUE(stopped.saved.empty());
    EXPECT_EQ(c.dir.Names(), std::set<std::string>{"NB5photo 1.BMP"});
    EXPECT_EQ(st.SaveCount, count);
    EXPECT_EQ(c.services.beeps, beeps);
    EXPECT_FALSE(st.SourceLoaded);
    EXPECT_TRUE(st.FullSizeSaved);
    EXPECT_TRUE(st.FullSizeDone);
    EXPECT_FALSE(c.services.StopRequested());
    c.services.onProgress = nullptr;
    EXPECT_EQ(c.Press(CommandId::kSurface).message, kLoadWithLines);
  }
}

TEST(RunCommand, AStoppedPadCommandLeavesThePadToBeCapturedAnew) {
  struct Case {
    const char* what;
    bool sampledBefore;  // a line drawing ran first
    CommandId command;
    int stopAt;         // a progress point; below 0, counted back from the last
    bool sourceLoaded;  // after the stop
  } cases[] = {
      {"strokes of 面描", true, CommandId::kSurface, -10, true},
      {"sampling of お ま か せ", true, CommandId::kAuto, 3, false},
      {"strokes of お ま か せ", true, CommandId::kAuto, -10, true},
      {"sampling of 線描", false, CommandId::kLine, 3, false},
      {"lines of 線描", false, CommandId::kLine, -10, true},
      {"capture of 512x384 保存", true, CommandId::kSave, 3, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Chosen c;
    if (k.sampledBefore) {
      ASSERT_TRUE(c.Press(CommandId::kLine).Ok());
      ASSERT_TRUE(c.Press(CommandId::kBlend).Ok());  // captures the pad
      ASSERT_TRUE(c.s().st.CanvasCaptured);
    }
    const int beeps = c.services.beeps;
    c.StopAt(k.stopAt >= 0 ? k.stopAt : Chosen::PointsOf(k.command, k.sampledBefore) + k.stopAt);
    EXPECT_EQ(c.Press(k.command).kind, Kind::kStopped);
    EXPECT_FALSE(c.s().st.CanvasCaptured);
    EXPECT_EQ(c.s().st.SourceLoaded, k.sourceLoaded);
    EXPECT_EQ(c.s().st.SaveCount, 0);
    EXPECT_FALSE(c.s().st.PadSaved);
    EXPECT_EQ(c.services.beeps, beeps);
    EXPECT_TRUE(c.dir.Names().empty());
  }
}

}  // namespace
}  // namespace nb
