// A long seeded session of random clicks, slider moves and typing, checking the invariants after
// every event. NB_RANDOM_EVENTS sets the number of events (10,000 in an optimised build, fewer
// in a debug or sanitizer build so that it stays near a minute); NB_RANDOM_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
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
#include "session_state.h"
#include "surface/surface_painting.h"
#include "test_support.h"

namespace nb {
namespace {

#ifdef NDEBUG
constexpr long kDefaultEvents = 10000;
#else
constexpr long kDefaultEvents = 4000;
#endif

// An unset or empty variable gives the fallback. Text strtol cannot parse gives 0, which for
// NB_RANDOM_EVENTS means no events run.
long FromEnvironment(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The precondition a button's click is expected to check, as Refusal applies it: none, a chosen
// picture, a loaded sampled source, or either a loaded source or a finished full-size save.
enum class Check { kNone, kPicture, kSampled, kSampledOrFullSize };

struct Button {
  const char* name;
  Outcome (*click)(Session&);
  Check check;
  const char* savePrefix;  // the file a successful click writes, or nullptr
  int weight;              // per mille of the events; the painting ones cost most
};

// The button weights add up to 173 per mille.
const Button kButtons[] = {
    {"Command2", Command2Click, Check::kPicture, nullptr, 45},
    {"Command3", Command3Click, Check::kSampled, nullptr, 12},
    {"Command4", Command4Click, Check::kPicture, nullptr, 8},
    {"Command5", Command5Click, Check::kSampled, nullptr, 40},
    {"Command6", Command6Click, Check::kSampled, "NB5", 25},
    {"Command8", Command8Click, Check::kSampled, nullptr, 40},
    {"Command9", Command9Click, Check::kSampledOrFullSize, "NB1", 3},
};
// The cumulative bounds are 173 for buttons, 213 after a choice, 273 after lists and 603 after
// boxes, so rolls from 603 to 999 (397 per mille) move a slider.
constexpr int kChoiceWeight = 40, kListWeight = 60, kBoxWeight = 330;  // the rest: sliders

// broken.jpg is left out of the fixture's files so that choosing it takes the cannot-read path.
const char* const kPictures[] = {"land.jpg", "portrait.bmp", "wide.png", "broken.jpg"};

const std::vector<std::string>& TypedTexts() {
  // Edge cases for typed boxes: empty text, lone signs and dots, huge exponents, nan and inf,
  // trailing letters, leading or inner spaces, a full-width digit and a 10,000-digit number.
  static const std::vector<std::string> texts{
      "",    "abc", "-0",  "1e308", "-1e308", "nan",  "inf",   "12abc",
      "  7", "９",  "0.5", "-3",    "255",    "1000", "99999", std::string(10000, '9'),
      "1 2", "1d3", "."};
  return texts;
}

// The message the check shows before the command, "" when it lets the command run.
std::string Refusal(const Session& s, Check check) {
  // Order matters, because a missing picture gives kChoosePicture before any source check. For
  // example, kSampledOrFullSize with Aspect set, SourceLoaded false and FullSizeDone true gives
  // "", so the command runs.
  if (check == Check::kNone) return "";
  if (!s.st.Aspect) return kChoosePicture;
  if (check == Check::kSampled && !s.st.SourceLoaded) return kLoadWithLines;
  if (check == Check::kSampledOrFullSize && !s.st.SourceLoaded && !s.st.FullSizeDone) {
    return kLoadWithLines;
  }
  return "";
}

class RandomSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // A landscape 96x72, a portrait 48x64 (taller, so kPortrait is expected on choice) and a wide
    // 200x50 picture.
    f_.files["land.jpg"] = test::MakePicture(
        96, 72, [](int x, int y) { return RGB(x * 2, y * 3, (x / 12 + y / 12) % 2 ? 220 : 30); });
    f_.files["portrait.bmp"] =
        test::MakePicture(48, 64, [](int x, int y) { return RGB(200 - 3 * y, 4 * x, 90); });
    f_.files["wide.png"] =
        test::MakePicture(200, 50, [](int x, int y) { return x < 100 ? RGB(250, 250, y) : 0; });
    // broken.jpg is not among the files: the reader refuses it.
    f_.s().saveFolder = saves_.path();
  }

