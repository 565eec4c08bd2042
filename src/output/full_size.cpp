// Placeholder until this command is built; it only reports that.
#include "output/full_size.h"

namespace nb {
void Command9Click(Session& s) { s.Message("未実装"); }
}  // namespace nb
