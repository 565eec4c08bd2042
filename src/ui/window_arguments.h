#pragma once
// The window's command line, checked before Qt starts: a photo at most, and Qt's own options.
#include <string>
#include <vector>

namespace nb::ui {

/// An option the window leaves to Qt, with one dash or two.
struct QtOption {
  const char* name;  // without dashes: "platform"
  bool takesValue;   // the next argument, or after "=" where Qt allows that
};

/// Qt's options that the window accepts (those of the X11 platform included).
const std::vector<QtOption>& QtOptions();

/// Why the arguments after the program's name are not a window's: an option that is neither
/// ours nor Qt's, a Qt option missing its value, or more than one photo. Empty when they are.
std::string WindowArgumentProblem(const std::vector<std::string>& args);

}  // namespace nb::ui
