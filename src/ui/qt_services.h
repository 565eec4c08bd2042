#pragma once
// The platform services of the window: Qt message boxes, the system beep, a clock seed, the
// picture reader and the progress repaint of long commands.
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/services.h"

class QMessageBox;

namespace nb::ui {

/// The box a message shows in: the warning icon, the window caption as its title, wide enough
/// for the title to show whole, one OK button.
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, QWidget* parent);

class QtServices : public Services {
 public:
  /// A modal box with one OK button titled with the window caption, or the sink when set.
  /// The repaint hook runs first.
  void MessageBox(const std::string& text) override;
  void Beep() override;
  /// Derived from the base seed as the batch mode's are, so a painting's steps and base seed
  /// paint it again.
  uint64_t RandomSeed() override;
  /// A new base seed from the clock (at each photo choice), below 2^53; returns it.
  uint64_t NewBaseSeed();
  /// Where the seeds stand: the base and how many were drawn from it.
  struct RandomPosition {
    uint64_t base = 0, draws = 0;
  };
  RandomPosition Position() const { return {baseSeed_, draws_}; }
  /// Goes on from there (the seeds of a photo chosen again by an undo).
  void SetPosition(RandomPosition at) {
    baseSeed_ = at.base;
    draws_ = at.draws;
  }
  LoadResult LoadPicture(const std::string& path, int threads) override;
  /// At most about every 30 ms: runs the repaint hook and lets the window handle its events
  /// (the window's filter keeps user input from the controls, but takes a stop).
  /// Otherwise returns at once.
  void OnProgress() override;

  /// The window the message boxes belong to.
  void SetWindow(QWidget* window) { window_ = window; }
  void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }
  /// Run at every progress mark, before the repaint's throttle (the time-lapse's frames).
  void SetMark(std::function<void()> mark) { mark_ = std::move(mark); }
  /// Messages go here instead of a message box (tests, where a box would wait).
  void SetMessageSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }

 private:
  QPointer<QWidget> window_;
  std::function<void()> repaint_;
  std::function<void()> mark_;
  std::function<void(const std::string&)> sink_;
  std::chrono::steady_clock::time_point lastRepaint_{};
  uint64_t baseSeed_ = 0, draws_ = 0;
};

}  // namespace nb::ui
