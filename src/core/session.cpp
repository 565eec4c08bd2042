/*
 * Builds the session and its slider wiring, swaps the worker pool, and sizes, clears and checks
 * the sketch pad; the Cls pairs depend on the auto-redraw switch order.
 */
#include "core/session.h"

#include <algorithm>

#include "core/shape.h"

namespace nb {

namespace {
constexpr uint32_t kPadFore = 0 + 192 * 256 + 192 * 65536;  // (0, 192, 192)
}

// st binds the new WorkState first; state_ then takes ownership of that same object.
Session::Session(Services& services)
    : st(*new WorkState),
      Picture1(2400, 1850, kWhite, 0),
      Picture4(1024, 768, kWhite, kPadFore),
      svc(services),
      state_(&st) {
  Picture1.SetAutoRedraw(true);
  panel.onSliderChange = [this](Slider& s) {
    if (&s == &panel.HScroll17) Picture4.left = -s.Value();
    if (&s == &panel.VScroll2) Picture4.top = -s.Value();
    if (&s == &panel.HScroll1) Picture1.left = -s.Value();
    if (&s == &panel.VScroll1) Picture1.top = -s.Value();
    // The two progress sliders give the platform a repaint chance, and Progress may throw Stopped.
    if (&s == &panel.HScroll2 || &s == &panel.HScroll4) svc.Progress();
  };
}

void Session::SetThreads(int threads) {
  if (threads == Threads()) return;
  // With threads of 1 or less no pool is left, so Threads() reports 1.
  workers_.reset();
  if (threads > 1) workers_ = std::make_unique<WorkerPool>(threads);
}

void Session::ClearSketchPad() {
  formAutoRedraw = true;
  Picture4.SetAutoRedraw(true);
  // Cleared once with persistence on (the kept image), then again with it off (the screen).
  Picture4.Cls();
  formAutoRedraw = false;
  Picture4.SetAutoRedraw(false);
  Picture4.Cls();
}

void Session::PersistSketchPad() {
  formAutoRedraw = true;
  Picture4.SetAutoRedraw(true);
}

void Session::SizeSketchPad() {
  ResizeSketchPad();
  ShowPadRows();
}

void Session::ResizeSketchPad() {
  Picture4.Resize(kPadWidth, static_cast<float>(Aspect() * kPadHeightFactor));
}

void Session::ShowPadRows() {
  if (!photoShape) return;
  panel.VScroll2.SetMax(std::max(0, Picture4.Height() - kVisiblePadRows));
  // A page is a fifth of the range, half to even: a maximum of 12 gives 2.4, so 2.
  panel.VScroll2.SetLargeChange(static_cast<int>(RoundHalfEven(panel.VScroll2.Max() / 5.0)));
}

void Session::ShowRowProgress(double row, double width) {
  RowProgress::Counting(rowsDone_, svc, Aspect(), width).AfterRow(row);
}

std::optional<Outcome> Session::NoPicture() {
  if (st.Aspect) return std::nullopt;
  return Refuse(kChoosePicture);
}

std::optional<Outcome> Session::NoSource() {
  if (std::optional<Outcome> refused = NoPicture()) return refused;
  if (st.SourceLoaded) return std::nullopt;
  return Refuse(kLoadWithLines);
}

}  // namespace nb
