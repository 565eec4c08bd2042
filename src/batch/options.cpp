/*
 * Turns the batch mode's command line into Options. A static table of OptionDef entries pairs each
 * option's group, names, value name and help with a lambda that checks the value and writes it
 * into a ParseState. ParseState wraps the Options together with the facts about the steps gathered
 * so far. ParseOptions walks the arguments and sends each option through TakeArgument; after the
 * last one, FinishSteps builds the step list and the checks that span several options run.
 * OptionSetter applies single options through the same table on a copy, and its Finish builds the
 * steps the same way.
 */
#include "batch/options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/control_panel.h"
#include "output/commands.h"
#include "settings/json_text.h"
#include "settings/memory_budget.h"

namespace nb::batch {

// options is written straight away, but autoSteps, fullSize, listGiven and list wait for
// FinishSteps: --auto, --full-size and --steps may come in any order, and only together do they
// decide the steps.
struct ParseState {
  explicit ParseState(Options& o) : options(o) {}
  Options& options;
  // -h and --version change this, and ParseOptions returns at the first option that does.
  ParseResult::Action action = ParseResult::Action::kRun;
  bool autoSteps = false, fullSize = false, listGiven = false;
  std::vector<Step> list;
};

namespace {

// Succeeds only when v parses and lies in min..max inclusive; for --frames (2, 10000), "1" fails
// with "--frames takes a whole number from 2 to 10000".
Status Whole(const std::string& v, int64_t min, int64_t max, const char* option, int64_t* out) {
  if (ParseWhole(v, out) && *out >= min && *out <= max) return {};
  return Status::Fail(std::string(option) + " takes a whole number from " + std::to_string(min) +
                      " to " + std::to_string(max));
}

// Splits at the first slash: "2/4" gives k 2 and n 4. "0/4" fails k < 1, "5/4" fails k > n, and
// "3" has no slash, so N of 0 can never pass.
Status ParseShard(const std::string& v, Shard* shard) {
  const size_t slash = v.find('/');
  uint64_t k = 0, n = 0;
  if (slash == std::string::npos || !ParseUnsigned(std::string_view(v).substr(0, slash), &k) ||
      !ParseUnsigned(std::string_view(v).substr(slash + 1), &n) || k < 1 || k > n) {
    return Status::Fail("--shard takes K/N, whole numbers with 1 <= K <= N, such as 2/4");
  }
  *shard = {k, n};
  return {};
}

// Built from Commands(): each line pads the step name to column 14 and the button to column 24.
// The max keeps at least one space after a longer name, and the caption follows.
std::string StepsHelp() {
  std::string h = "comma-separated steps, run in order:";
  for (const CommandDef& c : Commands()) {
    std::string line = std::string("  ") + c.step;
    line.resize(std::max<size_t>(line.size() + 1, 14), ' ');  // the step names' column
    line += c.button;
    line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
    h += "\n" + line + c.caption;
  }
  return h + "\n  NAME=VALUE  sets a control before the next step" +
         "\n  skip:N      skips N random draws (steps undone in the window)\n" +
         "A comma in VALUE is written %2C, and a % %25. A photo takes at most " +
         std::to_string(kMaxSteps) + " steps, " + std::to_string(kMaxSaves) +
         " of them saves (save, full), from --steps, a preset or --like alike.";
}

}  // namespace

namespace {

// Each entry holds the group, short name, long name, value name (empty for a flag), help text and
// the lambda that takes the value. A lambda returns a failed Status for a usage error, and
// FindOption searches the entries in this order.
std::vector<OptionDef> MakeOptionTable() {
  using S = ParseState;
  using V = const std::string&;
  return {
      {"Photos", "-r", "--recursive", "",
       "a FOLDER given also stands for the pictures in its subfolders, whose paintings go to "
       "the same subfolders of the output folder; links to folders are not followed",
       [](S& p, V) {
         p.options.recursive = true;
         return Status();
       }},
      {"Photos", "", "--files-from", "FILE",
       "more photos, listed in FILE (- for standard input) one per line; empty lines are "
       "skipped and a CR before the line end is dropped; painted and reported after the "
       "photos given as arguments, in the list's order",
       [](S& p, V v) {
         if (v.empty()) return Status::Fail("--files-from needs a file name or -");
         p.options.filesFrom = v;
         return Status();
       }},
      {"Photos", "-0", "", "",
       "the --files-from list's names end in a NUL byte instead of a line end; an empty "
       "name is refused unless it is the only one (a list of no names)",
       [](S& p, V) {
         p.options.nulSeparated = true;
         return Status();
       }},
      {"Photos", "", "--shard", "K/N",
       "paint only the photos of shard K of N (1 <= K <= N; needs --seed): those whose "
       "saved name's head (the file name up to its first '.', after its subfolder with -r: "
       "2024/a) has a 64-bit FNV-1a hash whose remainder by N is K - 1",
       [](S& p, V v) {
         Shard shard;
         Status s = ParseShard(v, &shard);
         // Only a parsed shard is stored, so a refused value leaves any earlier --shard as it was.
         if (s) p.options.shard = shard;
         return s;
       }},
      {"Steps (default: line,surface,save)", "", "--auto", "", "auto,save",
       [](S& p, V) {
         p.autoSteps = true;
         return Status();
       }},
      {"Steps (default: line,surface,save)", "", "--full-size", "", "the last save becomes full",
       [](S& p, V) {
         p.fullSize = true;
         return Status();
       }},
      {"Steps (default: line,surface,save)", "", "--steps", "LIST", StepsHelp(),
       [](S& p, V v) {
         std::string error;
         if (!ParseSteps(v, &p.list, &error)) return Status::Fail(error);
         // Command steps pass as they are; a NAME=VALUE step is refused when its value holds a
         // control character, and otherwise goes through TakeListEntry.
         for (Step& step : p.list) {
           if (step.command) continue;
           if (std::string why = ControlCharacterRefusal(step.setting.value); !why.empty()) {
             return Status::Fail(Quoted(step.setting.Text()) + ": " + why);
           }
           if (Status s = TakeListEntry(&step.setting); !s) return s;
         }
         // Set only after every item passed, so FinishSteps sees a list given only when one was
         // read whole.
         p.listGiven = true;
         return Status();
       }},
      {"Steps (default: line,surface,save)", "", "--set", "NAME=VALUE",
       "sets a control after the photo is chosen, before the first step (repeatable)",
       [](S& p, V v) {
         Setting set;
         std::string error;
         if (!ParseSetting(v, &set, &error)) return Status::Fail(error);
         if (std::string why = ControlCharacterRefusal(set.value); !why.empty()) {
           return Status::Fail("--set " + Quoted(v) + ": " + why);
         }
         if (Status s = TakeListEntry(&set); !s) return s;
         p.options.settings.push_back(std::move(set));
         return Status();
       }},
      {"Steps (default: line,surface,save)", "", "--width", "W",
       "painted width of every full-size run (--full-size or a full step), " +
           std::to_string(kMinWidth) + " to " + std::to_string(kMaxWidth) + " (default " +
           std::to_string(kFullSizeWidth) +
           "); photo: the photo's own width (after --upright), limited to that "
           "range; a usage error when no step that will run is a full-size save",
       [](S& p, V v) {
         // Kept as the text given, since W may also be photo; CheckWidth alone decides what is
         // accepted.
         Status s = CheckWidth(v);
         if (s) p.options.width = v;
         return s;
       }},
      {"Steps (default: line,surface,save)", "", "--upright", "",
       "paint a portrait photo turned a quarter clockwise, along the long side, and save the "
       "painting turned back (no portrait warning)",
       [](S& p, V) {
         p.options.upright = true;
         return Status();
       }},
      {"Steps (default: line,surface,save)", "", "--shape", "photo|4:3",
       "photo: paint the photo at its own shape (after --upright), up to 4 times as tall as "
       "wide; 4:3 (default): squeeze a taller photo into 4:3",
       [](S& p, V v) {
         Result<bool> shape = ParseShape(v);
         if (shape) p.options.photoShape = *shape;
         return shape.status();
       }},
      {"Steps (default: line,surface,save)", "", "--brush", "pad|fine",
       "pad: paint full-size runs as the pad's painting enlarged (its strokes, their brightness "
       "steps and its lines grown with the width); fine (default): the pad's stroke sizes and "
       "one-pixel lines at any width, with more strokes; a usage error when no step that will "
       "run is a full-size save",
       [](S& p, V v) {
         Result<bool> brush = ParseBrush(v);
         if (brush) p.options.padBrush = *brush;
         return brush.status();
       }},
      {"Settings that travel", "", "--preset", "FILE",
       "applies the preset FILE's settings after the photo is chosen, before --set; its steps "
       "and seed are used unless --steps, --auto, --full-size or --seed is given, its width, "
       "upright, shape and brush unless --width, --upright, --shape or --brush is",
       [](S& p, V v) {
         if (v.empty()) return Status::Fail("--preset needs a file name");
         p.options.presetPath = v;
         return Status();
       }},
      {"Settings that travel", "", "--like", "PAINTING.png",
       "paints the same again: the steps, settings, seed, width, --upright, --shape and --brush "
       "recorded in a PNG nubaros wrote; the options given on the command line win",
       [](S& p, V v) {
         if (v.empty()) return Status::Fail("--like needs a PNG file nubaros wrote");
         p.options.likePath = v;
         return Status();
       }},
      {"Settings that travel", "", "--save-preset", "FILE",
       "writes the settings of --preset and --set (and --steps, --seed, --width, --upright, "
       "--shape, --brush when given) as a preset "
       "FILE and exits without painting. FILE is a new file, or an empty file or a preset, "
       "which is replaced; any other file (a photo, a painting, a folder, a device, a pipe) is "
       "left as it is and refused",
       [](S& p, V v) {
         if (v.empty()) return Status::Fail("--save-preset needs a file name");
         p.options.savePresetPath = v;
         return Status();
       }},
      {"Output", "-o", "--output", "DIR",
       "output folder (default: the current folder; created when missing)",
       [](S& p, V v) {
         if (v.empty()) return Status::Fail("--output needs a folder");
         p.options.outputDir = v;
         return Status();
       }},
      {"Output", "", "--format", "bmp|png",
       "file format (default bmp, png with --like); PNG files end in .png and carry the "
       "settings, steps and seed as text entries",
       [](S& p, V v) {
         if (v != "bmp" && v != "png") return Status::Fail("--format takes bmp or png");
         p.options.format = v == "png" ? Format::kPng : Format::kBmp;
         // formatGiven lets TakeLikeAndPreset tell an explicit --format bmp from the default, so
         // --like switches to PNG only when no format was typed.
         p.options.formatGiven = true;
         return Status();
       }},
      {"Output", "", "--report", "FILE",
       "one JSON object per photo and line; - for standard output. An existing FILE is "
       "replaced only when it is empty or an earlier report, and never when this run reads it "
       "(a photo, --files-from, --preset, --like); a pipe or character device is written to",
       [](S& p, V v) {
         if (v.empty()) return Status::Fail("--report needs a file name or -");
         p.options.reportPath = v;
         return Status();
       }},
      {"Output", "", "--seed", "N",
       "seed of the random strokes, 0 to " + std::to_string(kMaxSeed) +
           " (default: from the clock, shown in the report); the same photo, settings, steps "
           "and seed give identical files",
       [](S& p, V v) {
         uint64_t seed = 0;
         // A value above kMaxSeed is refused as well as text that is not a number.
         if (!ParseUnsigned(v, &seed) || seed > kMaxSeed) {
           return Status::Fail("--seed takes a whole number from 0 to " + std::to_string(kMaxSeed));
         }
         p.options.seed = seed;
         return Status();
       }},
      {"Output", "-j", "--jobs", "N",
       "photos painted at once, 1 to " + std::to_string(kMaxJobs) + " (default: one per core)",
       [](S& p, V v) {
         int64_t jobs = 0;
         Status s = Whole(v, 1, kMaxJobs, "--jobs", &jobs);
         if (s) p.options.jobs = static_cast<int>(jobs);
         return s;
       }},
      {"Output", "", "--threads", "N",
       "threads each photo is painted on, 1 to " + std::to_string(kMaxThreads) +
           ", no more than the cores the process may use (default: those cores shared out among "
           "the photos painted at once); the painting is the same on any number",
       [](S& p, V v) {
         int64_t threads = 0;
         Status s = Whole(v, 1, kMaxThreads, "--threads", &threads);
         if (s) p.options.threads = static_cast<int>(threads);
         return s;
       }},
      {"Output", "", "--timelapse", "FORMAT",
       "webp or mp4: also write beside each saved painting the process that led to it, "
       "under the same name with this extension, ending on the painting held for a second; "
       "a painting and its time-lapse take their number together; one that cannot fit in "
       "memory beside its painting is dropped with a message, the painting still saved",
       [](S& p, V v) {
         if (v != "webp" && v != "mp4") return Status::Fail("--timelapse takes webp or mp4");
         p.options.timelapse = v == "webp" ? timelapse::Kind::kWebp : timelapse::Kind::kMp4;
         return Status();
       }},
      {"Output", "", "--frames", "N",
       "frames of a time-lapse, 2 to 10000, spread evenly over the work (default 150)",
       [](S& p, V v) {
         int64_t frames = 0;
         Status s = Whole(v, 2, 10000, "--frames", &frames);
         if (s) p.options.frames = static_cast<int>(frames);
         return s;
       }},
      {"Output", "", "--fps", "N", "frames a second of a time-lapse, 1 to 120 (default 30)",
       [](S& p, V v) {
         int64_t fps = 0;
         Status s = Whole(v, 1, 120, "--fps", &fps);
         if (s) p.options.fps = static_cast<int>(fps);
         return s;
       }},
      {"Output", "", "--memory", "SIZE",
       "memory for the pictures and work of the photos painted at once, such as 512M or 2G "
       "(default: a quarter of the memory available), a time-lapse's recording included; a "
       "photo waits until it fits, one larger than all of it is painted alone",
       [](S& p, V v) {
         const Result<uint64_t> bytes = ParseMemorySize(v);
         if (!bytes.ok()) return Status::Fail("--memory takes " + bytes.status().reason());
         p.options.memory = *bytes;
         return Status();
       }},
      {"Output", "-q", "--quiet", "", "no messages and no progress on standard error",
       [](S& p, V) {
         p.options.quiet = true;
         return Status();
       }},
      {"Output", "-h", "--help", "", "this text",
       [](S& p, V) {
         // ParseOptions returns right after this, so any later arguments, even wrong ones, are
         // never read.
         p.action = ParseResult::Action::kHelp;
         return Status();
       }},
      {"Output", "", "--version", "", "the version",
       [](S& p, V) {
         p.action = ParseResult::Action::kVersion;
         return Status();
       }},
  };
}

// The name always begins with '-', so the empty short or long name of an entry can never match it.
const OptionDef* FindOption(const std::string& name) {
  for (const OptionDef& d : OptionTable()) {
    if (name == d.shortName || name == d.longName) return &d;
  }
  return nullptr;
}

// The step list once every option is read.
Status FinishSteps(ParseState& p) {
  if (p.autoSteps && p.listGiven) return Status::Fail("--auto and --steps cannot be combined");
  p.options.stepsGiven = p.autoSteps || p.listGiven || p.fullSize;
  std::vector<Step>& list = p.list;
  if (!p.listGiven) {
    const std::vector<CommandId> ids =
        p.autoSteps
            ? std::vector<CommandId>{CommandId::kAuto, CommandId::kSave}
            : std::vector<CommandId>{CommandId::kLine, CommandId::kSurface, CommandId::kSave};
    for (CommandId id : ids) list.push_back({&CommandOf(id), {}});
  }
  if (p.fullSize) {
    auto last = list.end();
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->command && it->command->id == CommandId::kSave) last = it;
    }
    if (last == list.end()) return Status::Fail("--full-size needs a save step to replace");
    last->command = &CommandOf(CommandId::kFull);
  }
  p.options.steps = std::move(list);
  return {};
}

}  // namespace

