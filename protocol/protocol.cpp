// The protocol framework: loads the model's protocol handler, starts it behind
// the throttle-safety check, keeps the bind state and its time-out, detects
// the fitted radio modules, and raises the framework's dialogs.  It never
// looks inside a protocol: everything goes through the command handler.
#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "common/music.h"
#include "common/telemetry.h"
#include "common/ui_notify.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/protocols.h"

namespace {
// Written on the main loop; the bind flag and bind_time also by the protocol
// timer (one byte and one word, read without a lock).
ProtoCmdHandler PROTO_Cmds;
volatile uint8_t proto_state;
volatile uint32_t bind_time;
int32_t ele_start, ail_start;

constexpr uint32_t BIND_UNLIMITED = 0xFFFFFFFF;
constexpr int32_t STICKS_MOVED = 3000;  // 15 % of the raw range of 20000
constexpr int MAX_CHANNELS = NUM_OUT_CHANNELS;

// The protocol timer sets and clears the bind flag while the main loop
// changes the others: a main-loop read-modify-write holds the tick off, so
// that neither side's change is lost.
void change_state(uint8_t set, uint8_t clear)
{
    ClockAtomic hold_tick_off;
    proto_state = (proto_state | set) & ~clear;
}

void set_state(uint8_t bits)
{
    change_state(bits, 0);
}

void clear_state(uint8_t bits)
{
    change_state(0, bits);
}

bool has_handler()
{
    return Model.protocol != PROTOCOL_NONE && PROTO_Cmds;
}

intptr_t send(ProtoCmds cmd)
{
    return PROTO_Cmds(cmd);
}

bool module_enabled(int module)
{
    return Transmitter.module_enable[module].port != 0;
}

// The select line of this module is driven by the module switch.
bool selected_by_switch(int module)
{
    return module_enabled(MULTIMOD) && Transmitter.module_enable[module].port == SWITCH_PORT;
}

void idle_turns(int n)
{
    for (int i = 0; i < n; i++)
        asm volatile("" ::: "memory");  // a loop turn the compiler keeps
}

int cap_channels(intptr_t n)
{
    return n > MAX_CHANNELS ? MAX_CHANNELS : static_cast<int>(n);
}

int32_t percent_of(int index)
{
    // Zero-based source index: inputs 0..18, output channels 19..34, virtual
    // channels 35..44, trainer inputs 45..52.
    int channel = index - NUM_INPUTS;
    if (channel < 0 || channel >= NUM_CHANNELS)
        return MIXER_GetInputs()[index + 1] / 100;
    return MIXER_GetChannel(channel, APPLY_SAFETY) / 100;
}

// The whole text is a decimal number with an optional sign.
bool parse_whole(const char *text, int32_t *out)
{
    const char *p = text + (*text == '-' || *text == '+');
    if (*p < '0' || *p > '9')
        return false;
    char *end;
    long value = strtol(text, &end, 10);
    if (*end)
        return false;
    *out = static_cast<int32_t>(value);
    return true;
}

bool violated(uint8_t safe, int32_t percent)
{
    switch (safe) {
        case SAFE_MIN: return percent >= -98;
        case SAFE_ZERO: return percent < -1 || percent > 1;
        case SAFE_MAX: return percent <= 98;
        default: return false;
    }
}
}  // namespace

// ---- Loading, starting, stopping --------------------------------------------------

uint8_t PROTOCOL_GetModule(unsigned protocol)
{
    return PROTOCOL_Entry(protocol).module;
}

bool PROTOCOL_HasModule(unsigned protocol)
{
    uint8_t m = PROTOCOL_GetModule(protocol);
    return m == NO_MODULE || module_enabled(m);
}

bool PROTOCOL_HasPowerAmp(unsigned protocol)
{
    uint8_t m = PROTOCOL_GetModule(protocol);
    return m != NO_MODULE && (Transmitter.has_pa & (1 << m));
}

void PROTOCOL_Load()
{
    CLOCK_StopTimer();
    if (!PROTOCOL_HasModule(Model.protocol)) {
        PROTO_Cmds = nullptr;
        return;
    }
    PROTO_Cmds = PROTOCOL_Entry(Model.protocol).cmds;
    PROTOCOL_SetSwitch(PROTOCOL_GetModule(Model.protocol));
    if (PROTOCOL_GetTelemetryState() != -1) {
        memset(&Telemetry, 0, offsetof(struct Telemetry, updated) + sizeof(Telemetry.updated));
        TELEMETRY_SetType(PROTOCOL_GetTelemetryType());
    }
}

void PROTOCOL_DeInit()
{
    CLOCK_StopTimer();
    if (has_handler())
        send(PROTO_CMD_DEINIT);
    proto_state = 0;
}

