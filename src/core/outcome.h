#pragma once
// What a command did, as the window, the batch mode, the time-lapse and the report read it.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace nb {

struct Outcome {
  enum class Kind {
    kDone,     // ran to its end
    kRefused,  // a check refused it; the message says which
    kStopped,  // stopped by the user; nothing was saved
    kFailed,   // a file could not be written; the message says why
  };
  Kind kind = Kind::kDone;
  /// The files written, each as the save folder joined with its name.
  std::vector<std::filesystem::path> saved;
  /// The message shown for a refusal or a failure.
  std::string message;

  bool Ok() const { return kind == Kind::kDone; }

  static Outcome Refused(std::string message) { return {Kind::kRefused, {}, std::move(message)}; }
  static Outcome Failed(std::string message) { return {Kind::kFailed, {}, std::move(message)}; }
  static Outcome Saved(std::filesystem::path path) { return {Kind::kDone, {std::move(path)}, {}}; }
};

}  // namespace nb
