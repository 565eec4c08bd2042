#pragma once
#include "core/session.h"

namespace nb {

/// The click of Command4 ("お ま か せ"): samples the picture, derives its settings, paints
/// in one run and shows the settings it used.
void Command4Click(Session& s);

}  // namespace nb
