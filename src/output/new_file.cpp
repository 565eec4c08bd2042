#include "output/new_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace nb {

namespace {

std::atomic<bool> forceNamed{false};

// Removal of named temporary files when a signal ends the program. The saving threads claim
// and release slots; the handler only reads them, so it needs no lock and no allocation.
constexpr size_t kTemporaryNameBytes = 8;  // "." and 7 letters or digits at most
constexpr int kSlots = 512;                // far above the saves that can run at once
constexpr char kTooManyAtOnce[] = "同時に保存するファイルが多すぎます";
enum SlotState : int { kFree, kClaimed, kActive };
struct Slot {
  std::atomic<int> state{kFree};
  int folder = -1;
  char name[kTemporaryNameBytes + 1] = {};
};
Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
std::mutex handlersMutex;
int handlerUsers = 0;                        // slots in use; the handlers are ours while > 0
struct sigaction previous[kSignalCount] {};  // what each signal did before
bool replaced[kSignalCount] = {};

void RemoveTemporaries(int sig) {
  const int savedErrno = errno;
  for (Slot& s : slots) {
    if (s.state.load(std::memory_order_acquire) == kActive) ::unlinkat(s.folder, s.name, 0);
  }
  // Then the signal does what it did without us; usually that ends the program.
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == sig) ::sigaction(sig, &previous[i], nullptr);
  }
  ::raise(sig);  // blocked until this handler returns
  errno = savedErrno;
}

