// Battery watcher: sounds the battery alarm below the warning level and, once
// per fall below the critical level, saves the settings, locks the settings
// storage and tells the user.  Owns the warning state.
#include "common/battery.h"

#include "common/common.h"
#include "common/music.h"
#include "common/ui_notify.h"
#include "config/config.h"
#include "config/tx.h"

namespace {
constexpr uint8_t BATT_CRITICAL = 0x01;  // settings saved, storage locked
constexpr uint8_t BATT_WARNING = 0x02;
constexpr uint16_t HYSTERESIS_MV = 200;

uint8_t warned;
uint32_t next_battery_warning;
bool warning_repeats;  // the warning sounds again at next_battery_warning
}  // namespace

uint8_t BATTERY_Check()
{
    uint16_t v = PWR_ReadVoltage();
    uint32_t now = CLOCK_getms();
    if (v < Transmitter.batt_alarm && !(warned & BATT_WARNING)) {
        warned |= BATT_WARNING;
        next_battery_warning = now;
        warning_repeats = true;
    } else if (v > Transmitter.batt_alarm + HYSTERESIS_MV) {
        warned &= ~BATT_WARNING;
    }
    // Compared by difference, across the wrap of the clock.
    if ((warned & BATT_WARNING) && warning_repeats && static_cast<int32_t>(now - next_battery_warning) >= 0) {
        MUSIC_Play(MUSIC_BATT_ALARM);
        // An alarm interval of 0 ("Off" on the settings page) sounds the alarm
        // once per fall below the warning level instead of on every check.
        const uint32_t interval = Transmitter.batt_warning_interval;
        next_battery_warning = now + interval * 1000u;
        warning_repeats = interval != 0;
    }
    if (v < Transmitter.batt_critical && !(warned & BATT_CRITICAL)) {
        UI_PageTest();
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
        SPI_FlashBlockWriteEnable(0);
        warned |= BATT_CRITICAL;
        UI_LowBattery();
    } else if (v > Transmitter.batt_critical + HYSTERESIS_MV) {
        warned &= ~BATT_CRITICAL;
        SPI_FlashBlockWriteEnable(1);
    }
    return warned;
}

void BATTERY_ResetState()
{
    warned = 0;
    next_battery_warning = 0;
    warning_repeats = false;
}
