#!/usr/bin/env bash
# Every C++ source keeps the project's clang-format style (.clang-format);
# files laid out by hand or generated say "clang-format off" where they do.
# Arguments: the build and the source directory.
set -euo pipefail
src=$2
cd "$src"
command -v clang-format >/dev/null || { echo "clang-format: not installed (tools/bootstrap.sh installs it)"; exit 1; }
mapfile -t files < <(find common config gui pages protocol emu tests tools \
    \( -name '*.cpp' -o -name '*.h' \) -not -path '*/build/*' | sort)
out=$(clang-format --dry-run "${files[@]}" 2>&1 | grep -E '^[^ ].*: warning:' | cut -d: -f1,2 || true)
if [[ -n $out ]]; then
    echo "$out" | sed 's/$/: not formatted (clang-format -i)/'
    exit 1
fi
echo "${#files[@]} files formatted"
