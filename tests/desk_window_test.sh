#!/usr/bin/env bash
# The window's desk keys under a virtual X server: F9 mutes and un-mutes the
# buzzer (the window says so), F12 saves the LCD as a PNG in the start
# directory and says where, F5 opens the telemetry panel.
set -euo pipefail
build=$1
src=$2
emu="$(cd "$build" && pwd)/qovi-emu"
[ -x "$emu" ] || { echo "no emulator binary at $emu"; exit 1; }
source "$src/tests/support/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
cp -r "$src/filesystem/qovi6" "$work/fs"
mkdir "$work/start"

cat > "$work/drive.sh" <<SCRIPT
set -e
cd "$work/start"
"$emu" --fs "$work/fs" --joystick off --input-log "$work/input.log" > "$work/out.txt" 2>&1 &
pid=\$!
for i in \$(seq 1 100); do
  wid=\$(xdotool search --class '^qovi-emu\$' 2>/dev/null | head -1 || true)
  [ -n "\$wid" ] && break
  sleep 0.1
done
[ -n "\$wid" ] || { echo "window did not appear"; cat "$work/out.txt"; kill \$pid; exit 1; }
xdotool windowfocus "\$wid" 2>/dev/null || true
# Knob keys until the emulator logs one: then it takes keys.
for i in \$(seq 1 100); do
  if [ \$((i % 2)) -eq 1 ]; then xdotool key o; else xdotool key l; fi
  sleep 0.1
  grep -q knob "$work/input.log" 2>/dev/null && break
done
sleep 1
xdotool key F9
sleep 0.3
import -window root "$work/muted.png" 2>/dev/null || true
xdotool key F12
sleep 0.3
xdotool key F9
xdotool key F5
sleep 1
import -window root "$work/panel.png" 2>/dev/null || true
xdotool windowfocus "\$wid" 2>/dev/null || true
xdotool key backslash
status=0
wait \$pid || status=\$?
echo "exit=\$status" > "$work/status.txt"
SCRIPT

start_xvfb "$work" 1280x800x24
timeout 60 bash "$work/drive.sh"
cat "$work/status.txt"
grep -q '^exit=0$' "$work/status.txt" || { cat "$work/out.txt"; exit 1; }
fail() { echo "$1"; cat "$work/out.txt"; exit 1; }

grep -q '^qovi-emu: buzzer muted$' "$work/out.txt" || fail "no mute line"
grep -q '^qovi-emu: buzzer on again$' "$work/out.txt" || fail "no un-mute line"
cut -d' ' -f2- "$work/input.log" | grep '^mute' > "$work/mute.txt" || true
[ "$(cat "$work/mute.txt")" = "$(printf 'mute on\nmute off')" ] || fail "mute log: $(cat "$work/mute.txt")"

shot=$(sed -n 's/^qovi-emu: screenshot saved to //p' "$work/out.txt")
[ -n "$shot" ] || fail "no screenshot line"
case "$shot" in
  "$work/start/qovi-"*.png) ;;
  *) fail "screenshot not in the start directory: $shot" ;;
esac
[ -f "$shot" ] || fail "no file at $shot"
size=$(identify -format '%wx%h' "$shot")
[ "$size" = "320x240" ] || fail "screenshot is $size"
# The LCD shows something: more than one colour.
colours=$(identify -format '%k' "$shot")
[ "$colours" -gt 1 ] || fail "the screenshot is one colour"
# QOVI_KEEP_SHOTS=DIR keeps the pictures for a look.
if [ -n "${QOVI_KEEP_SHOTS:-}" ]; then
  cp "$shot" "$QOVI_KEEP_SHOTS/lcd.png"
  cp "$work/muted.png" "$work/panel.png" "$QOVI_KEEP_SHOTS/" 2>/dev/null || true
fi
echo "desk window test passed"
