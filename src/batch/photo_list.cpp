#include "batch/photo_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <set>
#include <utility>

#include "batch/runner.h"
#include "io/bmp_writer.h"
#include "io/picture_file.h"
#include "io/png_text.h"
#include "io/png_writer.h"
#include "output/save.h"

namespace nb::batch {

namespace {

// Names taken as the bytes come, so that a list never has to be held whole: a NUL in a line, a
// name no path can be and an empty NUL-separated entry are refused as soon as they are read (a
// list of /dev/zero or /dev/urandom ends at once, not when memory does).
class ListParser {
 public:
  explicit ListParser(bool nulSeparated) : nul_(nulSeparated), end_(nulSeparated ? '\0' : '\n') {}

  Status Add(std::string_view bytes) {
    pending_.append(bytes);
    size_t from = 0;
    for (size_t at; (at = pending_.find(end_, from)) != std::string::npos; from = at + 1) {
      if (Status s = Take(std::string_view(pending_).substr(from, at - from)); !s) return s;
    }
    pending_.erase(0, from);
    if (!nul_ && pending_.find('\0') != std::string::npos) return NulInLine(line_ + 1);
    // A CR that may still end the line is the line end's, not the name's.
    if (pending_.size() > kLongestPath + (nul_ ? 0 : 1)) return TooLong(line_ + 1);
    return {};
  }

  Result<std::vector<std::string>> Finish() {
    if (!pending_.empty()) {
      if (Status s = Take(pending_); !s) return s;
    }
    return std::move(names_);
  }

 private:
  Status Take(std::string_view name) {
    ++line_;
    if (!nul_) {
      if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
      if (name.find('\0') != std::string_view::npos) return NulInLine(line_);
    }
    if (name.size() > kLongestPath) return TooLong(line_);
    if (nul_) {
      // One empty entry alone is what printf '%s\0' writes for no names at all.
      if (name.empty() && line_ > 1) return Empty(line_);
      if (!name.empty() && emptyFirst_) return Empty(1);
      emptyFirst_ = name.empty();
    }
    if (!name.empty()) names_.emplace_back(name);
    return {};
  }
  static Status NulInLine(size_t line) {
    return Status::Fail("line " + std::to_string(line) +
                        " holds a NUL byte; a NUL-separated list needs -0");
  }
  Status TooLong(size_t at) const {
    return Status::Fail(Entry(at) + " is longer than a path can be (" +
                        std::to_string(kLongestPath) + " bytes)");
  }
  Status Empty(size_t at) const { return Status::Fail(Entry(at) + " is empty"); }
  std::string Entry(size_t at) const { return (nul_ ? "entry " : "line ") + std::to_string(at); }

  static constexpr size_t kLongestPath = PATH_MAX - 1;  // PATH_MAX counts the final NUL

  bool nul_;
  char end_;
  size_t line_ = 0;
  bool emptyFirst_ = false;
  std::string pending_;
  std::vector<std::string> names_;
};

// A folder that cannot be listed, as a photo that fails.
Photo Unlisted(const std::string& path, const std::string& subfolder, int err) {
  return {path, subfolder, std::string(kCannotReadFolder) + "\n" + path + "\n" + SystemReason(err)};
}

// A folder's listing, walked depth first.
class FolderWalk {
 public:
  FolderWalk(bool recursive, FoundPhotos* found) : recursive_(recursive), found_(found) {}

