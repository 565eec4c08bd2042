#include "batch/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "settings/json_text.h"

namespace nb::batch {

namespace fs = std::filesystem;

namespace {

// The path with its folder resolved (links, "..", "."), the last name as written.
fs::path CanonicalPlace(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
  return ec ? path : folder / path.filename();
}

// The most of a file read to see whether it is a report: a report's line is a few KB.
constexpr size_t kReportHead = size_t{256} << 10;

}  // namespace

bool IsReportHead(std::string_view head) {
  const size_t eol = head.find('\n');
  if (eol == std::string_view::npos) {
    // Cut short in its first line (or a line longer than we read): the beginning as ReportLine
    // writes it, up to the second key at least.
    return head.rfind("{\"photo\":", 0) == 0 && head.find(",\"ok\":") != std::string_view::npos;
  }
  const Result<settings::Json> line = settings::ParseJson(head.substr(0, eol));
  return line && line->is_object() && line->contains("photo") && line->contains("ok");
}

namespace {

// Empty, or a report. Anything else (a photo named by mistake, as in `--report *.jpg`, or a
// preset) is not overwritten.
bool HoldsAReport(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  std::string head(kReportHead, '\0');
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  head.resize(got);
  return head.empty() || IsReportHead(head);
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
    // Pipes and terminals take the lines as they come: /dev/null, >(jq ...). A disk does not.
    if (S_ISBLK(target.st_mode)) {
      return Status::Fail("the report " + report +
                          " is a disk (a block device); it is left as it is");
    }
    // A folder or socket: opening it says why not.
    if (!S_ISREG(target.st_mode)) return {};
    if (!HoldsAReport(report)) {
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