void PROTOCOL_Init(uint8_t force)
{
    if (!force && (proto_state & STATE_MODULE_DIALOG))
        return;  // starts when the missing-module dialog closes
    PROTOCOL_DeInit();
    PROTOCOL_Load();
    proto_state = STATE_LOADED;
    if (!force && PROTOCOL_CheckSafe())
        return;  // loaded but silent until the safety dialog is satisfied
    set_state(STATE_RUNNING);
    if (has_handler())
        send(PROTO_CMD_INIT);
}

int PROTOCOL_Bind()
{
    if (!(proto_state & STATE_LOADED))
        PROTOCOL_Init(0);
    if (!(proto_state & STATE_RUNNING))
        return 0;
    if (has_handler())
        send(PROTO_CMD_BIND);
    return 1;
}

uint8_t PROTOCOL_GetState()
{
    return proto_state;
}

bool PROTOCOL_WaitingForSafe()
{
    return (proto_state & (STATE_LOADED | STATE_RUNNING)) == STATE_LOADED;
}

int32_t PROTOCOL_SafetyPercent(int index)
{
    return percent_of(index);
}

uint64_t PROTOCOL_CheckSafe()
{
    uint64_t unsafe = 0;
    for (int i = 0; i < NUM_SOURCES + 1; i++) {
        uint8_t safe = Model.safety[i];
        if (safe == SAFE_NONE)
            continue;
        int index = i == 0 ? PROTOCOL_MapChannel(INP_THROTTLE, INP_CH1 + 1) : i - 1;
        if (violated(safe, percent_of(index)))
            unsafe |= 1ULL << i;
    }
    return unsafe;
}

void PROTOCOL_CheckDialogs()
{
    if (proto_state & STATE_MODULE_DIALOG) {
        if (!UI_DialogVisible()) {
            clear_state(STATE_MODULE_DIALOG);
            PROTOCOL_Init(0);
        }
    } else if (PROTOCOL_WaitingForSafe()) {
        UI_SafetyDialog();
    } else if (PROTOCOL_Binding()) {
        UI_BindingDialog(proto_state & STATE_BIND_DIALOG);
        set_state(STATE_BIND_DIALOG);
    } else if (proto_state & STATE_BIND_DIALOG) {
        UI_CloseBindingDialog();
        MUSIC_Play(MUSIC_DONE_BINDING);
        clear_state(STATE_BIND_DIALOG);
    }
}

void PROTOCOL_InitModules()
{
    const char *missing[TX_MODULE_LAST] = {};
    bool error = false;
    PROTOCOL_SetSwitch(NO_MODULE);
    uint32_t protocol = Model.protocol;
    for (int m = CYRF6936; m <= NRF24L01; m++) {
        if (!module_enabled(m))
            continue;
        for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
            if (PROTOCOL_GetModule(p) != m)
                continue;
            Model.protocol = p;
            PROTOCOL_SetSwitch(m);
            ProtoCmdHandler h = PROTOCOL_Entry(p).cmds;
            intptr_t answer = h ? h(PROTO_CMD_RESET) : 0;
            if (answer == 0)
                continue;  // this handler cannot tell; ask the next one
            if (answer < 0) {
                missing[m] = MODULE_NAME[m];
                error = true;
                if (!(Transmitter.extra_hardware & FORCE_MODULES))
                    Transmitter.module_enable[m] = mcu_pin{};
            }
            break;
        }
    }
    if (module_enabled(MULTIMOD) && PROTOCOL_SetSwitch(NO_MODULE) == 0) {
        missing[MULTIMOD] = MODULE_NAME[MULTIMOD];
        error = true;
    }
    Model.protocol = protocol;
    // Probing left the switch on the last module tried: the model's protocol
    // takes the bus again.
    PROTOCOL_Load();
    if (error) {
        set_state(STATE_MODULE_DIALOG);
        UI_ModuleDialog(missing);
    } else {
        PROTOCOL_Init(0);
    }
}

// ---- Bind state -------------------------------------------------------------------

void PROTOCOL_SetBindState(int32_t msec)
{
    if (msec) {
        bind_time = msec == -1 ? BIND_UNLIMITED : CLOCK_getms() + static_cast<uint32_t>(msec);
        set_state(STATE_BINDING);
        PROTOCOL_SticksMoved(true);
    } else {
        clear_state(STATE_BINDING);
    }
}

int32_t PROTOCOL_Binding()
{
    if (!(proto_state & STATE_BINDING))
        return 0;
    uint32_t end = bind_time;
    if (end == BIND_UNLIMITED)
        return -1;
    int32_t left = static_cast<int32_t>(end - CLOCK_getms());
    return left > 0 ? left : 1;  // an expired bind runs until the protocol ends it
}

bool PROTOCOL_SticksMoved(bool init)
{
    int32_t ele = CHAN_ReadInput(MIXER_MapChannel(INP_ELEVATOR));
    int32_t ail = CHAN_ReadInput(MIXER_MapChannel(INP_AILERON));
    if (init) {
        ele_start = ele;
        ail_start = ail;
        return false;
    }
    return abs(ele - ele_start) + abs(ail - ail_start) > STICKS_MOVED;
}

