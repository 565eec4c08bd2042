#pragma once
#include <cstdint>

#include "core/session.h"
#include "core/shape.h"
#include "surface/paint_strokes.h"

namespace nb {

/// The painted width a request gives: limited to kMinRenderWidth..kMaxRenderWidth.
int RenderWidthOf(int requested);

/// Strokes 0..n of a full-size render of painted width w: with the fine brush n = 100000 x
/// (w / 512)^2, rounded half to even (400,000 at 1024); with the pad brush the pad's 100,000.
int StrokesFor(int width, Brush brush = Brush::kFine);

/// How a render of painted width w places and sizes its strokes: as drawn at w (fine), or the
/// pad's strokes enlarged to w (pad).
StrokeScale StrokeScaleOf(int width, Brush brush);

/// The work grids a render of painted width w needs at `aspect`: its strokes' reach on top.
GridSize RenderGridSize(int width, double aspect, Brush brush);

/// The most memory a render of painted width w at `aspect` adds to a session: its grids, its
/// pad and the colours of its strokes (about 0.5 GB at 4096 and 4:3 with the fine brush; the
/// pad brush's fewer colours need less).
uint64_t RenderMemory(int width, double aspect = kLandscapeAspect, Brush brush = Brush::kFine);

/// Rows of the pad of a render of painted width w at `aspect`: the height of its file.
int RenderRows(int width, double aspect);

/// The head of the names of full-size saves.
inline constexpr char kFullPrefix[] = "NB1";

/// The save of a finished render, whose image the pad holds, and its beep.
Outcome SaveRender(Session& s);

/// The click of Command9 ("1024x768 保存"): renders everything anew at the session's render
/// width (1024 as the button says unless set otherwise: the pad at width + 4 pixels, the
/// viewport sliders reaching all of it) and saves it. The grids grow for a wider render and
/// keep their contents; when the memory for them is not there it throws std::bad_alloc before
/// changing anything. A painting taller than kMaxPaintedRows is refused with kTooSlender.
/// With the pad brush (Session::brush) the render is the pad's painting enlarged: the pad's
/// strokes scaled (StrokeScaleOf) and its lines and levels found at its scale, each of their
/// cells covering its block in the render's colour at the block's centre; the base, colours,
/// blend and save are the render's own.
Outcome Command9Click(Session& s);

}  // namespace nb
