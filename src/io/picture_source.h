#pragma once
// The bytes of a picture file, read in order from memory or from an open file, so that a
// decoder never needs the whole file in memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/status.h"

namespace nb::io {

class PictureSource {
 public:
  /// Bytes held by the caller, which must outlive the source.
  PictureSource(const uint8_t* data, size_t size);
  /// An open file, read from its current position in chunks; the caller closes it.
  explicit PictureSource(int fd);
  PictureSource(const PictureSource&) = delete;
  PictureSource& operator=(const PictureSource&) = delete;

  /// The bytes available now, refilled when none are left; empty only at the end of the data.
  std::span<const uint8_t> Fill();
  /// Marks n of the bytes that Fill gave as used.
  void Consume(size_t n);
  /// Up to n bytes (n at most kChunk) from the current position, without using them.
  std::span<const uint8_t> Peek(size_t n);
  /// Copies up to n bytes; fewer only at the end of the data.
  size_t Read(void* to, size_t n);
  /// The next byte, or -1 at the end of the data.
  int Byte() {
    if (at_ == end_ && Fill().empty()) return -1;
    return window_[at_++];
  }
  /// Passes over up to n bytes; returns how many.
  uint64_t Skip(uint64_t n);

  /// How many bytes from the start of the data were used or passed over.
  uint64_t Position() const { return origin_ + at_; }

  /// Ok at a plain end of the data; the system's reason when a read failed before it.
  const Status& error() const { return error_; }

  static constexpr size_t kChunk = size_t{64} << 10;

 private:
  size_t ReadFile(uint8_t* to, size_t n);

  int fd_ = -1;
  const uint8_t* window_ = nullptr;  // the memory, or buffer_
  size_t at_ = 0, end_ = 0;
  uint64_t origin_ = 0;  // the data's offset of window_[0]
  std::vector<uint8_t> buffer_;
  Status error_;
};

}  // namespace nb::io
