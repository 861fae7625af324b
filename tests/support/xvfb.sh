# A virtual X server for the shell tests, sourced by them.  The server runs
# with -noreset: an X server resets when its last client disconnects, and a
# client connecting during that reset fails ("Can't open display") -- which
# the emulator did now and then when a test's xdotool search had just
# disconnected.  Each test takes a display number at random from a wide range
# (another one on a clash) and waits until the server says it takes
# connections, so tests started at once never race for one number.
#   start_xvfb DIR [SCREEN]  starts it (its log in DIR; SCREEN as Xvfb
#                    takes it, default 800x600x24), exports DISPLAY
#   stop_xvfb        ends it (call it from the test's EXIT trap)
start_xvfb() {
  local dir=$1 screen=${2:-800x600x24} try i n
  for try in $(seq 1 10); do
    n=$(((RANDOM * 32768 + RANDOM) % 29000 + 1000))
    rm -f "$dir/xvfb.display"
    Xvfb ":$n" -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3>"$dir/xvfb.display" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for i in $(seq 1 100); do
      if [ -s "$dir/xvfb.display" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    stop_xvfb
  done
  echo "Xvfb did not start:"
  cat "$dir/xvfb.log"
  return 1
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
