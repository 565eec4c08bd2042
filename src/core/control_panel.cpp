/*
 * Implements the control model. Each control keeps a pointer back to its panel and reports each
 * change through Notify; a slider's Change also updates its box and calls onSliderChange first.
 * The panel's controls and pointer lists both expand from controls.def, so table order fixes the
 * order of Sliders, Boxes and Lists, and Keep and Bring pair states by that index.
 */
#include "core/control_panel.h"

#include <algorithm>
#include <utility>

#include "core/numeric.h"

namespace nb {

TextBox::TextBox(ControlPanel* panel, ControlInfo info, const char* layoutText, unsigned foreRGB)
    : panel_(panel), info_(info), text_(layoutText), fore_(foreRGB) {}

// An unchanged text is not reported, so setting a box to what it already shows notifies no
// observer.
void TextBox::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  panel_->Notify(this);
}

// The table's min, max and large change are only recorded here. min_, max_, large_ and value_
// start at 0, 0, 1 and 0 until SetMin, SetMax or SetLargeChange set them.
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
  // The value is clamped only while min <= max, so a minimum set above the current maximum leaves
  // the value alone.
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

// Unlike SetText, this notifies even when the items are unchanged.
void ComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  panel_->Notify(this);
}

namespace {

template <class Rule, size_t n>
std::vector<std::string> ItemsOf(const ListEntry<Rule> (&entries)[n]) {
  std::vector<std::string> items;
  for (const ListEntry<Rule>& e : entries) {
    // Entries with an empty text are left out of the list's items.
    if (*e.text != '\0') items.emplace_back(e.text);
  }
  return items;
}

}  // namespace

const std::vector<std::string>& SurfaceTypes() {
  static const std::vector<std::string> items = ItemsOf(kSurfaceEntries);
  return items;
}

const std::vector<std::string>& LineTypes() {
  static const std::vector<std::string> items = ItemsOf(kLineEntries);
  return items;
}

bool IsLineType(std::string_view text) {
  const auto& t = LineTypes();
  return std::find(t.begin(), t.end(), text) != t.end();
}

// Only NB_CAPTION rows expand to entries here; the other row kinds expand to nothing.
std::string_view RowCaption(std::string_view control) {
  static constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
#define NB_BOX(name, text, l, t, w, h, rgb)
#define NB_SLIDER(name, box, mn, mx, lg, st, alias, l, t, w, h, v)
#define NB_LIST(name, text, alias, l, t, w, h, rgb)
#define NB_CAPTION(name, caption) {#name, caption},
#include "core/controls.def"
#undef NB_BOX
#undef NB_SLIDER
#undef NB_LIST
#undef NB_CAPTION
  };
  for (const auto& [name, caption] : kCaptions) {
    if (name == control) return caption;
  }
  return {};
}

ControlPanel::ControlPanel() {
#define NB_BOX(name, text, l, t, w, h, rgb) boxes_.push_back(&(name));
#define NB_SLIDER(name, box, mn, mx, lg, st, alias, l, t, w, h, v) sliders_.push_back(&(name));
#define NB_LIST(name, text, alias, l, t, w, h, rgb) lists_.push_back(&(name));
#include "core/controls.def"
#undef NB_BOX
#undef NB_SLIDER
#undef NB_LIST
}

ControlPanel::Kept ControlPanel::Keep() const {
  Kept k;
  for (const Slider* s : sliders_) k.sliders.push_back({s->min_, s->max_, s->large_, s->value_});
  for (const TextBox* b : boxes_) k.boxes.push_back(b->text_);
  for (const ComboBox* l : lists_) k.lists.emplace_back(l->text_, l->items_);
  return k;
}

// Pairs states by index, so kept must come from a panel built from the same table. Fields are
// written directly, so no Change, box update or onSliderChange runs; each changed control gets one
// Notify.
void ControlPanel::Bring(const Kept& kept) {
  for (size_t i = 0; i < sliders_.size(); ++i) {
    Slider& s = *sliders_[i];
    const Kept::SliderState& v = kept.sliders[i];
    const bool changed =
        s.min_ != v.min || s.max_ != v.max || s.large_ != v.large || s.value_ != v.value;
    s.min_ = v.min;
    s.max_ = v.max;
    s.large_ = v.large;
    s.value_ = v.value;
    if (changed) Notify(&s);
  }
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (boxes_[i]->text_ == kept.boxes[i]) continue;
    boxes_[i]->text_ = kept.boxes[i];
    Notify(boxes_[i]);
  }
  for (size_t i = 0; i < lists_.size(); ++i) {
    ComboBox& l = *lists_[i];
    if (l.text_ == kept.lists[i].first && l.items_ == kept.lists[i].second) continue;
    l.text_ = kept.lists[i].first;
    l.items_ = kept.lists[i].second;
    Notify(&l);
  }
}

// The box's text is set first, so onSliderChange and then the observers already see it; the box's
// own SetText notifies for the box separately.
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
    // An empty alias never matches, so an empty name finds nothing by alias.
    if (name == c->Info().name || (*c->Info().alias && name == c->Info().alias)) return c;
  }
  return nullptr;
}
}  // namespace

Slider* ControlPanel::FindSlider(std::string_view name) const { return Find(sliders_, name); }
TextBox* ControlPanel::FindBox(std::string_view name) const { return Find(boxes_, name); }
ComboBox* ControlPanel::FindList(std::string_view name) const { return Find(lists_, name); }

}  // namespace nb
