// The blend, saturation and sketch-pad save commands check for a chosen and sampled picture
// before they change anything.
#include <gtest/gtest.h>

#include <string>

#include "adjust/blend.h"
#include "adjust/saturation.h"
#include "output/save.h"
#include "output/test_files.h"
#include "test_support.h"

namespace nb {
namespace {

// Each of the three commands runs at each of three stages. Every run uses a fresh fixture and an
// empty temp folder, so no case sees another's state.
TEST(BlendSaturationSaveCommands, RefuseWithoutAChosenAndSampledPicture) {
  struct Command {
    const char* name;
    Outcome (*click)(Session&);
  } commands[] = {
      {"Command5", Command5Click}, {"Command6", Command6Click}, {"Command8", Command8Click}};
  // After a full-size save with SaveCount 1, the refusal still asks for a load with lines, just as
  // when a picture is chosen but not sampled.
  enum class Stage { kNothingChosen, kChosenNotSampled, kAfterFullSizeSave };
  struct Case {
    Stage stage;
    const char* message;
  } cases[] = {{Stage::kNothingChosen, kChoosePicture},
               {Stage::kChosenNotSampled, kLoadWithLines},
               {Stage::kAfterFullSizeSave, kLoadWithLines}};

  for (const Command& command : commands) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command.name) + ", stage " +
                   std::to_string(static_cast<int>(c.stage)));
      test::Fixture f;
      test::TempFolder dir;
      Session& s = f.s();
      s.saveFolder = dir.path();
      if (c.stage != Stage::kNothingChosen) f.Choose("photo.jpg", test::Uniform(4, 3, 0, 0, 0));
      if (c.stage == Stage::kAfterFullSizeSave) {
        s.st.FullSizeSaved = s.st.FullSizeDone = true;
        s.st.SaveCount = 1;
      }
      // These marks go into the pad, the source grids, the sliders and the text boxes, so the
      // checks below can show that nothing was touched.
      s.Picture4.PSetAt(5, 5, RGB(1, 2, 3));
      s.st.SrcR(5, 5) = 200;
      s.st.SrcG(5, 5) = 100;
      s.panel.HScroll6.SetValue(20);
      s.panel.HScroll5.SetValue(10);
      s.panel.Text1.SetText("7");
      s.panel.Text37.SetText("7");
      // The counts are recorded before the click, and the messages are cleared, so only the
      // refusal's own message can appear.
      const int64_t saveCount = s.st.SaveCount;
      const int beeps = f.services.beeps;
      f.services.messages.clear();

      const Outcome outcome = command.click(s);

      EXPECT_EQ(outcome.kind, Outcome::Kind::kRefused);
      EXPECT_EQ(outcome.message, c.message);
      EXPECT_EQ(f.services.messages, std::vector<std::string>{c.message});
      // A refusal must not beep.
      EXPECT_EQ(f.services.beeps, beeps);
      EXPECT_EQ(s.Picture4.PointAt(5, 5), RGB(1, 2, 3));
      EXPECT_FALSE(s.Picture4.AutoRedraw());
      EXPECT_EQ(s.st.SrcR(5, 5), 200);
      EXPECT_EQ(s.st.SrcG(5, 5), 100);
      EXPECT_EQ(s.panel.Text1.Text(), "7");
      EXPECT_EQ(s.panel.Text37.Text(), "7");
      EXPECT_FALSE(s.st.CanvasCaptured);
      EXPECT_FALSE(s.st.PadSaved);
      EXPECT_EQ(s.st.SaveCount, saveCount);
      // Nothing may be written to the save folder.
      EXPECT_TRUE(dir.Names().empty());
    }
  }
}

}  // namespace
}  // namespace nb
