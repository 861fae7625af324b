#!/usr/bin/env bash
# Builds the emulator and starts it from the repository root, so that the
# transmitter's file system "filesystem/qovi6" is found.  Arguments go to
# the emulator (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh
bash tools/configure.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release --target qovi-emu
exec build/release/qovi-emu "$@"
