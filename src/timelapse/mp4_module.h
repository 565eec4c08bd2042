#pragma once
// The MP4 writer lives in a module of its own (nubaros-mp4.so), loaded the first time an MP4
// time-lapse is made.
#include <memory>
#include <string>

#include "core/status.h"
#include "timelapse/encoder.h"

/// The module's one entry: an encoder, or null and the reason in *why.
#define NB_MP4_OPEN NbOpenMp4Encoder
extern "C" nb::timelapse::Encoder* NB_MP4_OPEN(int width, int height, int fps, std::string* why);

namespace nb::timelapse {

/// The module's file name.
inline constexpr char kMp4Module[] = "nubaros-mp4.so";

/// An MP4 encoder from the module: found beside the running program (a build folder) or in
/// lib/.../nubaros of the tree it is installed in; a clear failure when it is not there.
Result<std::unique_ptr<Encoder>> OpenMp4Encoder(int width, int height, int fps);

}  // namespace nb::timelapse
