#pragma once
// A chosen picture whose source grids and line mask are set by hand, as if the line drawing had
// sampled it, for the surface-painting tests.
#include <cstdint>
#include <functional>
#include <ostream>

#include "surface/paint_strokes.h"
#include "surface/surface_painting.h"
#include "test_support.h"

namespace nb::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline uint32_t ColorOf(Rgb c) {
  return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
         static_cast<uint32_t>(c.b) << 16;
}

/// A fixed scatter of 0..n-1 over the cells: looks like noise, never changes.
inline int Scatter(int x, int y, int salt, int n) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(salt) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h % static_cast<uint32_t>(n));
}

/// The surface settings and stroke run of a test case, as the window's controls take them.
struct StrokeSettings {
  const char* name;
  StrokeRules rules;
  const char* surfaceType;  // Combo1
  double percent[3];        // Text27..Text29
  const char* density;      // Text35
  const char* brightness;   // Text36
  int w, n;                 // painted width, last stroke number
  int pictureWidth = 640, pictureHeight = 480;
  int drawn = 0;  // strokes drawn as on a pad this wide, enlarged to w; 0: as wide as w

  StrokeScale Scale() const { return drawn ? StrokeScale(drawn, w) : StrokeScale(w); }
};

inline void PrintTo(const StrokeSettings& c, std::ostream* os) { *os << c.name; }

class Scene : public Fixture {
 public:
  /// Chooses a width x height picture (Aspect = height / width, at most 0.75) and marks it
  /// sampled.
  explicit Scene(int width = 640, int height = 480) {
    Choose("photo.bmp", Uniform(width, height, 0, 0, 0));
    s().st.SourceLoaded = true;
  }

  /// The source grids, over all their cells.
  void SetSource(const std::function<Rgb(int, int)>& color) {
    WorkState& st = s().st;
    for (int y = 0; y < st.SrcR.Height(); ++y) {
      for (int x = 0; x < st.SrcR.Width(); ++x) {
        const Rgb c = color(x, y);
        st.SrcR(x, y) = c.r;
        st.SrcG(x, y) = c.g;
        st.SrcB(x, y) = c.b;
      }
    }
  }
  void SetSource(Rgb c) {
    SetSource([c](int, int) { return c; });
  }

  /// The line mask, over all its cells.
  void SetLines(const std::function<bool(int, int)>& line) {
    WorkGrid<uint8_t>& mask = s().st.LineMask;
    for (int y = 0; y < mask.Height(); ++y) {
      for (int x = 0; x < mask.Width(); ++x) mask(x, y) = line(x, y) ? 1 : 0;
    }
  }

  /// The surface colour percentages as the command leaves them: in the boxes and as factors.
  void SetPercent(double r, double g, double b) {
    s().panel.Text27.SetText(TextOf(r));
    s().panel.Text28.SetText(TextOf(g));
    s().panel.Text29.SetText(TextOf(b));
    s().st.SurfaceFactorR = r / 100;
    s().st.SurfaceFactorG = g / 100;
    s().st.SurfaceFactorB = b / 100;
  }

  /// The controls of a test case's surface settings.
  void Set(const StrokeSettings& c) {
    s().panel.Combo1.SetText(c.surfaceType);
    s().panel.Text35.SetText(c.density);
    s().panel.Text36.SetText(c.brightness);
    SetPercent(c.percent[0], c.percent[1], c.percent[2]);
  }

  /// The surface settings as the commands read them from the panel and the work state.
  SurfaceSettings Settings() { return ReadSurfaceSettings(s().panel, s().st); }
  /// The session's line mask, paint grid and pad.
  StrokeCanvas Canvas() { return {s().st.LineMask, s().st.Paint, s().Picture4}; }

  /// A photo with black patches (strokes there draw nothing), channels past 255 as a saturation
  /// change leaves them, lines in a grid, on the diagonal and scattered; stale paint everywhere
  /// and the pad, as large as the grids, in `padColour`.
  void SetUpBusyPicture(uint32_t padColour) {
    SetSource([](int x, int y) {
      if ((x / 40 + y / 40) % 5 == 0) return Rgb{0, 0, 0};
      return Rgb{Scatter(x, y, 1, 300), (2 * x + y) % 256, Scatter(x, y, 2, 256)};
    });
    SetLines([](int x, int y) {
      return x % 61 == 0 || y % 47 == 0 || x == y || Scatter(x, y, 3, 40) == 0;
    });
    PaintGrid& paint = s().st.Paint;
    for (int y = 0; y < paint.Height(); ++y) {
      for (int x = 0; x < paint.Width(); ++x) paint.Set(x, y, {3.25, 3.25, 3.25});
    }
    WholeGridPad(padColour);
  }

  /// Sizes the pad like the grids, so that no plot is dropped, and paints it in one colour.
  void WholeGridPad(uint32_t color) {
    s().Picture4.Resize(s().st.Paint.Width(), s().st.Paint.Height());
    FillPad(color);
  }
  void FillPad(uint32_t color) {
    Surface& pad = s().Picture4;
    for (int y = 0; y < pad.Height(); ++y) {
      for (int x = 0; x < pad.Width(); ++x) pad.PSetAt(x, y, color);
    }
  }
};

}  // namespace nb::test
