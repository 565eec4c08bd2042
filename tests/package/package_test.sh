#!/usr/bin/env bash
# Checks the Debian packages as an installer would meet them: makes them with cpack from a
# built build folder, unpacks them into a temporary root with dpkg-deb, checks their files and
# fields, runs the unpacked program on a photo made here, validates the menu and software-centre
# entries, and runs lintian (errors fail; warnings are listed).
#   tests/package/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)

for tool in dpkg-deb cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "package test: SKIPPED: $tool is missing (the packages are Debian's)"
    exit 0
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "package test: FAILED: $*" >&2
  failures=$((failures + 1))
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package test: no configured build in $build" >&2; exit 1; }

if ! (cd "$build" && cpack -G DEB -B "$work/debs") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "package test: FAILED: cpack" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
cli=$work/debs/nubaros-cli_${version}_$arch.deb
win=$work/debs/nubaros_${version}_$arch.deb
libdeb=$work/debs/libnubaros0_${version}_$arch.deb
devdeb=$work/debs/libnubaros-dev_${version}_$arch.deb
pydeb=$work/debs/python3-nubaros_${version}_$arch.deb
for deb in "$cli" "$win" "$libdeb" "$devdeb" "$pydeb"; do
  [ -f "$deb" ] || { ls "$work/debs" >&2; echo "package test: FAILED: no $(basename "$deb")" >&2; exit 1; }
done

# Fields: the window needs the batch program of its very version; the batch program needs no Qt;
# both depend on the libraries dpkg-shlibdeps found.
depends_cli=$(dpkg-deb -f "$cli" Depends)
depends_win=$(dpkg-deb -f "$win" Depends)
[[ ", $depends_win," == *", nubaros-cli (= $version),"* ]] ||
  fail "nubaros does not depend on nubaros-cli (= $version): $depends_win"
[[ $depends_cli != *[Qq]t6* ]] || fail "nubaros-cli depends on Qt: $depends_cli"
for lib in libc6 libjpeg62-turbo libpng16-16; do
  [[ $depends_cli == *"$lib "* || $depends_cli == *"$lib,"* || $depends_cli == *"$lib" ]] ||
    fail "nubaros-cli does not depend on $lib: $depends_cli"
done
[[ $depends_win == *libqt6widgets6* ]] || fail "nubaros does not depend on Qt Widgets: $depends_win"
# The library's packages: the development files and the module need the library of their very
# version; the library needs no Qt.
for deb in "$devdeb" "$pydeb"; do
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ ", $depends," == *", libnubaros0 (= $version),"* ]] ||
    fail "$(basename "$deb") does not depend on libnubaros0 (= $version): $depends"
