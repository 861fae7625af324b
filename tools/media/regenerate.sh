#!/usr/bin/env bash
# Regenerates the transmitter's fonts and pictures and the compiled-in USB
# logo from their sources: the DejaVu fonts through fontconv (fonts.txt says
# which sizes), the drawings of draw_media.py through rsvg-convert and png2bmp.
#   tools/media/regenerate.sh [BUILD_DIR]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build/media}
ttf_dir=/usr/share/fonts/truetype/dejavu
media=$src/filesystem/qovi6/media
icons=$src/filesystem/qovi6/modelico

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOVI_TESTS=OFF -DQOVI_WINDOW=OFF >/dev/null
ninja -C "$build" fontconv png2bmp >/dev/null
mkdir -p "$media" "$icons"

while read -r name ttf height ppem opts; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    # shellcheck disable=SC2086
    "$build/tools/fontconv/fontconv" --ttf "$ttf_dir/$ttf" --height "$height" --ppem "$ppem" $opts \
        --out "$media/$name.fon" 2>/dev/null
done <"$src/tools/media/fonts.txt"
cp /usr/share/doc/fonts-dejavu-core/copyright "$media/fonts-LICENSE.txt"

work=$build/media-work
rm -rf "$work"
python3 "$src/tools/media/draw_media.py" "$work"
while read -r name width height target layout matte dither; do
    rsvg-convert -w "$width" -h "$height" -o "$work/$name.png" "$work/$name.svg"
    flags=()
    [[ $dither == dither ]] && flags+=(--dither)
    case $layout in
    rle) "$build/tools/png2bmp" --rle "$name" --source tools/media/draw_media.py "$work/$name.png" \
        "$src/gui/$name.cpp" ;;
    rgb565) "$build/tools/png2bmp" "${flags[@]}" --matte "$matte" "$work/$name.png" "$src/filesystem/qovi6/$target" ;;
    argb1555) "$build/tools/png2bmp" "${flags[@]}" --argb1555 --matte "$matte" "$work/$name.png" \
        "$src/filesystem/qovi6/$target" ;;
    esac
done <"$work/pictures.txt"
echo "regenerate: $(grep -c . "$work/pictures.txt") pictures, $(grep -vc '^#' "$src/tools/media/fonts.txt") fonts"
