// nubaros: with `paint` the headless batch mode, else the window.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/program_usage.h"
#include "batch/batch.h"
#include "batch/options.h"
#include "settings/like.h"

namespace {

namespace fs = std::filesystem;

// Beside this program in a build, in libexec/nubaros when installed. Found from this program's
// own file, never from PATH or the environment.
fs::path WindowProgram() {
  std::error_code ec;
  const fs::path here = fs::read_symlink("/proc/self/exe", ec).parent_path();
  fs::path beside = here / "nubaros-window";
  if (fs::exists(beside, ec)) return beside;
  return here.parent_path() / "libexec" / "nubaros" / "nubaros-window";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "paint") == 0) return nb::RunBatch(argc, argv);
  // Answered here, so that they work with no display and never start Qt.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(nb::kProgramUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("nubaros %s\n", nb::settings::Version());
    return 0;
  }
  // The window lives in a program of its own so that painting without one never loads Qt.
  const fs::path window = WindowProgram();
  ::execv(window.c_str(), argv);
  std::fprintf(stderr, "nubaros: cannot start the window %s: %s\n", window.c_str(),
               std::strerror(errno));
  return 1;
}
