#pragma once
#include "core/numeric.h"

namespace nb {

/// The cells a pass covers: columns 0..lastX and rows 0..lastY of the grids.
struct Area {
  int lastX = -1;
  int lastY = -1;
  bool operator==(const Area&) const = default;
};

/// The work area of scale m: columns 0..m and rows 0..floor(aspect x m). m = kPadLastColumn
/// on the sketch pad, 1023 at full size.
inline Area AreaOf(double aspect, int m) { return {m, LastOf(aspect * m)}; }

}  // namespace nb
