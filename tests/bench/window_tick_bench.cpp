// The window's tick with the fastest protocol: the emulator window under a
// virtual X server runs for a stretch of wall time with the shipped plane's
// protocol set to HiSky (a callback every 100 us), then with no protocol,
// and is powered off by its key; --stats prints the tick's counts (ticks,
// those more than 1 ms late, those lost).  Needs xvfb-run and xdotool
// (installed by tools/bootstrap.sh); skips without them.  The lateness
// percentiles of the same tick come from tick_bench.
// Usage: window_tick_bench [seconds]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/test_support.h"

namespace {
const char SCRIPT[] = R"SH(set -e
emu=$1; work=$2; secs=$3; label=$4
"$emu" --fs "$work/fs" --stats > "$work/out.txt" 2>&1 &
pid=$!
wid=
for i in $(seq 1 100); do
  wid=$(xdotool search --class qovi-emu 2>/dev/null | head -1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "window did not appear"; cat "$work/out.txt"; kill $pid; exit 1; }
sleep "$secs"
kill -0 $pid 2>/dev/null || { echo "the emulator ended early:"; cat "$work/out.txt"; exit 1; }
xdotool windowfocus "$wid" 2>/dev/null || true
for i in $(seq 1 50); do
  xdotool key backslash
  sleep 0.2
  kill -0 $pid 2>/dev/null || break
done
wait $pid || true
printf "  %-12s %s\n" "$label" "$(grep '^stats:' "$work/out.txt" || echo 'no stats line')"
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
        printf("usage: window_tick_bench [seconds]\n");
        return 2;
    }
    if (TEST_RunCommand("command -v xvfb-run && command -v xdotool") != 0) {
        printf("xvfb-run or xdotool missing: skipped\n");
        return 0;
    }
    const TEST_ScratchDir scratch(nullptr, false);
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", scratch.path + "/fs");
    TEST_WriteFile(scratch.path + "/run.sh", SCRIPT);
    const std::string plane = TEST_ReadFile(scratch.path + "/fs/models/default.ini");
    const size_t at = plane.find("protocol=DSMX");
    if (at == std::string::npos) {
        printf("the shipped default model is not the DSMX plane any more\n");
        return 1;
    }
    printf("Emulator window, %d s each, tick counts at power-off:\n", seconds);
    int rc = 0;
    for (const char *protocol : {"HiSky", "None"}) {
        std::string model = plane;
        model.replace(at, strlen("protocol=DSMX"), std::string("protocol=") + protocol);
        TEST_WriteFile(scratch.path + "/fs/models/model1.ini", model);
        TEST_WriteFile(scratch.path + "/fs/tx.ini", "current_model=1\nsplash_delay=0\n");
        std::string out;
        std::string cmd = "xvfb-run -a -s '-screen 0 800x600x24' bash " + scratch.path + "/run.sh " QOVI_EMU " " +
                          scratch.path + " " + std::to_string(seconds) + " " + protocol + " 2>&1";
        rc |= TEST_RunCommand(cmd, &out);
        printf("%s", out.c_str());
    }
    printf("goal: no tick lost with HiSky; its lateness beside no protocol: tick_bench\n");
    return rc == 0 ? 0 : 1;
#endif
}