  // Runs one random event; returns what it was.
  std::string RunEvent() {
    Session& s = f_.s();
    // The roll, in 0..999, is matched against the cumulative weights. For example, roll 50 passes
    // Command2's 45 and falls under 57, so Command3 is clicked.
    const int roll = static_cast<int>(rng_() % 1000);
    int below = 0;
    for (const Button& b : kButtons) {
      below += b.weight;
      if (roll < below) return Click(b);
    }
    below += kChoiceWeight;
    if (roll < below) return Choose(kPictures[rng_() % std::size(kPictures)]);
    below += kListWeight;
    if (roll < below) {
      ComboBox* list = s.panel.Lists()[rng_() % s.panel.Lists().size()];
      const std::vector<std::string>& items = list->Items();
      // The pick ranges over the items plus three texts beyond them, so values the list does not
      // offer are also set.
      const size_t pick = rng_() % (items.size() + 3);
      const std::string text =
          pick < items.size() ? items[pick]
                              : std::vector<std::string>{"", "線描・紫", "x"}[pick - items.size()];
      list->SetText(text);
      return std::string(list->Info().name) + " = \"" + text + "\"";
    }
    below += kBoxWeight;
    if (roll < below) {
      TextBox* box = s.panel.Boxes()[rng_() % s.panel.Boxes().size()];
      const std::string text = RandomText();
      box->SetText(text);
      // Only the first 20 characters are logged, so the 10,000-digit text does not flood the
      // failure log.
      return std::string(box->Info().name) + " = \"" + text.substr(0, 20) + "\"";
    }
    Slider* slider = s.panel.Sliders()[rng_() % s.panel.Sliders().size()];
    // max keeps the span non-negative if Max is below Min, so span + 1 is at least 1 and the
    // modulo never divides by zero.
    const int span = std::max(0, slider->Max() - slider->Min());
    // One move in ten sets -1e9 or -1e9 + 2e9 = 1e9, far outside any range, which tests the
    // clamping that CheckInvariants requires. The other moves pick an integer from Min to Max.
    const double value = rng_() % 10 == 0 ? -1e9 + static_cast<double>(rng_() % 2) * 2e9
                                          : slider->Min() + static_cast<int>(rng_() % (span + 1));
    slider->SetValue(value);
    return std::string(slider->Info().name) + " -> " + std::to_string(value);
  }

  std::string RandomText() {
    const std::vector<std::string>& texts = TypedTexts();
    // Three equally likely kinds: an edge-case text, an integer from -1000 to 1000, or a decimal
    // with a whole part of -50..549 and an unpadded fraction of 0..99. For example, 7 and 5 give
    // "7.5".
    switch (rng_() % 3) {
      case 0:
        return texts[rng_() % texts.size()];
      case 1:
        return std::to_string(static_cast<int>(rng_() % 2001) - 1000);
      default:
        return std::to_string(static_cast<int>(rng_() % 600) - 50) + "." +
               std::to_string(rng_() % 100);
    }
  }

  // A command: refused by its check it changes nothing; run, it beeps and saves what it should.
  std::string Click(const Button& b) {
    Session& s = f_.s();
    const std::string refusal = Refusal(s, b.check);
    // The state is snapshotted only for a click expected to be refused, since only a refusal must
    // leave the state unchanged.
    const test::SessionState before =
        refusal.empty() ? test::SessionState{} : test::StateOf(s, true);
    const int beeps = f_.services.beeps;
    f_.services.messages.clear();

    const Outcome outcome = b.click(s);

    if (!refusal.empty()) {
      EXPECT_EQ(outcome.kind, Outcome::Kind::kRefused);
      EXPECT_EQ(outcome.message, refusal);
      EXPECT_TRUE(outcome.saved.empty());
      // A refusal shows exactly that one message, does not beep, returns no saved path and writes
      // no file.
      EXPECT_EQ(f_.services.messages, std::vector<std::string>{refusal});
      EXPECT_EQ(f_.services.beeps, beeps);
      EXPECT_EQ(test::Differences(before, test::StateOf(s, true)), "");
      EXPECT_TRUE(saves_.Names().empty());
      return std::string(b.name) + " (refused)";
    }
    EXPECT_EQ(outcome.kind, Outcome::Kind::kDone);
    EXPECT_EQ(f_.services.messages, std::vector<std::string>{});
    EXPECT_EQ(f_.services.beeps, beeps + 1);
    if (b.savePrefix) {
      EXPECT_EQ(outcome.saved.size(), 1u);
      // Returns early because back() on an empty vector is undefined. The size failure above is
      // already recorded.
      if (outcome.saved.empty()) return b.name;
      const std::string name = outcome.saved.back().filename().string();
      EXPECT_EQ(outcome.saved.back().parent_path(), saves_.path());
      // rfind(prefix, 0) == 0 holds only when the name starts with the prefix.
      EXPECT_EQ(name.rfind(b.savePrefix, 0), 0u) << name;
      EXPECT_EQ(saves_.Names(), std::set<std::string>{name});
      const test::Bmp bmp = test::ReadBmp(saves_ / name);
      EXPECT_TRUE(bmp.ok);
      EXPECT_EQ(bmp.width, s.Picture4.Width());
      EXPECT_EQ(bmp.height, s.Picture4.Height());
      std::filesystem::remove(saves_ / name);  // keeps the disk use small
    } else {
      EXPECT_TRUE(outcome.saved.empty());
      EXPECT_TRUE(saves_.Names().empty());
    }
    const uint32_t* pad = s.Picture4.Displayed();
    const size_t n = static_cast<size_t>(s.Picture4.Width()) * s.Picture4.Height();
    // Every displayed pixel must fit in 24 bits, with no bit set in the top byte.
    EXPECT_TRUE(std::all_of(pad, pad + n, [](uint32_t c) { return c <= 0xFFFFFF; }));
    return b.name;
  }

