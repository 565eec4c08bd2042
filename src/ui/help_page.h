#pragma once
// The page on what the window adds to the manual's controls (F1). Read-only; the manual
// itself (Form2) stays as it is.
#include "ui/form2.h"

namespace nb::ui {

class HelpPage : public Form2 {
 public:
  explicit HelpPage(QWidget* parent = nullptr);
};

/// The page's title and its text, UTF-8, lines separated by "\n".
const char* HelpTitle();
const char* HelpText();

}  // namespace nb::ui
