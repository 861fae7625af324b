// Reading "hardware.ini" into the hardware-description fields of
// Transmitter, and the optional switch and trim button configuration.
#include "config/hardware.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "config/ini.h"
#include "config/tx.h"

namespace {
constexpr char HARDWARE_FILE[] = "hardware.ini";
constexpr char SECTION_MODULES[] = "modules";

// Sources 15-19 (SW A positions 0-2, SW B positions 0-1).
constexpr uint32_t NO_EXTRA_SWITCHES = 0xF8000;
constexpr uint32_t SWITCHES_2X2 = 0x20000;  // SW A and SW B with two positions: source 17 absent
constexpr uint32_t SWITCHES_3X1 = 0xC0000;  // SW A with three positions, no SW B
// Button ids 9-12 (TRIM_L-, TRIM_L+, TRIM_R-, TRIM_R+), bit n = button n.
constexpr uint32_t NO_EXTRA_BUTTONS = 0x1E00;

struct ButtonCfg {
    const char *name;
    uint32_t present;  // bits cleared in ignore_buttons; all of them for "trim-all"
};
constexpr ButtonCfg BUTTON_CFGS[] = {
    {"trim-left-both", (1u << 9) | (1u << 10)},
    {"trim-left-up", 1u << 10},
    {"trim-left-down", 1u << 9},
    {"trim-right-both", (1u << 11) | (1u << 12)},
    {"trim-right-up", 1u << 12},
    {"trim-right-down", 1u << 11},
    {"trim-all", 0xFFFFFFFF},
};

constexpr int MODULE_KEY_PREFIX = 6;  // "enable", "has_pa", "config"
constexpr int MODULE_NAME_AT = 7;     // after the prefix and one separator character

int find_module(const char *key)
{
    if (strlen(key) < MODULE_NAME_AT)
        return -1;
    for (int m = 0; m < TX_MODULE_LAST; m++)
        if (strcasecmp(key + MODULE_NAME_AT, MODULE_NAME[m]) == 0)
            return m;
    return -1;
}

int module_key(const char *name, const char *value)
{
    if (strcasecmp(name, "force") == 0) {
        if (atoi(value))
            Transmitter.extra_hardware |= FORCE_MODULES;
        return 1;
    }
    int m = find_module(name);
    if (m < 0)
        return 0;
    if (strncasecmp(name, "enable", MODULE_KEY_PREFIX) == 0)
        return MCU_SetPin(&Transmitter.module_enable[m], value) ? 1 : 0;
    if (strncasecmp(name, "has_pa", MODULE_KEY_PREFIX) == 0) {
        if (atoi(value))
            Transmitter.has_pa |= 1u << m;
        else
            Transmitter.has_pa &= ~(1u << m);
        return 1;
    }
    if (strncasecmp(name, "config", MODULE_KEY_PREFIX) == 0) {
        Transmitter.module_config[m] = static_cast<uint8_t>(strtoul(value, nullptr, 16));
        return 1;
    }
    return 0;
}

int hardware_ini_handler(void *, const char *section, const char *name, const char *value)
{
    if (section[0] == '\0') {
        if (strcasecmp(name, "extra-switches") == 0) {
            CHAN_SetSwitchCfg(value);
        } else if (strcasecmp(name, "extra-buttons") == 0) {
            CHAN_SetButtonCfg(value);
        } else if (strcasecmp(name, "enable-haptic") == 0) {
            if (atoi(value))
                Transmitter.extra_hardware |= VIBRATING_MOTOR;
        } else if (strcasecmp(name, "txid") == 0) {
            Transmitter.txid = static_cast<uint32_t>(strtoul(value, nullptr, 16));
        }
        return 1;  // unknown top-level keys are tolerated
    }
    if (strcasecmp(section, SECTION_MODULES) == 0)
        return module_key(name, value);
    return 0;
}
}  // namespace

void CHAN_SetSwitchCfg(const char *str)
{
    if (strcmp(str, "2x2") == 0)
        Transmitter.ignore_src = SWITCHES_2X2;
    else if (strcmp(str, "3x1") == 0)
        Transmitter.ignore_src = SWITCHES_3X1;
    else
        Transmitter.ignore_src = NO_EXTRA_SWITCHES;
}

void CHAN_SetButtonCfg(const char *str)
{
    for (const ButtonCfg &cfg : BUTTON_CFGS) {
        if (strcmp(str, cfg.name) == 0) {
            Transmitter.ignore_buttons &= ~cfg.present;
            return;
        }
    }
    Transmitter.ignore_buttons = NO_EXTRA_BUTTONS;
}

int CONFIG_LoadHardware()
{
    return CONFIG_IniParse(HARDWARE_FILE, hardware_ini_handler, nullptr);
}
