// CPU time of the idle emulator window under a virtual X server: the main
// page shown, no input, measured over a stretch of wall time after start-up
// has settled.  Prints the whole process's share of one core, each thread's,
// and how often the main thread woke up.  Needs xvfb-run and xdotool (both
// installed by tools/bootstrap.sh); skips without them.
// Usage: window_idle_bench [seconds]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace {
// Runs inside xvfb-run.  Per-thread figures come from /proc: utime and
// stime (fields 14 and 15 of stat, in clock ticks) and the voluntary
// context switches of the main thread, one per wake-up from a wait.
const char SCRIPT[] = R"SH(set -e
emu=$1; work=$2; secs=$3
"$emu" --fs "$work/fs" > "$work/out.txt" 2>&1 &
pid=$!
for i in $(seq 1 100); do
  xdotool search --class qovi-emu >/dev/null 2>&1 && break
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
join "$work/a.txt" "$work/b.txt" | awk -v hz=$hz -v s=$s -v pid=$pid '
  { d = ($5 - $3) / hz; total += d
    printf "  thread %-16s %6.2f %% of a core\n", ($1 == pid ? "main" : $2), 100 * d / s }
  END { printf "whole process: %.2f %% of a core over %.0f s (goal <= 1 %%)\n", 100 * total / s, s }'
kill $pid
wait $pid || true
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
    std::string cmd = "xvfb-run -a -s '-screen 0 800x600x24' bash " + scratch.path + "/idle.sh " QOVI_EMU " " +
                      scratch.path + " " + std::to_string(seconds) + " 2>&1";
    int rc = TEST_RunCommand(cmd, &out);
    printf("Idle emulator window (main page, no input):\n%s", out.c_str());
    return rc == 0 ? 0 : 1;
#endif
}
