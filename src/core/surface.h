#pragma once
// A picture box: a pixel picture with a persistent image and a screen. With persistence
// (AutoRedraw) on, drawing goes into the persistent image and that is what shows; with it off,
// drawing goes to the screen only.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/pixels.h"

namespace nb {

/// A decoded picture in colour values (red + 256 x green + 65536 x blue), row by row.
struct Picture {
  int width = 0;
  int height = 0;
  Pixels colors;
};

class Surface {
 public:
  Surface(double width, double height, uint32_t backColor, uint32_t foreColor);

  /// Size in the container's pixels; a fractional size covers the pixel it reaches into.
  void Resize(double width, double height);
  double WidthUnits() const { return widthUnits_; }
  double HeightUnits() const { return heightUnits_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  bool AutoRedraw() const { return autoRedraw_; }
  void SetAutoRedraw(bool on);

  /// Shows a picture: the surface takes its size and its pixels become the persistent image.
  void ShowPicture(Picture picture);

  /// Colour value of the pixel that contains (x, y), -1 outside the picture.
  int64_t Point(double x, double y) const {
    if (!(x >= 0 && y >= 0 && x < width_ && y < height_)) return -1;
    return PointAt(static_cast<int>(x), static_cast<int>(y));
  }
  /// Point for whole coordinates.
  int64_t PointAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    const Pixels& buf = *(autoRedraw_ ? image_ : screen_);
    const size_t i = static_cast<size_t>(y) * width_ + x;
    return i < buf.size() ? buf[i] : backColor_;
  }

  /// Sets the pixel that contains (x, y); nothing outside the picture.
  void PSet(double x, double y, uint32_t color) {
    if (!(x >= 0 && y >= 0 && x < width_ && y < height_)) return;
    PSetAt(static_cast<int>(x), static_cast<int>(y), color);
  }
  void PSetAt(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    SharedPixels& shared = autoRedraw_ ? image_ : screen_;
    const size_t i = static_cast<size_t>(y) * width_ + x;
    if (i >= shared->size()) HoldRows(shared, y + 1);
    Own(shared)[i] = color;
    Bump();
  }
  void PSetFore(double x, double y) { PSet(x, y, foreColor_); }

  /// Row y of the buffer drawing goes to now (width() colour values), for loops that plot
  /// along a row; nullptr outside the picture. Counts as a change of the surface.
  uint32_t* RowTarget(int y) {
    if (y < 0 || y >= height_) return nullptr;
    Bump();
    SharedPixels& shared = autoRedraw_ ? image_ : screen_;
    HoldRows(shared, y + 1);
    return Own(shared).data() + static_cast<size_t>(y) * width_;
  }

  /// The buffer drawing goes to now, rows 0..lastRow (or the last row) held at once: for a
  /// pass that plots rows on several threads, each writing its own. Null when no row is.
  uint32_t* RowsTarget(int lastRow) {
    return lastRow < 0 || height_ == 0
               ? nullptr
               : RowTarget(std::min(lastRow, height_ - 1)) -
                     static_cast<size_t>(std::min(lastRow, height_ - 1)) * width_;
  }

  /// The buffer drawing goes to now (width() x height() colour values), for loops that plot
  /// many pixels with their own bounds checks; counts as a change of the surface.
  uint32_t* DrawTarget() {
    Bump();
    SharedPixels& shared = autoRedraw_ ? image_ : screen_;
    HoldRows(shared, height_);
    return Own(shared).data();
  }

  /// Fills with the background colour the persistent image when persistence is on, else the
  /// screen.
  void Cls();

  /// Writes a text at (x, y); it stays on the screen until the screen is next cleared.
  void Print(double x, double y, std::string text);
  const std::string& LabelText() const { return label_; }
  double LabelX() const { return labelX_; }
  double LabelY() const { return labelY_; }

  /// What shows on screen now (the persistent image while persistence is on).
  const uint32_t* Displayed() const;
  /// The persistent image, for saving; width() x height() colour values.
  const uint32_t* Image() const;

  uint32_t BackColor() const { return backColor_; }
  uint32_t ForeColor() const { return foreColor_; }
  /// Rises with every change; lets a window repaint only when something was drawn.
  uint64_t Version() const { return version_.load(std::memory_order_relaxed); }
  /// Counts as a change, from any thread: a pass that plots rows through RowsTarget says so
  /// after each row, so that a window repainting between rows shows them.
  void Changed() { version_.fetch_add(1, std::memory_order_relaxed); }

  // Offset inside the container, moved by the scroll bars.
  int left = 0;
  int top = 0;

  /// Everything the surface shows and holds but its colours, to be brought back whole.
  struct Kept {
    double widthUnits, heightUnits;
    int width, height;
    bool autoRedraw;
    // Shared with the surface until either changes: keeping a print-size pad copies nothing.
    std::shared_ptr<const Pixels> image, screen;
    std::string label;
    double labelX, labelY;
    int left, top;
    size_t Bytes() const { return (image->capacity() + screen->capacity()) * sizeof(uint32_t); }
  };
  Kept Keep() const;
  /// As it was when kept; counts as a change.
  void Bring(Kept kept);
  /// The pixels a size in units comes to: at least one, a fraction a whole pixel.
  static int PixelsOf(double units);

 private:
  using SharedPixels = std::shared_ptr<Pixels>;
  // The buffer to change: copied first while a kept state (or the other buffer) shares it.
  // Only the thread that owns the surface keeps or brings states, so the count is exact here.
  static Pixels& Own(SharedPixels& shared) {
    if (shared.use_count() > 1) shared = std::make_shared<Pixels>(*shared);
    return *shared;
  }
  // Emptied (all background): a shared buffer is left to its other holders, not copied.
  static void Empty(SharedPixels& shared) {
    if (shared.use_count() > 1) {
      shared = std::make_shared<Pixels>();
    } else {
      shared->clear();
    }
  }
  // A buffer holds the picture's first rows; the rows past its end are the background. Memory
  // is spent on rows only once something is drawn there.
  void HoldRows(Pixels& buf, int rows) const;
  void HoldRows(SharedPixels& shared, int rows) const;
  void Reshape(SharedPixels& shared, int oldW, int oldH);
  // One thread's change: no locked add for each pixel plotted.
  void Bump() {
    version_.store(version_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }

  double widthUnits_ = 0, heightUnits_ = 0;
  int width_ = 0, height_ = 0;
  uint32_t backColor_, foreColor_;
  bool autoRedraw_ = false;
  // Held row by row as drawn (see HoldRows), so a large idle surface costs nothing; reading
  // the whole picture completes it.
  mutable SharedPixels image_ = std::make_shared<Pixels>();
  mutable SharedPixels screen_ = std::make_shared<Pixels>();
  std::string label_;
  double labelX_ = 0, labelY_ = 0;
  std::atomic<uint64_t> version_{0};
};

}  // namespace nb
