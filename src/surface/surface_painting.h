#pragma once
#include "core/paint_settings.h"
#include "core/session.h"
#include "surface/paint_strokes.h"

namespace nb {

/// The surface settings as the surface boxes, the density and brightness boxes and the
/// surface-type list show them, with the factors the work state keeps.
SurfaceSettings ReadSurfaceSettings(const ControlPanel& p, const WorkState& st);

/// The stroke run of a painting command on the session's grids and pad: strokes 0..n over a
/// pad of width scale.painted, drawn as on one of width scale.drawn (n the count of a 4:3
/// painting, grown by StrokesAtShape for a taller Aspect), the stroke progress slider
/// following; keeps the random width and the last stroke's green in the work state.
void PaintSessionStrokes(Session& s, const SurfaceSettings& surface, StrokeRules rules,
                         StrokeScale scale, int n);

/// The click of Command3 ("面描"): base fill, lines again, 100,001 strokes.
Outcome Command3Click(Session& s);

}  // namespace nb
