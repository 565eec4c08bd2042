#pragma once
// Every control's value as a painting's Controls entry and the report record it.
#include <optional>
#include <string>
#include <vector>

namespace nb {
class ControlPanel;
}

namespace nb::settings {

/// A control's value: a slider's number, or a box's or list's text.
struct ControlValue {
  std::string name;
  std::optional<double> number;  // for sliders
  std::string text;              // for boxes and lists
};

/// Every slider's, box's and list's value on the panel, in the order of the control table.
std::vector<ControlValue> ControlValues(const ControlPanel& panel);

/// The controls as one JSON object, by control name.
std::string ControlsJson(const std::vector<ControlValue>& controls);

}  // namespace nb::settings
