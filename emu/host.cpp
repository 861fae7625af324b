// The host backend in use (window or headless), the file-system root and
// the one way out of the process.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/atomic_file.h"
#include "common/common.h"
#include "common/datalog.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "emu/radio.h"

namespace {
const HostBackend *backend;
const char *fs_root = "filesystem/qovi6";
FILE *input_log;
std::string input_log_path;

// Closes the input log; false (and why on the console) when a line was lost.
bool close_input_log()
{
    // A run without an input log counts as success here, so HOST_Exit can call this
    // unconditionally.
    if (!input_log)
        return true;
    // The stream's error flag has to be read before fclose, which ends the stream. The errno of an
    // earlier lost line is long gone by then, so EIO stands in for it; a failure of fclose itself
    // still has its own errno.
    bool ok = !ferror(input_log);
    int err = ok ? 0 : EIO;
    if (fclose(input_log) != 0 && ok) {
        ok = false;
        err = errno;
    }
    input_log = nullptr;
    if (!ok)
        printf("qovi-emu: '%s' is incomplete: %s\n", input_log_path.c_str(), strerror(err));
    return ok;
}
bool stats_at_exit;
std::string start_dir;
}  // namespace

void HOST_SetStartDir(const std::string &dir)
{
    start_dir = dir;
}

const std::string &HOST_StartDir()
{
    return start_dir;
}

namespace {
std::string save_shot(const char *prefix, const uint8_t *rgb, int width, int height)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    char name[64];
    char format[32];
    // Two passes: the doubled percent signs leave "qovi-%Y%m%d-%H%M%S" in format, which strftime
    // then fills in with the local time.
    snprintf(format, sizeof(format), "%s-%%Y%%m%%d-%%H%%M%%S", prefix);
    strftime(name, sizeof(name), format, &local);
    std::string path = (start_dir.empty() ? std::string(".") : start_dir) + "/" + name;
    // Adding 1000 and dropping the leading 1 pads the milliseconds to three digits: 7 becomes
    // 1007, then "007".
    path += "-" + std::to_string(now.tv_nsec / 1000000 + 1000).substr(1) + ".png";
    if (!HEADLESS_WriteRGBPNG(path.c_str(), rgb, width, height)) {
        printf("qovi-emu: cannot write screenshot '%s': %s\n", path.c_str(), strerror(errno));
        fflush(stdout);
        return "";
    }
    printf("qovi-emu: screenshot saved to %s\n", path.c_str());
    fflush(stdout);
    return path;
}
}  // namespace

std::string EMU_SaveScreenshot()
{
    return save_shot("qovi", emu.image, LCD_WIDTH, LCD_HEIGHT);
}

std::string EMU_SaveWindowShot(const uint8_t *rgb, int width, int height)
{
    return save_shot("qovi-window", rgb, width, height);
}

void HOST_SetStatsAtExit(bool on)
{
    stats_at_exit = on;
}

bool HOST_StatsAtExit()
{
    return stats_at_exit;
}

namespace {
int window_zoom;
std::string window_csv;
}  // namespace

void HOST_SetZoom(int zoom)
{
    window_zoom = zoom;
}

int HOST_Zoom()
{
    return window_zoom;
}

void HOST_SetWindowChannelsCsv(const std::string &path)
{
    window_csv = path;
}

const std::string &HOST_WindowChannelsCsv()
{
    return window_csv;
}

bool HOST_OpenInputLog(const char *path)
{
    input_log = fopen(path, "w");
    if (!input_log) {
        printf("qovi-emu: cannot write '%s': %s\n", path, strerror(errno));
        return false;
    }
    input_log_path = path;
    return true;
}

void HOST_LogInput(const char *fmt, ...)
{
    if (!input_log)
        return;
    // A longer entry is cut to 127 characters.
    char line[128];
    va_list va;
    va_start(va, fmt);
    vsnprintf(line, sizeof(line), fmt, va);
    va_end(va);
    fprintf(input_log, "%u %s\n", CLOCK_getms(), line);
    // On the virtual clock lines stay in stdio's buffer until it fills or the log is closed, so a
    // write error may first show in close_input_log.
    if (CLOCK_GetMode() == ClockMode::RealTime)
        fflush(input_log);  // readable while the window runs
}

void HOST_SetBackend(const HostBackend *b)
{
    backend = b;
}

const HostBackend *HOST_Backend()
{
    return backend;
}

void HOST_SetFsRoot(const char *path)
{
    // Only the pointer is kept, so the string must live as long as the root is in use.
    fs_root = path;
}

const char *HOST_FsRoot()
{
    return fs_root;
}

std::string HOST_AbsolutePath(const char *path)
{
    if (path[0] == '/')
        return path;
    char dir[PATH_MAX];
    if (!getcwd(dir, sizeof(dir)))
        return "";
    return path[0] ? std::string(dir) + "/" + path : dir;
}

void EMU_FormatReadout(char (&text)[EMU_READOUT_TEXT], int32_t value)
{
    // Widened to 64 bits because negating the lowest int32_t would overflow in 32.
    int64_t v = value;
    uint64_t a = static_cast<uint64_t>(v < 0 ? -v : v);
    char rev[16];  // digits from the last one: two decimals, the point, the whole part
    int n = 0;
    // Digits go in last first and are reversed at the end: -1234 is stored as "43.21-" and comes
    // out as "-12.34%".
    rev[n++] = static_cast<char>('0' + a % 10);
    rev[n++] = static_cast<char>('0' + a / 10 % 10);
    rev[n++] = '.';
    a /= 100;
    // Runs at least once, so a value below 100 still gets a whole digit: 5 gives "0.05", padded by
    // two spaces to six characters.
    do {
        rev[n++] = static_cast<char>('0' + a % 10);
        a /= 10;
    } while (a);
    if (v < 0)
        rev[n++] = '-';
    int i = 0;
    // A number already six or more characters long gets no padding; -10000 gives "-100.00%", one
    // character wider.
    for (int pad = 6 - n; pad > 0; pad--)
        text[i++] = ' ';
    while (n)
        text[i++] = rev[--n];
    text[i++] = '%';
    text[i] = 0;
}

void HOST_Exit(int status)
{
    CLOCK_Stop();
    if (stats_at_exit) {
        TickStats s = CLOCK_GetStats();
        printf("stats: ticks %llu, late %llu, lost %llu, catch-up runs %llu\n",
               static_cast<unsigned long long>(s.ticks), static_cast<unsigned long long>(s.late),
               static_cast<unsigned long long>(s.lost), static_cast<unsigned long long>(s.catchup_runs));
    }
    const bool kept_ok = HOST_SaveKeptState();
    // The backend is still null when the exit comes before HOST_SetBackend. Its answer replaces
    // the status, so it must pass on a failure it was given.
    if (backend && backend->exit)
        status = backend->exit(status);
    // Both logs are closed into variables first; called inside the condition below, the second
    // would be skipped once the first had failed.
    const bool radio_ok = RADIO_CloseLog();
    const bool input_ok = close_input_log();
    // Only a 0 is raised to 1: a more specific status, such as 2 for a bad telemetry value in a
    // script, is kept.
    if ((!radio_ok || !input_ok || !kept_ok || ATOMIC_AnyFailed() || DATALOG_Failed()) && status == 0)
        status = 1;
    fflush(stdout);
    exit(status);
}
