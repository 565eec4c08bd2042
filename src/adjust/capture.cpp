// Placeholder until this command is built; it only reports that.
#include "adjust/capture.h"

namespace nb {
void CaptureArea(Session&, int, double) {}
void ReplotArea(Session&, int, double) {}
}  // namespace nb
