#pragma once
#include "core/session.h"

namespace nb {

/// Settings the automatic mode derives from the average brightness.
struct AutoFactors {
  double surface;     // 5 - AvgGray / 51, limited to what the surface sliders show (0..10)
  double whiteLevel;  // 25500 / surface; infinite (no white) when surface is 0
  double line;        // 2.5 - AvgGray / 95, limited to what the line sliders show (0..5)
};
AutoFactors DeriveAutoFactors(double avgGray);

/// Contour density from the count of contour hits: floor(85 - 0.862 x count / 10000).
double AutoContourDensity(double contourCount);

/// The click of Command4 ("お ま か せ"): samples the picture, derives its settings, paints
/// in one run and shows the settings it used.
Outcome Command4Click(Session& s);

}  // namespace nb
