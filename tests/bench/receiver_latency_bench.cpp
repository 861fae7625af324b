// Stick to servo: per protocol, the time from a change of the output channel
// to the receiver's servo output changing, over many changes at random
// moments, on the emulated air in real microseconds (the mixer's 5-ms step
// is not part of it: the channel changes at once).  Prints p50, p99 and max
// beside the frame period measured at the receiver.
//   receiver_latency_bench [changes]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/air_fixture.h"

namespace {
struct Case {
    const char *name;
    Protocols protocol;
    intptr_t (*cmds)(ProtoCmds);
    bool bind_press;
    uint64_t press_again_us;  // scanning receivers: Bind again until bound
    uint64_t bind_us;
};
const Case CASES[] = {
    {"DSMX", PROTOCOL_DSMX, DSM2_Cmds, true, 10000, 12000000},
    {"DSM2", PROTOCOL_DSM2, DSM2_Cmds, true, 40000, 15000000},
    {"Frsky", PROTOCOL_FRSKY2WAY, FRSKY2WAY_Cmds, true, 100000, 2000000},
    {"FrskyX", PROTOCOL_FRSKYX, FRSKYX_Cmds, true, 160000, 2000000},
    {"QOVI", PROTOCOL_QOVI, QOVI_Cmds, false, 50000, 1000000},
    {"Flysky", PROTOCOL_FLYSKY, FLYSKY_Cmds, false, 0, 1000000},
    {"AFHDS-2A", PROTOCOL_AFHDS2A, AFHDS2A_Cmds, true, 0, 1000000},
    {"Hubsan4", PROTOCOL_HUBSAN, HUBSAN_Cmds, false, 0, 2000000},
    {"Bayang", PROTOCOL_BAYANG, Bayang_Cmds, false, 0, 1000000},
};

class Bench : public AirDrive {
  public:
    void measure(const Case &c, int changes)
    {
        open_air();
        start(c.protocol, c.cmds, 8, c.bind_press);
        if (c.press_again_us && bind_by_presses(c.bind_press, c.press_again_us, 15000000) && c.bind_press)
            press(false);  // a normal start once bound
        if (!wait_packets(50, c.bind_us + 2000000)) {
            printf("%-9s  does not fly\n", c.name);
            close_air();
            return;
        }
        const RxStatus s0 = RX_Status();
        const uint64_t t0 = now();
        std::vector<uint64_t> lat;
        uint32_t seed = 12345;
        int16_t value = -10000;
        for (int i = 0; i < changes; i++) {
            seed = seed * 1103515245 + 12345;
            run_for(1000 + seed % 20000);  // a random moment
            value = value == 10000 ? -10000 : 10000;
            Channels[0] = value;
            const uint64_t moved = now();
            const uint16_t before = RX_Status().servo_us[0];
            for (int k = 0; k < 2000 && RX_Status().servo_us[0] == before; k++)
                run_for(100);
            if (RX_Status().servo_us[0] != before)
                lat.push_back(RX_Status().servo_changed[0] - moved);
        }
        const double period_ms =
            RX_Status().packets > s0.packets ? (now() - t0) / 1000.0 / (RX_Status().packets - s0.packets) : 0;
        close_air();
        if (lat.empty()) {
            printf("%-9s  no servo change\n", c.name);
            return;
        }
        std::sort(lat.begin(), lat.end());
        auto pct = [&](double p) {
            return lat[std::min(lat.size() - 1, static_cast<size_t>(p * lat.size()))] / 1000.0;
        };
        printf("%-9s  %6.2f  %6.2f  %6.2f   %6.2f     %zu\n", c.name, pct(0.50), pct(0.99), lat.back() / 1000.0,
               period_ms, lat.size());
    }
};
}  // namespace

int main(int argc, char **argv)
{
    const int changes = argc > 1 ? atoi(argv[1]) : 2000;
    printf("stick change -> servo output change, ms (%d changes each)\n", changes);
    printf("protocol     p50     p99     max   packet period  changes\n");
    for (const Case &c : CASES) {
        Bench b;
        b.measure(c, changes);
    }
    return 0;
}