  // A click in the file list: an unreadable file changes nothing.
  std::string Choose(const std::string& name) {
    Session& s = f_.s();
    const bool readable = f_.files.count(name) > 0;
    const test::SessionState before = readable ? test::SessionState{} : test::StateOf(s, true);
    const int beeps = f_.services.beeps;
    f_.services.messages.clear();

    const bool chosen = ChoosePicture(s, "pictures", name);

    EXPECT_EQ(chosen, readable);
    if (!readable) {
      EXPECT_EQ(f_.services.messages.size(), 1u);
      const std::string head = std::string(kCannotRead) + "\n" + name + "\n";
      // The emptiness guard keeps [0] from being read when the size check above has already
      // failed.
      EXPECT_TRUE(!f_.services.messages.empty() && f_.services.messages[0].rfind(head, 0) == 0);
      EXPECT_EQ(f_.services.beeps, beeps);
      EXPECT_EQ(test::Differences(before, test::StateOf(s, true)), "");
    } else {
      const Picture& p = f_.files[name];
      EXPECT_EQ(f_.services.messages, p.height > p.width ? std::vector<std::string>{kPortrait}
                                                         : std::vector<std::string>{});
      EXPECT_EQ(f_.services.beeps, beeps + 1);
      EXPECT_EQ(s.st.FileName, name);
    }
    return "choose " + name;
  }

  // What must hold after every event.
  void CheckInvariants() {
    const Session& s = f_.s();
    // The rule checked is that a full-size save and a loaded sampled source never hold together.
    if (s.st.FullSizeSaved) {
      EXPECT_FALSE(s.st.SourceLoaded);
    }
    // Every slider must stay within Min..Max whatever value it was given, including the ±1e9
    // moves.
    for (const Slider* sl : s.panel.Sliders()) {
      EXPECT_TRUE(sl->Min() <= sl->Value() && sl->Value() <= sl->Max())
          << sl->Info().name << " " << sl->Value() << " outside " << sl->Min() << ".." << sl->Max();
    }
  }

  test::Fixture f_;
  test::TempFolder saves_;
  // Seeded in the test before the first event, so the same seed repeats the same sequence of
  // events.
  std::mt19937_64 rng_;
};

TEST_F(RandomSession, EveryEventKeepsTheInvariants) {
  const long events = FromEnvironment("NB_RANDOM_EVENTS", kDefaultEvents);
  const long seed = FromEnvironment("NB_RANDOM_SEED", 20261213);
  rng_.seed(static_cast<uint64_t>(seed));
  const auto start = std::chrono::steady_clock::now();
  std::deque<std::string> recent;    // the events before a failure, to repeat it
  std::map<std::string, int> tally;  // commands and choices, run or refused
  for (long i = 0; i < events; ++i) {
    const std::string event = RunEvent();
    // Only commands and choices are tallied, and a refused command is counted apart from a run one
    // by its "(refused)" suffix.
    if (event.rfind("Command", 0) == 0 || event.rfind("choose", 0) == 0) ++tally[event];
    recent.push_back(std::to_string(i) + ": " + event);
    // Only the last 12 events are kept for the failure log.
    if (recent.size() > 12) recent.pop_front();
    CheckInvariants();
    // Checked after every event, so the run stops at the first failure and reports the seed and
    // index needed to repeat it. FAIL returns from the test body.
    if (HasFailure()) {
      std::string log;
      for (const std::string& e : recent) log += "  " + e + "\n";
      FAIL() << "seed " << seed << ", event " << i << "; the last events:\n" << log;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld events with seed %ld in %.1f s;", events, seed, seconds);
  for (const auto& [what, count] : tally) std::printf(" %s %d,", what.c_str(), count);
  std::printf("\n");
}

}  // namespace
}  // namespace nb
