/*
 * Writes a picture as a 24-bit BMP, or any bytes, into a new file without ever replacing an
 * existing one. WriteNewFile creates a hidden temporary file beside the target, lets a callback
 * fill it, fsyncs and closes it, then moves it to the final name with PlaceWithoutReplacing and
 * syncs the folder. Any failure on the way unlinks the temporary file and reports strerror through
 * the optional error string. WriteBmpFile checks the picture's size first and hands WritePicture
 * to WriteNewFile as the callback.
 */
#include "output/bmp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace nb {

namespace {

// A 14-byte file header followed by a 40-byte info header; the pixel rows start right after them.
constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr int32_t kPixelsPerMetre = 3780;  // 96 dpi, the screen the pad was drawn for

// Little-endian, as the BMP header fields are stored.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

// Writes all of data, resuming after short or interrupted writes.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that returns 0 would otherwise loop forever, so it counts as an I/O error.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WritePicture(int fd, const uint32_t* pixels, int width, int height, uint32_t rowBytes,
                  uint32_t fileBytes) {
  uint8_t header[kHeaderBytes] = {};
  header[0] = 'B';
  header[1] = 'M';
  // Offsets: 2 file size, 10 pixel data offset, 14 info header size, 18 width, 22 height, 26
  // planes, 28 bits per pixel, 34 pixel data size, 38 and 42 resolution.
  Put32(header + 2, fileBytes);
  Put32(header + 10, kHeaderBytes);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<uint32_t>(width));
  Put32(header + 22, static_cast<uint32_t>(height));  // positive: bottom row first
  Put16(header + 26, 1);
  Put16(header + 28, 24);
  Put32(header + 34, fileBytes - kHeaderBytes);
  Put32(header + 38, kPixelsPerMetre);
  Put32(header + 42, kPixelsPerMetre);
  if (!WriteAll(fd, header, sizeof header)) return false;

  // Rows go out in blocks of about 256 KiB: one system call per row costs more than the rows.
  const size_t rowsPerBlock = std::max<size_t>(1, (size_t{256} << 10) / rowBytes);
  // Only 3 x width bytes of each row are rewritten, so the padding stays zero when the block is
  // reused; at width 1024, rowBytes is 3072 and a block holds 85 rows.
  std::vector<uint8_t> block(rowsPerBlock * rowBytes, 0);  // the padding bytes stay 0
  size_t filled = 0;
  // BMP rows run bottom-up, so the last pixel row is written first.
  for (int y = height - 1; y >= 0; --y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * width;
    uint8_t* row = block.data() + filled * rowBytes;
    for (int x = 0; x < width; ++x) {
      // The pixel keeps red in its low byte; BMP stores each pixel as blue, green, red.
      row[3 * x] = static_cast<uint8_t>(src[x] >> 16);     // blue
      row[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);  // green
      row[3 * x + 2] = static_cast<uint8_t>(src[x]);       // red
    }
    // A partly filled block is flushed after the top row, y == 0.
    if (++filled == rowsPerBlock || y == 0) {
      if (!WriteAll(fd, block.data(), filled * rowBytes)) return false;
      filled = 0;
    }
  }
  return true;
}

// Opens a fresh file beside the target; its name is unique to this process and call.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path* tmp) {
  static std::atomic<unsigned> counter{0};
  // O_EXCL fails with EEXIST on a taken name, which retries with the next counter value; any other
  // error returns at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + path.filename().string() + "." + std::to_string(::getpid()) +
                             "." + std::to_string(++counter) + ".tmp";
    *tmp = path.parent_path() / name;
    const int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the new directory entry durable; a failure here leaves a complete file in place.
void SyncFolder(const std::filesystem::path& path) {
  // A bare file name has an empty parent, which means the current folder.
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int PlaceWithoutReplacing(const std::filesystem::path& tmp, const std::filesystem::path& path) {
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Errors such as EEXIST are real refusals and are returned as they are.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // Without RENAME_NOREPLACE on this file system, a hard link refuses an existing name too.
  if (::link(tmp.c_str(), path.c_str()) != 0) return errno;
  ::unlink(tmp.c_str());
  return 0;
}

bool WriteNewFile(const std::filesystem::path& path, const std::function<bool(int fd)>& write,
                  std::string* error) {
  std::filesystem::path tmp;
  const int fd = CreateTemporary(path, &tmp);
  if (fd < 0) return Fail(error, std::strerror(errno));

  // The data is synced before the file gets its final name; errno is read before close can change
  // it.
  bool ok = write(fd) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  // close can report a delayed write error, which also fails the save.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) err = PlaceWithoutReplacing(tmp, path);
  if (err != 0) {
    ::unlink(tmp.c_str());
    return Fail(error, std::strerror(err));
  }
  SyncFolder(path);
  return true;
}

bool WriteNewFile(const std::filesystem::path& path, const uint8_t* data, size_t size,
                  std::string* error) {
  return WriteNewFile(
      path, [&](int fd) { return WriteAll(fd, data, size); }, error);
}

bool WriteBmpFile(const std::filesystem::path& path, const uint32_t* pixels, int width, int height,
                  std::string* error) {
  if (!pixels || width < 1 || height < 1) return Fail(error, "no picture to write");
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
  const uint64_t rowBytes = (3 * static_cast<uint64_t>(width) + 3) / 4 * 4;
  const uint64_t fileBytes = kHeaderBytes + rowBytes * static_cast<uint64_t>(height);
  // The file size and data size fields are only 32 bits wide.
  if (fileBytes > std::numeric_limits<uint32_t>::max()) {
    return Fail(error, "picture too large for a BMP file");
  }
  return WriteNewFile(
      path,
      [&](int fd) {
        return WritePicture(fd, pixels, width, height, static_cast<uint32_t>(rowBytes),
                            static_cast<uint32_t>(fileBytes));
      },
      error);
}

}  // namespace nb