  // The pictures in the folder at path (opened as fd, closed here), their paintings going to
  // subfolder.
  void List(int fd, const std::string& path, const std::string& subfolder) {
    struct stat self;
    DIR* dir = ::fstat(fd, &self) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
      const int err = errno;
      ::close(fd);
      return found_->photos.push_back(Unlisted(path, subfolder, err));
    }
    // A folder mounted inside itself would be listed without end.
    const std::pair<dev_t, ino_t> id{self.st_dev, self.st_ino};
    if (!open_.insert(id).second) {
      ::closedir(dir);
      return;
    }
    std::vector<std::pair<std::string, unsigned char>> entries;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name != "." && name != "..") entries.emplace_back(name, e->d_type);
      errno = 0;
    }
    if (errno != 0) {
      found_->photos.push_back(Unlisted(path, subfolder, errno));
    } else {
      // Byte order, as the C locale sorts.
      std::sort(entries.begin(), entries.end());
      const std::string prefix = path.ends_with('/') ? path : path + "/";
      for (const auto& [name, type] : entries) {
        Take(::dirfd(dir), prefix + name, name, type, subfolder);
      }
    }
    ::closedir(dir);
    open_.erase(id);
  }

 private:
  void Take(int dir, const std::string& path, const std::string& name, unsigned char type,
            const std::string& subfolder) {
    bool link = type == DT_LNK;
    if (type != DT_REG && type != DT_DIR) {
      struct stat st;
      if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Keep(path, subfolder);
      link = S_ISLNK(st.st_mode);
      // A link that leads nowhere is kept: painting it says so.
      if (link && ::fstatat(dir, name.c_str(), &st, 0) != 0) return Keep(path, subfolder);
      if (S_ISDIR(st.st_mode)) {
        type = DT_DIR;
      } else if (S_ISREG(st.st_mode)) {
        type = DT_REG;
      } else {
        return;  // a pipe, a socket or a device is no photo
      }
    }
    if (type == DT_DIR) {
      if (!recursive_) {
        ++found_->subfolders;
      } else if (link) {
        ++found_->folderLinks;
      } else {
        const std::string below = subfolder.empty() ? name : subfolder + "/" + name;
        // O_NOFOLLOW: a folder swapped for a link meanwhile is not entered.
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return found_->photos.push_back(Unlisted(path, below, errno));
        List(fd, path, below);
      }
      return;
    }
    // Not blocking: a file swapped for a pipe meanwhile must not hang the listing.
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Keep(path, subfolder);
    uint8_t head[kPictureMagicBytes];
    ssize_t n;
    do {
      n = ::read(fd, head, sizeof head);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n < 0) return Keep(path, subfolder);
    const std::optional<io::PictureFormat> format =
        PictureFormatOf(std::span<const uint8_t>(head, static_cast<size_t>(n)));
    if (!format) return;
    if (*format != io::PictureFormat::kJpeg &&
        IsPainting(path, name, *format == io::PictureFormat::kPng)) {
      ++found_->paintings;
      return;
    }
    Keep(path, subfolder);
  }

  void Keep(const std::string& path, const std::string& subfolder) {
    ++found_->listed;
    found_->photos.push_back({path, subfolder, {}});
  }

  // Named as saves are named, or a PNG whose Software entry is this program's.
  static bool IsPainting(const std::string& path, const std::string& name, bool png) {
    static const io::PngWriter pngFormat;
    if (IsSaveName(name, BmpFormat().Extension()) || IsSaveName(name, pngFormat.Extension())) {
      return true;
    }
    if (!png) return false;
    const Result<io::PngTextEntries> entries = io::ReadPngText(path, {"Software"});
    return entries && !entries->empty() && entries->front().second.starts_with("nubaros ");
  }

  const bool recursive_;
  FoundPhotos* found_;
  std::set<std::pair<dev_t, ino_t>> open_;  // the folders being listed
};

}  // namespace

FoundPhotos FindPhotos(std::vector<std::string> names, bool recursive) {
  FoundPhotos found;
  found.photos.reserve(names.size());  // a long list, without folders, grows no further
  FolderWalk walk(recursive, &found);
  for (std::string& name : names) {
    struct stat st;
    // A folder named, also through a link, is listed; anything else is a photo to try.
    if (::stat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      found.photos.push_back({std::move(name), {}, {}});
      continue;
    }
    ++found.folders;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      found.photos.push_back(Unlisted(name, "", errno));
    } else {
      walk.List(fd, name, "");
    }
  }
  return found;
}

Result<std::vector<std::string>> ParsePhotoList(std::string_view bytes, bool nulSeparated) {
  ListParser parser(nulSeparated);
  if (Status s = parser.Add(bytes); !s) return s;
  return parser.Finish();
}

Result<std::vector<std::string>> ReadPhotoList(const std::string& path, bool nulSeparated) {
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? std::string("standard input") : path;
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Fail("cannot read the list " + shown + ": " + SystemReason(errno));
  ListParser parser(nulSeparated);
  Status parsed;
  char buffer[65536];
  int error = 0;
  while (parsed) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      parsed = parser.Add(std::string_view(buffer, static_cast<size_t>(n)));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (!standardInput) ::close(fd);
  if (error) return Status::Fail("cannot read the list " + shown + ": " + SystemReason(error));
  Result<std::vector<std::string>> names =
      parsed ? parser.Finish() : Result<std::vector<std::string>>(parsed);
  if (!names) return Status::Fail("the list " + shown + ": " + names.status().reason());
  return names;
}

uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

Status MakeSubfolder(const std::string& outputDir, const std::string& subfolder) {
  int fd = ::open(outputDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Fail(SystemReason(errno));
  for (size_t from = 0; fd >= 0 && from < subfolder.size();) {
    const size_t end = std::min(subfolder.find('/', from), subfolder.size());
    const std::string level = subfolder.substr(from, end - from);
    from = end + 1;
    int err = ::mkdirat(fd, level.c_str(), 0777) == 0 ? 0 : errno;
    // Another painter may have made it meanwhile; a link there is not followed.
    const int next =
        err == 0 || err == EEXIST
            ? ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1;
    if (next < 0 && (err == 0 || err == EEXIST)) err = errno;
    ::close(fd);
    fd = next;
    if (fd < 0) {
      return Status::Fail(err == ELOOP || err == ENOTDIR ? std::string("フォルダーではありません")
                                                         : SystemReason(err));
    }
  }
  ::close(fd);
  return {};
}

std::string SaveKey(const Photo& photo) {
  const std::string head = SaveHead(photo.path);
  return photo.subfolder.empty() ? head : photo.subfolder + "/" + head;
}

bool InShard(const Photo& photo, const Shard& shard) {
  return Fnv1a64(SaveKey(photo)) % shard.count == shard.index - 1;
}

}  // namespace nb::batch
