#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace nb {

/// Writes colour values (red + 256 green + 65536 blue) as a 24-bit bottom-up BMP. Writes a
/// temporary file beside the target and renames it into place; fails (with a reason) rather
/// than replace an existing file. No partial file is left behind.
bool WriteBmpFile(const std::filesystem::path& path, const uint32_t* pixels, int width, int height,
                  std::string* error);

/// Writes a new file the same way: write(fd) fills a temporary file beside path, which is
/// synced and renamed into place without replacing anything; fails (with a reason) otherwise.
bool WriteNewFile(const std::filesystem::path& path, const std::function<bool(int fd)>& write,
                  std::string* error);
/// WriteNewFile with the bytes given.
bool WriteNewFile(const std::filesystem::path& path, const uint8_t* data, size_t size,
                  std::string* error);

/// Moves tmp to path only when path does not exist yet (a rename that refuses to replace, or
/// a hard link where the file system lacks it). Returns 0 or the errno.
int PlaceWithoutReplacing(const std::filesystem::path& tmp, const std::filesystem::path& path);

}  // namespace nb
