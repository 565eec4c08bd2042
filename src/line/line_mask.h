#pragma once
#include <string>

#include "core/session.h"

namespace nb {

// The work area is columns 0..m and rows 0..floor(Aspect x m): m = 511 on the sketch pad,
// 1023 at full size. progressWidth > 0 moves HScroll2 after each row with that divisor.

/// Classes every pixel of the work area into LevelMap (255, 160, 80, 0) by the line type and
/// the three boundaries, the last test that holds winning; plots the levels in grey. The share
/// types skip black pixels (SrcGray 0), which keep their level; any other text classes nothing
/// and plots nothing. The caller zeroes LevelMap first.
void BuildLevelMap(Session& s, int m, const std::string& lineType, double high, double mid,
                   double low, double progressWidth = 0);

/// LineMask = 1 where the level differs from the right or the lower neighbour (rows and
/// columns from 1).
void MarkLevelChanges(Session& s, int m, double progressWidth = 0);

/// LineMask = 1 where at least 4 of the 9 cells of the 3 x 3 neighbourhood differ from the
/// pixel by at least 100 - density in a channel (rows and columns from 1).
void MarkContours(Session& s, int m, double density, double progressWidth);

/// How many contour hits bring their pixel's counter to 4 or more, at the given density
/// (the automatic mode's measure of how busy the picture is): a pixel with h >= 4 hits adds
/// h - 3. Writes no mask cell.
double CountContourHits(Session& s, int m, double density, double progressWidth);

}  // namespace nb
