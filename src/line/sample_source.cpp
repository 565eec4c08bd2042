// Placeholder until this command is built; it only reports that.
#include "line/sample_source.h"

namespace nb {
void SampleSource(Session&, int, bool, double) {}
void ComputeAverages(Session&) {}
void SampleForLineDrawing(Session&) {}
}  // namespace nb
