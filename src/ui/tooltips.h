#pragma once
// One-line Japanese tips on the main window's controls, in the manual's words.
#include <span>

namespace nb::ui {

struct Tip {
  const char* name;  // the control's objectName
  const char* text;
};

std::span<const Tip> Tips();

}  // namespace nb::ui