const std::vector<OptionDef>& OptionTable() {
  // Built once, on the first call; C++ makes the initialization of a function-local static happen
  // only once, even when threads race to it.
  static const std::vector<OptionDef> table = MakeOptionTable();
  return table;
}

// A long option splits at '=': "--seed=5" gives --seed and 5. Any other argument longer than two
// characters is cut after two: "-j4" gives -j and 4. So "-qx" is looked up as -q with "x"
// attached, and is refused as unknown because -q takes no value. A value-taking option with
// nothing attached takes the next argument through next.
Status TakeArgument(ParseState& p, const std::string& arg,
                    const std::function<const std::string*()>& next) {
  // The option's name, and its value when attached ("--seed=5", "-j4").
  std::string name = arg;
  std::optional<std::string> attached;
  if (arg.rfind("--", 0) == 0) {
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      name = arg.substr(0, eq);
      attached = arg.substr(eq + 1);
    }
  } else if (arg.size() > 2) {
    name = arg.substr(0, 2);
    attached = arg.substr(2);
  }
  const OptionDef* def = FindOption(name);
  // The value name (such as "N") is empty for a flag, and its first character tells the two apart.
  const bool takesValue = def && *def->arg;
  if (!def || (attached && !takesValue)) return Status::Fail("unknown option " + Quoted(arg));
  std::string value;
  if (attached) {
    value = *attached;
  } else if (takesValue) {
    const std::string* given = next();
    if (!given) return Status::Fail("option " + name + " needs a value");
    value = *given;
  }
  return def->apply(p, value);
}

