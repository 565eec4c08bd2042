#pragma once
#include <cstdint>

#include "core/numeric.h"
#include "core/paint_settings.h"
#include "core/progress.h"
#include "core/random.h"
#include "core/surface.h"
#include "core/work_state.h"
#include "core/worker_pool.h"

namespace nb {

/// Which rules decide a stroke's colour: those of the surface type, or the automatic mode's
/// (always re-tinted multiplicatively above 0.2, transformed only by the multiplicative type).
enum class StrokeRules { SurfaceType, Auto };

/// Where strokes go: they stop at line pixels (mask 1), leave each painted value + step in
/// the paint grid and plot its colour on the pad (plots off the pad are dropped).
struct StrokeCanvas {
  const WorkGrid<uint8_t>& lines;
  PaintGrid& paint;
  Surface& pad;
};

/// Strokes drawn as on a pad `drawn` columns wide and painted on one `painted` columns wide,
/// s = painted / drawn (at least 1): the drawn centre (x, y) is painted at
/// (floor(s x + s / 2), floor(s y + s / 2)), a stroke of size L at RoundHalfEven(L s), and its
/// row j gets the step floor(j / s), so that it ends as bright as the drawn one. One width
/// paints as drawn.
struct StrokeScale {
  StrokeScale(int drawnWidth, int paintedWidth) : drawn(drawnWidth), painted(paintedWidth) {}
  /// Painted as drawn on a pad of width w.
  StrokeScale(int w) : drawn(w), painted(w) {}  // NOLINT: a width is the common case
  int drawn, painted;

  bool Same() const { return drawn == painted; }
  int Centre(int drawnAt) const {
    return Same() ? drawnAt
                  : static_cast<int>(int64_t{painted} * (2 * int64_t{drawnAt} + 1) /
                                     (2 * int64_t{drawn}));
  }
  int Size(int drawnSize) const {
    return Same()
               ? drawnSize
               : static_cast<int>(RoundHalfEven(static_cast<double>(drawnSize) * painted / drawn));
  }
  /// Cells past the painted area that strokes may reach: twice the largest size, and the
  /// centres' half cell.
  int Reach() const { return 2 * Size(8) + (Same() ? 0 : (painted + 2 * drawn - 1) / (2 * drawn)); }
};

/// Lays strokes k = 0..n on a pad of width w = scale.painted over the stroke area (columns
/// 0..w - 1, rows 0..floor(aspect x (w - 1))), coarse to fine, drawing their centres and colours
/// from `rng` as on a pad of width scale.drawn; zeroes the paint grid over the stroke area
/// first. `progress` moves to k / (n / total).
/// With `workers`, the strokes are painted in as many bands of rows as it has threads, with the
/// very result of the painter without (the reference): `progress` moves on the calling thread
/// through every mark, and whatever its watcher throws leaves here with no stroke being
/// painted. Where the watcher looks at the painting (and always without `workers`) exactly the
/// strokes up to each mark are painted when it is shown; elsewhere the bands may be several
/// thousand strokes past it.
void PaintStrokes(SourceView src, const SurfaceSettings& surface, StrokeRules rules,
                  StrokeScale scale, int n, double aspect, Random& rng, StrokeCanvas canvas,
                  Progress& progress, WorkerPool* workers = nullptr);

/// Draws one stroke of size `size` centred on (x, y) in the colour (r, g, b): wide for even k,
/// tall for odd k; each line of it runs outwards from the centre and stops at the first line
/// pixel. Row (or column) j of the stroke gets the colour + j on the pad and in the paint
/// grid. Needs x + 2 x size and y + 2 x size inside the grids.
void DrawStroke(StrokeCanvas canvas, int x, int y, int k, int size, double r, double g, double b);

}  // namespace nb
