#pragma once
// PNG files written with libpng: 8-bit RGB, marked sRGB, with text entries.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/status.h"
#include "io/picture_writer.h"

namespace nb::io {

/// Text entries (key, UTF-8 value), in order.
using PngText = std::vector<std::pair<std::string, std::string>>;

/// Encodes width x height colour values (top row first) as an 8-bit RGB PNG with an sRGB chunk
/// (the colours are sRGB) and the text entries as international text. Fails with a reason.
Result<std::vector<uint8_t>> EncodePng(const uint32_t* colors, int width, int height,
                                       const PngText& text);

class PngWriter final : public PictureWriter {
 public:
  /// text is asked for at each save, so the entries can describe the session as it is saved.
  explicit PngWriter(std::function<PngText()> text = {});
  /// ".png".
  const std::string& Extension() const override;
  Status Write(int fd, const PixelRows& picture) const override;

 private:
  std::function<PngText()> text_;
};

}  // namespace nb::io