done
[[ $(dpkg-deb -f "$libdeb" Depends) != *[Qq]t6* ]] || fail "libnubaros0 depends on Qt"
[[ $(dpkg-deb -f "$pydeb" Depends) == *python3-numpy* ]] || fail "python3-nubaros does not depend on NumPy"
for deb in "$cli" "$win"; do
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$(basename "$deb"): not version $version"
  [ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "$(basename "$deb"): not in graphics"
done

# Files, each in its package.
files_of() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
files_of "$cli" >"$work/cli.files"
files_of "$win" >"$work/win.files"
files_of "$libdeb" >"$work/lib.files"
files_of "$devdeb" >"$work/dev.files"
files_of "$pydeb" >"$work/py.files"
expect() {  # expect LIST PATH...
  local list=$1
  shift
  for f in "$@"; do
    grep -qx "$f" "$work/$list.files" || fail "$f is not in the $list package"
  done
}
expect cli /usr/bin/nubaros /usr/share/man/man1/nubaros.1.gz \
  /usr/share/bash-completion/completions/nubaros \
  /usr/share/doc/nubaros-cli/copyright /usr/share/doc/nubaros-cli/changelog.gz
icons=(/usr/share/icons/hicolor/scalable/apps/nubaros.svg)
for size in 16 22 24 32 48 64 128 256; do
  icons+=("/usr/share/icons/hicolor/${size}x${size}/apps/nubaros.png")
done
expect win /usr/libexec/nubaros/nubaros-window /usr/share/applications/nubaros.desktop \
  "${icons[@]}" /usr/share/doc/nubaros/copyright /usr/share/doc/nubaros/changelog.gz
expect lib /usr/lib/libnubaros.so.0 "/usr/lib/libnubaros.so.$version" \
  /usr/share/doc/libnubaros0/copyright
expect dev /usr/lib/libnubaros.so /usr/include/nubaros/nubaros.h /usr/lib/pkgconfig/nubaros.pc
expect py /usr/lib/python3/dist-packages/nubaros/__init__.py
grep -qE '^/usr/lib/python3/dist-packages/nubaros/_nubaros\..*so$' "$work/py.files" ||
  fail "python3-nubaros holds no extension module"
grep -qE '^/usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/win.files" ||
  fail "no software-centre entry in /usr/share/metainfo"
if grep -Eq 'libexec|/share/(applications|icons|metainfo)/' "$work/cli.files"; then
  fail "the window's files are in nubaros-cli"
fi

root=$work/root
for deb in "$cli" "$win" "$libdeb" "$devdeb" "$pydeb"; do dpkg-deb -x "$deb" "$root"; done
nubaros=$root/usr/bin/nubaros

# The icons are the sizes their folders say.
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/nubaros.png
  [ -f "$png" ] || continue
  # PNG: width and height are big-endian 32-bit numbers at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w $h" = "$size $size" ] || fail "icon ${size}x${size} is ${w}x${h}"
done

# The unpacked program: its version, and a painting of a photo made here.
out=$("$nubaros" paint --version 2>&1) || fail "nubaros paint --version failed: $out"
[[ $out == *"$version"* ]] || fail "nubaros paint --version says '$out', not $version"

# A 64x48 BMP (24 bits, rows bottom-up) with a gradient and a dark square, so there are lines.
le32() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))\\$(printf %03o $(($1 >> 16 & 255)))\\$(printf %03o $(($1 >> 24 & 255)))"; }
{
  printf 'BM'
  le32 $((54 + 64 * 48 * 3))
  le32 0
  le32 54
  le32 40
  le32 64
  le32 48
  printf '\001\000\030\000'  # one plane, 24 bits
  le32 0
  le32 $((64 * 48 * 3))
  le32 2835
  le32 2835
  le32 0
  le32 0
  for ((y = 0; y < 48; y++)); do
    row=
    for ((x = 0; x < 64; x++)); do
      if ((x > 20 && x < 40 && y > 12 && y < 30)); then
        row+='\020\040\060'
      else
        row+=$(printf '\\%03o\\%03o\\%03o' $((x * 4)) $((y * 5)) 200)
      fi
    done
    printf "$row"
  done
} >"$work/photo.bmp"
if ! (cd "$work" && "$nubaros" paint --seed 1 -q -o out photo.bmp) >"$work/paint.log" 2>&1; then
  fail "nubaros paint failed: $(cat "$work/paint.log")"
fi
saved="$work/out/NB5photo 1.BMP"
if [ -f "$saved" ]; then
  # A BMP whose header gives its own length and a sketch pad's width of some 512 pixels.
  size=$(od -An -tu4 -j2 -N4 "$saved" | tr -d ' ')
  width=$(od -An -tu4 -j18 -N4 "$saved" | tr -d ' ')
  [ "$(head -c 2 "$saved")" = BM ] && [ "$size" -eq "$(stat -c %s "$saved")" ] ||
    fail "the painting is not a whole BMP"
  [ "$width" -ge 512 ] || fail "the painting is $width pixels wide"
else
  fail "no painting: $(ls "$work/out" 2>&1)"
fi

# The MP4 writer is a module the program loads when a time-lapse is MP4: in nubaros-cli, and
# found from the unpacked program.
grep -qE '^/usr/lib/(.+/)?nubaros/nubaros-mp4\.so$' "$work/cli.files" ||
  fail "the MP4 writer module is not in nubaros-cli"
if ! (cd "$work" && "$nubaros" paint --seed 1 -q --timelapse mp4 --frames 2 -o mp4 photo.bmp) \
  >"$work/mp4.log" 2>&1; then
  fail "an MP4 time-lapse failed: $(cat "$work/mp4.log")"
