// `nubaros paint`: the options, the output folder and report, and the workers.
#include "batch/batch.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "batch/memory_budget.h"
#include "batch/options.h"
#include "batch/progress.h"
#include "batch/runner.h"

namespace nb {

namespace {

using namespace batch;

constexpr char kProgram[] = "nubaros paint";
constexpr auto kRedrawEvery = std::chrono::milliseconds(150);

uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::seed_seq seq{static_cast<uint64_t>(now.count()), static_cast<uint64_t>(::getpid())};
  uint64_t words[2];
  seq.generate(words, words + 2);  // only 32 bits each
  return ((words[0] << 32) ^ words[1]) & kMaxSeed;
}

// Photos grouped by the head of their saved names, in the order given; a group is painted by
// one worker, photo after photo, so its names come out as with one worker.
std::vector<std::vector<size_t>> GroupByHead(const std::vector<std::string>& photos) {
  std::vector<std::vector<size_t>> groups;
  std::map<std::string, size_t> byHead;
  for (size_t i = 0; i < photos.size(); ++i) {
    auto [it, fresh] = byHead.try_emplace(SaveHead(photos[i]), groups.size());
    if (fresh) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

std::string OneLine(std::string text) {
  for (size_t i = 0; (i = text.find('\n', i)) != std::string::npos;) text.replace(i, 1, ": ");
  return text;
}

int Run(const Options& o) {
  std::error_code ec;
  std::filesystem::create_directories(o.outputDir, ec);
  if (ec || !std::filesystem::is_directory(o.outputDir)) {
    std::fprintf(stderr, "%s: cannot use the output folder %s: %s\n", kProgram, o.outputDir.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return 1;
  }
  std::FILE* report = nullptr;
  if (o.reportPath) {
    report = *o.reportPath == "-" ? stdout : std::fopen(o.reportPath->c_str(), "w");
    if (!report) {
      std::fprintf(stderr, "%s: cannot write the report %s\n", kProgram, o.reportPath->c_str());
      return 1;
    }
  }
  const uint64_t seed = o.seed ? *o.seed : ClockSeed();
  if (!o.seed && !o.quiet) {
    std::fprintf(stderr, "%s: seed %llu (repeat with --seed %llu)\n", kProgram,
                 static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  }

  const size_t count = o.photos.size();
  const std::vector<std::vector<size_t>> groups = GroupByHead(o.photos);
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t workers = std::min(groups.size(), o.jobs > 0 ? static_cast<size_t>(o.jobs) : cores);
  std::vector<std::string> stepTexts;
  for (const Step& s : o.steps) stepTexts.push_back(s.Text());

  ProgressBoard board(stderr, ::isatty(STDERR_FILENO) == 1, o.quiet, count);
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::optional<PhotoReport>> results(count);
  size_t nextGroup = 0;
  MemoryBudget budget(o.memory ? *o.memory : DefaultMemoryBudget());

  auto work = [&] {
    while (true) {
      size_t g;
      {
        std::lock_guard lock(mu);
        if (nextGroup == groups.size()) return;
        g = nextGroup++;
      }
      for (size_t i : groups[g]) {
        const std::string& photo = o.photos[i];
        // Photos wait for memory rather than all decoding at once.
        const MemoryBudget::Hold memory(budget, PhotoMemory(photo));
        const std::function<void(const std::string&)> print =
            [&board, &photo](const std::string& m) { board.Print(photo + ": " + OneLine(m)); };
        ProgressSlot* slot = board.Begin(std::filesystem::path(photo).filename(), &stepTexts);
        PhotoReport r = PaintPhoto(o, seed, photo, print, slot);
        board.End(slot);
        std::lock_guard lock(mu);
        results[i] = std::move(r);
        cv.notify_all();
      }
    }
  };
  std::vector<std::thread> threads;
  for (size_t t = 0; t < workers; ++t) threads.emplace_back(work);

  // Report lines in the order of the photos, each as soon as it and those before it are done.
  bool allOk = true;
  for (size_t written = 0; written < count;) {
    std::unique_lock lock(mu);
    cv.wait_for(lock, kRedrawEvery, [&] { return results[written].has_value(); });
    while (written < count && results[written]) {
      const PhotoReport& r = *results[written];
      allOk = allOk && r.ok;
      if (report) {
        const std::string line = ReportLine(r) + "\n";
        if (std::fputs(line.c_str(), report) < 0 || std::fflush(report) != 0) allOk = false;
      }
      results[written++].reset();
    }
    lock.unlock();
    board.Draw();
  }
  for (std::thread& t : threads) t.join();
  board.Finish();
  if (report && report != stdout && std::fclose(report) != 0) {
    std::fprintf(stderr, "%s: cannot write the report %s\n", kProgram, o.reportPath->c_str());
    allOk = false;
  }
  return allOk ? 0 : 1;
}

}  // namespace

int RunBatch(int argc, char** argv) {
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
      std::fprintf(stderr, "%s: %s\nTry 'nubaros paint --help'.\n", kProgram, parsed.error.c_str());
      return 2;
    case ParseResult::Action::kRun:
      break;
  }
  return Run(parsed.options);
}

}  // namespace nb
