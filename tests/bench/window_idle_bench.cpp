// CPU time of the emulator window under a virtual X server: first idle (the
// main page shown, no input, after start-up has settled), then while the
// mouse drags a gimbal round and round (a move every 4 ms, as a quick hand
// with a fine mouse gives).  Prints the whole process's share of one core
// and each thread's for both stretches, how often the main thread woke up,
// and how often the window refreshed what it shows while dragging (the
// screen's rate at most).  Needs xvfb-run and xdotool (both installed by
// tools/bootstrap.sh); skips without them.
// Usage: window_idle_bench [seconds]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emu/desk.h"
#include "support/test_support.h"

namespace {
// Runs inside xvfb-run.  Per-thread figures come from /proc: utime and
// stime (fields 14 and 15 of stat, in clock ticks) and the voluntary
// context switches of the main thread, one per wake-up from a wait.
const char SCRIPT[] = R"SH(set -e
emu=$1; work=$2; secs=$3; gx=$4; gy=$5; gr=$6
"$emu" --fs "$work/fs" --zoom 1 --stats > "$work/out.txt" 2>&1 &
pid=$!
for i in $(seq 1 100); do
  wid=$(xdotool search --class '^qovi-emu$' 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
sleep 3
gone() { echo "the emulator ended early:"; cat "$work/out.txt"; exit 1; }
kill -0 $pid 2>/dev/null || gone
snap() {
  for t in /proc/$pid/task/*; do
    tid=${t##*/}
    name=$(tr " " _ < $t/comm)
    set -- $(sed 's/^.*) //' $t/stat)
    echo "$tid $name $((${12} + ${13}))"
  done
}
wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/task/$pid/status; }
snap > "$work/a.txt"; w0=$(wakes); t0=$(date +%s.%N)
sleep "$secs"
snap > "$work/b.txt"; w1=$(wakes); t1=$(date +%s.%N)
kill -0 $pid 2>/dev/null || gone
hz=$(getconf CLK_TCK)
s=$(awk "BEGIN {print $t1 - $t0}")
awk "BEGIN {printf \"main thread wake-ups: %.0f per second\\n\", ($w1 - $w0) / $s}"
report() {
  join "$work/a.txt" "$work/b.txt" | awk -v hz=$hz -v s=$s -v pid=$pid -v goal=$1 '
    { d = ($5 - $3) / hz; total += d
      printf "  thread %-16s %6.2f %% of a core\n", ($1 == pid ? "main" : $2), 100 * d / s }
    END { printf "whole process: %.2f %% of a core over %.0f s (goal <= %s %%)\n", 100 * total / s, s, goal }'
}
report 1
# The drag: one xdotool chain of moves round the gimbal, 4 ms apart.
chain=""
for i in $(seq 0 99); do
  x=$(awk "BEGIN {printf \"%d\", $gx + $gr * cos($i * 6.2832 / 100)}")
  y=$(awk "BEGIN {printf \"%d\", $gy + $gr * sin($i * 6.2832 / 100)}")
  chain="$chain mousemove --window $wid $x $y sleep 0.004"
done
xdotool mousemove --window $wid $gx $gy mousedown 1
refreshed() { tail -1 "$work/out.txt"; }
snap > "$work/a.txt"; t0=$(date +%s.%N)
end=$(awk "BEGIN {printf \"%.3f\", $t0 + $secs}")
moves=0
while awk "BEGIN {exit !($(date +%s.%N) < $end)}"; do
  xdotool $chain
  moves=$((moves + 100))
done
snap > "$work/b.txt"; t1=$(date +%s.%N)
xdotool mouseup 1
s=$(awk "BEGIN {print $t1 - $t0}")
echo "Dragging a gimbal ($(awk "BEGIN {printf \"%.0f\", $moves / $s}") mouse moves per second):"
report 5
kill -0 $pid 2>/dev/null || gone
xdotool key backslash
wait $pid || true
sed -n 's/^window: refreshes \([0-9]*\), controls drawn \([0-9]*\) times$/\1 \2/p' "$work/out.txt" > "$work/counts.txt"
echo "$(cat "$work/counts.txt") $s $t1" > "$work/counts.txt"
)SH";
}  // namespace

int main(int argc, char **argv)
{
#ifndef QOVI_EMU
    printf("built without the emulator window: nothing to measure\n");
    return 0;
#else
    int seconds = argc > 1 ? atoi(argv[1]) : 30;
    if (seconds <= 0) {
        printf("usage: window_idle_bench [seconds]\n");
        return 2;
    }
    if (TEST_RunCommand("command -v xvfb-run && command -v xdotool") != 0) {
        printf("xvfb-run or xdotool missing: skipped\n");
        return 0;
    }
    const TEST_ScratchDir scratch(nullptr, false);
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", scratch.path + "/fs");
    TEST_WriteFile(scratch.path + "/idle.sh", SCRIPT);
    std::string out;
    DeskLayout l;
    DESK_Layout(1, &l);
    const DeskRect &g = l.gimbals[0];
    std::string cmd = "xvfb-run -a -s '-screen 0 800x600x24' bash " + scratch.path + "/idle.sh " QOVI_EMU " " +
                      scratch.path + " " + std::to_string(seconds) + " " + std::to_string(g.x + g.w / 2) + " " +
                      std::to_string(g.y + g.h / 2) + " " + std::to_string(g.w * 2 / 5) + " 2>&1";
    int rc = TEST_RunCommand(cmd, &out);
    printf("Idle emulator window (main page, no input):\n%s", out.c_str());
    unsigned long long refreshes = 0, drawn = 0;
    double drag_s = 0, t1 = 0;
    FILE *f = fopen((scratch.path + "/counts.txt").c_str(), "r");
    if (f && fscanf(f, "%llu %llu %lf %lf", &refreshes, &drawn, &drag_s, &t1) == 4 && drag_s > 0)
        printf(
            "window refreshes over the whole run: %llu (controls drawn %llu times), at most %.1f per second "
            "while dragging (goal: the screen's rate, <= 60)\n",
            refreshes, drawn, refreshes / drag_s);
    if (f)
        fclose(f);
    return rc == 0 ? 0 : 1;
#endif
}
