#pragma once
#include "core/paint_settings.h"
#include "core/session.h"

namespace nb {

/// The line settings as the boxes and the line-type list show them.
LineSettings ReadLineSettings(const ControlPanel& p);

/// AvgR, AvgG, AvgB, AvgGray from the sums, averaged (see kSumScale), into their boxes.
void ComputeAverages(Session& s);

/// The sampling of the line drawing: sums and the pad-scale grids zeroed, the photo sampled
/// over the pad's kPadWidth columns with the grey preview, then SourceLoaded set, FullSizeSaved
/// cleared and the saturation back to 0.
void SampleForLineDrawing(Session& s);

/// Whether a line drawing now samples the photo; otherwise it reads the source grids as they
/// are and leaves them.
inline bool LineDrawingSamples(const WorkState& st) { return !st.SourceLoaded; }

/// The click of Command2 ("線描"): samples when needed, shows the averages, builds the line
/// mask and draws the lines.
Outcome Command2Click(Session& s);

}  // namespace nb
