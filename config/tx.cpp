// The transmitter settings file "tx.ini": building Transmitter from its
// defaults, the hardware file and the settings file, and writing the
// settings back (atomically) when the record's fingerprint changed.
#include <strings.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>

#include "common/atomic_file.h"
#include "common/common.h"
#include "config/config.h"
#include "config/hardware.h"
#include "config/ini.h"
#include "config/tx.h"

namespace {
constexpr char TX_FILE[] = "tx.ini";
constexpr char CALIBRATE[] = "calibrate";
// The terminating zero is left out, giving 9, so that section + CALIBRATE_LEN points at the stick
// number.
constexpr size_t CALIBRATE_LEN = sizeof(CALIBRATE) - 1;

uint32_t tx_crc;  // Crc of Transmitter as last loaded or saved
bool tx_loaded;   // CONFIG_LoadTx has run: the record holds settings worth saving

// One integer key of the settings file: where its field lies inside the
// record (or sub-record) of its section, and how wide it is.
struct TxField {
    const char *name;
    uint16_t offset;
    uint8_t size;  // 1, 2 or 4 bytes
};
// The key in the file is the field's own name, so renaming a field in the record changes the file
// format. The null pointer is never followed, because sizeof does not evaluate its operand.
#define TX_FIELD(type, field)                                                       \
    {                                                                               \
#field, offsetof(type, field), sizeof(static_cast <type *>(nullptr)->field) \
    }

// The table drives both reading and writing, and its order is the order of the lines in the file.
// Fields left out here and in the tables below, such as txid or module_enable, can neither be set
// from this file nor be written to it.
constexpr TxField TOP_FIELDS[] = {
    TX_FIELD(struct Transmitter, current_model),  TX_FIELD(struct Transmitter, language),
    TX_FIELD(struct Transmitter, music_shutdown), TX_FIELD(struct Transmitter, mode),
    TX_FIELD(struct Transmitter, brightness),     TX_FIELD(struct Transmitter, contrast),
    TX_FIELD(struct Transmitter, volume),         TX_FIELD(struct Transmitter, vibration),
    TX_FIELD(struct Transmitter, power_alarm),    TX_FIELD(struct Transmitter, batt_alarm),
    TX_FIELD(struct Transmitter, batt_critical),  TX_FIELD(struct Transmitter, batt_warning_interval),
    TX_FIELD(struct Transmitter, splash_delay),
};
// These offsets count from the start of one StickCalibration; the caller supplies the base of the
// right array element.
constexpr TxField CALIBRATION_FIELDS[] = {TX_FIELD(StickCalibration, max), TX_FIELD(StickCalibration, min),
                                          TX_FIELD(StickCalibration, zero)};
constexpr TxField TOUCH_FIELDS[] = {TX_FIELD(TouchCalibration, xscale), TX_FIELD(TouchCalibration, yscale),
                                    TX_FIELD(TouchCalibration, xoffset), TX_FIELD(TouchCalibration, yoffset)};
constexpr TxField DIMMER_FIELDS[] = {TX_FIELD(AutoDimmer, timer), TX_FIELD(AutoDimmer, dimvalue)};
constexpr TxField COUNTDOWN_FIELDS[] = {TX_FIELD(CountdownTimerSettings, prealerttime),
                                        TX_FIELD(CountdownTimerSettings, prealertinterval),
                                        TX_FIELD(CountdownTimerSettings, timeupinterval)};
#undef TX_FIELD

// A section of integer keys and the line format its keys are written with.
struct TxSection {
    const char *name;
    std::span<const TxField> fields;
    uint16_t offset;  // of the sub-record inside Transmitter
    // Must take a string and then one 32-bit integer, in the order write_fields passes them. The
    // touch values are signed and need %d.
    const char *line_format;
};
const TxSection SECTIONS[] = {
    {"touch", TOUCH_FIELDS, offsetof(struct Transmitter, touch), "  %s=%d\n"},
    {"autodimmer", DIMMER_FIELDS, offsetof(struct Transmitter, autodimmer), "%s=%u\n"},
    {"countdowntimersettings", COUNTDOWN_FIELDS, offsetof(struct Transmitter, countdowntimersettings), "%s=%u\n"},
};

constexpr char SECTION_TELEMETRY[] = "telemetry";
constexpr char UNIT_FAHRENHEIT[] = "farenheit";  // the file's spelling
constexpr char UNIT_CELSIUS[] = "celcius";
constexpr char UNIT_FEET[] = "feet";
constexpr char UNIT_METRES[] = "meters";

uint8_t *tx_bytes()
{
    return reinterpret_cast<uint8_t *>(&Transmitter);
}

// Stores the low bytes of v (the value truncated to the field's width).
void store_field(uint8_t *base, const TxField &f, long v)
{
    // The conversion wraps modulo 2^32 and the branches below keep the low part: 300 stored in a
    // one-byte field becomes 44, and -1 in a two-byte field becomes 65535.
    uint32_t u = static_cast<uint32_t>(v);
    if (f.size == 1) {
        uint8_t b = static_cast<uint8_t>(u);
        memcpy(base + f.offset, &b, 1);
    } else if (f.size == 2) {
        uint16_t h = static_cast<uint16_t>(u);
        memcpy(base + f.offset, &h, 2);
    } else {
        memcpy(base + f.offset, &u, 4);
    }
}

// Narrow fields are zero-extended, so they print as non-negative even with %d. A four-byte -5
// comes back as 0xFFFFFFFB, which %d prints as -5 and store_field turns into the same bits again
// on the next load.
uint32_t load_field(const uint8_t *base, const TxField &f)
{
    if (f.size == 1)
        return base[f.offset];
    if (f.size == 2) {
        uint16_t h;
        memcpy(&h, base + f.offset, 2);
        return h;
    }
    uint32_t u;
    memcpy(&u, base + f.offset, 4);
    return u;
}

// 1 when name is one of fields (the value stored), 0 otherwise.
int store_named(uint8_t *base, std::span<const TxField> fields, const char *name, const char *value)
{
    // Keys match without regard to case. The value is read as decimal up to the first character
    // that does not fit, and text without leading digits yields 0.
    for (const TxField &f : fields) {
        if (strcasecmp(name, f.name) == 0) {
            store_field(base, f, strtol(value, nullptr, 10));
            return 1;
        }
    }
    return 0;
}

int calibration_key(const char *section, const char *name, const char *value)
{
    // Sections count from 1 and the array from 0: "calibrate3" fills calibration[2]. A suffix that
    // is not a number parses as 0 and is reported as unknown.
    long n = strtol(section + CALIBRATE_LEN, nullptr, 10);
    if (n < 1)
        return 0;
    // Returning 1 counts the key as handled, so such a section is skipped whatever its keys are,
    // and the index below stays within the array.
    if (n > NUM_STICK_CALIBRATIONS)
        return 1;  // calibrations of sticks this unit does not have
    uint8_t *base = reinterpret_cast<uint8_t *>(&Transmitter.calibration[n - 1]);
    return store_named(base, CALIBRATION_FIELDS, name, value);
}

int telemetry_key(const char *name, const char *value)
{
    // The flags are only ever set here, never cleared, so this relies on set_defaults having
    // zeroed telem_units. Any value other than the Fahrenheit or feet spelling leaves the metric
    // unit in place.
    if (strcasecmp(name, "temp") == 0) {
        if (strcasecmp(value, UNIT_FAHRENHEIT) == 0)
            Transmitter.telem_units |= TELEMUNIT_FAREN;
        return 1;
    }
    if (strcasecmp(name, "length") == 0) {
        if (strcasecmp(value, UNIT_FEET) == 0)
            Transmitter.telem_units |= TELEMUNIT_FEET;
        return 1;
    }
    return 0;
}

// Called for each key of the file; 1 means the key was recognised and 0 that it was not. The
// section selects the table and the base address, and store_named does the rest.
int tx_ini_handler(void *, const char *section, const char *name, const char *value)
{
    if (section[0] == '\0')
        return store_named(tx_bytes(), TOP_FIELDS, name, value);
    // The length test demands something after the prefix; a bare "calibrate" falls through to the
    // other sections and ends as unknown.
    if (strncasecmp(section, CALIBRATE, CALIBRATE_LEN) == 0 && strlen(section) > CALIBRATE_LEN)
        return calibration_key(section, name, value);
    for (const TxSection &s : SECTIONS)
        if (strcasecmp(section, s.name) == 0)
            return store_named(tx_bytes() + s.offset, s.fields, name, value);
    if (strcasecmp(section, SECTION_TELEMETRY) == 0)
        return telemetry_key(name, value);
    return 0;
}

void write_fields(FILE *fh, const uint8_t *base, std::span<const TxField> fields, const char *line_format)
{
    for (const TxField &f : fields)
        tfp_fprintf(fh, line_format, f.name, load_field(base, f));
}

// Clearing the whole record first also zeroes its padding, which the fingerprint covers. Fields
// not set below start at 0, among them the telemetry units, the calibrations and the hardware
// description.
void set_defaults()
{
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.current_model = 1;
    Transmitter.mode = 2;
    Transmitter.brightness = 5;
    Transmitter.contrast = 5;
    Transmitter.volume = 10;
    Transmitter.batt_alarm = 4000;
    Transmitter.batt_critical = 3800;
    Transmitter.batt_warning_interval = 30;
    Transmitter.splash_delay = 35;
    Transmitter.autodimmer.timer = 20000;
    // These three are in milliseconds: pre-alerts start 30 s before zero and come every 10 s, as
    // do the alerts after zero. The intervals are 16-bit fields and cannot exceed 65535.
    Transmitter.countdowntimersettings.prealerttime = 30000;
    Transmitter.countdowntimersettings.prealertinterval = 10000;
    Transmitter.countdowntimersettings.timeupinterval = 10000;
}
}  // namespace

