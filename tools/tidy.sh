#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the production sources
# (every file of the compile database outside tests/), five at a time, and
# exits 1 on any finding.  It reads the compile database of a built tree:
#   tools/tidy.sh [BUILD_DIR]     (default build/release)
# The compiler's own warnings are the build's business: -Werror is lifted
# here so that clang's reading of them does not stop a file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing: build first (README, Set-up)"
  exit 2
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy: clang-tidy is not installed (tools/bootstrap.sh installs it)"
  exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$build/compile_commands.json" >"$out/files" <<'PY'
import json, os, sys
root = os.getcwd()
files = {os.path.relpath(e["file"], root) for e in json.load(open(sys.argv[1]))}
print("\n".join(sorted(f for f in files if not f.startswith(("tests/", "..")))))
PY
echo "tidy: $(wc -l <"$out/files") files, $("$tidy" --version | grep -o 'version [0-9.]*')"
# One log a file, so that parallel runs do not mix their lines.
status=0
xargs -P 5 -I{} sh -c '"$0" -p "$1" --quiet --extra-arg=-Wno-error "$3" >"$2/$(echo "$3" | tr / _).log" 2>&1' \
  "$tidy" "$build" "$out" {} <"$out/files" || status=$?
findings=$(cat "$out"/*.log | grep -E '^[^ ].*: (warning|error): ' | sed "s|^$PWD/||" | sort -u || true)
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
  if [ -n "$findings" ]; then
    echo "$findings"
  else
    cat "$out"/*.log
  fi
  echo "tidy: $(printf '%s\n' "$findings" | grep -c ': ' || true) findings"
  exit 1
fi
echo "tidy: no findings"
