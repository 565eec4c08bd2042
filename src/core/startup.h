#pragma once
#include "core/session.h"

namespace nb {

/// The start-up of the main window: every control to its start value and range, the progress
/// captions and the pad's label. Touches no work-state variable.
void StartUp(Session& s);

/// The pad's label printed at start-up.
inline constexpr char kPadLabel[] = "ｽ ｹ ｯ ﾁ ﾊﾟｯ ﾄﾞ";
/// The scale printed under the painting progress slider.
inline constexpr char kProgressScale[] =
    "1        2       3        4        5        6        7        8        9        10";

}  // namespace nb