fi
[ -s "$work/mp4/NB5photo 1.mp4" ] || fail "no MP4 time-lapse: $(ls "$work/mp4" 2>&1)"

# The README's C example, built against the unpacked libnubaros-dev with pkg-config, and run;
# then the module imported from the unpacked root, painting what the program painted.
readme=$(cd "$(dirname "$0")/../.." && pwd)/README.md
sed -n '/^## Using nubaros from other programs/,$p' "$readme" |
  sed -n '/^```c$/,/^```$/p' | sed '1d;$d' >"$work/example.c"
export PKG_CONFIG_PATH=$root/usr/lib/pkgconfig
flags=$(pkg-config --cflags --libs nubaros) || fail "pkg-config does not know nubaros"
[[ $flags == *"-I$root/usr/"* ]] || fail "pkg-config does not point into the unpacked root: $flags"
if cc -Wall -Wextra -Werror "$work/example.c" $flags -o "$work/example" >"$work/cc.log" 2>&1; then
  if (cd "$work" && LD_LIBRARY_PATH=$root/usr/lib ./example) >"$work/example.log" 2>&1; then
    [[ $(head -c 2 "$work/painting.ppm") == P6 ]] || fail "the C example wrote no painting"
    grep -q '^seed 7, 516x383, report {' "$work/example.log" ||
      fail "the C example says: $(cat "$work/example.log")"
  else
    fail "the C example failed: $(cat "$work/example.log")"
  fi
else
  fail "the C example does not compile: $(cat "$work/cc.log")"
