// Placeholder until this command is built; it only reports that.
#include "line/line_mask.h"

namespace nb {
void BuildLevelMap(Session&, int, const std::string&, double, double, double, double) {}
void MarkLevelChanges(Session&, int, double) {}
void MarkContours(Session&, int, double, double) {}
double CountContourHits(Session&, int, double, double) { return 0; }
}  // namespace nb
