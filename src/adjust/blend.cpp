// Placeholder until this command is built; it only reports that.
#include "adjust/blend.h"

namespace nb {
void BlendArea(Session&, double, int, double) {}
void Command5Click(Session& s) { s.Message("未実装"); }
}  // namespace nb
