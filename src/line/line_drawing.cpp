// Placeholder until this command is built; it only reports that.
#include "line/line_drawing.h"

namespace nb {
void Command2Click(Session& s) { s.Message("未実装"); }
}  // namespace nb
