#!/usr/bin/env bash
# The emulator window under a virtual X server: real key events from xdotool
# move sticks, press trim buttons and step switches, and the power key ends
# the process with status 0 (and --stats prints the tick's counts).
set -euo pipefail
build=$1
src=$2
emu="$build/qovi-emu"
[ -x "$emu" ] || { echo "no emulator binary at $emu"; exit 1; }
source "$src/tests/support/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
cp -r "$src/filesystem/qovi6" "$work/fs"

cat > "$work/drive.sh" <<SCRIPT
set -e
"$emu" --fs "$work/fs" --input-log "$work/input.log" --stats > "$work/out.txt" 2>&1 &
pid=\$!
for i in \$(seq 1 100); do
  wid=\$(xdotool search --class qovi-emu 2>/dev/null | head -1 || true)
  [ -n "\$wid" ] && break
  sleep 0.1
done
[ -n "\$wid" ] || { echo "window did not appear"; kill \$pid; exit 1; }
xdotool windowfocus "\$wid" 2>/dev/null || true
# Knob keys until the emulator logs one: then it takes keys.
for i in \$(seq 1 100); do
  if [ \$((i % 2)) -eq 1 ]; then xdotool key o; else xdotool key l; fi
  sleep 0.1
  grep -q knob "$work/input.log" 2>/dev/null && break
done
xdotool key --delay 30 q q shift+q e v z b b n
sleep 0.3
xdotool key backslash
status=0
wait \$pid || status=\$?
echo "exit=\$status" > "$work/status.txt"
SCRIPT

start_xvfb "$work"
timeout 60 bash "$work/drive.sh"
cat "$work/status.txt"
grep -q '^exit=0$' "$work/status.txt" || { cat "$work/out.txt"; exit 1; }

# The tick's counts at exit: it ran, and kept every tick.
grep -q '^stats: ticks [1-9][0-9]*, late [0-9]*, lost 0, ' "$work/out.txt" || { echo "no tick counts:"; cat "$work/out.txt"; exit 1; }

# Strip the time stamps; compare what the host took in.
cut -d' ' -f2- "$work/input.log" | grep -v '^knob' > "$work/events.txt"
expected=$(cat <<'EOT'
stick 2 1
stick 2 2
button 2 down
button 2 up
stick 3 6
switch DR 1
switch GEAR 1
switch MIX 1
switch MIX 2
switch FMODE 1
power off
EOT
)
if [ "$(cat "$work/events.txt")" != "$expected" ]; then
  echo "unexpected input log:"; cat "$work/events.txt"; exit 1
fi
echo "window test passed"
