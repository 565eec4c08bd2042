#pragma once
#include <cstdint>

#include "batch/options.h"
#include "core/status.h"

namespace nb {

/// The headless batch mode: `nubaros paint [OPTIONS] PHOTO|FOLDER...`. argv[0] is the program,
/// argv[1] is "paint". Returns the exit status: 0 all painted and saved, 1 a photo failed or a
/// step was refused, 2 a usage error.
int RunBatch(int argc, char** argv);

namespace batch {

/// A seed for a run without --seed: from the clock and the process, below kMaxSeed.
uint64_t ClockSeed();

/// Takes what --like and --preset bring, under what the options give (a usage error when one
/// cannot be read or used, or --width has no full-size save to apply to).
Status TakeLikeAndPreset(Options& o);

}  // namespace batch

}  // namespace nb