// An argument not starting with '-', or "-" alone, is a photo, and after "--" every argument is
// one. Options and photos may therefore interleave.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  ParseState p(r.options);
  auto fail = [&r](std::string message) {
    r.action = ParseResult::Action::kUsageError;
    r.error = std::move(message);
    return r;
  };
  bool onlyPhotos = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyPhotos || arg.size() < 2 || arg[0] != '-') {
      r.options.photos.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPhotos = true;
      continue;
    }
    // Advances i, so an option's value is consumed here and not read again as a photo or an
    // option.
    const auto next = [&]() -> const std::string* {
      return i + 1 < args.size() ? &args[++i] : nullptr;
    };
    if (Status s = TakeArgument(p, arg, next); !s) return fail(s.reason());
    if (p.action != ParseResult::Action::kRun) {
      r.action = p.action;
      return r;
    }
  }
  if (Status s = FinishSteps(p); !s) return fail(s.reason());
  const Options& o = r.options;
  if (o.nulSeparated && !o.filesFrom) return fail("-0 needs --files-from");
  // --like and --preset may bring the seed: checked again once they are read.
  if (o.shard && !o.seed && !o.likePath && !o.presetPath) {
    return fail("--shard needs --seed: every shard must paint with the same seed");
  }
  // Returns before the no-photo check, since saving a preset paints nothing.
  if (o.savePresetPath) {
    if (!o.photos.empty() || o.filesFrom) return fail("--save-preset paints no photo");
    if (o.likePath) return fail("--save-preset and --like cannot be combined");
    return r;
  }
  if (o.photos.empty() && !o.filesFrom) return fail("no photo given");
  return r;
}

