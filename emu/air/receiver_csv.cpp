// The receiver's servo trace (--receiver-csv): a row per servo update, "us"
// then the 16 pulse widths and the link state (unbound, bound, failsafe).
#include "emu/air/receiver_csv.h"

#include <cinttypes>
#include <cstdio>

#include "common/atomic_file.h"
#include "common/common.h"
#include "emu/air/receiver.h"
#include "emu/host.h"

namespace {
AtomicFile csv;
bool csv_on;
bool failed;

const char *link_state(const RxStatus &s)
{
    return !s.bound ? "unbound" : s.failsafe ? "failsafe" : "bound";
}

void row(uint64_t now_us, const RxStatus &s)
{
    // Written from the tick on the virtual clock only (the headless runner),
    // where it runs on the main thread.
    if (!csv_on || failed || CLOCK_GetMode() != ClockMode::Virtual)
        return;
    char line[200];
    int n = snprintf(line, sizeof line, "%" PRIu64, now_us);
    for (int i = 0; i < RX_SERVOS; i++)
        n += snprintf(line + n, sizeof line - static_cast<size_t>(n), ",%u", s.servo_us[i]);
    n += snprintf(line + n, sizeof line - static_cast<size_t>(n), ",%s\n", link_state(s));
    if (fwrite(line, 1, static_cast<size_t>(n), csv.fh) != static_cast<size_t>(n)) {
        failed = true;
        printf("%s: cannot write\n", csv.path);
    }
}
}  // namespace

bool RXCSV_Open(const char *path)
{
    if (!ATOMIC_OpenOutput(&csv, path, "w"))
        return false;
    fputs("us", csv.fh);
    for (int i = 1; i <= RX_SERVOS; i++)
        fprintf(csv.fh, ",servo%d", i);
    fputs(",link\n", csv.fh);
    csv_on = true;
    failed = false;
    RX_SetObserver(row);
    return true;
}

bool RXCSV_Close()
{
    if (!csv_on)
        return true;
    csv_on = false;
    RX_SetObserver(nullptr);
    if (failed) {
        ATOMIC_Abort(&csv);
        return false;
    }
    return ATOMIC_Commit(&csv);
}
