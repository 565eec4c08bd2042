#include "io/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "io/bmp_reader.h"
#include "io/colour_profile.h"
#include "io/jpeg_reader.h"
#include "io/picture_source.h"
#include "io/png_reader.h"

namespace nb {

namespace {

using io::PictureFormat;

LoadResult Failed(std::string reason) {
  LoadResult r;
  r.error = std::move(reason);
  return r;
}

bool Starts(std::span<const uint8_t> head, const char* magic, size_t n) {
  return head.size() >= n && std::memcmp(head.data(), magic, n) == 0;
}

// The content decides, not the name: a PNG saved as .bmp is still a picture.
Result<PictureFormat> FormatOf(io::PictureSource& in) {
  const std::span<const uint8_t> head = in.Peek(kPictureMagicBytes);
  if (head.empty()) return Status::Fail(in.error().ok() ? "空のファイルです" : in.error().reason());
  if (const std::optional<PictureFormat> format = PictureFormatOf(head)) return *format;
  return Status::Fail("JPEG、PNG、BMP のどれでもありません");
}

LoadResult Load(io::PictureSource& in, int threads) {
  const Result<PictureFormat> format = FormatOf(in);
  if (!format.ok()) return Failed(format.status().reason());
  try {
    io::ColourDescription colour;
    io::ColoursWhileReading rows(threads);
    Result<io::Decoded> d = *format == PictureFormat::kJpeg  ? io::DecodeJpeg(in, &colour, &rows)
                            : *format == PictureFormat::kPng ? io::DecodePng(in, &colour)
                                                             : io::DecodeBmp(in, &colour);
    if (!d.ok()) return Failed(d.status().reason());
    LoadResult r;
    r.ok = true;
    r.picture = std::move(d->picture);
    r.partial = std::move(d->partial);
    // Before anything sees a pixel, a part read too: sRGB colours on white paper.
    r.colour = rows.Finish(colour, &r.picture, &r.warnings);
    return r;
  } catch (const std::bad_alloc&) {
    return Failed("メモリが足りません");
  }
}

// Opened, not mapped: a file cut short by another program while mapped would end this one.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  /// A regular file for reading, or why not.
  Status Open(const std::string& path) {
    struct stat link;
    if (::lstat(path.c_str(), &link) != 0) return Status::Fail("ファイルがありません");
    // Not blocking: a named pipe among the photos must not hang the program.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
      const int err = errno;
      // A link whose target is missing or that leads back to itself is listed but unreadable.
      if (S_ISLNK(link.st_mode) && (err == ENOENT || err == ELOOP))
        return Status::Fail("リンク先がありません");
      if (err == EACCES) return Status::Fail("読み取りが許可されていません");
      if (err == ENOENT) return Status::Fail("ファイルがありません");
      if (err == EISDIR) return Status::Fail("ファイルではありません");
      return Status::FromErrno(err);
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Status::FromErrno(errno);
    if (!S_ISREG(st.st_mode)) return Status::Fail("ファイルではありません");
    return {};
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace

std::optional<PictureFormat> PictureFormatOf(std::span<const uint8_t> head) {
  if (Starts(head, "\xFF\xD8\xFF", 3)) return PictureFormat::kJpeg;
  if (Starts(head, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::kPng;
  if (Starts(head, "BM", 2)) return PictureFormat::kBmp;
  return std::nullopt;
}

LoadResult LoadPictureBytes(const uint8_t* data, size_t size, int threads) {
  io::PictureSource in(data, size);
  return Load(in, threads);
}

LoadResult LoadPictureFile(const std::string& path, int threads) {
  OpenFile file;
  if (Status s = file.Open(path); !s.ok()) return Failed(s.reason());
  io::PictureSource in(file.fd());
  return Load(in, threads);
}

Result<io::PictureInfo> ReadPictureInfo(const std::string& path) {
  OpenFile file;
  if (Status s = file.Open(path); !s.ok()) return s;
  io::PictureSource in(file.fd());
  const Result<PictureFormat> format = FormatOf(in);
  if (!format.ok()) return format.status();
  switch (*format) {
    case PictureFormat::kJpeg:
      return io::ReadJpegInfo(in);
    case PictureFormat::kPng:
      return io::ReadPngInfo(in);
    case PictureFormat::kBmp:
      break;
  }
  return io::ReadBmpInfo(in);
}

}  // namespace nb