// state_ refers to *options_, which the unique_ptr keeps at one address, so options_ must exist
// before state_ is made.
OptionSetter::OptionSetter() : options_(std::make_unique<Options>()) {
  state_ = std::make_unique<ParseState>(*options_);
}

OptionSetter::~OptionSetter() = default;

// Builds "--NAME=VALUE" or "--NAME" and runs it through TakeArgument, with a next that gives
// nothing. A value-taking option called without a value therefore fails with "needs a value".
// Everything is tried on copies and committed only on success.
Status OptionSetter::Set(const std::string& longName, const std::optional<std::string>& value) {
  // Tried on a copy, so that a refused option leaves the others as they were.
  Options options = *options_;
  ParseState tried(options);
  tried.autoSteps = state_->autoSteps;
  tried.fullSize = state_->fullSize;
  tried.listGiven = state_->listGiven;
  tried.list = state_->list;
  const std::string arg = "--" + longName + (value ? "=" + *value : "");
  // Refusing '=' and a leading '-' keeps the argument a single long option: a name such as
  // "seed=5" cannot carry a value, and one like "-q" cannot become a short option.
  if (longName.empty() || longName.find('=') != std::string::npos || longName.starts_with("-")) {
    return Status::Fail("unknown option " + Quoted(arg));
  }
  // TakeArgument writes into options, the copy, so nothing in options_ or state_ changes on
  // failure.
  if (Status s = TakeArgument(tried, arg, [] { return nullptr; }); !s) return s;
  *options_ = std::move(options);
  state_->autoSteps = tried.autoSteps;
  state_->fullSize = tried.fullSize;
  state_->listGiven = tried.listGiven;
  state_->list = std::move(tried.list);
  return {};
}

// FinishSteps works on copies, so Finish can run again after further Set calls. Only the step
// rules are applied here.
Result<Options> OptionSetter::Finish() const {
  Options options = *options_;
  ParseState p(options);
  p.autoSteps = state_->autoSteps;
  p.fullSize = state_->fullSize;
  p.listGiven = state_->listGiven;
  p.list = state_->list;
  if (Status s = FinishSteps(p); !s) return s;
  return options;
}

}  // namespace nb::batch
