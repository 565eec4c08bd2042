#pragma once
#include <cstdint>

#include "core/session.h"
#include "core/shape.h"

namespace nb {

/// The painted width a request gives: limited to kMinRenderWidth..kMaxRenderWidth.
int RenderWidthOf(int requested);

/// Strokes 0..n of a full-size render of painted width w: n = 100000 x (w / 512)^2, rounded
/// half to even (400,000 at 1024).
int StrokesFor(int width);

/// The most memory a render of painted width w at `aspect` adds to a session: its grids, its
/// pad and the colours of its strokes (about 0.5 GB at 4096 and 4:3).
uint64_t RenderMemory(int width, double aspect = kLandscapeAspect);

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
Outcome Command9Click(Session& s);

}  // namespace nb
