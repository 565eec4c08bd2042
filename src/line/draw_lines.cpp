// Placeholder until this command is built; it only reports that.
#include "line/draw_lines.h"

namespace nb {
void DrawLines(Session&, int, double, double, double, bool, double) {}
}  // namespace nb
