#include "core/startup.h"

namespace nb {

namespace {

bool IsSourceView(const ControlPanel& p, const Slider* sl) {
  return sl == &p.HScroll1 || sl == &p.VScroll1;
}

// The source view's scroll bars take their range from the layout size of Picture1.
void SizeSourceViewBars(Session& s) {
  ControlPanel& p = s.panel;
  const double w = s.Picture1.WidthUnits(), h = s.Picture1.HeightUnits();
  p.HScroll1.SetMax(static_cast<int>(RoundHalfEven(w)));
  p.VScroll1.SetMax(static_cast<int>(RoundHalfEven(h)));
  p.HScroll1.SetValue(h / 10);
  p.VScroll1.SetValue(h / 15);
  p.HScroll1.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll1.Max() / 5.0)));
  p.VScroll1.SetLargeChange(static_cast<int>(RoundHalfEven(p.VScroll1.Max() / 5.0)));
}

// Every other slider: all minima, then all maxima, then all start values, in table order.
void SetRangesAndStarts(ControlPanel& p) {
  for (Slider* sl : p.Sliders()) {
    if (!IsSourceView(p, sl)) sl->SetMin(sl->TableMin());
  }
  for (Slider* sl : p.Sliders()) {
    if (!IsSourceView(p, sl)) sl->SetMax(sl->TableMax());
  }
  for (Slider* sl : p.Sliders()) {
    if (!IsSourceView(p, sl)) ToStart(*sl);
  }
}

// A click beside a settings slider's thumb moves it by a share of its range.
void SetLargeChanges(ControlPanel& p) {
  p.HScroll3.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll3.Max() / 20.0)));
  for (Slider* sl :
       {&p.HScroll11, &p.HScroll12, &p.HScroll13, &p.HScroll8, &p.HScroll9, &p.HScroll10}) {
    sl->SetLargeChange(static_cast<int>(RoundHalfEven(sl->Max() / 20.0)));
  }
  p.HScroll6.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll6.Max() / 4.0)));
  for (Slider* sl : {&p.HScroll7, &p.HScroll15, &p.HScroll16}) {
    sl->SetLargeChange(static_cast<int>(RoundHalfEven(sl->Max() / 25.0)));
  }
}

void FillLists(ControlPanel& p) {
  p.Combo1.SetItems(SurfaceTypes());
  ToStart(p.Combo1);
  p.Combo2.SetItems(LineTypes());
  ToStart(p.Combo2);
}

// The settings' boxes show their sliders' start values, and the sliders are set to them again.
void ShowStartValues(ControlPanel& p) {
  ShowStart(p.HScroll6);
  ShowStart(p.HScroll5);
  for (Slider* sl : {&p.HScroll11, &p.HScroll12, &p.HScroll13}) ShowStart(*sl);
  for (Slider* sl : {&p.HScroll11, &p.HScroll12, &p.HScroll13}) ToStart(*sl);
  for (Slider* sl : {&p.HScroll8, &p.HScroll9, &p.HScroll10}) ShowStart(*sl);
  ShowStart(p.HScroll3);
  for (Slider* sl : {&p.HScroll7, &p.HScroll15, &p.HScroll16}) ShowStart(*sl);
  ToStart(p.HScroll3);
  ToStart(p.HScroll6);
  for (Slider* sl : {&p.HScroll8, &p.HScroll9, &p.HScroll10}) ToStart(*sl);
  for (Slider* sl : {&p.HScroll7, &p.HScroll15, &p.HScroll16}) ToStart(*sl);
}

}  // namespace

void StartUp(Session& s) {
  ControlPanel& p = s.panel;
  // Nothing drawn yet is kept: the pad starts empty.
  s.formAutoRedraw = false;
  s.Picture4.SetAutoRedraw(false);
  s.Picture4.Cls();

  SizeSourceViewBars(s);
  SetRangesAndStarts(p);
  SetLargeChanges(p);
  FillLists(p);
  ShowStartValues(p);

  p.Text4.SetText("計算中");
  p.Text10.SetText("面描中");

  // The pad's label, on screen only. The numbers under HScroll4 the window draws itself.
  s.Picture4.PSetFore(170, 80);
  s.Picture4.Print(170, 80, kPadLabel);
}

}  // namespace nb
