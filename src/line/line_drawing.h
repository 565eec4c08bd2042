#pragma once
#include "core/paint_settings.h"
#include "core/session.h"

namespace nb {

/// The line settings as the boxes and the line-type list show them.
LineSettings ReadLineSettings(const ControlPanel& p);

/// AvgR, AvgG, AvgB, AvgGray from the sums, divided by 512 x 512 x Aspect, into their boxes.
void ComputeAverages(Session& s);

/// The sampling of the line drawing: sums and the pad-scale grids zeroed, the photo sampled
/// over 516 columns with the grey preview, then SourceLoaded = 1, FullSizeSaved = 0 and the
/// saturation back to 0.
void SampleForLineDrawing(Session& s);

/// Whether a line drawing now samples the photo; otherwise it reads the source grids as they
/// are and leaves them.
inline bool LineDrawingSamples(const WorkState& st) { return st.SourceLoaded == 0; }

/// The click of Command2 ("線描"): samples when needed, shows the averages, builds the line
/// mask and draws the lines.
Outcome Command2Click(Session& s);

}  // namespace nb
