#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/services.h"

namespace nb {

/// Services without a display: messages and beeps are recorded, Randomize takes its seeds
/// from a seeded sequence, pictures come from a loader function.
class HeadlessServices : public Services {
 public:
  explicit HeadlessServices(uint64_t seed = 1) : seed_(seed) {}
  void MessageBox(const std::string& text) override { messages.push_back(text); }
  void Beep() override { ++beeps; }
  uint64_t RandomSeed() override;
  LoadResult LoadPicture(const std::string& path) override;

  std::vector<std::string> messages;
  int beeps = 0;
  std::function<LoadResult(const std::string&)> loader;
  /// Run at each progress point of a command, when set (a test that stops one midway).
  std::function<void()> onProgress;

 protected:
  void OnProgress() override {
    if (onProgress) onProgress();
  }

 private:
  uint64_t seed_;
  uint64_t draws_ = 0;
};

}  // namespace nb
