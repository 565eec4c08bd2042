// Placeholder until this command is built; it only reports that.
#include "surface/surface_painting.h"

namespace nb {
void Command3Click(Session& s) { s.Message("未実装"); }
}  // namespace nb
