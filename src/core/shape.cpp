/*
 * Turns a photo's width and height into the aspect it is painted at. It scales grid sizes, stroke
 * numbers and contour counts from their 4:3 values to that aspect.
 */
#include "core/shape.h"

#include "core/numeric.h"

namespace nb {

double AspectOf(double width, double height, bool photoShape) {
  const double aspect = height / width;
  return !photoShape && aspect >= kLandscapeAspect ? kLandscapeAspect : aspect;
}

bool Squeezed(double width, double height) { return height / width > kLandscapeAspect; }

GridSize GridSizeFor(int width, double aspect, int reach) {
  return {width + 11 + reach, static_cast<int>(Floor(aspect * width)) + 7 + reach};
}

int StrokesAtShape(int n0, double aspect) {
  if (aspect <= kLandscapeAspect) return n0;
  // For example, n0 = 100000 at aspect 1.5 gives 100000 x 1.5 / 0.75 = 200000 strokes.
  return static_cast<int>(RoundHalfEven(n0 * aspect / kLandscapeAspect));
}

double ContourCountAtShape(double count, double aspect) {
  return aspect > kLandscapeAspect ? count * (kLandscapeAspect / aspect) : count;
}

std::string SizeText(double width, double height) { return TextOf(width) + " x " + TextOf(height); }

}  // namespace nb
