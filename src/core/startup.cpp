#include "core/startup.h"

#include <string>

namespace nb {

void StartUp(Session& s) {
  ControlPanel& p = s.panel;
  // 1. Persistence off, pad cleared.
  s.formAutoRedraw = false;
  s.Picture4.SetAutoRedraw(false);
  s.Picture4.Cls();

  // 2. Source-view scroll bars from the layout size of Picture1.
  const double w = s.Picture1.WidthUnits(), h = s.Picture1.HeightUnits();
  p.HScroll1.SetMax(static_cast<int>(RoundHalfEven(w)));
  p.VScroll1.SetMax(static_cast<int>(RoundHalfEven(h)));
  p.HScroll1.SetValue(h / 10);
  p.VScroll1.SetValue(h / 15);
  p.HScroll1.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll1.Max() / 5.0)));
  p.VScroll1.SetLargeChange(static_cast<int>(RoundHalfEven(p.VScroll1.Max() / 5.0)));

  // 3.-4. Ranges, then start values in table order (the source view's are set above).
  for (Slider* sl : p.Sliders()) {
    if (sl == &p.HScroll1 || sl == &p.VScroll1) continue;
    sl->SetMin(sl->TableMin());
  }
  for (Slider* sl : p.Sliders()) {
    if (sl == &p.HScroll1 || sl == &p.VScroll1) continue;
    sl->SetMax(sl->TableMax());
  }
  for (Slider* sl : p.Sliders()) {
    if (sl == &p.HScroll1 || sl == &p.VScroll1) continue;
    sl->SetValue(sl->StartValue());
  }
  // 5. Large changes, each from its slider's maximum.
  p.HScroll3.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll3.Max() / 20.0)));
  for (Slider* sl :
       {&p.HScroll11, &p.HScroll12, &p.HScroll13, &p.HScroll8, &p.HScroll9, &p.HScroll10}) {
    sl->SetLargeChange(static_cast<int>(RoundHalfEven(sl->Max() / 20.0)));
  }
  p.HScroll6.SetLargeChange(static_cast<int>(RoundHalfEven(p.HScroll6.Max() / 4.0)));
  for (Slider* sl : {&p.HScroll7, &p.HScroll15, &p.HScroll16}) {
    sl->SetLargeChange(static_cast<int>(RoundHalfEven(sl->Max() / 25.0)));
  }

  // 6. Lists.
  p.Combo1.SetItems(SurfaceTypes());
  p.Combo1.SetText(p.Combo1.StartText());
  p.Combo2.SetItems(LineTypes());
  p.Combo2.SetText(p.Combo2.StartText());

  // 7. Boxes, and the sliders set to their start values again.
  const auto showStart = [](Slider& sl) { sl.Box()->SetText(std::to_string(sl.StartValue())); };
  const auto toStart = [](Slider& sl) { sl.SetValue(sl.StartValue()); };
  showStart(p.HScroll6);
  showStart(p.HScroll5);
  for (Slider* sl : {&p.HScroll11, &p.HScroll12, &p.HScroll13}) showStart(*sl);
  for (Slider* sl : {&p.HScroll11, &p.HScroll12, &p.HScroll13}) toStart(*sl);
  for (Slider* sl : {&p.HScroll8, &p.HScroll9, &p.HScroll10}) showStart(*sl);
  showStart(p.HScroll3);
  for (Slider* sl : {&p.HScroll7, &p.HScroll15, &p.HScroll16}) showStart(*sl);
  toStart(p.HScroll3);
  toStart(p.HScroll6);
  for (Slider* sl : {&p.HScroll8, &p.HScroll9, &p.HScroll10}) toStart(*sl);
  for (Slider* sl : {&p.HScroll7, &p.HScroll15, &p.HScroll16}) toStart(*sl);

  // 8. Progress captions.
  p.Text4.SetText("計算中");
  p.Text10.SetText("面描中");

  // 9. is the window's own scale under HScroll4. 10. The pad's label, on screen only.
  s.Picture4.PSetFore(170, 80);
  s.Picture4.Print(170, 80, kPadLabel);
}

}  // namespace nb
