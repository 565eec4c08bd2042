/*
 * Serves a picture's bytes in order through one window: either the caller's memory or a buffer of
 * kChunk bytes refilled from the file descriptor. Fill, Peek, Read and Skip all keep at_ between 0
 * and end_, and add each byte that leaves the window to origin_, so Position stays the offset in
 * the data. After a failed read, error_ holds the reason and no further reads are made.
 */
#include "io/picture_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nb::io {

PictureSource::PictureSource(const uint8_t* data, size_t size)
    : window_(data), at_(0), end_(size) {}

// The window starts empty (at_ = end_ = 0), so the first Fill or Peek reads from the file.
PictureSource::PictureSource(int fd) : fd_(fd), buffer_(kChunk) { window_ = buffer_.data(); }

size_t PictureSource::ReadFile(uint8_t* to, size_t n) {
  size_t got = 0;
  while (got < n && error_.ok()) {
    const ssize_t r = ::read(fd_, to + got, n - got);
    // A read interrupted by a signal is retried.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error_ = Status::FromErrno(errno);
      break;
    }
    if (r == 0) break;  // the end, or shortened since: what is there is what there is
    got += static_cast<size_t>(r);
  }
  return got;
}

std::span<const uint8_t> PictureSource::Fill() {
  if (at_ == end_ && fd_ >= 0) {
    // The whole window has been used, so it shifts forward by end_ before it is refilled.
    origin_ += end_;
    at_ = 0;
    end_ = ReadFile(buffer_.data(), buffer_.size());
  }
  return {window_ + at_, end_ - at_};
}

void PictureSource::Consume(size_t n) { at_ += std::min(n, end_ - at_); }

std::span<const uint8_t> PictureSource::Peek(size_t n) {
  n = std::min(n, kChunk);
  if (end_ - at_ < n && fd_ >= 0) {
    // Unread bytes move to the front so that up to kChunk can be returned together: with at_ =
    // 65530 and end_ = 65536, six bytes stay and up to 65530 more are read after them.
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    origin_ += at_;
    end_ -= at_;
    at_ = 0;
    end_ += ReadFile(buffer_.data() + end_, buffer_.size() - end_);
  }
  return {window_ + at_, std::min(n, end_ - at_)};
}

size_t PictureSource::Read(void* to, size_t n) {
  auto* out = static_cast<uint8_t*>(to);
  size_t got = 0;
  while (got < n) {
    // Only an empty window and at least kChunk still wanted skip the buffer.
    if (at_ == end_ && fd_ >= 0 && n - got >= kChunk) {
      // Long reads (rows of wide pictures) go straight to their place.
      const size_t direct = ReadFile(out + got, n - got);
      // The empty window's end_ and the bytes read directly are both passed, so the window
      // restarts at zero.
      origin_ += end_ + direct;
      at_ = end_ = 0;
      got += direct;
      break;
    }
    const std::span<const uint8_t> have = Fill();
    if (have.empty()) break;
    const size_t k = std::min(have.size(), n - got);
    std::memcpy(out + got, have.data(), k);
    Consume(k);
    got += k;
  }
  return got;
}

uint64_t PictureSource::Skip(uint64_t n) {
  const uint64_t inWindow = std::min<uint64_t>(n, end_ - at_);
  at_ += inWindow;
  uint64_t skipped = inWindow;
  if (skipped == n || fd_ < 0 || !error_.ok()) return skipped;
  // Past the window: move the file position, never beyond the file's end.
  struct stat st;
  const off_t here = ::lseek(fd_, 0, SEEK_CUR);
  if (here < 0 || ::fstat(fd_, &st) != 0) {
    error_ = Status::FromErrno(errno);
    return skipped;
  }
  // A file now shorter than the current position leaves nothing to skip.
  const uint64_t left = st.st_size > here ? static_cast<uint64_t>(st.st_size - here) : 0;
  const uint64_t move = std::min(n - skipped, left);
  if (::lseek(fd_, static_cast<off_t>(move), SEEK_CUR) < 0) {
    error_ = Status::FromErrno(errno);
    return skipped;
  }
  origin_ += end_ + move;
  at_ = end_ = 0;
  return skipped + move;
}

}  // namespace nb::io
