// Placeholder until this command is built; it only reports that.
#include "auto/auto_painting.h"

namespace nb {
void Command4Click(Session& s) { s.Message("未実装"); }
}  // namespace nb
