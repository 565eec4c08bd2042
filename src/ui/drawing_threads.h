#pragma once
// The threads Qt needs besides the window's own. The X11 platform reads events on a thread of
// its own, and the raster engine hands large fills to the global thread pool and waits for them;
// a thread the system refuses there is never noticed, and the window would hang.

namespace nb::ui {

/// Starts `threads` threads in Qt's global pool for good and lets it start no others, so that no
/// fill waits for a thread that was never made. False when they did not all start.
bool KeepDrawingThreads(int threads);

}  // namespace nb::ui
