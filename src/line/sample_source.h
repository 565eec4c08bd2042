#pragma once
#include <cstdint>

#include "core/area.h"
#include "core/row_progress.h"
#include "core/shape.h"
#include "core/surface.h"
#include "core/work_state.h"

namespace nb {

/// Each sampled cell enters the sums divided by kSumScale; the averages divide a sum by it
/// again and by the aspect, as a mean over the kPadPaintedWidth x aspect x kPadPaintedWidth
/// cells the pad paints.
inline constexpr double kSumScale = kPadPaintedWidth;

/// Running sums of the sampled channels (each cell / kSumScale) and the brightness from them.
struct SampleSums {
  double r = 0, g = 0, b = 0, gray = 0;
};

/// Reads `photo` (imageWidth x imageHeight as the work state records it) into the source
/// grids over columns 0..n and rows 0..floor(aspect x n), sampling at (stepX x, stepY y) in
/// single precision, stepX = imageWidth / span and stepY = imageHeight / (aspect x span) (span
/// n unless given); points outside the photo are black. With `sums`, adds each cell / kSumScale to
/// them, keeps their brightness current and plots the grey on `preview` (both or neither).
void SampleSource(const Surface& photo, double imageWidth, double imageHeight, double aspect, int n,
                  SourceGrids out, SampleSums* sums, Surface* preview, const RowProgress& progress,
                  double span = 0);

/// Keeps a sampling's sums in the work state.
void RecordSums(WorkState& st, const SampleSums& sums);

}  // namespace nb
