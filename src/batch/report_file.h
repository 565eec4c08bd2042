#pragma once
// Where the report goes: a file opened once every argument is checked, or standard output.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace nb::batch {

/// A usage error when the report would overwrite one of the files the run reads (a photo, the
/// list, the preset, the painting of --like): the same file, also through another path or a
/// link (same device and inode), or, for a report that does not exist yet, the same canonical
/// folder and name; or when it names an existing file that is neither empty nor a report
/// (IsReportHead), nor a pipe or character device (written to as they are): a block device
/// too. A folder or a socket is left to opening, which says why it fails.
Status CheckReportPath(const std::string& report, const std::vector<std::string>& inputs);

/// Whether a file's first bytes are a report's: its first line a JSON object with `photo` and
/// `ok`, or, when no line end follows, the beginning of one up to `ok` (a report cut short).
bool IsReportHead(std::string_view head);

/// The report's lines. A write that fails stops the report for good: the failure is returned
/// once, later lines are dropped, and the photos go on.
class ReportFile {
 public:
  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();

  /// Opens (creates or empties) the file; "-" is standard output.
  Status Open(const std::string& path);
  /// Writes one line and its line end, and flushes it so that a reader sees it at once.
  Status Write(const std::string& line);
  /// Closes the file; a failure not returned before is returned here.
  Status Close();
  /// Whether a write or the close failed.
  bool failed() const { return failed_; }

 private:
  Status Failure(int errnum);

  std::FILE* file_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

}  // namespace nb::batch
