#pragma once
// A Qt-free model of the main window's controls, with the semantics the window has: a slider's
// Change runs only when its value changes, a value outside the range is clamped, a maximum below
// the value pulls the value down; typing into a box never moves its slider.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/numeric.h"
#include "core/paint_settings.h"

namespace nb {

class ControlPanel;
class TextBox;

/// Static facts of a control, from the one table of controls.
struct ControlInfo {
  const char* name;
  const char* alias;             // readable name for the command line, "" if none
  int left, top, width, height;  // twips
};

class TextBox {
 public:
  TextBox(ControlPanel* panel, ControlInfo info, const char* layoutText, unsigned foreRGB);
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  const ControlInfo& Info() const { return info_; }
  unsigned ForeRGB() const { return fore_; }

 private:
  friend class ControlPanel;
  ControlPanel* panel_;
  ControlInfo info_;
  std::string text_;
  unsigned fore_;
};

class Slider {
 public:
  Slider(ControlPanel* panel, ControlInfo info, TextBox* box, int min, int max, int large,
         int start, bool vertical);
  int Value() const { return value_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int LargeChange() const { return large_; }
  int SmallChange() const { return 1; }
  bool Vertical() const { return vertical_; }
  TextBox* Box() const { return box_; }
  const ControlInfo& Info() const { return info_; }
  /// The table's start value and large change.
  int StartValue() const { return start_; }
  int TableLarge() const { return tableLarge_; }
  int TableMin() const { return tableMin_; }
  int TableMax() const { return tableMax_; }

  /// Rounds half to even and clamps into the range (NaN gives the minimum); runs Change when
  /// the value changed.
  void SetValue(double v) {
    // Inline: long commands set their progress slider after every step.
    const int next = ValueFor(v);
    if (next != value_) Change(next);
  }
  /// The value SetValue(v) would leave.
  int ValueFor(double v) const {
    return static_cast<int>(ToWhole(v, std::min(min_, max_), std::max(min_, max_)));
  }
  void SetMin(int v);
  void SetMax(int v);
  void SetLargeChange(int v) { large_ = v < 1 ? 1 : v; }

 private:
  friend class ControlPanel;
  void Change(int next);
  ControlPanel* panel_;
  ControlInfo info_;
  TextBox* box_;
  int min_ = 0, max_ = 0, large_ = 1, value_ = 0;
  int start_, tableLarge_, tableMin_, tableMax_;
  bool vertical_;
};

class ComboBox {
 public:
  ComboBox(ControlPanel* panel, ControlInfo info, const char* startText, unsigned foreRGB);
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  const ControlInfo& Info() const { return info_; }
  const char* StartText() const { return start_; }
  unsigned ForeRGB() const { return fore_; }

 private:
  friend class ControlPanel;
  ControlPanel* panel_;
  ControlInfo info_;
  std::string text_;
  const char* start_;
  std::vector<std::string> items_;
  unsigned fore_;
};

/// A control back at the table's start: a slider's value, its box's text, a list's text.
inline void ToStart(Slider& slider) { slider.SetValue(slider.StartValue()); }
inline void ShowStart(Slider& slider) {
  slider.Box()->SetText(std::to_string(slider.StartValue()));
}
inline void ToStart(ComboBox& list) { list.SetText(list.StartText()); }

/// Items of the lists: the texts of their entries.
const std::vector<std::string>& SurfaceTypes();
const std::vector<std::string>& LineTypes();
/// True when the text is exactly one of the four line types.
bool IsLineType(std::string_view text);

/// The window's caption of a setting's row ("輪郭 粗密"), by slider or list name; "" for a
/// control without one.
std::string_view RowCaption(std::string_view control);

class ControlPanel {
 public:
  ControlPanel();
  ControlPanel(const ControlPanel&) = delete;
  static TextBox* Ptr(TextBox& b) { return &b; }
  static TextBox* Ptr(TextBox* b) { return b; }
  ControlPanel& operator=(const ControlPanel&) = delete;

#define NB_BOX(name, text, l, t, w, h, rgb) TextBox name{this, {#name, "", l, t, w, h}, text, rgb};
#define NB_SLIDER(name, box, mn, mx, lg, st, alias, l, t, w, h, v)
#define NB_LIST(name, text, alias, l, t, w, h, rgb)
  TextBox* const None = nullptr;
#include "core/controls.def"
#undef NB_BOX
#undef NB_SLIDER
#undef NB_LIST

#define NB_BOX(name, text, l, t, w, h, rgb)
#define NB_SLIDER(name, box, mn, mx, lg, st, alias, l, t, w, h, v) \
  Slider name{this, {#name, alias, l, t, w, h}, Ptr(box), mn, mx, lg, st, v};
#define NB_LIST(name, text, alias, l, t, w, h, rgb) \
  ComboBox name{this, {#name, alias, l, t, w, h}, text, rgb};
#include "core/controls.def"
#undef NB_BOX
#undef NB_SLIDER
#undef NB_LIST

  /// Every control, in table order.
  const std::vector<Slider*>& Sliders() const { return sliders_; }
  const std::vector<TextBox*>& Boxes() const { return boxes_; }
  const std::vector<ComboBox*>& Lists() const { return lists_; }

  /// By control name or alias; nullptr when there is none.
  Slider* FindSlider(std::string_view name) const;
  TextBox* FindBox(std::string_view name) const;
  ComboBox* FindList(std::string_view name) const;

  /// Every control's range, value and text, to be brought back whole.
  struct Kept {
    struct SliderState {
      int min, max, large, value;
    };
    std::vector<SliderState> sliders;
    std::vector<std::string> boxes;
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
  };
  Kept Keep() const;
  /// Every control as kept, without the Change events that moving them runs; the observers
  /// hear of each control that changed.
  void Bring(const Kept& kept);

  /// Observers: called after a slider's value, a box's text or a list's text changed.
  std::function<void(Slider&)> onSliderChange;
  std::vector<std::function<void(const void* control)>> observers;

 private:
  friend class Slider;
  friend class TextBox;
  friend class ComboBox;
  void Changed(Slider& s);
  void Notify(const void* control);
  std::vector<Slider*> sliders_;
  std::vector<TextBox*> boxes_;
  std::vector<ComboBox*> lists_;
};

}  // namespace nb
