// Speed of a headless flight with the radio trace on, at the protocols' real
// rates: virtual time over wall time for a one-hour run of the shipped plane
// with its protocol set to DSMX, FrSky X, V202 and HiSky (a callback every
// 100 us, the shortest delay of all), the trace written once beside the
// scratch file system (on disk, flushed and synced at the end as the
// emulator always does) and once into /dev/shm where it exists (the cost of
// the run itself).  Usage: radio_flight_bench [virtual seconds]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/test_support.h"

int main(int argc, char **argv)
{
#ifndef QOVI_EMU
    printf("built without the emulator\n");
    return 1;
#else
    long seconds = argc > 1 ? atol(argv[1]) : 3600;
    if (seconds <= 0) {
        printf("usage: radio_flight_bench [virtual seconds]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const TEST_ScratchDir scratch(nullptr, false);
    const std::string &dir = scratch.path;
    fs::copy(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs", fs::copy_options::recursive);
    const std::string plane = TEST_ReadFile(dir + "/fs/models/default.ini");
    const size_t at = plane.find("protocol=DSMX");
    if (at == std::string::npos) {
        printf("the shipped default model is not the DSMX plane any more\n");
        return 1;
    }
    std::string shm_dir;
    if (fs::is_directory("/dev/shm"))
        shm_dir = "/dev/shm/radio_flight_bench." + std::to_string(getpid());
    if (!shm_dir.empty())
        fs::create_directory(shm_dir);

    printf("Headless flight with --radio-log, %ld virtual seconds:\n", seconds);
    printf("  %-8s %12s %12s %12s %12s %10s\n", "protocol", "disk wall s", "x real time", "shm wall s", "x real time",
           "trace MB");
    const char *protocols[] = {"DSMX", "FrskyX", "V202", "HiSky"};
    for (const char *p : protocols) {
        std::string model = plane;
        model.replace(at, strlen("protocol=DSMX"), std::string("protocol=") + p);
        TEST_WriteFile(dir + "/fs/models/model1.ini", model);
        const std::string base = std::string("'") + QOVI_EMU + "' --headless --fs '" + dir + "/fs' --until " +
                                 std::to_string(seconds * 1000) + " --radio-log ";
        const std::string disk_trace = dir + "/radio.txt";
        const double disk = TEST_CommandSeconds(base + "'" + disk_trace + "' > /dev/null");
        if (disk < 0)
            return 1;
        const double mb = static_cast<double>(fs::file_size(disk_trace)) / 1e6;
        fs::remove(disk_trace);
        double shm = -1;
        if (!shm_dir.empty()) {
            const std::string shm_trace = shm_dir + "/radio.txt";
            shm = TEST_CommandSeconds(base + "'" + shm_trace + "' > /dev/null");
            fs::remove(shm_trace);
            if (shm < 0)
                return 1;
        }
        printf("  %-8s %12.2f %12.0f %12.2f %12.0f %10.0f\n", p, disk, seconds / disk, shm,
               shm > 0 ? seconds / shm : 0.0, mb);
    }
    if (!shm_dir.empty())
        fs::remove_all(shm_dir);
    printf("goal: DSMX with the trace >= 2000 x real time\n");
    return 0;
#endif
}
