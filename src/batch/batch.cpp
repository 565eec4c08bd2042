// `nubaros paint`: set-up (options, photos, output folder, report), the workers, and the report
// written in the order of the photos.
#include "batch/batch.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "batch/options.h"
#include "batch/photo_list.h"
#include "batch/progress.h"
#include "batch/report_file.h"
#include "batch/runner.h"
#include "batch/text.h"
#include "core/cores.h"
#include "core/session.h"
#include "core/start_thread.h"
#include "settings/like.h"
#include "settings/memory_budget.h"
#include "settings/preset.h"

namespace nb::batch {

uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::seed_seq seq{static_cast<uint64_t>(now.count()), static_cast<uint64_t>(::getpid())};
  uint64_t words[2];
  seq.generate(words, words + 2);  // only 32 bits each
  return ((words[0] << 32) ^ words[1]) & kMaxSeed;
}

namespace {

// The steps of a preset, one item each as ReadPreset checked them.
std::vector<Step> PresetSteps(const std::vector<std::string>& items) {
  std::vector<Step> steps;
  for (const std::string& item : items) {
    std::vector<Step> one;
    std::string error;
    if (ParseSteps(item, &one, &error)) steps.insert(steps.end(), one.begin(), one.end());
  }
  return steps;
}

}  // namespace

// Takes what --like and --preset bring, under what the command line gives: their settings go
// before the --set items (the preset's after the painting's), so the Settings entry of the
// files written records them all; steps, seed, width, --upright, --shape and --brush only when
// not given, the preset's over the painting's.
Status TakeLikeAndPreset(Options& o) {
  const bool widthGiven = o.width.has_value();
  const bool uprightGiven = o.upright.has_value(), shapeGiven = o.photoShape.has_value();
  const bool brushGiven = o.padBrush.has_value();
  std::vector<Setting> before;
  std::optional<std::vector<Step>> steps;
  std::optional<uint64_t> seed;
  if (o.likePath) {
    Result<LikeSettings> like = ReadLikeEntries(*o.likePath);
    if (!like) return Status::Fail("--like: " + like.status().reason());
    before = like->settings;
    steps = like->steps;
    seed = like->seed;
    if (Status checked = CheckLikeRender(*like); !checked) {
      return Status::Fail("--like: " + *o.likePath + ": " + checked.reason());
    }
    if (like->width && !o.width) o.width = like->width;
    if (like->upright && !o.upright) o.upright = *like->upright == "true";
    if (like->shape && !o.photoShape) o.photoShape = *ParseShape(*like->shape);
    if (like->brush && !o.padBrush) o.padBrush = *ParseBrush(*like->brush);
  }
  if (o.presetPath) {
    Result<Preset> preset = ReadPreset(*o.presetPath);
    if (!preset) return Status::Fail("--preset: " + preset.status().reason());
    const std::vector<Setting> settings = PresetSettings(*preset);
    before.insert(before.end(), settings.begin(), settings.end());
    if (preset->steps) steps = PresetSteps(*preset->steps);
    if (preset->seed) seed = preset->seed;
    if (preset->width && !widthGiven) o.width = preset->width;
    if (preset->upright && !uprightGiven) o.upright = preset->upright;
    if (preset->photoShape && !shapeGiven) o.photoShape = preset->photoShape;
    if (preset->padBrush && !brushGiven) o.padBrush = preset->padBrush;
  }
  // A painting made again is written as the one it repeats, entries and all.
  if (o.likePath && !o.formatGiven) o.format = Format::kPng;
  if (steps && !o.stepsGiven) o.steps = std::move(*steps);
  if (seed && !o.seed) o.seed = seed;
  o.settings.insert(o.settings.begin(), before.begin(), before.end());
  // A painting's own Width entry is only a default; one typed in is meant.
  if ((widthGiven || brushGiven) && !HasFullStep(o)) {
    std::string list;
    for (const Step& step : o.steps) list += (list.empty() ? "" : ",") + step.Text();
    return Status::Fail(std::string(widthGiven ? "--width" : "--brush") +
                        " applies to full-size saves (--full-size or a full step); the "
                        "steps " +
                        list + " have none");
  }
  if (o.shard && !o.seed) {
    return Status::Fail("--shard needs --seed: every shard must paint with the same seed");
  }
  return {};
}

}  // namespace nb::batch

