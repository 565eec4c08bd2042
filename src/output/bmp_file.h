#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace nb {

/// Writes colour values (red + 256 green + 65536 blue) as a 24-bit bottom-up BMP. Writes a
/// temporary file beside the target and renames it into place; fails (with a reason) rather
/// than replace an existing file. No partial file is left behind.
bool WriteBmpFile(const std::filesystem::path& path, const uint32_t* pixels, int width, int height,
                  std::string* error);

/// Moves tmp to path only when path does not exist yet (a rename that refuses to replace, or
/// a hard link where the file system lacks it). Returns 0 or the errno.
int PlaceWithoutReplacing(const std::filesystem::path& tmp, const std::filesystem::path& path);

}  // namespace nb
