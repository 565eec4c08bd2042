#include "batch/photo_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "batch/runner.h"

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

}  // namespace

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

bool InShard(const std::string& photo, const Shard& shard) {
  return Fnv1a64(SaveHead(photo)) % shard.count == shard.index - 1;
}

}  // namespace nb::batch
