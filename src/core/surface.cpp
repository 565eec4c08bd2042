#include "core/surface.h"

#include <algorithm>
#include <utility>

namespace nb {

namespace {
constexpr int kMaxPixels = 1 << 16;
}

int Surface::PixelsOf(double units) {
  if (!(units > 1)) return 1;  // at least one pixel, also for NaN
  const double c = std::ceil(units);
  return c > kMaxPixels ? kMaxPixels : static_cast<int>(c);
}

Surface::Surface(double width, double height, uint32_t backColor, uint32_t foreColor)
    : backColor_(backColor), foreColor_(foreColor) {
  widthUnits_ = width;
  heightUnits_ = height;
  width_ = PixelsOf(width);
  height_ = PixelsOf(height);
}

void Surface::HoldRows(Pixels& buf, int rows) const {
  const size_t cells = static_cast<size_t>(width_) * rows;
  if (buf.size() >= cells) return;
  // Room for the whole picture at once: rows drawn one by one must not move the buffer each time.
  buf.reserve(static_cast<size_t>(width_) * height_);
  buf.resize(cells, backColor_);
}

void Surface::HoldRows(SharedPixels& shared, int rows) const {
  if (shared->size() >= static_cast<size_t>(width_) * rows) return;
  HoldRows(Own(shared), rows);
}

void Surface::Reshape(SharedPixels& shared, int oldW, int oldH) {
  if (shared->empty()) return;
  const Pixels& buf = *shared;
  const int w = std::min(oldW, width_);
  const int h = std::min({oldH, height_, static_cast<int>(buf.size() / oldW)});
  Pixels next;
  HoldRows(next, h);
  for (int y = 0; y < h; ++y) {
    std::copy_n(buf.begin() + static_cast<size_t>(y) * oldW, w,
                next.begin() + static_cast<size_t>(y) * width_);
  }
  shared = std::make_shared<Pixels>(std::move(next));
}

void Surface::Resize(double width, double height) {
  widthUnits_ = width;
  heightUnits_ = height;
  const int oldW = width_, oldH = height_;
  width_ = PixelsOf(width);
  height_ = PixelsOf(height);
  if (oldW == width_ && oldH == height_) return;
  Reshape(image_, oldW, oldH);
  Reshape(screen_, oldW, oldH);
  Bump();
}

void Surface::SetAutoRedraw(bool on) {
  if (autoRedraw_ && !on) {
    // The screen now shows the persistent image, as a repaint would.
    screen_ = image_;
  } else if (on) {
    // While persistence is on the screen is never shown or read: give its memory back.
    screen_ = std::make_shared<Pixels>();
  }
  autoRedraw_ = on;
  Bump();
}

void Surface::ShowPicture(Picture picture) {
  widthUnits_ = picture.width;
  heightUnits_ = picture.height;
  width_ = std::max(1, picture.width);
  height_ = std::max(1, picture.height);
  image_ = std::make_shared<Pixels>(std::move(picture.colors));
  if (image_->size() != static_cast<size_t>(width_) * height_) {
    image_->resize(static_cast<size_t>(width_) * height_, backColor_);
  }
  Empty(screen_);
  Bump();
}

void Surface::Cls() {
  // No row held is all background; the memory stays for the next drawing.
  Empty(autoRedraw_ ? image_ : screen_);
  if (!autoRedraw_) label_.clear();
  Bump();
}

void Surface::Print(double x, double y, std::string text) {
  label_ = std::move(text);
  labelX_ = x;
  labelY_ = y;
  Bump();
}

Surface::Kept Surface::Keep() const {
  return {widthUnits_, heightUnits_, width_,  height_, autoRedraw_, image_,
          screen_,     label_,       labelX_, labelY_, left,        top};
}

void Surface::Bring(Kept kept) {
  widthUnits_ = kept.widthUnits;
  heightUnits_ = kept.heightUnits;
  width_ = kept.width;
  height_ = kept.height;
  autoRedraw_ = kept.autoRedraw;
  // Writable again: Own copies a buffer first while another kept state shares it.
  image_ = std::const_pointer_cast<Pixels>(std::move(kept.image));
  screen_ = std::const_pointer_cast<Pixels>(std::move(kept.screen));
  label_ = std::move(kept.label);
  labelX_ = kept.labelX;
  labelY_ = kept.labelY;
  left = kept.left;
  top = kept.top;
  Bump();
}

const uint32_t* Surface::Displayed() const {
  SharedPixels& shared = autoRedraw_ ? image_ : screen_;
  HoldRows(shared, height_);
  return shared->data();
}

const uint32_t* Surface::Image() const {
  HoldRows(image_, height_);
  return image_->data();
}

}  // namespace nb
