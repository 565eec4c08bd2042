#pragma once
// The shape a photo is painted at: squeezed into 4:3 (the window's own rule) or its own, and
// what grows with a taller shape: the grids, the strokes, the contour count.
#include <string>

#include "core/render_widths.h"

namespace nb {

/// Height / width of a 4:3 landscape: the tallest shape the squeezed choice paints.
inline constexpr double kLandscapeAspect = 0.75;
/// The tallest photo painted at its own shape (height / width).
inline constexpr double kMaxPhotoAspect = 4;
/// The most rows a painting may have: a WebP frame's limit.
inline constexpr int kMaxPaintedRows = 16383;
/// The painted width of a full-size render unless another is asked for, and the widths a
/// render takes.
inline constexpr int kFullSizeWidth = 1024;
inline constexpr int kMinRenderWidth = NB_MIN_RENDER_WIDTH;
inline constexpr int kMaxRenderWidth = NB_MAX_RENDER_WIDTH;
/// The sketch pad as the commands at pad size paint it: they paint kPadPaintedWidth columns
/// (0..kPadLastColumn) on a pad kPadWidth pixels wide and Aspect x kPadHeightFactor tall; their
/// passes over rows count their progress against kPadWidth.
inline constexpr int kPadPaintedWidth = 512;
inline constexpr int kPadLastColumn = kPadPaintedWidth - 1;
inline constexpr int kPadWidth = kPadPaintedWidth + 4;
inline constexpr int kPadHeightFactor = 510;
/// The strokes of a painting kPadPaintedWidth wide at 4:3; wider ones paint more.
inline constexpr int kPadStrokes = 100000;
/// Columns and rows of the pad the viewport shows.
inline constexpr int kVisiblePadColumns = 513;
inline constexpr int kVisiblePadRows = 385;

inline constexpr char kTooSlender[] = "写真が細長すぎます";

/// Aspect of a width x height photo: its own height / width with `photoShape`, else at most
/// kLandscapeAspect.
double AspectOf(double width, double height, bool photoShape);

/// True when the squeezed choice changes the photo's shape (it is taller than 4:3).
bool Squeezed(double width, double height);

struct GridSize {
  int width, height;
};
/// The work grids strokes of width w need at `aspect`: 1051 x 791 at 1024 and 4:3. Strokes
/// reach `reach` cells past their area (16: twice the largest size), the sampling four columns
/// past it and the level test one row and column past the sampling.
GridSize GridSizeFor(int width, double aspect, int reach = 16);
/// The grids the pad's strokes need at `aspect`.
inline GridSize PadGridSize(double aspect) { return GridSizeFor(kPadPaintedWidth, aspect); }

/// The last stroke number at `aspect` of a painting whose 4:3 count is n0: n0 up to
/// kLandscapeAspect, then RoundHalfEven(n0 x aspect / 0.75), so that taller paintings keep the
/// density of a 4:3 one.
int StrokesAtShape(int n0, double aspect);

/// A contour count measured at `aspect` brought to what it would be over a 4:3 area, for the
/// automatic mode's density.
double ContourCountAtShape(double count, double aspect);

/// "W x H" of a picture's size, for messages.
std::string SizeText(double width, double height);

}  // namespace nb
