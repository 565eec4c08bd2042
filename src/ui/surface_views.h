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
class PadWidget : public QWidget {
 public:
  PadWidget(const Surface& pad, QWidget* parent);
  /// Follows the pad's place and size; repaints when it was drawn on, at once when now is set.
  void Sync(bool now);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Surface& pad_;
  QImage image_;
  uint64_t shownVersion_ = ~uint64_t{0};
};

/// The preview: the chosen picture stretched over the whole frame, whatever its shape.
class PreviewWidget : public QWidget {
 public:
  PreviewWidget(const Session& session, QWidget* parent);
  /// Takes up a newly chosen picture.
  void Sync();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Session& session_;
  QPixmap scaled_;
  uint64_t shownVersion_ = ~uint64_t{0};
};

}  // namespace nb::ui
