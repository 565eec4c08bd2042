#pragma once
// The file formats of saved paintings. A save makes its pixels once and hands them to the
// writer its caller chose; the writer only encodes them.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/status.h"

namespace nb {

/// Colour values (red + 256 green + 65536 blue), top row first, width x height of them.
struct PixelRows {
  const uint32_t* colors = nullptr;
  int width = 0;
  int height = 0;
};

class PictureWriter {
 public:
  virtual ~PictureWriter() = default;
  /// The end of the saved names, with its dot: ".BMP", ".png".
  virtual const std::string& Extension() const = 0;
  /// Writes the whole file of the picture to fd, an empty new file. Fails with a reason;
  /// whatever was written then is the caller's to drop.
  virtual Status Write(int fd, const PixelRows& picture) const = 0;
};

/// Writes the picture as a new file at path in the writer's format (path keeps its own
/// extension). Never replaces a file; a failure leaves nothing behind.
Status WritePictureFile(const std::filesystem::path& path, const PictureWriter& writer,
                        const PixelRows& picture);

}  // namespace nb
