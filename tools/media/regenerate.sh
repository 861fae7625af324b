#!/usr/bin/env bash
# Regenerates the transmitter's fonts and pictures and the compiled-in USB
# logo from their sources: the DejaVu fonts through fontconv (fonts.txt says
# which sizes), the drawings of draw_media.py through rsvg-convert and png2bmp.
#
#   tools/media/regenerate.sh [--tools BUILD_DIR] [--out ROOT]
#
# --tools: a build directory where fontconv and png2bmp are already built
# (default: they are built in build/media).  --out: write the results under
# ROOT (ROOT/filesystem/qovi6/..., ROOT/gui/usb_logo.cpp) instead of the
# source tree, e.g. to compare them with the committed files.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
tools=
out=$src
while [[ $# -gt 0 ]]; do
    case $1 in
    --tools) tools=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--tools BUILD_DIR] [--out ROOT]" >&2; exit 2 ;;
    esac
done
if [[ -z $tools ]]; then
    tools=$src/build/media
    cmake -S "$src" -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOVI_TESTS=OFF -DQOVI_WINDOW=OFF >/dev/null
    ninja -C "$tools" fontconv png2bmp >/dev/null
fi
fontconv=$tools/tools/fontconv/fontconv
png2bmp=$tools/tools/png2bmp
ttf_dir=/usr/share/fonts/truetype/dejavu
root=$out/filesystem/qovi6
mkdir -p "$root/media" "$root/modelico" "$out/gui"

while read -r name ttf height ppem opts; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    # shellcheck disable=SC2086
    "$fontconv" --ttf "$ttf_dir/$ttf" --height "$height" --ppem "$ppem" $opts --out "$root/media/$name.fon" \
        >/dev/null 2>&1
done <"$src/tools/media/fonts.txt"
cp /usr/share/doc/fonts-dejavu-core/copyright "$root/media/fonts-LICENSE.txt"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$src/tools/media/draw_media.py" "$work"
while read -r name width height target layout matte dither; do
    rsvg-convert -w "$width" -h "$height" -o "$work/$name.png" "$work/$name.svg"
    flags=()
    [[ $dither == dither ]] && flags+=(--dither)
    case $layout in
    rle) "$png2bmp" --rle "$name" --source tools/media/draw_media.py "$work/$name.png" "$out/gui/$name.cpp" ;;
    rgb565) "$png2bmp" "${flags[@]}" --matte "$matte" "$work/$name.png" "$root/$target" ;;
    argb1555) "$png2bmp" "${flags[@]}" --argb1555 --matte "$matte" "$work/$name.png" "$root/$target" ;;
    esac
done <"$work/pictures.txt"
echo "regenerate: $(grep -c . "$work/pictures.txt") pictures, $(grep -vc '^#' "$src/tools/media/fonts.txt") fonts"
