#!/usr/bin/env bash
# Builds the emulator and starts it from the repository root, so that the
# transmitter's file system "filesystem/qovi6" is found.  Arguments go to
# the emulator (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release --target qovi-emu
exec build/release/qovi-emu "$@"
