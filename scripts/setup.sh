#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Quick when everything is there: it asks dpkg first and runs apt-get only for what lacks.
set -euo pipefail

PACKAGES=(
  g++ cmake make pkg-config ccache
  qt6-base-dev libgl-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps xdotool libxcb1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  imagemagick time
  clang libclang-rt-14-dev clang-tidy
  nlohmann-json3-dev liblcms2-dev libgs-common libwebp-dev libzstd-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  parallel locales libc-l10n
  python3-dev python3-pybind11 python3-pytest python3-numpy python3-pil
  slurmctld slurmd slurm-client munge python3-yaml
  desktop-file-utils appstream lintian help2man bash-completion dpkg-dev fakeroot file librsvg2-bin
  gimp libgimp2.0-dev gettext
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# System messages sit beside Japanese lines: they are read in the Japanese locale.
need_locale() { ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; }

if [ ${#missing[@]} -eq 0 ] && ! need_locale; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup: these Debian packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if need_locale; then
  "${SUDO[@]}" sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
  "${SUDO[@]}" locale-gen >/dev/null
fi
