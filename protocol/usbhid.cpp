// USB joystick output ("USBHID"): the first eight channels as axes and four
// more as buttons in a 9-byte report to the host computer every 50000 us.
// No radio chip.
#include "common/common.h"
#include "common/mixer.h"
#include "config/model.h"
#include "protocol/protocols.h"

namespace {
constexpr int AXES = 8, BUTTONS = 4;
constexpr uint8_t REPORT_SIZE = AXES + 1;

uint8_t num_channels;
volatile bool enabled;
int8_t report[REPORT_SIZE];

void build_report()
{
    for (int i = 0; i < AXES; i++) {
        int32_t v = i < num_channels ? Channels[i] / 100 : 0;
        report[i] = static_cast<int8_t>(v > 127 ? 127 : v < -127 ? -127 : v);
    }
    uint8_t buttons = 0;
    // Button i comes from channel 9 + i and, like an axis, only from a
    // channel the model sends.
    for (int i = 0; i < BUTTONS; i++)
        if (AXES + i < num_channels && Channels[AXES + i] / 100 > 0)
            buttons |= static_cast<uint8_t>(1 << i);
    report[AXES] = static_cast<int8_t>(buttons);
}

uint16_t usbhid_cb()
{
    if (enabled) {
        build_report();
        HID_Write(report, REPORT_SIZE);
    }
    return 50000;
}

void initialize()
{
    CLOCK_StopTimer();
    num_channels = Model.num_channels;
    enabled = true;
    HID_Enable();
    CLOCK_StartTimer(1000, usbhid_cb);
}
}  // namespace

intptr_t USBHID_Cmds(ProtoCmds cmd)
{
    switch (cmd) {
        case PROTO_CMD_INIT:
        case PROTO_CMD_BIND: initialize(); return 0;
        case PROTO_CMD_DEINIT:
            CLOCK_StopTimer();
            enabled = false;
            HID_Disable();
            return 0;
        case PROTO_CMD_RESET: CLOCK_StopTimer(); return 0;
        default: return PROTOCOL_TableAnswer(cmd);
    }
}
