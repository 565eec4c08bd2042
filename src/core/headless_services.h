#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/services.h"

namespace nb {

/// The seed of the n-th Randomize (n from 1) of a run with this base seed: what makes a run
/// repeatable from one number, in the batch mode and the window alike.
uint64_t DerivedSeed(uint64_t base, uint64_t n);

/// Services without a display: messages and beeps are recorded, Randomize takes its seeds
/// from a seeded sequence, pictures come from a loader function.
class HeadlessServices : public Services {
 public:
  explicit HeadlessServices(uint64_t seed = 1) : seed_(seed) {}
  void MessageBox(const std::string& text) override { messages.push_back(text); }
  void Beep() override { ++beeps; }
  uint64_t RandomSeed() override;
  /// Goes on as if `n` more seeds had been drawn.
  void SkipDraws(uint64_t n) { draws_ += n; }
  LoadResult LoadPicture(const std::string& path, int threads) override;

  std::vector<std::string> messages;
  int beeps = 0;
  std::function<LoadResult(const std::string& path, int threads)> loader;
  /// Run at each progress point of a command, when set (a test that stops one midway).
  std::function<void()> onProgress;
  /// Whether the progress points look at the pad (as a window's repaint does).
  bool watchesPainting = true;
  bool WatchesPainting() const override { return watchesPainting; }

 protected:
  void OnProgress() override {
    if (onProgress) onProgress();
  }

 private:
  uint64_t seed_;
  uint64_t draws_ = 0;
};

}  // namespace nb
