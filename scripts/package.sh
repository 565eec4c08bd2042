#!/usr/bin/env bash
# Builds a Release build and the Debian packages nubaros-cli (the batch program, no Qt) and
# nubaros (the window), and prints their paths:
#   scripts/package.sh
#   sudo apt-get install ./build/package/packages/nubaros_*.deb ./build/package/packages/nubaros-cli_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/package
"$root/scripts/setup.sh"
# The changelog's and the software-centre entry's date: the last commit's, so that the same
# commit gives the same packages.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse HEAD >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNB_TESTS=OFF -DNB_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/packages/*.deb
