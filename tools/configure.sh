#!/usr/bin/env bash
# Configures a build directory: tools/configure.sh DIR [cmake options...]
# A configure that failed earlier (a package was missing then) leaves its
# cache behind; when configuring fails, the cache is dropped and it is tried
# once more from scratch, so the build directory recovers by itself.
set -euo pipefail
dir=$1
mkdir -p "$dir"
shift
if cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1; then
  rm -f "$dir.configure.log"
  exit 0
fi
rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
if cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1; then
  rm -f "$dir.configure.log"
  exit 0
fi
cat "$dir.configure.log"
echo "configure: $dir failed (log above, kept in $dir.configure.log)"
exit 1