namespace nb {

namespace {

// Follows the portrait warning on the terminal when the portrait is squeezed: neither --upright
// nor --shape photo was given. No line of its own says the portrait was squeezed.
constexpr char kPortraitHint[] = " (--upright paints it upright; --shape photo keeps its shape)";

using namespace batch;

constexpr char kProgram[] = "nubaros paint";
constexpr auto kRedrawEvery = std::chrono::milliseconds(150);
constexpr int kUsageError = 2;

// A line of the program's own on standard error; names in it are shown escaped.
void Say(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", kProgram, TerminalText(line).c_str());
}

int UsageError(const std::string& line) {
  Say(line);
  std::fputs("Try 'nubaros paint --help'.\n", stderr);
  return kUsageError;
}

// Photos grouped by where their saved names are numbered, in the order given; a group is
// painted by one worker, photo after photo, so its names come out as with one worker.
std::vector<std::vector<size_t>> GroupBySaveKey(const std::vector<Photo>& photos) {
  std::vector<std::vector<size_t>> groups;
  std::map<std::string, size_t> byKey;
  for (size_t i = 0; i < photos.size(); ++i) {
    auto [it, fresh] = byKey.try_emplace(SaveKey(photos[i]), groups.size());
    if (fresh) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

// The names given: the arguments, then the list.
Result<std::vector<std::string>> CollectNames(const Options& o) {
  std::vector<std::string> photos = o.photos;
  if (o.filesFrom) {
    Result<std::vector<std::string>> listed = ReadPhotoList(*o.filesFrom, o.nulSeparated);
    if (!listed) return listed.status();
    photos.insert(photos.end(), std::make_move_iterator(listed->begin()),
                  std::make_move_iterator(listed->end()));
  }
  return photos;
}

// --save-preset: the settings of --preset and --set, with --steps, --seed, --width, --upright,
// --shape and --brush when given.
int SavePreset(const Options& o) {
  Preset base;
  if (o.presetPath) {
    Result<Preset> old = ReadPreset(*o.presetPath);
    if (!old) return UsageError("--preset: " + old.status().reason());
    base = std::move(*old);
  }
  if (Status s = CheckPresetPlace(*o.savePresetPath); !s) {
    return UsageError("--save-preset: " + s.reason());
  }
  Preset preset = WithSettings(base, o.settings);
  if (o.stepsGiven) {
    preset.steps.emplace();
    for (const Step& s : o.steps) preset.steps->push_back(s.Text());
  }
  if (o.seed) preset.seed = o.seed;
  if (o.width) preset.width = o.width;
  if (o.upright) preset.upright = o.upright;
  if (o.photoShape) preset.photoShape = o.photoShape;
  if (o.padBrush) preset.padBrush = o.padBrush;
  if (Status s = WritePreset(*o.savePresetPath, preset); !s) {
    Say(std::string(kCannotSavePreset) + ": " + s.reason());
    return 1;
  }
  return 0;
}

// Paints photos on worker threads; their reports come out in the order of the photos.
class Painters {
 public:
  Painters(const Options& o, uint64_t seed, const std::vector<Photo>& photos, ProgressBoard& board)
      : o_(o),
        seed_(seed),
        photos_(photos),
        board_(board),
        groups_(GroupBySaveKey(photos)),
        results_(photos.size()),
        budget_(o.memory ? *o.memory : DefaultMemoryBudget()),
        plan_(RenderPlanOf(o)) {
    for (const Step& s : o.steps) stepTexts_.push_back(s.Text());
    const int cores = UsableCores();
    const size_t workers =
        std::min(groups_.size(), static_cast<size_t>(o.jobs > 0 ? o.jobs : cores));
    threadsPerPhoto_ = ThreadsPerPhoto(cores, static_cast<int>(workers), o.threads);
    threads_.reserve(workers);
    for (size_t t = 0; t < workers; ++t) {
      std::thread worker = StartThread([this] { Work(); });
      if (!worker.joinable()) break;  // fewer workers; with none, Next paints
      threads_.push_back(std::move(worker));
    }
  }
  Painters(const Painters&) = delete;
  Painters& operator=(const Painters&) = delete;
  ~Painters() {
    for (std::thread& t : threads_) t.join();
  }

  /// The report of the next photo in order, waiting at most `wait` for it.
  std::optional<PhotoReport> Next(std::chrono::milliseconds wait) {
    // Without a worker, the caller paints: the next photo's group is always the next group.
    if (threads_.empty() && !Ready()) PaintGroup();
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, wait, [this] { return results_[next_].has_value(); })) return {};
    std::optional<PhotoReport> r = std::move(results_[next_]);
    results_[next_++].reset();
    return r;
  }

 private:
  void Work() {
    while (PaintGroup()) continue;
  }

  // Paints the photos of the next group not taken yet; false when none is left.
  bool PaintGroup() {
    size_t g;
    {
      std::lock_guard lock(mu_);
      if (nextGroup_ == groups_.size()) return false;
      g = nextGroup_++;
    }
    for (size_t i : groups_[g]) {
      PhotoReport r = PaintOne(photos_[i]);
      std::lock_guard lock(mu_);
      results_[i] = std::move(r);
      cv_.notify_all();
    }
    return true;
  }

  bool Ready() {
    std::lock_guard lock(mu_);
    return results_[next_].has_value();
  }

  PhotoReport PaintOne(const Photo& entry) {
    const std::string& photo = entry.path;
    const std::string name = std::filesystem::path(photo).filename().string();
    const std::vector<std::string> names{photo, name, SaveHead(photo)};
    const std::string shown = TerminalText(photo) + ": ";
    const std::function<void(const std::string&)> print = [this, &names,
                                                           &shown](const std::string& m) {
      // The window's warning asks a question the batch mode cannot; the line says the answer.
      const bool hint =
          m == kPortrait && !o_.upright.value_or(false) && !o_.photoShape.value_or(false);
      board_.Print(shown + MessageLine(m, names) + (hint ? kPortraitHint : ""));
    };
    if (!entry.refusal.empty()) return RefusedPhoto(o_, seed_, photo, entry.refusal, print);
    if (Status s = MakeSubfolder(o_.outputDir, entry.subfolder); !s) {
      return RefusedPhoto(o_, seed_, photo,
                          std::string(kCannotSave) + "\n" +
                              SaveFolderOf(o_, entry.subfolder).string() + "\n" + s.reason(),
                          print);
    }
    const PhotoNeeds needs = PhotoMemory(photo, plan_);
    const std::optional<uint64_t> available = AvailableMemory();
    if (const auto why = MemoryRefusal(photo, needs, available)) {
      return RefusedPhoto(o_, seed_, photo, std::string(kNoMemory) + "\n" + *why, print);
    }
    // A time-lapse that cannot fit beside its painting is dropped rather than cost it.
    const std::string unrecorded = RecordingRefusal(needs, available).value_or("");
    // Photos wait for memory rather than all decoding at once.
    const MemoryBudget::Hold memory(budget_,
                                    needs.bytes + (unrecorded.empty() ? needs.recording : 0));
    ProgressSlot* slot = board_.Begin(name, &stepTexts_);
    PhotoReport r =
        PaintPhoto(o_, seed_, photo, print, slot, unrecorded, threadsPerPhoto_, entry.subfolder);
    board_.End(slot);
    return r;
  }

  const Options& o_;
  const uint64_t seed_;
  const std::vector<Photo>& photos_;
  ProgressBoard& board_;
  const std::vector<std::vector<size_t>> groups_;
  std::vector<std::string> stepTexts_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::optional<PhotoReport>> results_;
  MemoryBudget budget_;
  const RenderPlan plan_;
  size_t nextGroup_ = 0, next_ = 0;
  int threadsPerPhoto_ = 1;
  std::vector<std::thread> threads_;  // last: started once everything above is ready
};

// Writes each photo's report line as soon as it and those before it are done. Returns whether
// every photo was painted as asked and the report was written whole.
bool WriteReports(Painters& painters, size_t count, ReportFile* report, ProgressBoard& board,
                  const std::string& outputDir) {
  size_t paintings = 0, failed = 0;
  for (size_t written = 0; written < count;) {
    if (std::optional<PhotoReport> r = painters.Next(kRedrawEvery)) {
      ++written;
      paintings += r->saved.size();
      failed += r->ok ? 0 : 1;
      if (!report) continue;
      // Said even with -q: the user asked for the report and does not get it whole.
      if (Status s = report->Write(ReportLine(*r)); !s) {
        board.Print(std::string(kProgram) + ": " + TerminalText(s.reason()), true);
      }
      continue;
    }
    board.Draw();
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(outputDir, ec).lexically_normal();
  std::string shown = (ec ? std::filesystem::path(outputDir) : folder).string();
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  board.Finish(std::string(kProgram) + ": " + SummaryLine(paintings, shown, failed, count));
  bool allOk = failed == 0;
  if (report) {
    if (Status s = report->Close(); !s) Say(s.reason());
    allOk = allOk && !report->failed();
  }
  return allOk;
}

// What the folders given came to, in one line.
std::string FoundLine(const FoundPhotos& found) {
  const auto counted = [](size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string line = counted(found.listed, "photo", "photos") + " found in " +
                     counted(found.folders, "folder", "folders");
  if (found.paintings > 0) {
    line += "; " + counted(found.paintings, "painting", "paintings") +
            " by nubaros skipped (named one by one, they are painted)";
  }
  if (found.subfolders > 0) {
    line += "; " + counted(found.subfolders, "subfolder", "subfolders") +
            " not entered (-r enters them)";
  }
  if (found.folderLinks > 0) {
    line +=
        "; " + counted(found.folderLinks, "link to a folder", "links to folders") + " not followed";
  }
  return line;
}

int Run(Options o) {
  if (o.savePresetPath) return SavePreset(o);
  if (Status s = TakeLikeAndPreset(o); !s) return UsageError(s.reason());
  Result<std::vector<std::string>> names = CollectNames(o);
  if (!names) return UsageError(names.status().reason());
  FoundPhotos found = FindPhotos(std::move(*names), o.recursive);
  std::vector<Photo>& photos = found.photos;
  if (o.reportPath) {
    // Every photo given, those of other shards too: they are someone's photos all the same.
    std::vector<std::string> inputs;
    inputs.reserve(photos.size() + 3);
    for (const Photo& p : photos) inputs.push_back(p.path);
    for (const auto& read : {o.filesFrom, o.presetPath, o.likePath}) {
      if (read) inputs.push_back(*read);
    }
    if (Status s = CheckReportPath(*o.reportPath, inputs); !s) return UsageError(s.reason());
  }
  if (o.shard) {
    std::erase_if(photos, [&o](const Photo& p) { return !InShard(p, *o.shard); });
  }

  std::error_code ec;
  std::filesystem::create_directories(o.outputDir, ec);
  if (ec || !std::filesystem::is_directory(o.outputDir)) {
    Say("cannot use the output folder " + o.outputDir + ": " +
        (ec ? SystemReason(ec.value()) : std::string("not a folder")));
    return 1;
  }
  std::optional<ReportFile> report;
  if (o.reportPath) {
    if (Status s = report.emplace().Open(*o.reportPath); !s) {
      Say(s.reason());
      return 1;
    }
  }
  const uint64_t seed = o.seed ? *o.seed : ClockSeed();
  if (!o.seed && !o.quiet) {
    std::fprintf(stderr, "%s: seed %llu (repeat with --seed %llu)\n", kProgram,
                 static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  }
  if (found.folders > 0 && !o.quiet) Say(FoundLine(found));

  ProgressBoard board(stderr, ::isatty(STDERR_FILENO) == 1, o.quiet, photos.size());
  SayFewerThreadsBy(
      [&board](const std::string& line) { board.Print(std::string(kProgram) + ": " + line); });
  Painters painters(o, seed, photos, board);
  const bool allOk =
      WriteReports(painters, photos.size(), report ? &*report : nullptr, board, o.outputDir);
  SayFewerThreadsBy(nullptr);  // the board ends with this run
  return allOk ? 0 : 1;
}

}  // namespace

int RunBatch(int argc, char** argv) {
  // A report on a closed pipe must not end the painting: writes then fail with EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
  const ParseResult parsed = ParseOptions(args);
  switch (parsed.action) {
    case ParseResult::Action::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case ParseResult::Action::kVersion:
      std::printf("nubaros %s\n", Version());
      return 0;
    case ParseResult::Action::kUsageError:
      return UsageError(parsed.error);
    case ParseResult::Action::kRun:
      break;
  }
  return Run(parsed.options);
}

}  // namespace nb
