#include "core/paint_settings.h"

#include "core/control_panel.h"

namespace nb {

LineType LineTypeOf(std::string_view caption) {
  const auto& types = LineTypes();
  const LineType order[] = {LineType::kGray, LineType::kRed, LineType::kGreen, LineType::kBlue};
  for (size_t i = 0; i < types.size(); ++i) {
    if (caption == types[i]) return order[i];
  }
  return LineType::kNone;
}

SurfaceType SurfaceTypeOf(std::string_view caption) {
  const auto& types = SurfaceTypes();
  const SurfaceType order[] = {SurfaceType::kAdditive, SurfaceType::kMultiplicative,
                               SurfaceType::kRandom};
  for (size_t i = 0; i < types.size(); ++i) {
    if (caption == types[i]) return order[i];
  }
  return SurfaceType::kNone;
}

}  // namespace nb
