#pragma once

namespace nb {

/// The headless batch mode: `nubaros paint [OPTIONS] PHOTO...`. argv[0] is the program,
/// argv[1] is "paint". Returns the exit status: 0 all painted and saved, 1 a photo failed or a
/// step was refused, 2 a usage error.
int RunBatch(int argc, char** argv);

}  // namespace nb
