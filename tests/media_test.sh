#!/usr/bin/env bash
# The committed fonts, pictures and USB logo are what their sources make:
# regenerates them into a scratch tree with the tools of this build and
# compares byte for byte.  Arguments: build directory, source directory.
set -euo pipefail
build=$1
src=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$src/tools/media/regenerate.sh" --tools "$build" --out "$out" >/dev/null
stale=0
for f in "$out"/filesystem/qovi6/media/* "$out"/filesystem/qovi6/modelico/* "$out"/gui/*; do
    rel=${f#"$out"/}
    if ! cmp -s "$f" "$src/$rel"; then
        echo "media_test: $rel differs from what its source makes"
        stale=1
    fi
done
if [[ $stale -ne 0 ]]; then
    echo "media_test: run tools/media/regenerate.sh and commit the results"
    exit 1
fi
echo "media_test: $(find "$out" -type f | wc -l) files match their sources"
