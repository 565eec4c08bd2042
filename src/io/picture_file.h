#pragma once
// Picture files: JPEG, PNG and BMP, told apart by their first bytes, decoded without Qt.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/services.h"

namespace nb {

/// Decodes a JPG, BMP or PNG file upright (honouring EXIF orientation) into sRGB colour values,
/// transparency laid onto white. A colour profile that cannot be used leaves the colours as
/// stored and adds a warning. Fails with a short reason for a missing, unreadable, truncated,
/// non-picture or too large file (more than 1 GiB decoded).
LoadResult LoadPictureFile(const std::string& path);

/// Decodes a picture held in memory, with the checks and the size limit of LoadPictureFile.
LoadResult LoadPictureBytes(const uint8_t* data, size_t size);

}  // namespace nb
