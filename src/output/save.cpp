// Placeholder until this command is built; it only reports that.
#include "output/save.h"

namespace nb {
std::string SaveName(const std::string&, const std::string&, double) { return {}; }
bool SavePadImage(Session&, const std::string&) { return false; }
void Command6Click(Session& s) { s.Message("未実装"); }
}  // namespace nb
