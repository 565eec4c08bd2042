#pragma once
#include "core/session.h"

namespace nb {

/// The pad's persistent image as a saved file holds it: turned back a quarter turn
/// counter-clockwise when the chosen photo was turned upright, else as it is. The one hook a
/// save calls on the pixels before writing them.
Picture SavedPicture(const Session& s);

}  // namespace nb
