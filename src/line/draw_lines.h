#pragma once
#include "core/session.h"

namespace nb {

/// Line colours over the work area (columns 0..m, rows 0..floor(Aspect x m)) into LineR,
/// LineG, LineB: floor(factor x source) per channel, limited to 0..255. When plot is set, line
/// pixels whose three colours are all below 250 are plotted in them on the pad.
/// progressWidth > 0 moves HScroll2 after each row with that divisor.
void DrawLines(Session& s, int m, double factorR, double factorG, double factorB, bool plot,
               double progressWidth = 0);

}  // namespace nb
