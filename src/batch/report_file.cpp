#include "batch/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace nb::batch {

namespace fs = std::filesystem;

namespace {

// The path with its folder resolved (links, "..", "."), the last name as written.
fs::path CanonicalPlace(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
  return ec ? path : folder / path.filename();
}

// Empty, or JSON lines as a report writes them. Anything else (a photo named by mistake, as
// in `--report *.jpg`) is not overwritten.
bool LooksLikeAReport(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return true;  // opening it for writing will say what is wrong
  char head[256];
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  for (ssize_t i = 0; i < n; ++i) {
    if (head[i] != ' ' && head[i] != '\n' && head[i] != '\r' && head[i] != '\t')
      return head[i] == '{';
  }
  return true;
}

std::string Shown(const std::string& path) {
  return path == "-" ? std::string("on standard output") : path;
}

}  // namespace

Status CheckReportPath(const std::string& report, const std::vector<std::string>& inputs) {
  if (report == "-") return {};
  auto refuse = [&report](const std::string& input) {
    return Status::Fail(
        "the report " + report + " is " +
        (input == report ? std::string("a file given") : "the file given as " + input) +
        "; writing it would destroy it");
  };
  struct stat target {};
  if (::stat(report.c_str(), &target) == 0) {
    for (const std::string& input : inputs) {
      struct stat in {};
      if (::stat(input.c_str(), &in) == 0 && in.st_dev == target.st_dev &&
          in.st_ino == target.st_ino) {
        return refuse(input);
      }
    }
    if (S_ISREG(target.st_mode) && !LooksLikeAReport(report)) {
      return Status::Fail("the report " + report +
                          " is a file that holds no report; it is left as it is (choose another "
                          "name, or remove it first)");
    }
    return {};
  }
  // Not there yet: only an input of the same name can be the same place.
  const fs::path name = fs::path(report).filename();
  const fs::path place = CanonicalPlace(report);
  for (const std::string& input : inputs) {
    if (fs::path(input).filename() == name && CanonicalPlace(input) == place) return refuse(input);
  }
  return {};
}

ReportFile::~ReportFile() {
  if (file_ && file_ != stdout) std::fclose(file_);
}

Status ReportFile::Open(const std::string& path) {
  path_ = path;
  file_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (file_) return {};
  failed_ = true;
  return Status::Fail("cannot write the report " + Shown(path) + ": " + SystemReason(errno));
}

Status ReportFile::Failure(int errnum) {
  if (file_ && file_ != stdout) std::fclose(file_);
  file_ = nullptr;
  failed_ = true;
  return Status::Fail("cannot write the report " + Shown(path_) + ": " + SystemReason(errnum) +
                      "; the report stops here, the photos are still painted");
}

Status ReportFile::Write(const std::string& line) {
  if (!file_) return {};
  errno = 0;
  if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
      std::fflush(file_) != 0) {
    return Failure(errno ? errno : EIO);
  }
  return {};
}

Status ReportFile::Close() {
  if (!file_) return {};
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  const bool ok = f == stdout ? std::fflush(f) == 0 : std::fclose(f) == 0;
  if (ok) return {};
  failed_ = true;
  return Status::Fail("cannot write the report " + Shown(path_) + ": " +
                      SystemReason(errno ? errno : EIO));
}

}  // namespace nb::batch
