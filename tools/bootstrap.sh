#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test
# (with --bench also the load and latency tools the tick benchmark runs
# beside itself).  As root it installs whatever is missing; otherwise it
# prints the command to run.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config make
  libsdl2-dev
  libfltk1.3-dev portaudio19-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth xdotool
  imagemagick gettext
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra librsvg2-bin python3
)
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=(stress-ng rt-tests)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: missing packages: ${missing[*]}"
  echo "bootstrap: install them as root with:"
  echo "  apt-get install -y ${missing[*]}"
  exit 1
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
