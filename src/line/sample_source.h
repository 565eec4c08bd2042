#pragma once
#include "core/session.h"

namespace nb {

/// Reads the source view Picture1 into SrcR, SrcG, SrcB and SrcGray over columns 0..n and rows
/// 0..floor(Aspect x n), sampling at (StepX x, StepY y) in single precision. With sums and
/// preview it adds each cell / 512 to the sums, keeps SumGray current and plots the grey on the
/// pad. progressWidth > 0 moves HScroll2 after each row (the full-size render passes 1028).
void SampleSource(Session& s, int n, bool sumsAndPreview, double progressWidth = 0);

/// AvgR, AvgG, AvgB, AvgGray from the sums, divided by 512 x 512 x Aspect, into their boxes.
void ComputeAverages(Session& s);

/// The sampling of the line drawing: sums and the pad-scale grids zeroed, SampleSource(516),
/// then SourceLoaded = 1, FullSizeSaved = 0 and the saturation back to 0.
void SampleForLineDrawing(Session& s);

}  // namespace nb
