// Placeholder until this command is built; it only reports that.
#include "adjust/saturation.h"

namespace nb {
void SaturatePixel(int32_t&, int32_t&, int32_t&, double) {}
void AdjustSaturation(Session&, double, int, double) {}
void Command8Click(Session& s) { s.Message("未実装"); }
}  // namespace nb
