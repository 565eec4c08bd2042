#pragma once
// Records a painting's process from the progress marks of the drawing commands: a frame sink
// that a progress hook feeds and that encodes on a second thread where there is one.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/surface.h"
#include "timelapse/encoder.h"

namespace nb::timelapse {

/// Frames handed to an encoder at once: on a second thread where the process may use another
/// core and the system gives one, with at most one frame waiting; no frame is kept once encoded.
class Recorder {
 public:
  /// Starts a recording of frames width x height (others are scaled to it): the size of the
  /// last frame, so that it is the painting to the pixel.
  /// With `turnBack`, every frame (the pad of a photo painted turned) is turned back a quarter
  /// turn counter-clockwise, as its painting is saved: frames height x width.
  Recorder(Kind kind, int fps, int width, int height, bool turnBack = false);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// Adds what the surface shows now.
  void Add(const Surface& pad);
  void Add(FrameView frame);
  /// Adds the surface's persistent image as the held last frame and returns the file's bytes.
  Result<std::vector<uint8_t>> Finish(const Surface& pad);

 private:
  bool Start();
  void Encode(FrameView frame);
  // Hands a frame as it is to be encoded to the encoder or its thread.
  void Hand(FrameView view);
  void Work();

  Kind kind_;
  int fps_;
  int frameWidth_, frameHeight_;
  bool turnBack_;
  int width_ = 0, height_ = 0;  // of the frame waiting
  std::unique_ptr<Encoder> encoder_;
  Status status_;  // the first failure; later frames are dropped
  // Shared with the worker under mutex_:
  bool threaded_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint32_t> waiting_;  // the frame handed over, when full
  bool hasWaiting_ = false;
  bool stop_ = false;
  std::vector<uint32_t> copy_;
};

}  // namespace nb::timelapse
