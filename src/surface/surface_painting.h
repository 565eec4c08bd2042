#pragma once
#include "core/session.h"

namespace nb {

/// The click of Command3 ("面描"): base fill, lines again, 100,001 strokes.
void Command3Click(Session& s);

}  // namespace nb
