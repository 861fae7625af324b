// Speed of the headless runner: virtual time over wall time for a one-hour
// run of the worst-case mixer model (all 104 mix lines, splines, speed
// limits, a swash), with the channel trace off and on, and with a script
// that moves a stick every 100 ms.  Usage: headless_bench [virtual seconds]
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/config.h"
#include "support/test_support.h"
#include "support/worst_case_model.h"

int main(int argc, char **argv)
{
#ifndef QOVI_EMU
    printf("built without the emulator\n");
    return 1;
#else
    long seconds = argc > 1 ? atol(argv[1]) : 3600;
    if (seconds <= 0) {
        printf("usage: headless_bench [virtual seconds]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const TEST_ScratchDir scratch(nullptr, false);
    const std::string &dir = scratch.path;
    fs::copy(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs", fs::copy_options::recursive);
    fs::remove(dir + "/fs/tx.ini");

    // The worst-case model becomes model 1 through the model writer.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd)) || chdir((dir + "/fs").c_str()) != 0)
        return 1;
    WORST_CASE_BuildModel();
    if (!CONFIG_WriteModel(1)) {
        printf("could not write the model\n");
        return 1;
    }
    if (chdir(cwd) != 0)
        return 1;

    FILE *script = fopen((dir + "/moves.txt").c_str(), "w");
    for (long ms = 100; ms < seconds * 1000; ms += 100)
        fprintf(script, "%ld stick 1 %ld\n", ms, (ms / 100) % 11);
    fclose(script);

    const std::string base =
        std::string("'") + QOVI_EMU + "' --headless --fs '" + dir + "/fs' --until " + std::to_string(seconds * 1000);
    struct {
        const char *what;
        std::string args;
    } cases[] = {
        {"sticks still, no trace", ""},
        {"sticks still, channel CSV", " --channels-csv '" + dir + "/ch.csv'"},
        {"stick moves every 100 ms", " --script '" + dir + "/moves.txt'"},
    };
    printf("Headless runner, worst-case mixer model, %ld virtual seconds:\n", seconds);
    for (auto &c : cases) {
        double wall = TEST_CommandSeconds(base + c.args);
        if (wall < 0)
            return 1;
        printf("  %-28s %7.3f s wall   %8.0f x real time\n", c.what, wall, seconds / wall);
    }
    printf("goal: >= 2000 x real time without the trace (an hour in under 1.8 s)\n");
    return 0;
#endif
}
