#pragma once
// Widgets that show the engine's surfaces: the sketch pad Picture4 and the preview Image1.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>

namespace nb {
class Session;
class Surface;
}  // namespace nb

namespace nb::ui {

/// A surface's pixels (colour values) as an image.
QImage ToImage(const uint32_t* colors, int width, int height);

/// The sketch pad: what the pad displays at its place in the container, and the label that
/// start-up prints while the pad's persistence is off.
///
/// Two views of the user's own, which change nothing of the work: while the mouse button is
/// held on the pad, or Space while the pad has the keyboard focus, the photo shows instead,
/// stretched to the pad's size as the sampling sees it; a double-click switches between the
/// pad at 1:1 and the pad scaled down to fit its container.
class PadWidget : public QWidget {
 public:
  PadWidget(const Surface& pad, const Surface& photo, QWidget* parent);
  /// Follows the pad's place and size; repaints when it was drawn on, at once when now is set.
  void Sync(bool now);
  bool FitView() const { return fit_; }
  void SetFitView(bool fit);
  bool ShowsPhoto() const { return holding_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Hold(bool on);
  const QImage& PhotoAtPadSize();

  const Surface& pad_;
  const Surface& photo_;
  QImage image_;
  uint64_t shownVersion_ = ~uint64_t{0};
  QImage photoImage_;
  uint64_t photoVersion_ = ~uint64_t{0};
  bool holding_ = false;
  bool fit_ = false;
};

/// The preview: the chosen picture stretched over the whole frame, whatever its shape.
class PreviewWidget : public QWidget {
 public:
  PreviewWidget(const Session& session, QWidget* parent);
  /// Takes up a newly chosen picture.
  void Sync();

 protected:
  void paintEvent(QPaintEvent* event) override;
  /// The tip is shown inside the window, whose right edge a long line would cross.
  bool event(QEvent* event) override;

 private:
  const Session& session_;
  QPixmap scaled_;
  uint64_t shownVersion_ = ~uint64_t{0};
};

}  // namespace nb::ui
