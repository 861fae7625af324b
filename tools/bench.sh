#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh --bench
bash tools/configure.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release
for b in build/release/tests/*_bench; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
