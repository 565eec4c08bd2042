#include "io/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "io/bmp_reader.h"
#include "io/jpeg_reader.h"
#include "io/png_reader.h"

namespace nb {

namespace {

LoadResult Failed(std::string reason) {
  LoadResult r;
  r.error = std::move(reason);
  return r;
}

bool Starts(const uint8_t* data, size_t size, const char* magic, size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

// Read, not mapped: a file cut short by another program while mapped would end this one.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

LoadResult LoadPictureBytes(const uint8_t* data, size_t size) {
  if (size == 0) return Failed("空のファイルです");
  // The content decides, not the name: a PNG saved as .bmp is still a picture.
  LoadResult r;
  io::ColourDescription colour;
  if (Starts(data, size, "\xFF\xD8\xFF", 3)) {
    r.error = io::DecodeJpeg(data, size, &r.picture, &colour);
  } else if (Starts(data, size, "\x89PNG\r\n\x1A\n", 8)) {
    r.error = io::DecodePng(data, size, &r.picture, &colour);
  } else if (Starts(data, size, "BM", 2)) {
    r.error = io::DecodeBmp(data, size, &r.picture, &colour);
  } else {
    r.error = "JPEG、PNG、BMP のどれでもありません";
  }
  r.ok = r.error.empty();
  if (!r.ok) {
    r.picture = Picture{};
    return r;
  }
  // Before anything sees a pixel: sRGB colours on white paper.
  r.colour = io::FinishColours(colour, &r.picture, &r.warnings);
  return r;
}

LoadResult LoadPictureFile(const std::string& path) {
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0) return Failed("ファイルがありません");
  OpenFile file;
  // Not blocking: a named pipe among the photos must not hang the program.
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) {
    const int err = errno;
    // A link whose target is missing or that leads back to itself is listed but unreadable.
    if (S_ISLNK(link.st_mode) && (err == ENOENT || err == ELOOP))
      return Failed("リンク先がありません");
    if (err == EACCES) return Failed("読み取りが許可されていません");
    if (err == ENOENT) return Failed("ファイルがありません");
    if (err == EISDIR) return Failed("ファイルではありません");
    return Failed(std::strerror(err));
  }
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return Failed(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Failed("ファイルではありません");
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(std::strerror(errno));
    if (n == 0) break;  // shortened since: what is there is what there is
    got += static_cast<size_t>(n);
  }
  return LoadPictureBytes(bytes.data(), got);
}

}  // namespace nb
