#include "core/control_panel.h"

#include <algorithm>
#include <utility>

#include "core/numeric.h"

namespace nb {

TextBox::TextBox(ControlPanel* panel, ControlInfo info, const char* layoutText, unsigned foreRGB)
    : panel_(panel), info_(info), text_(layoutText), fore_(foreRGB) {}

void TextBox::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  panel_->Notify(this);
}

Slider::Slider(ControlPanel* panel, ControlInfo info, TextBox* box, int min, int max, int large,
               int start, bool vertical)
    : panel_(panel),
      info_(info),
      box_(box),
      start_(start),
      tableLarge_(large),
      tableMin_(min),
      tableMax_(max),
      vertical_(vertical) {}

void Slider::Change(int next) {
  value_ = next;
  panel_->Changed(*this);
}

void Slider::SetMin(int v) {
  min_ = v;
  if (value_ < min_ && min_ <= max_) SetValue(min_);
}

void Slider::SetMax(int v) {
  max_ = v;
  if (value_ > max_ && min_ <= max_) SetValue(max_);
}

ComboBox::ComboBox(ControlPanel* panel, ControlInfo info, const char* startText, unsigned foreRGB)
    : panel_(panel), info_(info), start_(startText), fore_(foreRGB) {}

void ComboBox::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  panel_->Notify(this);
}

void ComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  panel_->Notify(this);
}

bool IsLineType(std::string_view text) {
  const auto& t = LineTypes();
  return std::find(t.begin(), t.end(), text) != t.end();
}

ControlPanel::ControlPanel() {
#define NB_BOX(name, text, l, t, w, h, rgb) boxes_.push_back(&name);
#define NB_SLIDER(name, box, mn, mx, lg, st, alias, l, t, w, h, v) sliders_.push_back(&name);
#define NB_LIST(name, text, alias, l, t, w, h, rgb) lists_.push_back(&name);
#include "core/controls.def"
#undef NB_BOX
#undef NB_SLIDER
#undef NB_LIST
}

void ControlPanel::Changed(Slider& s) {
  if (s.Box()) s.Box()->SetText(TextOf(s.Value()));
  if (onSliderChange) onSliderChange(s);
  Notify(&s);
}

void ControlPanel::Notify(const void* control) {
  for (auto& f : observers) f(control);
}

namespace {
template <class T>
T* Find(const std::vector<T*>& v, std::string_view name) {
  for (T* c : v) {
    if (name == c->Info().name || (*c->Info().alias && name == c->Info().alias)) return c;
  }
  return nullptr;
}
}  // namespace

Slider* ControlPanel::FindSlider(std::string_view name) const { return Find(sliders_, name); }
TextBox* ControlPanel::FindBox(std::string_view name) const { return Find(boxes_, name); }
ComboBox* ControlPanel::FindList(std::string_view name) const { return Find(lists_, name); }

}  // namespace nb
