#!/usr/bin/env bash
# Builds and runs every test: the normal build, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets
# (clang, a few seconds each).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh
jobs=$(nproc)

echo "== release build"
bash tools/configure.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOVI_WERROR=ON
cmake --build build/release
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan + UBSan)"
bash tools/configure.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DQOVI_SANITIZE=ON -DQOVI_BENCH=OFF -DQOVI_WERROR=ON
cmake --build build/asan
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzz targets (clang, libFuzzer)"
CC=clang CXX=clang++ bash tools/configure.sh build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOVI_FUZZ=ON \
  -DQOVI_WINDOW=OFF -DQOVI_BENCH=OFF
cmake --build build/fuzz
ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz

echo "== all tests passed"
