#pragma once
#include "core/session.h"

namespace nb {

/// The click of Command9 ("1024x768 保存"): renders everything anew at twice the scale and
/// saves it.
void Command9Click(Session& s);

}  // namespace nb
