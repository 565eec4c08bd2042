#pragma once
// What the platform gives the commands. The window implements it with Qt; the batch mode and
// the tests headless.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/surface.h"

namespace nb {

/// What a picture's colours were: the description its file carries ("sRGB" for none) and
/// whether its pixels were converted to sRGB.
struct PictureColour {
  std::string profile = "sRGB";
  bool converted = false;
};

/// A decoded picture, or why it could not be read.
struct LoadResult {
  bool ok = false;
  Picture picture;
  std::string error;    // a short reason, when !ok
  std::string partial;  // when ok: why only part of the picture could be read ("" when whole)
  PictureColour colour;
  std::vector<std::string> warnings;  // read, but with something the user should know
};

class Services {
 public:
  virtual ~Services() = default;
  /// A modal message with one OK button.
  virtual void MessageBox(const std::string& text) = 0;
  virtual void Beep() = 0;
  /// A fresh seed for Randomize (the clock, or a seeded sequence for reproducible runs).
  virtual uint64_t RandomSeed() = 0;
  /// Reads a JPG, BMP or PNG file.
  virtual LoadResult LoadPicture(const std::string& path) = 0;
  /// Called when a progress slider moved; a window may repaint here. Must be cheap.
  virtual void Progress() {}
  /// Whether Progress() looks at the pad or the grids (a repaint, a time-lapse frame): then a
  /// painter has painted exactly the strokes up to each mark when it reports it. Without, the
  /// painter may report a run of marks at once, in order, and saves waiting at each.
  virtual bool WatchesPainting() const { return true; }
};

}  // namespace nb