// The handlers are installed only while a named temporary file exists, so a program that
// never needs one (or the window between saves) keeps its own.
void UseHandlers() {
  std::lock_guard<std::mutex> lock(handlersMutex);
  if (handlerUsers++ > 0) return;
  for (int i = 0; i < kSignalCount; ++i) {
    replaced[i] = false;
    if (::sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
    // An ignored signal ends nothing: it stays ignored.
    if (!(previous[i].sa_flags & SA_SIGINFO) && previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction ours {};
    ours.sa_handler = RemoveTemporaries;
    sigfillset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    replaced[i] = ::sigaction(kSignals[i], &ours, nullptr) == 0;
  }
}

void DropHandlers() {
  std::lock_guard<std::mutex> lock(handlersMutex);
  if (--handlerUsers > 0) return;
  for (int i = 0; i < kSignalCount; ++i) {
    if (replaced[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
    replaced[i] = false;
  }
}

// Registers a name before the file exists, so that no moment has it on disk unregistered.
int Register(int folder, const std::string& name) {
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (slots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) {
      UseHandlers();
      slots[i].folder = folder;
      std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
      slots[i].state.store(kActive, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

void Unregister(int slot) {
  slots[slot].state.store(kFree, std::memory_order_release);
  DropHandlers();
}

// A hidden name no longer than the final one (and than kTemporaryNameBytes) and not the same,
// different for every call and process.
std::string TemporaryName(const std::string& final) {
  static std::atomic<uint64_t> counter{0};
  uint64_t x = (static_cast<uint64_t>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15u) ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= x >> 30;  // mixed, so that nearby calls differ in every letter
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBu;
  x ^= x >> 31;
  const size_t length = std::clamp<size_t>(final.size(), 1, kTemporaryNameBytes);
  std::string name = length > 1 ? "." : "";
  while (name.size() < length) {
    name += "0123456789abcdefghijklmnopqrstuvwxyz"[x % 36];
    x /= 36;
  }
  if (name == final) name[0] = name[0] == 'z' ? 'y' : 'z';  // a name of one letter
  return name;
}

// The path through which an unnamed file can be linked into a folder.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Moves from to to inside folder only when to does not exist yet. Returns 0 or the errno.
int RenameWithoutReplacing(int folder, const char* from, const char* to) {
  // Only a one-letter name can be the temporary one; the file was made new there.
  if (std::strcmp(from, to) == 0) return 0;
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // Without RENAME_NOREPLACE on this file system, a hard link refuses an existing name too.
  if (::linkat(folder, from, folder, to, 0) != 0) return errno;
  ::unlinkat(folder, from, 0);
  return 0;
}

}  // namespace

namespace detail {
void ForceNamedTemporary(bool on) { forceNamed = on; }
}  // namespace detail

Result<NewFile> NewFile::Create(const std::filesystem::path& folder, const std::string& name) {
  NewFile f;
  const std::filesystem::path dir = folder.empty() ? "." : folder;
  f.folder_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not listed still takes new files (not synced, then).
  if (f.folder_ < 0 && errno == EACCES) {
    f.folder_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  if (f.folder_ < 0) return Status::FromErrno(errno);

  if (!forceNamed) {
    f.fd_ = ::openat(f.folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Linking it needs /proc; without either, a named temporary file does the job.
    if (f.fd_ >= 0 && ::access(ProcPath(f.fd_).c_str(), F_OK) == 0) {
      return Result<NewFile>(std::move(f));
    }
    if (f.fd_ >= 0) ::close(f.fd_);
    f.fd_ = -1;
  }

  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName(name);
    f.slot_ = Register(f.folder_, temporary);
    if (f.slot_ < 0) return Status::Fail(kTooManyAtOnce);
    f.fd_ = ::openat(f.folder_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f.fd_ >= 0) return Result<NewFile>(std::move(f));
    const int err = errno;
    Unregister(f.slot_);
    f.slot_ = -1;
    if (err != EEXIST) return Status::FromErrno(err);
  }
  return Status::FromErrno(EEXIST);
}

NewFile::NewFile(NewFile&& other) noexcept
    : folder_(other.folder_), fd_(other.fd_), slot_(other.slot_), placed_(other.placed_) {
  other.folder_ = other.fd_ = other.slot_ = -1;
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (slot_ >= 0) {
    ::unlinkat(folder_, slots[slot_].name, 0);
    Unregister(slot_);
  }
  if (folder_ >= 0) ::close(folder_);
}

Status NewFile::Sync() {
  if (::fsync(fd_) != 0) return Status::FromErrno(errno);
  return {};
}

Status NewFile::Place(const std::string& name, bool* taken) {
  if (taken) *taken = false;
  if (placed_) return Status::FromErrno(EEXIST);
  int err = 0;
  if (slot_ < 0) {
    // linkat refuses an existing name, so nothing is ever replaced.
    if (::linkat(AT_FDCWD, ProcPath(fd_).c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      err = errno;
    }
  } else {
    err = RenameWithoutReplacing(folder_, slots[slot_].name, name.c_str());
    if (err == 0) {
      Unregister(slot_);
      slot_ = -1;
    }
  }
  if (err != 0) {
    if (taken) *taken = err == EEXIST;
    return Status::FromErrno(err);
  }
  placed_ = true;
  ::fsync(folder_);  // a failure here still leaves a complete file in place
  return {};
}

Status NewFile::Replace(const std::string& name) {
  if (placed_) return Status::FromErrno(EEXIST);
  if (slot_ < 0) {
    // An unnamed file cannot be renamed: it is linked under a temporary name first, which is
    // registered like any other so that a signal in between removes it.
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
      const std::string temporary = TemporaryName(name);
      slot_ = Register(folder_, temporary);
      if (slot_ < 0) return Status::Fail(kTooManyAtOnce);
      err = ::linkat(AT_FDCWD, ProcPath(fd_).c_str(), folder_, temporary.c_str(),
                     AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
      if (err != 0) {
        Unregister(slot_);
        slot_ = -1;
      }
    }
    if (err != 0) return Status::FromErrno(err);
  }
  if (::renameat(folder_, slots[slot_].name, folder_, name.c_str()) != 0) {
    return Status::FromErrno(errno);  // the destructor removes the temporary name
  }
  Unregister(slot_);
  slot_ = -1;
  placed_ = true;
  ::fsync(folder_);  // a failure here still leaves a complete file in place
  return {};
}

Status WriteNewFile(const std::filesystem::path& path, const std::function<Status(int fd)>& fill) {
  const std::string name = path.filename().string();
  Result<NewFile> file = NewFile::Create(path.parent_path(), name);
  if (!file) return file.status();
  if (Status filled = fill(file->fd()); !filled) return filled;
  if (Status synced = file->Sync(); !synced) return synced;
  return file->Place(name);
}

Status WriteNewFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  return WriteNewFile(path, [&](int fd) { return WriteAll(fd, data, size); });
}

Status WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno);
    }
    if (n == 0) return Status::FromErrno(EIO);
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

}  // namespace nb