fi
if ! (cd "$work" && LD_LIBRARY_PATH=$root/usr/lib PYTHONPATH=$root/usr/lib/python3/dist-packages \
  /usr/bin/python3 -c '
import numpy, nubaros, sys
assert nubaros.__file__.startswith(sys.argv[1]), nubaros.__file__
pixels = numpy.zeros((48, 64, 3), numpy.uint8)
pixels[..., 0] = numpy.arange(64) * 4
print(nubaros.__version__, nubaros.paint(pixels, seed=1).pixels.shape)' "$root") \
  >"$work/python.log" 2>&1; then
  fail "the unpacked module does not paint: $(cat "$work/python.log")"
fi
[[ $(cat "$work/python.log") == "$version (383, 516, 3)" ]] ||
  fail "the unpacked module says: $(cat "$work/python.log")"

# The menu entry's Exec line starts the window from the unpacked root (offscreen: no display
# here). Still running after a few seconds means it found its window program and opened it.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/nubaros.desktop")
command=${exec_line//%f/$work/photo.bmp}
status=0
(cd "$work" && PATH=$root/usr/bin:$PATH QT_QPA_PLATFORM=offscreen \
  timeout 5 $command) >"$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the menu entry's '$exec_line' ended ($status): $(cat "$work/window.log")"

# The entries as desktops and software centres read them.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/nubaros.desktop" ||
    fail "desktop-file-validate"
else
  echo "package test: desktop-file-validate missing, menu entry not validated"
fi
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
if [ -n "$metainfo" ]; then
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the software-centre entry is not version $version"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
      fail "appstreamcli validate: $(cat "$work/appstream.log")"
  else
    echo "package test: appstreamcli missing, software-centre entry not validated"
  fi
fi

# The manual page: made from --help, so it lists the options.
man=$root/usr/share/man/man1/nubaros.1.gz
if [ -f "$man" ]; then
  page=$(zcat "$man")
  for want in '^\.SH SYNOPSIS' '^\.SH DESCRIPTION' '^\.SH EXAMPLES' '\\-\\-format' '\\-\\-seed' \
    '\\-\\-recursive' "$version"; do
    grep -q -- "$want" <<<"$page" || fail "the manual page lacks $want"
  done
fi

# The completion, as bash-completion runs it.
completion=$root/usr/share/bash-completion/completions/nubaros
if [ -f "$completion" ] && [ -f /usr/share/bash-completion/bash_completion ]; then
  complete_line() {  # the words offered after the line's last word
    bash -c 'source /usr/share/bash-completion/bash_completion
      source "$1"
      COMP_LINE=$2
      COMP_POINT=${#COMP_LINE}
      read -ra COMP_WORDS <<<"$COMP_LINE"
      [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      _nubaros nubaros "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion" "$1" 2>/dev/null
  }
  # Each check: the line typed, then words that must be offered (all of them for --format).
  checks=(
    "nubaros paint --for|--format"
    "nubaros paint --format |bmp png"
    "nubaros paint --steps line,s|line,save line,surface line,saturation"
    "nubaros paint --set cont|contour="
    "nubaros pa|paint"
    "nubaros paint --recu|--recursive"
    "nubaros paint -r alb|albums"
  )
  mkdir -p "$work/albums/2024"
  for c in "${checks[@]}"; do
    got=" $(cd "$work" && complete_line "${c%%|*}")"
    for want in ${c#*|}; do
      [[ $got == *" $want "* ]] || fail "completing '${c%%|*}' offers '$got', not $want"
    done
  done
  got=$(cd "$work" && complete_line "nubaros paint --format ")
  [ "$got" = "bmp png " ] || fail "completing a format offers '$got', not bmp and png alone"
fi

# The GIMP plug-in, when the build has it: in GIMP 2.10's system plug-in folder, with its
# catalogue beside the others, and found there by GIMP itself, unpacked, in Japanese.
gimpdeb=$work/debs/gimp-nubaros_${version}_$arch.deb
debs=("$cli" "$win" "$libdeb" "$devdeb" "$pydeb")
if [ -d "$build/gimp" ]; then
  debs+=("$gimpdeb")
  if [ -f "$gimpdeb" ]; then
    depends=$(dpkg-deb -f "$gimpdeb" Depends)
    for want in "libnubaros0 (= $version)" "gimp (>= 2.10)" libgimp2.0; do
      [[ $depends == *"$want"* ]] || fail "gimp-nubaros does not depend on $want: $depends"
    done
    files_of "$gimpdeb" >"$work/gimp.files"
    plugin_dir=$(pkg-config --variable=gimplibdir gimp-2.0)/plug-ins/nubaros
    expect gimp "$plugin_dir/nubaros" /usr/share/locale/ja/LC_MESSAGES/gimp-nubaros.mo \
      /usr/share/doc/gimp-nubaros/copyright /usr/share/doc/gimp-nubaros/changelog.gz
    dpkg-deb -x "$gimpdeb" "$root"
    gimp=$(command -v gimp-console-2.10 || true)
    if [ -n "$gimp" ]; then
      export GIMP2_DIRECTORY=$work/gimp-home
      mkdir -p "$GIMP2_DIRECTORY/plug-ins"
      ln -s "$root$plugin_dir" "$GIMP2_DIRECTORY/plug-ins/nubaros"
      libdir=$(dirname "$(find "$root/usr/lib" -name 'libnubaros.so.0' | head -n 1)")
      # A layer too narrow: refused with the catalogue's words.
      LD_LIBRARY_PATH=$libdir LANG=ja_JP.UTF-8 LANGUAGE=ja timeout 300 "$gimp" -i -d -f -b \
        '(let* ((img (car (gimp-image-new 300 200 RGB)))
                (layer (car (gimp-layer-new img 300 200 RGB-IMAGE "photo" 100 LAYER-MODE-NORMAL))))
           (gimp-image-insert-layer img layer 0 0)
           (plug-in-nubaros-paint RUN-NONINTERACTIVE img layer "" "" "1" ""))' \
        -b '(gimp-quit 0)' >"$work/gimp.log" 2>&1 || true
      grep -q 'nubaros が描けるのは幅 512 ～ 8192 ピクセルのレイヤーです' "$work/gimp.log" ||
        fail "GIMP does not run the unpacked plug-in in Japanese: $(cat "$work/gimp.log")"
    else
      echo "package test: GIMP missing, the unpacked plug-in not run"
    fi
  else
    fail "no $(basename "$gimpdeb")"
  fi
fi

# lintian: no errors.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1 || true
  sed 's/^/lintian: /' "$work/lintian.log"
  if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi
else
  echo "package test: lintian missing, packages not checked by it"
fi

if [ "$failures" -gt 0 ]; then
  echo "package test: $failures failures" >&2
  exit 1
fi
echo "package test: passed ($(cd "$work/debs" && echo *.deb))"
