#pragma once
// One-line Japanese tips on the main window's controls, in the manual's words.
#include <span>
#include <string>

namespace nb::ui {

struct Tip {
  const char* name;  // the control's objectName
  std::string text;
};

std::span<const Tip> Tips();

}  // namespace nb::ui
