/*
 * Gives a save the pad's pixels, turned back when the photo was turned, else copied as they are.
 */
#include "output/upright.h"

#include <algorithm>

#include "core/turn.h"

namespace nb {

Picture SavedPicture(const Session& s) {
  const Surface& pad = s.Picture4;
  if (s.pictureTurned) return TurnCounterClockwise(pad.Image(), pad.Width(), pad.Height());
  Picture p;
  p.width = pad.Width();
  p.height = pad.Height();
  // Widened first so that width times height cannot overflow int.
  const size_t n = static_cast<size_t>(p.width) * p.height;
  p.colors.assign(pad.Image(), pad.Image() + n);
  return p;
}

}  // namespace nb
