#pragma once
#include "core/control_panel.h"
#include "core/services.h"

namespace nb {

/// What a pass over rows shows after each row: nothing, a chance for the window to repaint
/// the pad, or the calculation progress slider moved to row x 511 / (aspect x divisor) and
/// then the repaint.
class RowProgress {
 public:
  /// Shows nothing.
  RowProgress() = default;
  /// Lets the window repaint after each row.
  static RowProgress Ticks(Services& services) { return RowProgress(nullptr, &services, 0, 0); }
  /// Moves `slider` after each row, then lets the window repaint.
  static RowProgress OnSlider(Slider& slider, Services& services, double aspect, double divisor) {
    return RowProgress(&slider, &services, aspect, divisor);
  }

  void AfterRow(double row) const {
    if (slider_ != nullptr) slider_->SetValue(row * 511 / (aspect_ * divisor_));
    if (services_ != nullptr) services_->Progress();
  }

 private:
  RowProgress(Slider* slider, Services* services, double aspect, double divisor)
      : slider_(slider), services_(services), aspect_(aspect), divisor_(divisor) {}
  Slider* slider_ = nullptr;
  Services* services_ = nullptr;
  double aspect_ = 0, divisor_ = 0;
};

}  // namespace nb
