// qovi-radio: reads a radio trace (the emulator's --radio-log, or a test's)
// with the emulator's chip models and a receiver of the given protocol, and
// prints what the receiver makes of every packet the transmitter sent.
#include <strings.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/model.h"
#include "config/tx.h"
#include "emu/air/air.h"
#include "emu/air/chips.h"
#include "emu/air/receiver.h"
#include "emu/radio.h"
#include "protocol/interface.h"
#include "tools/tool_version.h"

namespace {
// Trace time in microseconds, which stands in for a clock: main() sets it from each line it
// replays, the air reads it through the time source, and print_packet() stamps its lines with it.
uint64_t trace_now;

void usage(FILE *f)
{
    fputs(
        "Usage: qovi-radio decode TRACE --protocol NAME\n"
        "Feeds the bus transactions of a radio trace (lines '<ms>[.<us>] <module>\n"
        "<bytes written in hex>') into models of the radio chips and puts what they\n"
        "send on an air with a receiver of the protocol (QOVI, DSM2, DSMX, Flysky,\n"
        "AFHDS-2A, Hubsan4, Frsky, FrskyX, V202, SymaX, KN, CX10, Bayang, H8-3D).\n"
        "Prints one line per packet the receiver\n"
        "hears: time in microseconds, kind (bind, data, bad: a CRC or id fault),\n"
        "then for data the 16 servo pulse widths in microseconds (0: no pulse).\n"
        "The receiver is switched on unbound at time 0 of the trace, as the\n"
        "emulator's is at its start.\n"
        "\n"
        "Options:\n"
        "  --protocol NAME  the protocol the trace was sent with\n"
        "  --version        the version\n"
        "  -h, --help       this text\n"
        "\n"
        "Exit status: 0; 1 when the trace cannot be read; 2 for a bad command line.\n",
        f);
}

// Index of the module in MODULE_NAME, compared without regard to case, or -1 for a name not found
// there.
int module_of(const char *name)
{
    for (int m = 0; m < TX_MODULE_LAST; m++)
        if (!strcasecmp(name, MODULE_NAME[m]))
            return m;
    return -1;
}

// "<ms>" or "<ms>.<us>" in microseconds.
bool parse_time(const char *s, uint64_t *us)
{
    char *end;
    const unsigned long long ms = strtoull(s, &end, 10);
    // No digits were consumed, so the field does not start with a number.
    if (end == s)
        return false;
    uint64_t frac = 0;
    if (*end == '.') {
        const char *f = end + 1;
        int digits = 0;
        // Takes at most three digits. A fourth is left unread and makes the final end-of-string
        // test fail, so "12.0345" is refused.
        while (*f >= '0' && *f <= '9' && digits < 3) {
            frac = frac * 10 + static_cast<uint64_t>(*f - '0');
            f++;
            digits++;
        }
        // Scales a short fraction up to thousandths: "12.5" reads 5, which grows to 500, and gives
        // 12500, while "12.005" gives 12005.
        while (digits++ < 3)
            frac *= 10;
        end = const_cast<char *>(f);
    }
    *us = ms * 1000 + frac;
    return *end == '\0';
}

// The servo widths follow for "data" alone; bind and bad lines end after the kind.
void print_packet(const char *kind, const RxStatus &s)
{
    printf("%" PRIu64 " %s", trace_now, kind);
    if (!strcmp(kind, "data"))
        for (int i = 0; i < RX_SERVOS; i++)
            printf(" %u", s.servo_us[i]);
    printf("\n");
}
}  // namespace

int main(int argc, char **argv)
{
    const char *trace = nullptr;
    const char *protocol = nullptr;
    bool decode = false;
    if (TOOL_Version(argc, argv, "qovi-radio"))
        return 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
            usage(stdout);
            return 0;
        }
        // A trailing --protocol without a value fails this test and ends up as an unexpected
        // argument.
        if (!strcmp(a, "--protocol") && i + 1 < argc) {
            protocol = argv[++i];
        } else if (!decode && !strcmp(a, "decode")) {
            // The command has to come before the trace name, since the next branch accepts a name
            // once decode is set.
            decode = true;
        } else if (decode && !trace && a[0] != '-') {
            trace = a;
        } else {
            fprintf(stderr, "qovi-radio: unexpected argument '%s' (try --help)\n", a);
            return 2;
        }
    }
    if (!decode || !trace || !protocol) {
        usage(stderr);
        return 2;
    }
    int number = -1;
    // The table may hold null entries, which are passed over. The index found is the protocol
    // number stored in the model below.
    for (size_t p = 0; p < ProtocolNames.size(); p++)
        if (ProtocolNames[p] && !strcasecmp(protocol, ProtocolNames[p]))
            number = static_cast<int>(p);
    if (number < 0 || !RX_ModelFor(number)) {
        fprintf(stderr, "qovi-radio: no receiver model for protocol '%s'\n", protocol);
        return 2;
    }
    FILE *in = fopen(trace, "r");
    if (!in) {
        printf("%s: cannot open: %s\n", trace, strerror(errno));
        return 1;
    }
    // The protocol and the time source are in place before the chips and the air are reset, so
    // that whatever these set up can rely on them. The rest of the model stays zero.
    memset(&Model, 0, sizeof Model);
    Model.protocol = static_cast<uint8_t>(number);
    AIR_SetTimeSource([] { return trace_now; });
    CHIPS_Reset();
    AIR_Enable(true);
    AIR_Reset();
    // Switched on at time 0, as the emulator's receiver is at its start:
    // scanning receivers then meet the bind where they met it in the run.
    trace_now = 0;
    AIR_Poll();
    char line[4096];
    int lineno = 0;
    while (fgets(line, sizeof line, in)) {
        lineno++;
        char *save = nullptr;
        char *t = strtok_r(line, " \r\n", &save);
        char *m = t ? strtok_r(nullptr, " \r\n", &save) : nullptr;
        // Blank lines and lines with a time but no module are passed over without a message.
        if (!t || !m)
            continue;
        uint64_t us;
        // A bad time is reported and the replay goes on; it does not change the exit status.
        if (!parse_time(t, &us)) {
            printf("%s:%d: not a trace line\n", trace, lineno);
            continue;
        }
        const int module = module_of(m);
        if (module < 0 || module == MULTIMOD)
            continue;  // PPM, USBHID and the module switch carry no packets
        // Moved forward before the bytes are fed, so the chip models and the receiver see the
        // transfer at its own time.
        trace_now = us;
        // A copy, not a reference: it has to keep the counters as they were before the transfer
        // for the comparison below.
        const RxStatus before = RX_Status();
        // One trace line is one bus transaction, framed by selecting and deselecting the module.
        // The bytes ahead of a "..." are still fed, and the deselect below follows in that case
        // too.
        CHIPS_Select(module, true);
        for (char *b = strtok_r(nullptr, " \r\n", &save); b; b = strtok_r(nullptr, " \r\n", &save)) {
            if (!strcmp(b, "..."))
                break;  // a cut transfer
            CHIPS_Xfer(static_cast<uint8_t>(strtoul(b, nullptr, 16)));
        }
        CHIPS_Select(module, false);
        const RxStatus &after = RX_Status();
        // A trace line prints one result at most, with data ahead of bind and bind ahead of bad.
        // Bind is reported on the change from unbound to bound, so a receiver that stays bound
        // does not repeat it.
        if (after.packets != before.packets)
            print_packet("data", after);
        else if (after.bound && !before.bound)
            print_packet("bind", after);
        else if (after.bad != before.bad)
            print_packet("bad", after);
    }
    fclose(in);
    return 0;
}
