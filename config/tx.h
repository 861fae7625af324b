// The transmitter record: transmitter-wide settings ("tx.ini") and the
// hardware description ("hardware.ini").  Hashed byte for byte to decide
// whether the settings file must be written, so its layout is pinned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "common/target.h"

constexpr int NUM_STICK_CALIBRATIONS = 4;

enum Radio : uint8_t { CYRF6936, A7105, CC2500, NRF24L01, MULTIMOD, TX_MODULE_LAST };
inline constexpr const char *MODULE_NAME[] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};
static_assert(std::size(MODULE_NAME) == TX_MODULE_LAST);

// Transmitter.telem_units
constexpr uint8_t TELEMUNIT_FAREN = 0x80;
constexpr uint8_t TELEMUNIT_FEET = 0x40;
// Transmitter.extra_hardware
constexpr uint8_t VIBRATING_MOTOR = 0x01;
constexpr uint8_t FORCE_MODULES = 0x02;

struct StickCalibration {
    uint16_t max;
    uint16_t min;
    uint16_t zero;
};

struct TouchCalibration {
    int32_t xscale;
    int32_t yscale;
    int32_t xoffset;
    int32_t yoffset;
};

struct AutoDimmer {
    uint32_t timer;  // ms without activity before dimming; 0 = never
    uint8_t dimvalue;
};

struct CountdownTimerSettings {
    uint32_t prealerttime;      // ms before zero
    uint16_t prealertinterval;  // ms between pre-alerts
    uint16_t timeupinterval;    // ms between alerts after zero
};

struct Transmitter {
    uint8_t current_model;  // 1-based
    uint8_t language;
    uint8_t brightness;
    uint8_t contrast;
    uint8_t telem_units;
    uint8_t music_shutdown;
    uint8_t extra_hardware;
    uint32_t mode;  // stick mode 1-4
    uint16_t batt_alarm;
    uint16_t batt_critical;
    uint16_t batt_warning_interval;
    uint8_t power_alarm;
    uint8_t splash_delay;
    uint8_t volume;
    uint8_t has_pa;
    uint8_t vibration;
    uint32_t ignore_src;
    uint32_t ignore_buttons;
    struct mcu_pin module_enable[TX_MODULE_LAST];
    uint8_t module_config[TX_MODULE_LAST];
    uint32_t txid;
    StickCalibration calibration[NUM_STICK_CALIBRATIONS];
    TouchCalibration touch;
    AutoDimmer autodimmer;
    CountdownTimerSettings countdowntimersettings;
};

static_assert(sizeof(Transmitter) == 140);
static_assert(offsetof(Transmitter, mode) == 8);
static_assert(offsetof(Transmitter, ignore_src) == 24);
static_assert(offsetof(Transmitter, module_enable) == 32);
static_assert(offsetof(Transmitter, txid) == 80);
static_assert(offsetof(Transmitter, countdowntimersettings) == 132);
static_assert(std::is_trivially_copyable_v<Transmitter>);

extern struct Transmitter Transmitter;

uint8_t CONFIG_GetCurrentModel();
