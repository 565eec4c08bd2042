/*
 * Feeds an encoder from the drawing's progress. Each frame is turned back if its photo was painted
 * turned. Hand then either encodes the frame at once or, when there is a worker thread, copies it
 * into the single waiting slot that the worker takes under mutex_. Start makes the encoder at the
 * first frame or at Finish, and its first failure stays in status_. Finish waits for the worker to
 * finish the last frame before it adds the hold.
 */
#include "timelapse/recorder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/cores.h"
#include "core/start_thread.h"
#include "core/turn.h"

namespace nb::timelapse {

// Turned frames swap sides, so 512x384 records as 384x512.
Recorder::Recorder(Kind kind, int fps, int width, int height, bool turnBack)
    : kind_(kind),
      fps_(fps),
      frameWidth_(turnBack ? height : width),
      frameHeight_(turnBack ? width : height),
      turnBack_(turnBack),
      threaded_(UsableCores() > 1) {
  if (!threaded_) return;
  worker_ = StartThread([this] { Work(); });
  threaded_ = worker_.joinable();  // none to be had: frames are encoded as they come
}

Recorder::~Recorder() {
  if (!threaded_) return;
  {
    // Because stop_ is set under the lock, the worker cannot miss the wake-up, and it still
    // encodes any frame that is waiting before it returns.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

bool Recorder::Start() {
  if (!status_) return false;
  if (encoder_) return true;
  auto made = MakeEncoder(kind_, frameWidth_, frameHeight_, fps_);
  if (!made) {
    status_ = made.status();
    return false;
  }
  encoder_ = std::move(*made);
  return true;
}

void Recorder::Encode(FrameView frame) {
  // On the worker thread an exception would end the program: the recording fails instead.
  try {
    if (Start()) status_ = encoder_->Add(frame);
  } catch (const std::bad_alloc&) {
    status_ = Status::Fail("out of memory");
  }
}

void Recorder::Add(const Surface& pad) {
  Add(FrameView{pad.Displayed(), pad.Width(), pad.Height()});
}

void Recorder::Add(FrameView view) {
  if (!turnBack_) {
    Hand(view);
    return;
  }
  const Picture turned = TurnCounterClockwise(view.pixels, view.width, view.height);
  Hand(FrameView{turned.colors.data(), turned.width, turned.height});
}

void Recorder::Hand(FrameView view) {
  if (!threaded_) {
    Encode(view);
    return;
  }
  // The copy is made before locking, while the worker may still be encoding. The swap keeps the
  // buffers moving among copy_, waiting_ and the worker's frame instead of freeing them.
  copy_.assign(view.pixels, view.pixels + static_cast<size_t>(view.width) * view.height);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !hasWaiting_; });
  waiting_.swap(copy_);
  width_ = view.width;  // the size of the frame waiting
  height_ = view.height;
  hasWaiting_ = true;
  changed_.notify_all();
}

void Recorder::Work() {
  std::vector<uint32_t> frame;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return hasWaiting_ || stop_; });
    if (!hasWaiting_) return;
    frame.swap(waiting_);
    const FrameView view{frame.data(), width_, height_};
    // The lock is released while encoding, but hasWaiting_ stays true, so Hand and Finish wait
    // until it is cleared below.
    lock.unlock();
    Encode(view);
    lock.lock();
    hasWaiting_ = false;
    changed_.notify_all();
  }
}

Result<std::vector<uint8_t>> Recorder::Finish(const Surface& pad) {
  if (threaded_) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !hasWaiting_; });
  }
  // Calling Start here makes the encoder even when no frame came, so the file still holds the
  // hold.
  if (!Start()) return status_;
  if (turnBack_) {
    const Picture turned = TurnCounterClockwise(pad.Image(), pad.Width(), pad.Height());
    return encoder_->Finish(FrameView{turned.colors.data(), turned.width, turned.height});
  }
  return encoder_->Finish(FrameView{pad.Image(), pad.Width(), pad.Height()});
}

}  // namespace nb::timelapse
