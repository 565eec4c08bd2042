#pragma once
#include "core/session.h"

namespace nb {

/// The click of Command2 ("線描"): samples when needed, shows the averages, builds the line
/// mask and draws the lines.
void Command2Click(Session& s);

}  // namespace nb
