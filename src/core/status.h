#pragma once
// One error style for the whole program: an operation that can fail returns a Status (or a
// Result<T> when it also gives a value); the reason is a short text meant for the user.
#include <optional>
#include <string>
#include <utility>

namespace nb {

class [[nodiscard]] Status {
 public:
  /// Success.
  Status() = default;
  /// Failure with a reason for the user (never empty).
  static Status Fail(std::string reason) {
    Status s;
    s.reason_ = reason.empty() ? std::string("?") : std::move(reason);
    return s;
  }
  /// Failure with the system's text for an errno value, in Japanese where that is installed.
  static Status FromErrno(int errnum);

  bool ok() const { return reason_.empty(); }
  explicit operator bool() const { return ok(); }
  /// Why it failed; empty on success.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

/// A value, or the Status that says why there is none.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}            // NOLINT: a value converts implicitly
  Result(Status failure) : status_(std::move(failure)) {}  // NOLINT
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

/// The C library's text for an errno value: Japanese when the ja_JP.UTF-8 locale is installed
/// (the messages sit beside Japanese lines), else the user's own language.
std::string SystemReason(int errnum);

}  // namespace nb
