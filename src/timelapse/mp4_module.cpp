#include "timelapse/mp4_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace nb::timelapse {

namespace {

namespace fs = std::filesystem;
using Open = decltype(&NB_MP4_OPEN);

// Where the module may be, from the program's own file only (no environment variable may
// point it elsewhere): beside it, then lib/.../nubaros of the folders above it, as installed
// (bin/nubaros, libexec/nubaros/nubaros-window).
std::vector<fs::path> Candidates() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::vector<fs::path> places{exe.parent_path() / kMp4Module};
  fs::path up = exe.parent_path();
  for (int level = 0; level < 3 && up.has_parent_path() && up != up.root_path(); ++level) {
    up = up.parent_path();
    places.push_back(up / NB_MODULE_SUBDIR / kMp4Module);
  }
  return places;
}

struct Loaded {
  Open open = nullptr;
  std::string why;
};

Loaded Load() {
  std::string why = std::string("MP4: ") + kMp4Module + " is not installed";
  for (const fs::path& place : Candidates()) {
    std::error_code error;
    if (!fs::is_regular_file(place, error)) continue;
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept for the process
    if (!module) {
      const char* reason = dlerror();
      return {nullptr, std::string("MP4: ") + (reason ? reason : place.string())};
    }
    if (auto open = reinterpret_cast<Open>(dlsym(module, "NbOpenMp4Encoder"))) return {open, ""};
    return {nullptr, "MP4: " + place.string() + " is not nubaros's MP4 writer"};
  }
  return {nullptr, why};
}

}  // namespace

Result<std::unique_ptr<Encoder>> OpenMp4Encoder(int width, int height, int fps) {
  static const Loaded loaded = Load();  // once, whichever photo's thread asks first
  if (!loaded.open) return Status::Fail(loaded.why);
  std::string why;
  std::unique_ptr<Encoder> encoder(loaded.open(width, height, fps, &why));
  if (!encoder) return Status::Fail(why.empty() ? "MP4: cannot open the writer" : why);
  return encoder;
}

}  // namespace nb::timelapse
