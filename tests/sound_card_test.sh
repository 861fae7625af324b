#!/usr/bin/env bash
# The emulator window on a machine without a sound card: it starts, says in
# one line that it runs silently (the audio layers' own diagnostics kept
# quiet), and keeps running.
set -euo pipefail
build=$1
src=$2
emu="$build/qovi-emu"
[ -x "$emu" ] || { echo "no emulator binary at $emu"; exit 1; }
if compgen -G "/dev/snd/pcmC*p" >/dev/null; then
  echo "sound card test skipped: this machine has a playback device"
  exit 0
fi
source "$src/tests/support/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
cp -r "$src/filesystem/qovi6" "$work/fs"

start_xvfb "$work"
status=0
timeout 3 "$emu" --fs "$work/fs" >"$work/out.txt" 2>&1 || status=$?
[ "$status" -eq 124 ] || { echo "the emulator ended early (status $status):"; cat "$work/out.txt"; exit 1; }
n=$(grep -c 'running silently' "$work/out.txt" || true)
[ "$n" -eq 1 ] || { echo "expected one 'running silently' line, found $n:"; cat "$work/out.txt"; exit 1; }
if grep -qi 'alsa\|jack\|portaudio' "$work/out.txt"; then
  echo "audio layer diagnostics leaked:"; cat "$work/out.txt"; exit 1
fi
echo "sound card test passed"
