#pragma once

namespace nb {

/// `nubaros --help`: the program's two modes, as both of its programs answer it.
inline constexpr char kProgramUsage[] =
    "usage: nubaros [PHOTO]        open the window, optionally with a photo chosen\n"
    "       nubaros paint ...      paint photos without a window (nubaros paint --help)\n"
    "       nubaros --version      the version\n";

}  // namespace nb
