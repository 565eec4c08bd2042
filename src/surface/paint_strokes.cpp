// Placeholder until this command is built; it only reports that.
#include "surface/paint_strokes.h"

namespace nb {
void PaintStrokes(Session&, int, int, StrokeRules) {}
}  // namespace nb
