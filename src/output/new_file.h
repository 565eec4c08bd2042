#pragma once
// New files that appear whole or not at all, and never in place of another file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/status.h"

namespace nb {

/// A file being written in a folder; it gets its name only when complete. Its content goes to
/// an unnamed temporary file where the file system allows it (nothing of it is ever visible,
/// whatever ends the program), else to a short hidden name that is removed when the file is
/// dropped and also when SIGINT, SIGTERM, SIGHUP or SIGPIPE ends the program meanwhile.
class NewFile {
 public:
  /// Opens an empty file in folder that is meant to get the name (no folder part): a temporary
  /// name, if any, is never longer nor the same, so every name the file system accepts can be
  /// given.
  static Result<NewFile> Create(const std::filesystem::path& folder, const std::string& name);

  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  NewFile(const NewFile&) = delete;
  /// A file that was not placed disappears.
  ~NewFile();

  /// Where the content is written, from its start.
  int fd() const { return fd_; }
  /// Makes the written content durable; call once it is complete, before Place.
  Status Sync();
  /// Gives the file the name (no folder part) in its folder, only when no entry of that name
  /// exists: then fails with *taken set (when given) and the file can be placed under another
  /// name. Syncs the folder, so the name survives a crash.
  Status Place(const std::string& name, bool* taken = nullptr);
  /// Gives the file the name (no folder part) in its folder, replacing the entry of that name
  /// in one step, for a caller that checked the entry may go. Syncs the folder.
  Status Replace(const std::string& name);

 private:
  NewFile() = default;
  int folder_ = -1;
  int fd_ = -1;
  int slot_ = -1;  // the cleanup registry's entry of a named temporary file, or -1
  bool placed_ = false;
};

/// Writes a new file at path: fill writes the content to the descriptor. Fails, leaving
/// nothing behind, when fill fails, the file cannot be written or synced, or path exists.
Status WriteNewFile(const std::filesystem::path& path, const std::function<Status(int fd)>& fill);
/// WriteNewFile with the bytes given.
Status WriteNewFile(const std::filesystem::path& path, const uint8_t* data, size_t size);

/// Writes all of data to fd, resuming after short or interrupted writes.
Status WriteAll(int fd, const uint8_t* data, size_t size);

namespace detail {
/// Makes NewFile use named temporary files even where unnamed ones work, so that the tests
/// reach the path of file systems without them.
void ForceNamedTemporary(bool on);
}  // namespace detail

}  // namespace nb
