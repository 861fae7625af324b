// Start-up sequence, main loop, touch poller and power-off path.  The tick
// (emu/clock.cpp) sets priority_ready; the main loop runs its services from it.
#include "common/battery.h"
#include "common/buttons.h"
#include "common/common.h"
#include "common/datalog.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/music.h"
#include "common/telemetry.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/display.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "gui/lcd.h"
#include "pages/pages.h"
#include "protocol/interface.h"

// Brings the transmitter up in TX_Start, then has TX_Main sleep between passes of EventLoop, which
// runs while priority_ready has a bit set. Bit 1 marks the 100 ms period and lets a pass go on to
// the slow services; buttons, touch and input changes are handled on every pass. The power switch
// is tested at the head of each pass and leads to power_off, which saves the settings and does not
// return. Start-up has a fixed order, because later steps use the settings loaded by earlier ones.
void (*MAIN_ServiceObserver)(const char *service);

namespace {
int32_t pen_down_last;
// Clock time after which a held pen is next reported as a long press.
uint32_t pen_down_long_at;

// Runs one service of the main loop, telling the observer (tests) first.
inline void run(void (*service)(), const char *name)
{
    if (MAIN_ServiceObserver)
        MAIN_ServiceObserver(name);
    service();
}

// Drops the return value of BATTERY_Check so that it fits the table's function type.
void battery_service()
{
    BATTERY_Check();
}

// The main loop's services that run once per 100 ms, in this order.
struct Service {
    void (*run)();
    const char *name;
};
constexpr Service SLOW_SERVICES[] = {
    {PAGE_Event, "PAGE_Event"},         {PROTOCOL_CheckDialogs, "PROTOCOL_CheckDialogs"},
    {TIMER_Update, "TIMER_Update"},     {TELEMETRY_Alarm, "TELEMETRY_Alarm"},
    {battery_service, "BATTERY_Check"}, {AUTODIMMER_Update, "AUTODIMMER_Update"},
    {DATALOG_Update, "DATALOG_Update"}, {GUI_RefreshScreen, "GUI_RefreshScreen"},
};

[[noreturn]] void power_off()
{
    // With bit 0 of the battery check set, nothing is saved and the shutdown goes straight on.
    if ((BATTERY_Check() & 0x01) == 0) {
        PAGE_Test();
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
    }
    if (Transmitter.music_shutdown) {
        MUSIC_Play(MUSIC_SHUTDOWN);
        uint32_t start = CLOCK_getms();
        while (CLOCK_getms() - start < 700)
            CLOCK_Spin();
    }
    PWR_Shutdown();
}

// The stored touch calibration; settings without one (both scales 0, as a
// transmitter never calibrated writes them) leave touches as they come.
void apply_touch_calibration()
{
    const TouchCalibration &t = Transmitter.touch;
    // One zero scale is enough to set aside the stored offsets as well.
    if (t.xscale != 0 && t.yscale != 0)
        SPITouch_Calibrate(t.xscale, t.yscale, t.xoffset, t.yoffset);
    else
        SPITouch_Calibrate(0x10000, 0x10000, 0, 0);
}
}  // namespace

void Init()
{
    PWR_Init();
    CLOCK_Init();
    UART_Initialize();
    Initialize_ButtonMatrix();
    SPIFlash_Init();
    LCD_Init();
    CHAN_Init();
    SPITouch_Init();
    SOUND_Init();
    BACKLIGHT_Init();
    // A fixed level until TX_Start has loaded the settings and applies the stored brightness.
    BACKLIGHT_Brightness(1);
    AUTODIMMER_Init();
    SPI_FlashBlockWriteEnable(1);
    PPMin_TIM_Init();
}

void medium_priority_cb()
{
    MIXER_CalcChannels();
}

void TOUCH_Handler()
{
    int32_t pen = SPITouch_IRQ();
    struct touch coords = {0, 0, 0, 0};
    uint32_t now = CLOCK_getms();
    if (pen) {
        coords = SPITouch_GetCoords();
        if (!pen_down_last)
            pen_down_long_at = now + 500;
    }
    if (pen && !pen_down_last) {
        AUTODIMMER_Check();
        GUI_CheckTouch(&coords, 0);
    }
    if (!pen && pen_down_last)
        GUI_TouchRelease();
    if (pen && pen_down_last && static_cast<int32_t>(now - pen_down_long_at) > 0) {  // across the clock's wrap
        GUI_CheckTouch(&coords, 1);
        // Advances from the due time, not from now, to keep the 100 ms spacing: a pen down at 1000
        // is due after 1500, then after 1600.
        pen_down_long_at += 100;
    }
    pen_down_last = pen;
}

void EventLoop()
{
    CLOCK_ResetWatchdog();
    priority_ready = priority_ready & ~(1 << 0);
    if (PWR_CheckPowerSwitch())
        power_off();
    run(BUTTON_Handler, "BUTTON_Handler");
    run(TOUCH_Handler, "TOUCH_Handler");
    run(INPUT_CheckChanges, "INPUT_CheckChanges");
    if (!(priority_ready & (1 << 1)))
        return;
    // Cleared before the services run, so a tick that arrives during them leads to another round.
    // Several such ticks merge into one.
    priority_ready = priority_ready & ~(1 << 1);
    for (const Service &s : SLOW_SERVICES)
        run(s.run, s.name);
}

void TX_Start()
{
    Init();
    if (PWR_CheckPowerSwitch())
        PWR_Shutdown();
    LCD_Clear(0);
    // With the button held, FS_Mount is not even called, so the file system stays unmounted during
    // the USB connection. USB_Connect has no return of its own, so the loading below needs a
    // successful mount.
    if ((ScanButtons() & (1u << 16)) || !FS_Mount()) {
        LCD_DrawUSBLogo(320, 240);
        USB_Connect();
    }
    // Must come before the steps below that read Transmitter: calibration, language, brightness
    // and contrast.
    CONFIG_LoadTx();
    apply_touch_calibration();
    SPI_ProtoInit();
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    CONFIG_ReadLang(Transmitter.language);
    BACKLIGHT_Brightness(Transmitter.brightness);
    LCD_Contrast(Transmitter.contrast);
    LCD_SetFont(DEFAULT_FONT.font);
    LCD_SetFontColor(DEFAULT_FONT.font_color);
    MUSIC_Play(MUSIC_STARTUP);
    GUI_HandleButtons(1);
    MIXER_Init();
    PAGE_Init();
    CLOCK_StartWatchdog();
    DATALOG_Init();
    priority_ready = 0;
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    // Bit 1 is left set here, so the first EventLoop pass runs the slow services at once.
    while (!(priority_ready & (1 << 1)))
        CLOCK_Spin();
    PROTOCOL_InitModules();
    GUI_DrawScreen();
}

void TX_Main()
{
    TX_Start();
    while (true) {
        if (priority_ready)
            EventLoop();
        PWR_Sleep();
    }
}