// ---- Questions to the handler ---------------------------------------------------

uint8_t PROTOCOL_AutoBindEnabled()
{
    return has_handler() ? send(PROTO_CMD_CHECK_AUTOBIND) != 0 : 1;
}

int PROTOCOL_NumChannels()
{
    return has_handler() ? cap_channels(send(PROTO_CMD_NUM_CHANNELS)) : MAX_CHANNELS;
}

int PROTOCOL_DefaultNumChannels()
{
    return has_handler() ? cap_channels(send(PROTO_CMD_DEFAULT_NUM_CHANNELS)) : MAX_CHANNELS;
}

uint32_t PROTOCOL_CurrentID()
{
    return has_handler() ? static_cast<uint32_t>(send(PROTO_CMD_CURRENT_ID)) : 0;
}

const char *const *PROTOCOL_GetOptions()
{
    return has_handler() ? reinterpret_cast<const char *const *>(send(PROTO_CMD_GET_OPTIONS)) : nullptr;
}

void PROTOCOL_SetOptions()
{
    if (has_handler())
        send(PROTO_CMD_SET_OPTIONS);
}

int PROTOCOL_GetTelemetryState()
{
    return has_handler() ? static_cast<int>(send(PROTO_CMD_TELEMETRY_STATE)) : -1;
}

int PROTOCOL_GetTelemetryType()
{
    return has_handler() ? static_cast<int>(send(PROTO_CMD_TELEMETRY_TYPE)) : TELEM_QOVI;
}

void PROTOCOL_ResetTelemetry()
{
    if (has_handler())
        send(PROTO_CMD_TELEMETRY_RESET);
}

// ---- Channels, modules and the bus ----------------------------------------------

int PROTOCOL_MapChannel(int input, int def)
{
    const uint8_t *map = PROTOCOL_ChannelMap();
    if (!map)
        return def;
    for (int k = 0; k < 5; k++)
        if (map[k] == input)
            return NUM_INPUTS + k;
    return def;
}

int PROTOCOL_SetSwitch(int module)
{
    if (!module_enabled(MULTIMOD))
        return 0;
    unsigned config = static_cast<unsigned>(SPI_ProtoGetPinConfig(module, 0)) & 0xFF;
    return SPI_ConfigSwitch(0x0F, config ^ 0x0F);
}

void PROTO_CS_LO(int module)
{
    if (selected_by_switch(module))
        idle_turns(20);  // the switch drives the line; give it time to settle
    PROTOSPI_Select(module, true);
}

void PROTO_CS_HI(int module)
{
    if (selected_by_switch(module))
        idle_turns(20);
    PROTOSPI_Select(module, false);
}

// ---- Options tables -------------------------------------------------------------

const char *const *PROTOCOL_Option(const char *const *opts, int i)
{
    if (!opts || i < 0)
        return nullptr;
    for (; *opts; i--) {
        if (i == 0)
            return opts;
        while (*++opts) {
        }
        opts++;  // past the null that ends the option
    }
    return nullptr;
}

int PROTOCOL_OptionCount(const char *const *opts)
{
    int n = 0;
    while (PROTOCOL_Option(opts, n))
        n++;
    return n;
}

int PROTOCOL_OptionValueCount(const char *const *option)
{
    int n = 0;
    if (option)
        while (option[1 + n])
            n++;
    return n;
}

int PROTOCOL_OptionValueIndex(const char *const *option, const char *value)
{
    int n = PROTOCOL_OptionValueCount(option);
    for (int i = 0; i < n; i++)
        if (strcmp(option[1 + i], value) == 0)
            return i;
    return -1;
}

bool PROTOCOL_OptionNumeric(const char *const *option, ProtoOptionRange *range)
{
    int n = PROTOCOL_OptionValueCount(option);
    if (n != 2 && n != 3)
        return false;
    int32_t v[3] = {0, 0, 0};
    for (int i = 0; i < n; i++)
        if (!parse_whole(option[1 + i], &v[i]))
            return false;
    if (v[0] == 0 && v[1] == 0)
        return false;
    if (n == 3 && v[2] == 0)
        return false;
    uint32_t steps = n == 3 ? static_cast<uint32_t>(v[2]) : 1;
    range->min = v[0];
    range->max = v[1];
    range->small_step = (steps & 0xFFFF) ? steps & 0xFFFF : 1;
    range->large_step = steps > 0xFFFF ? steps >> 16 : range->small_step;
    return true;
}

int32_t scale_channel(uint8_t channel, int32_t low, int32_t high)
{
    int32_t v = Channels[channel];
    if (v > 10000)
        v = 10000;
    else if (v < -10000)
        v = -10000;
    return low + (v + 10000) * (high - low) / 20000;
}
