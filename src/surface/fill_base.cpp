// Placeholder until this command is built; it only reports that.
#include "surface/fill_base.h"

namespace nb {
double BaseValue(bool, double, double, double) { return 0; }
void FillBase(Session&, int, double) {}
}  // namespace nb
