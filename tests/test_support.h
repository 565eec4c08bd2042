#pragma once
// Helpers for tests: pictures made in code and a session at the start-up state.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/choose_picture.h"
#include "core/headless_services.h"
#include "core/session.h"
#include "core/startup.h"

namespace nb::test {

/// A picture of w x h whose every pixel is color(x, y) (a colour value).
inline Picture MakePicture(int w, int h, const std::function<uint32_t(int, int)>& color) {
  Picture p;
  p.width = w;
  p.height = h;
  p.colors.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.colors[static_cast<size_t>(y) * w + x] = color(x, y);
  return p;
}

inline Picture Uniform(int w, int h, int r, int g, int b) {
  const uint32_t c =
      static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
  return MakePicture(w, h, [c](int, int) { return c; });
}

/// A session after start-up whose picture reader serves the pictures registered by name.
struct Fixture {
  HeadlessServices services{42};
  std::unique_ptr<Session> session;
  std::map<std::string, Picture> files;

  Fixture() {
    services.loader = [this](const std::string& path, int) {
      const auto slash = path.rfind('/');
      const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
      auto it = files.find(name);
      if (it == files.end()) return LoadResult{false, {}, "ファイルがありません", {}, {}, {}};
      return LoadResult{true, it->second, {}, {}, {}, {}};
    };
    session = std::make_unique<Session>(services);
    StartUp(*session);
  }
  Session& s() { return *session; }

  /// Registers the picture under name and chooses it as a click in the file list would.
  bool Choose(const std::string& name, Picture p) {
    files[name] = std::move(p);
    return ChoosePicture(*session, "pictures", name);
  }
};

/// A chosen photo.jpg of w x h marked as sampled, as if the line drawing had read it; tests
/// then set the grids and the pad by hand.
struct Sampled : Fixture {
  explicit Sampled(int w = 4, int h = 3) {
    Choose("photo.jpg", Uniform(w, h, 0, 0, 0));
    s().st.SourceLoaded = true;
  }
};

}  // namespace nb::test
