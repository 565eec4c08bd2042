#pragma once
// Picture files: JPEG, PNG and BMP, told apart by their first bytes and decoded from the file
// as it is read, without Qt.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/services.h"
#include "core/status.h"
#include "io/picture_limits.h"

namespace nb {

/// Decodes a JPG, BMP or PNG file upright (honouring EXIF orientation) into sRGB colour values,
/// transparency laid onto white. A colour profile that cannot be used leaves the colours as
/// stored and adds a warning. Fails with a short reason for a missing, unreadable, non-picture
/// or too large file (more than io::kDecodeLimitBytes decoded); the type is known from the
/// first bytes, so any other file is refused without reading on. A file cut short or damaged
/// in its pixels is read as far as it goes, with LoadResult::partial saying why. The colours of
/// a large picture are converted on up to `threads` threads.
LoadResult LoadPictureFile(const std::string& path, int threads = 1);

/// The most first bytes of a file PictureFormatOf looks at.
inline constexpr size_t kPictureMagicBytes = 8;

/// The format a file's first bytes (kPictureMagicBytes of them, or the whole file when
/// shorter) show, or none for a file that is not a JPEG, PNG or BMP.
std::optional<io::PictureFormat> PictureFormatOf(std::span<const uint8_t> head);

/// Decodes a picture held in memory, with the checks and the size limit of LoadPictureFile.
LoadResult LoadPictureBytes(const uint8_t* data, size_t size, int threads = 1);

/// What decoding the file will give and cost, from its header alone: the format, the size
/// upright and the memory the decode needs. Fails as LoadPictureFile would for a file that is
/// not a picture or is too large.
Result<io::PictureInfo> ReadPictureInfo(const std::string& path);

}  // namespace nb
