/*
 * Collects each slider's number and each box's and list's text from the panel, then writes them as
 * one JSON object keyed by control name, numbers bare and texts quoted.
 */
#include "settings/control_values.h"

#include "core/control_panel.h"
#include "settings/json_text.h"

namespace nb::settings {

std::vector<ControlValue> ControlValues(const ControlPanel& panel) {
  std::vector<ControlValue> values;
  for (const Slider* c : panel.Sliders()) values.push_back({c->Info().name, c->Value(), {}});
  for (const TextBox* c : panel.Boxes()) values.push_back({c->Info().name, {}, c->Text()});
  for (const ComboBox* c : panel.Lists()) values.push_back({c->Info().name, {}, c->Text()});
  return values;
}

std::string ControlsJson(const std::vector<ControlValue>& controls) {
  std::string out = "{";
  for (const ControlValue& c : controls) {
    // A comma goes before every pair but the first, since out ends in '{' only before the first
    // pair.
    if (out.back() != '{') out += ',';
    AppendJsonString(out, c.name);
    out += ':';
    if (c.number) {
      AppendJsonNumber(out, *c.number);
    } else {
      AppendJsonString(out, c.text);
    }
  }
  // An empty list gives "{}".
  return out + '}';
}

}  // namespace nb::settings
