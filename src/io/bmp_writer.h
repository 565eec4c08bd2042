#pragma once
// BMP files, the window's format: 24-bit, bottom row first.
#include "io/picture_writer.h"

namespace nb {

class BmpWriter final : public PictureWriter {
 public:
  /// ".BMP", as the window names its saves.
  const std::string& Extension() const override;
  /// A 54-byte header, then the rows bottom-up, each padded with zero bytes to a multiple of
  /// four. Refuses an empty picture and one too large for the format (4 GB), before reading
  /// any pixel.
  Status Write(int fd, const PixelRows& picture) const override;
};

/// The one BmpWriter, for saves whose caller chose no other format.
const BmpWriter& BmpFormat();

}  // namespace nb
