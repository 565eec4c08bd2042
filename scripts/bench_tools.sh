# Sourced by the comparison scripts: installs the Debian packages named (beside the project's
# own set-up), builds the Release program and sets $bin to it. Expects $root.
#   source "$root/scripts/bench_tools.sh" hyperfine graphicsmagick ...
"$root/scripts/setup.sh"
need=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_=()
  [ "$(id -u)" -eq 0 ] || sudo_=(sudo)
  "${sudo_[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" --target nubaros >/dev/null
bin=$root/build/release/nubaros
