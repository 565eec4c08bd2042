#pragma once
// The JSON report of `nubaros paint`: one object per photo and line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "settings/control_values.h"

namespace nb {
class Session;
}

namespace nb::batch {

using namespace nb::settings;

struct StateValue {
  std::string name;
  double value = 0;
};

struct PhotoReport {
  std::string photo;  // as given on the command line
  double width = 0, height = 0;
  std::optional<double> aspect;  // empty when no picture was chosen
  uint64_t seed = 0;
  std::vector<std::string> steps;
  std::vector<std::string> messages;  // every message box text, in order
  std::vector<std::string> warnings;  // the batch mode's own remarks, no window's message
  std::vector<std::string> saved;     // paths written
  std::vector<ControlValue> controls;
  std::vector<StateValue> state;
  std::optional<PictureColour> colour;  // empty when no picture was chosen
  int64_t linePixels = 0;
  std::optional<int> paintedWidth;  // the width of the last full-size run; empty: none
  bool upright = false;             // the photo was turned to be painted along its long side
  bool photoShape = false;          // painted at its own shape, not squeezed into 4:3
  bool padBrush = false;            // full-size runs paint the pad's painting enlarged
  double seconds = 0;
  bool ok = false;  // painted and saved, no step refused
};

/// Fills width, height, aspect, colour, controls, state and line pixels from the session.
void DescribeSession(const Session& s, PhotoReport* report);

/// Line-mask cells set over the area the last drawing painted: the sketch pad's, or a render's
/// at its painted width.
int64_t CountLinePixels(const Session& s);

/// The report as one line of JSON, without the line feed.
std::string ReportLine(const PhotoReport& report);

}  // namespace nb::batch
