/*
 * Checks the window's command line against a fixed list of Qt's own options before Qt sees it. Any
 * argument that does not start with a dash is taken as a photo.
 */
#include "ui/window_arguments.h"

namespace nb::ui {

const std::vector<QtOption>& QtOptions() {
  static const std::vector<QtOption> options{
      {"platform", true},
      {"platformpluginpath", true},
      {"platformtheme", true},
      {"plugin", true},
      {"qwindowgeometry", true},
      {"qwindowtitle", true},
      {"qwindowicon", true},
      {"session", true},
      {"style", true},
      {"stylesheet", true},
      {"qmljsdebugger", true},
      {"reverse", false},
      {"widgetcount", false},
      {"testability", false},
      // Taken by the X11 platform only.
      {"display", true},
      {"geometry", true},
      {"title", true},
      {"icon", true},
      {"name", true},
      {"visual", true},
      {"nograb", false},
      {"dograb", false},
      {"sync", false},
  };
  return options;
}

std::string WindowArgumentProblem(const std::vector<std::string>& args) {
  size_t photos = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" also counts as a photo.
    if (arg.size() < 2 || arg[0] != '-') {
      if (++photos > 1) return "more than one photo: " + arg;
      continue;
    }
    // "--platform=xcb" and "-platform=xcb" both give the name platform. "--" gives an empty name,
    // which matches no option.
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    const size_t eq = name.find('=');
    const bool attached = eq != std::string::npos;
    if (attached) name.resize(eq);
    const QtOption* known = nullptr;
    for (const QtOption& o : QtOptions()) {
      if (name == o.name) known = &o;
    }
    if (!known || (attached && !known->takesValue)) return "unknown option '" + arg + "'";
    // The value is the next argument, and it is skipped: {"-style", "fusion", "a.jpg"} passes, but
    // {"-style"} alone does not.
    if (known->takesValue && !attached && ++i >= args.size()) {
      return "option '" + arg + "' needs a value";
    }
  }
  return {};
}

}  // namespace nb::ui
