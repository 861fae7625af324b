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
# Wait for the line (a busy machine may be slow to start the emulator), then
# check that the emulator is still running a moment later.
"$emu" --fs "$work/fs" >"$work/out.txt" 2>&1 &
pid=$!
for _ in $(seq 300); do
  grep -q 'running silently' "$work/out.txt" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" && status=0 || status=$?
  echo "the emulator ended early (status $status):"; cat "$work/out.txt"; exit 1
fi
kill "$pid"; wait "$pid" 2>/dev/null || true
n=$(grep -c 'running silently' "$work/out.txt" || true)
[ "$n" -eq 1 ] || { echo "expected one 'running silently' line, found $n:"; cat "$work/out.txt"; exit 1; }
if grep -qi 'alsa\|jack\|portaudio' "$work/out.txt"; then
  echo "audio layer diagnostics leaked:"; cat "$work/out.txt"; exit 1
fi
echo "sound card test passed"