void CONFIG_LoadTx()
{
    set_defaults();
    CHAN_SetSwitchCfg("");
    CHAN_SetButtonCfg("");
    MCU_InitModules();
    CONFIG_LoadHardware();
    CONFIG_IniParse(TX_FILE, tx_ini_handler, nullptr);
    // Model 0 is the reset defaults, never a model of the user's (256 and
    // words read as 0 too).
    if (Transmitter.current_model == 0)
        Transmitter.current_model = 1;
    tx_crc = Crc(&Transmitter, sizeof(Transmitter));
    tx_loaded = true;
}

bool CONFIG_WriteTx()
{
    AtomicFile af;
    FILE *fh = ATOMIC_Open(&af, TX_FILE, "w");
    if (!fh)
        return false;
    // The line formats of the file are fixed; %d and %u print the field's
    // bytes as a signed or unsigned 32-bit number.
    write_fields(fh, tx_bytes(), TOP_FIELDS, "%s=%d\n");
    for (int i = 0; i < NUM_STICK_CALIBRATIONS; i++) {
        tfp_fprintf(fh, "[%s%d]\n", CALIBRATE, i + 1);
        write_fields(fh, reinterpret_cast<const uint8_t *>(&Transmitter.calibration[i]), CALIBRATION_FIELDS,
                     "  %s=%d\n");
    }
    for (const TxSection &s : SECTIONS) {
        tfp_fprintf(fh, "[%s]\n", s.name);
        write_fields(fh, tx_bytes() + s.offset, s.fields, s.line_format);
    }
    tfp_fprintf(fh, "[%s]\n", SECTION_TELEMETRY);
    tfp_fprintf(fh, "%s=%s\n", "temp", (Transmitter.telem_units & TELEMUNIT_FAREN) ? UNIT_FAHRENHEIT : UNIT_CELSIUS);
    tfp_fprintf(fh, "%s=%s\n", "length", (Transmitter.telem_units & TELEMUNIT_FEET) ? UNIT_FEET : UNIT_METRES);
    return ATOMIC_Commit(&af);
}

bool CONFIG_SaveTxIfNeeded()
{
    // Settings that were never read are no settings: writing them would
    // replace the file with zeros.
    if (!tx_loaded)
        return true;
    uint32_t crc = Crc(&Transmitter, sizeof(Transmitter));
    if (crc == tx_crc)
        return true;
    tx_crc = crc;
    return CONFIG_WriteTx();
}
