#!/usr/bin/env bash
# Closing the emulator window under a virtual X server, as a window manager
# closes it (WM_DELETE_WINDOW): the question "Save changes before exiting?"
# comes up; Escape goes back to the transmitter, "Exit" leaves without
# saving, and Return -- the default answer -- saves the changed model.
set -euo pipefail
build=$1
src=$2
emu="$build/qovi-emu"
[ -x "$emu" ] || { echo "no emulator binary at $emu"; exit 1; }
source "$src/tests/support/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
cp -r "$src/filesystem/qovi6" "$work/fs"
printf 'splash_delay=0\n' > "$work/fs/tx.ini"
shipped=$(cat "$work/fs/models/model1.ini")

# What a window manager sends when the user closes a window.
cat > "$work/close.cpp" <<'EOF'
#include <X11/Xlib.h>
#include <cstdlib>
int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    Window w = std::strtoul(argv[1], nullptr, 0);
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    return 0;
}
EOF
c++ -o "$work/close" "$work/close.cpp" -lX11

cat > "$work/drive.sh" <<SCRIPT
set -e
start() {
  rm -f "$work/input.log"
  "$emu" --fs "$work/fs" --input-log "$work/input.log" > "$work/out.txt" 2>&1 &
  pid=\$!
  for i in \$(seq 1 100); do
    wid=\$(xdotool search --class '^qovi-emu\$' 2>/dev/null | head -1 || true)
    [ -n "\$wid" ] && break
    sleep 0.1
  done
  [ -n "\$wid" ] || { echo "window did not appear"; kill \$pid; exit 1; }
  xdotool windowfocus "\$wid" 2>/dev/null || true
  for i in \$(seq 1 100); do
    if [ \$((i % 2)) -eq 1 ]; then xdotool key o; else xdotool key l; fi
    sleep 0.1
    grep -q knob "$work/input.log" 2>/dev/null && break
  done
}
# Closes the window; the question's window is the one that was not there.
ask() {
  before=\$(xdotool search --onlyvisible --name '.*' 2>/dev/null | sort)
  "$work/close" "\$wid"
  for i in \$(seq 1 50); do
    sleep 0.1
    dialog=\$(comm -13 <(echo "\$before") <(xdotool search --onlyvisible --name '.*' 2>/dev/null | sort) | head -1)
    [ -n "\$dialog" ] && break
  done
  [ -n "\$dialog" ] || { echo "no question"; kill \$pid; exit 1; }
  sleep 0.3
}
finished() {
  for i in \$(seq 1 30); do
    kill -0 \$pid 2>/dev/null || break
    sleep 0.1
  done
  status=0
  wait \$pid || status=\$?
  echo "\$1 exit=\$status" >> "$work/status.txt"
}

start
xdotool key --delay 30 shift+q shift+q shift+q   # trim 1 up three steps
sleep 0.3
ask
import -window root "$work/question.png" 2>/dev/null || true
xdotool key Escape
sleep 1
kill -0 \$pid && echo "escape running" >> "$work/status.txt"
ask
xdotool mousemove --window "\$dialog" 167 63 click 1   # "Exit", the left button
finished nosave

start
xdotool key --delay 30 shift+q shift+q shift+q
sleep 0.3
ask
xdotool key Return
finished save
SCRIPT

start_xvfb "$work"
timeout 90 bash "$work/drive.sh" || { cat "$work/status.txt" "$work/out.txt" 2>/dev/null; exit 1; }
cat "$work/status.txt"
fail=0
grep -q '^escape running$' "$work/status.txt" || { echo "Escape ended the emulator"; fail=1; }
grep -q '^nosave exit=0$' "$work/status.txt" || { echo "Exit did not end the emulator with 0"; fail=1; }
grep -q '^save exit=0$' "$work/status.txt" || { echo "Return did not end the emulator with 0"; fail=1; }
# Only the run answered with Return saved the trim (three steps of 0.1 %).
changes=$(diff <(echo "$shipped") <(cat "$work/fs/models/model1.ini") | grep '^[<>]' || true)
[ "$changes" = "> value=3,0,0,0,0,0" ] || { echo "model changes after the three runs:"; echo "$changes"; fail=1; }
exit $fail
