#include "batch/photo_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "batch/runner.h"

namespace nb::batch {

Result<std::vector<std::string>> ParsePhotoList(std::string_view bytes, bool nulSeparated) {
  std::vector<std::string> names;
  const char end = nulSeparated ? '\0' : '\n';
  size_t line = 0;
  while (!bytes.empty()) {
    ++line;
    const size_t at = bytes.find(end);
    std::string_view name = bytes.substr(0, at);
    bytes.remove_prefix(at == std::string_view::npos ? bytes.size() : at + 1);
    if (!nulSeparated) {
      if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
      if (name.find('\0') != std::string_view::npos) {
        return Status::Fail("line " + std::to_string(line) +
                            " holds a NUL byte; a NUL-separated list needs -0");
      }
    }
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

Result<std::vector<std::string>> ReadPhotoList(const std::string& path, bool nulSeparated) {
  const bool standardInput = path == "-";
  const std::string shown = standardInput ? std::string("standard input") : path;
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Fail("cannot read the list " + shown + ": " + SystemReason(errno));
  std::string bytes;
  char buffer[65536];
  int error = 0;
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = errno;
      break;
    }
  }
  if (!standardInput) ::close(fd);
  if (error) return Status::Fail("cannot read the list " + shown + ": " + SystemReason(error));
  Result<std::vector<std::string>> names = ParsePhotoList(bytes, nulSeparated);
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

bool InShard(const std::string& photo, const Shard& shard) {
  return Fnv1a64(SaveHead(photo)) % shard.count == shard.index - 1;
}

}  // namespace nb::batch
