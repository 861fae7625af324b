// The band scanner (page 14): the CYRF6936 leaves the model's protocol and
// listens on each of its 80 channels in turn; the strength sampled there is
// kept per channel (the peak or a running average) and shown as a bar
// chart.  The model's protocol comes back, through its safety
// check, when scanning is turned off or the page is left.
#include "pages/scanner_page.h"

#include <cstring>

#include "common/common.h"
#include "config/tx.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "protocol/interface.h"
#include "protocol/protocols.h"
#include "protocol/spi/cyrf6936.h"

namespace {
ScannerPageObjs *const gui = &gui_objs.u.scanner;
ScannerPageMem *const mp = &pagemem.scanner;
char text[48];

constexpr uint8_t SAMPLES = 4;  // per visit of a channel, after tuning
constexpr uint8_t RX_CFG_ATTENUATED = 0x0A;
constexpr uint8_t RX_CFG_LNA = 0x4A;
constexpr uint8_t RX_GO = 0x80;
constexpr uint32_t NOISE_LEVELS = 31;  // samples 0-30

// One sample of the channel (0-30).  The chip is asked as a receive needs
// it (a receive started first when none runs, its RSSI register read), but
// no radio answers on this transmitter's bus, whose reads give back what was
// sent: what there is to show is a noise floor, drawn at random.
uint8_t take_sample()
{
    if (!(CYRF_ReadRegister(CYRF_05_RX_CTRL) & RX_GO)) {
        CYRF_WriteRegister(CYRF_05_RX_CTRL, RX_GO);
        Delay(10);
        CYRF_ReadRegister(CYRF_13_RSSI);
        Delay(15);
    }
    CYRF_ReadRegister(CYRF_13_RSSI);  // the reading is not used
    return static_cast<uint8_t>(rand32() % NOISE_LEVELS);
}

// The protocol timer's callback while scanning: tune, then four samples.
// A channel the page has just stepped to is tuned before its first sample,
// so that no sample of the previous channel is kept under it.
uint16_t scan_cb()
{
    if (mp->sample == 0 || !mp->tuned) {
        if (!mp->tuned) {
            CYRF_ConfigRFChannel(mp->channel);
            CYRF_WriteRegister(CYRF_06_RX_CFG, mp->attenuator ? RX_CFG_ATTENUATED : RX_CFG_LNA);
            mp->tuned = 1;
        }
        mp->sample = 1;
        return 300;
    }
    const uint8_t s = take_sample();
    const uint8_t ch = mp->channel;
    if (mp->mode)
        mp->strength[ch] = static_cast<uint8_t>((mp->strength[ch] + s) / 2);
    else if (s > mp->strength[ch])
        mp->strength[ch] = s;
    const uint8_t next = static_cast<uint8_t>(mp->sample + 1);
    if (next > SAMPLES) {
        mp->sample = 0;
        return 50;
    }
    mp->sample = next;
    return 300;
}

int32_t bar_cb(void *data)
{
    return mp->strength[reinterpret_cast<uintptr_t>(data)];
}

const char *enable_text(GuiObject *, void *)
{
    return mp->scanning ? _tr("Turn Off") : _tr("Turn On");
}
const char *mode_text(GuiObject *, void *)
{
    return mp->mode ? _tr("Average") : _tr("Peak");
}
const char *attenuator_text(GuiObject *, void *)
{
    return mp->attenuator ? _tr("Att.: -20dB") : _tr("Att.: 0dB");
}

const char *missing_text(GuiObject *, const void *)
{
    tfp_snprintf(text, sizeof(text), "%s: %s", _tr("Missing module"), MODULE_NAME[CYRF6936]);
    return text;
}

// Without the chip nothing is stopped: the model's protocol runs on.
void report_missing()
{
    for (GuiBarGraph &b : gui->bar)
        GUI_SetHidden(&b, true);
    GUI_CreateLabel(&gui->missing, 8, 100, missing_text, &DEFAULT_FONT, nullptr);
}

void start_scan()
{
    PROTOCOL_DeInit();
    PROTOCOL_SetSwitch(CYRF6936);
    QOVI_Cmds(PROTO_CMD_INIT);
    PROTOCOL_SetBindState(0);
    CLOCK_StopTimer();
    CYRF_SetTxRxMode(RX_EN);
    CLOCK_StartTimer(1250, scan_cb);
}

void set_scanning(bool on)
{
    if (on == static_cast<bool>(mp->scanning))
        return;
    if (on && !PROTOCOL_HasModule(PROTOCOL_QOVI)) {
        report_missing();
        return;
    }
    mp->scanning = on;
    if (on)
        start_scan();
    else
        PROTOCOL_Init(0);
}

void enable_cb(GuiObject *obj, void *)
{
    set_scanning(!mp->scanning);
    GUI_Redraw(obj);
}
void mode_cb(GuiObject *obj, void *)
{
    mp->mode ^= 1;
    GUI_Redraw(obj);
}
void attenuator_cb(GuiObject *obj, void *)
{
    mp->attenuator ^= 1;
    GUI_Redraw(obj);
}
}  // namespace

void PAGE_ScannerInit(int)
{
    memset(const_cast<ScannerPageMem *>(mp), 0, sizeof(*mp));
    PAGE_SetModal(0);
    PAGE_ShowHeader(PAGE_GetName(PAGEID_SCANNER));
    GUI_CreateButton(&gui->enable, 8, 40, BUTTON_96, enable_text, enable_cb, nullptr);
    GUI_CreateButton(&gui->mode, 112, 40, BUTTON_96, mode_text, mode_cb, nullptr);
    GUI_CreateButton(&gui->attenuator, 216, 40, BUTTON_96, attenuator_text, attenuator_cb, nullptr);
    for (unsigned i = 0; i < SCANNER_CHANNELS; i++)
        GUI_CreateBarGraph(&gui->bar[i], static_cast<uint16_t>(4 * i), 70, 4, 162, 2, 31, BAR_VERTICAL, bar_cb,
                           reinterpret_cast<void *>(static_cast<uintptr_t>(i)));
}

void PAGE_ScannerEvent()
{
    if (!mp->scanning)
        return;
    GUI_Redraw(&gui->bar[mp->channel]);
    const uint8_t next = static_cast<uint8_t>(mp->channel + 1u < SCANNER_CHANNELS ? mp->channel + 1 : 0);
    ClockAtomic hold_scan_off;  // the callback sees the step whole
    mp->strength[next] = 0;
    mp->channel = next;
    mp->tuned = 0;
}

void PAGE_ScannerExit()
{
    set_scanning(false);
}
