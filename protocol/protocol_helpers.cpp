// Shared pieces of the protocol modules (see protocol_helpers.h).
#include "protocol/protocol_helpers.h"

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/protocols.h"
#include "protocol/spi/a7105.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/cyrf6936.h"

namespace {
// Start of every id generator, so that a model without fixed id on a chip
// with an all-zero id still gets a useful id.
constexpr uint32_t SEED_START = 0x4C3A9B17;

// Receive with AGC and LNA, SOP detection with 64-chip codes at threshold
// 4, the data sheet's thresholds, transmit offset and calibration times.
constexpr RegValue CYRF_SETUP[] = {
    {CYRF_06_RX_CFG, 0x4A},          {CYRF_0B_PWR_CTRL, 0x00},     {CYRF_10_FRAMING_CFG, 0xA4},
    {CYRF_11_DATA32_THOLD, 0x05},    {CYRF_12_DATA64_THOLD, 0x0E}, {CYRF_1B_TX_OFFSET_LSB, 0x55},
    {CYRF_1C_TX_OFFSET_MSB, 0x05},   {CYRF_1E_RX_OVERRIDE, 0x14},  {CYRF_1F_TX_OVERRIDE, 0x00},
    {CYRF_27_CLK_OVERRIDE, 0x02},    {CYRF_28_CLK_EN, 0x02},       {CYRF_32_AUTO_CAL_TIME, 0x3C},
    {CYRF_35_AUTO_CAL_OFFSET, 0x14}, {CYRF_39_ANALOG_CTRL, 0x01},  {CYRF_01_TX_LENGTH, 0x10},
};
constexpr uint32_t CYRF_PREAMBLE = 0x333304;

// FIFO mode with automatic IF, the 16 MHz crystal's clock, 250 kbit/s
// (500 kbit/s divided by 2), its deviation, receive gains, and a packet of
// 4 preamble bytes, the 4-byte id and a CRC.
constexpr RegValue A7105_SETUP[] = {
    {A7105_01_MODE_CONTROL, 0x42}, {A7105_0D_CLOCK, 0x05},   {A7105_0E_DATA_RATE, 0x01}, {A7105_14_TX_I, 0x16},
    {A7105_15_TX_II, 0x2B},        {A7105_18_RX, 0x62},      {A7105_19_RX_GAIN_I, 0x80}, {A7105_1C_RX_GAIN_IV, 0x2A},
    {A7105_1F_CODE_I, 0x0F},       {A7105_20_CODE_II, 0x13},
};

// Calibration on every way from idle to transmit or receive, the data
// sheet's recommended frequency-offset, bit-synchronisation, AGC, front-end,
// synthesizer calibration and test values.
constexpr RegValue CC2500_COMMON[] = {
    {CC2500_03_FIFOTHR, 0x07}, {CC2500_17_MCSM1, 0x0C},    {CC2500_18_MCSM0, 0x18},    {CC2500_19_FOCCFG, 0x1D},
    {CC2500_1A_BSCFG, 0x1C},   {CC2500_1B_AGCCTRL2, 0xC7}, {CC2500_1C_AGCCTRL1, 0x00}, {CC2500_1D_AGCCTRL0, 0xB0},
    {CC2500_21_FREND1, 0xB6},  {CC2500_22_FREND0, 0x10},   {CC2500_23_FSCAL3, 0xEA},   {CC2500_24_FSCAL2, 0x0A},
    {CC2500_25_FSCAL1, 0x00},  {CC2500_26_FSCAL0, 0x11},   {CC2500_2C_TEST2, 0x88},    {CC2500_2D_TEST1, 0x31},
    {CC2500_2E_TEST0, 0x0B},
};
}  // namespace

uint32_t PROTOCOL_IdSeed(const uint8_t *chip_id, int len)
{
    uint32_t seed = SEED_START;
    if (Model.fixed_id) {
        for (int i = 0; i < 4; i++)
            rand32_r(&seed, static_cast<uint8_t>(Model.fixed_id >> (8 * i)));
    } else if (chip_id) {
        for (int i = 0; i < len; i++)
            rand32_r(&seed, chip_id[i]);
    } else {
        uint8_t serial[12];
        MCU_SerialNumber(serial, sizeof(serial));
        for (uint8_t b : serial)
            rand32_r(&seed, b);
    }
    return seed;
}

void PROTOCOL_HopChannels(uint32_t *seed, uint8_t *out, int count, uint8_t low, uint8_t high)
{
    const int span = high - low + 1;
    for (int i = 0; i < count; i++) {
        // Once the range is used up (a caller's mistake), repeats are allowed.
        const bool distinct = i < span;
        uint8_t ch;
        bool used;
        do {
            ch = static_cast<uint8_t>(low + (rand32_r(seed, 0) >> 8) % static_cast<uint32_t>(span));
            used = false;
            for (int j = 0; distinct && j < i; j++)
                used = used || out[j] == ch;
        } while (used);
        out[i] = ch;
    }
}

uint8_t PROTOCOL_ChannelCount(uint8_t low, uint8_t high)
{
    uint8_t n = Model.num_channels;
    return n < low ? low : n > high ? high : n;
}

int32_t PROTOCOL_ScaleChannel(uint8_t channel, uint8_t count, int32_t low, int32_t high)
{
    if (channel >= count)
        return low + (high - low) / 2;
    return scale_channel(channel, low, high);
}

bool PROTOCOL_ChannelOn(uint8_t channel)
{
    return channel < Model.num_channels && channel < NUM_OUT_CHANNELS && Channels[channel] > 0;
}

uint8_t PROTOCOL_AuxBits(std::span<const AuxBit> bits, bool (*on)(uint8_t channel))
{
    uint8_t out = 0;
    for (const AuxBit &b : bits)
        if (on(b.channel))
            out |= b.mask;
    return out;
}

uint8_t PROTOCOL_SignMagnitude(uint8_t channel, uint8_t max)
{
    int32_t v = PROTOCOL_ScaleChannel(channel, Model.num_channels, -max, max);
    return static_cast<uint8_t>(v < 0 ? 0x80 | (-v & 0x7F) : v & 0x7F);
}

uint8_t PROTOCOL_ChannelFlags(uint8_t first, uint8_t n, uint8_t count)
{
    uint8_t flags = 0;
    for (uint8_t i = 0; i < n; i++) {
        uint8_t ch = first + i;
        if (ch < count && ch < NUM_OUT_CHANNELS && Channels[ch] > 0)
            flags |= 1 << i;
    }
    return flags;
}

void PROTOCOL_PackBits(uint8_t *buf, unsigned pos, uint32_t value, unsigned bits)
{
    for (unsigned i = 0; i < bits; i++, pos++)
        if (value & (1u << i))
            buf[pos / 8] |= static_cast<uint8_t>(1 << (pos % 8));
}

uint8_t PROTOCOL_Sum8(const uint8_t *data, size_t len)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < len; i++)
        sum += data[i];
    return sum;
}

uint8_t PROTOCOL_Xor8(const uint8_t *data, size_t len)
{
    uint8_t x = 0;
    for (size_t i = 0; i < len; i++)
        x ^= data[i];
    return x;
}

uint8_t PROTOCOL_ListOption(uint8_t option, uint8_t count)
{
    int v = option < NUM_PROTO_OPTS ? Model.proto_opts[option] : 0;
    return static_cast<uint8_t>(v < 0 || count == 0 ? 0 : v >= count ? count - 1 : v);
}

int16_t PROTOCOL_OptionValue(uint8_t option)
{
    const char *const *opt = PROTOCOL_Option(PROTOCOL_Entry(Model.protocol).options, option);
    if (!opt || option >= NUM_PROTO_OPTS)
        return 0;
    int32_t v = Model.proto_opts[option];
    ProtoOptionRange range;
    int32_t min = 0, max;
    if (PROTOCOL_OptionNumeric(opt, &range)) {
        min = range.min;
        max = range.max;
    } else {
        max = PROTOCOL_OptionValueCount(opt) - 1;
    }
    return static_cast<int16_t>(v < min ? min : v > max ? max : v);
}

bool PROTOCOL_PowerChanged(uint8_t *applied)
{
    if (*applied == Model.tx_power)
        return false;
    *applied = static_cast<uint8_t>(Model.tx_power);
    return true;
}

bool PROTOCOL_IsBinding()
{
    return PROTOCOL_GetState() & STATE_BINDING;
}

bool PROTOCOL_BindCountdown(uint16_t *bind_left)
{
    if (!*bind_left)
        return false;
    if (--*bind_left == 0)
        PROTOCOL_SetBindState(0);
    return true;
}

bool PROTOCOL_CyrfSetup(uint8_t *power, const uint8_t *sop_code, const uint8_t *data_code,
                        std::optional<uint16_t> tx_offset)
{
    *power = static_cast<uint8_t>(Model.tx_power);
    bool present = CYRF_Reset();
    PROTOCOL_WriteRegs(CYRF_WriteRegister, CYRF_SETUP);
    // 64-chip data codes, 8DR mode, the power level in the low bits.
    CYRF_WriteRegister(CYRF_03_TX_CFG, static_cast<uint8_t>(0x28 | (*power & 7)));
    CYRF_WritePreamble(CYRF_PREAMBLE);
    CYRF_SetTxRxMode(TX_EN);
    if (tx_offset) {
        CYRF_WriteRegister(CYRF_1B_TX_OFFSET_LSB, static_cast<uint8_t>(*tx_offset));
        CYRF_WriteRegister(CYRF_1C_TX_OFFSET_MSB, static_cast<uint8_t>(*tx_offset >> 8));
    }
    CYRF_ConfigSOPCode(sop_code);
    CYRF_ConfigDataCode(data_code, 16);
    return present;
}

uint32_t PROTOCOL_CyrfId(uint8_t *id, size_t n, bool chip_seed)
{
    uint32_t seed;
    if (chip_seed) {
        uint8_t mfg[6];
        CYRF_GetMfgData(mfg);
        seed = PROTOCOL_IdSeed(mfg, sizeof(mfg));
    } else {
        seed = PROTOCOL_IdSeed();
    }
    for (size_t i = 0; i < n; i++)
        id[i] = static_cast<uint8_t>(rand32_r(&seed, 0) >> 8);
    return seed;
}

bool PROTOCOL_A7105Setup(uint32_t id, uint8_t packet_len, int16_t tune, uint8_t *power)
{
    *power = static_cast<uint8_t>(Model.tx_power);
    bool present = A7105_Reset();
    A7105_WriteID(id);
    PROTOCOL_WriteRegs(A7105_WriteReg, A7105_SETUP);
    A7105_WriteReg(A7105_03_FIFOI, static_cast<uint8_t>(packet_len - 1));
    A7105_Calibrate(true);
    A7105_AdjustLOBaseFreq(tune);
    A7105_SetPower(*power);
    A7105_SetTxRxMode(TX_EN);
    A7105_Strobe(A7105_STANDBY);
    return present;
}

uint32_t PROTOCOL_A7105Identity(uint8_t *hops, int count)
{
    uint32_t seed = PROTOCOL_IdSeed();
    uint32_t id = rand32_r(&seed, 0);
    PROTOCOL_HopChannels(&seed, hops, count, 0x08, 0x48);
    for (int i = 0; i < count; i++)
        hops[i] = static_cast<uint8_t>(hops[i] * 2);
    return id;
}

intptr_t PROTOCOL_Cmds(ProtoCmds cmd, const ProtoEntryPoints &entry)
{
    switch (cmd) {
        case PROTO_CMD_INIT:
            entry.start(entry.rebind_option != NO_OPTION && PROTOCOL_ListOption(entry.rebind_option, 2) == 1);
            return 0;
        case PROTO_CMD_BIND: entry.start(true); return 0;
        case PROTO_CMD_DEINIT:
        case PROTO_CMD_RESET: return entry.stop ? entry.stop() : 0;
        case PROTO_CMD_TELEMETRY_RESET:
            if (!entry.telemetry_reset)
                break;
            entry.telemetry_reset();
            return 0;
        case PROTO_CMD_CURRENT_ID:
            if (!entry.current_id)
                break;
            return entry.current_id();
        case PROTO_CMD_SET_OPTIONS:
            if (!entry.options_set)
                break;
            entry.options_set();
            return 0;
        default: break;
    }
    return PROTOCOL_TableAnswer(cmd);
}

intptr_t PROTOCOL_Cmds(ProtoCmds cmd, void (*start)(bool bind), int (*stop)(), uint8_t rebind_option)
{
    return PROTOCOL_Cmds(cmd, ProtoEntryPoints{.start = start, .stop = stop, .rebind_option = rebind_option});
}

int PROTOCOL_CC2500Stop()
{
    CLOCK_StopTimer();
    return CC2500_Reset() ? 1 : -1;
}

int PROTOCOL_CyrfStop()
{
    CLOCK_StopTimer();
    return CYRF_Reset() ? 1 : -1;
}

int PROTOCOL_TimerStop()
{
    CLOCK_StopTimer();
    return 0;
}

int PROTOCOL_A7105Stop()
{
    CLOCK_StopTimer();
    return A7105_Reset() ? 1 : -1;
}

void PROTOCOL_CC2500Tune(CC2500Tune *tune, bool force)
{
    int16_t coarse = tune->coarse_option == NO_OPTION ? 0 : PROTOCOL_OptionValue(tune->coarse_option);
    int16_t fine = tune->fine_option == NO_OPTION ? 0 : PROTOCOL_OptionValue(tune->fine_option);
    if (!force && coarse == tune->coarse && fine == tune->fine)
        return;
    tune->coarse = coarse;
    tune->fine = fine;
    CC2500_SetFrequency(tune->base, coarse, fine);
}

bool PROTOCOL_CC2500Setup(const RegValue *regs, size_t n, CC2500Tune *tune, uint8_t *power)
{
    *power = static_cast<uint8_t>(Model.tx_power);
    bool present = CC2500_Reset();
    PROTOCOL_WriteRegs(CC2500_WriteReg, CC2500_COMMON);
    for (size_t i = 0; i < n; i++)
        CC2500_WriteReg(regs[i].reg, regs[i].value);
    PROTOCOL_CC2500Tune(tune, true);
    CC2500_SetPower(*power);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_SetTxRxMode(TX_EN);
    return present;
}

void PROTOCOL_CC2500Follow(CC2500Tune *tune, uint8_t *power)
{
    PROTOCOL_CC2500Tune(tune, false);
    if (PROTOCOL_PowerChanged(power))
        CC2500_SetPower(*power);
}

void PROTOCOL_CC2500Send(uint8_t channel, const uint8_t *data, uint8_t len)
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
    CC2500_WriteData(data, len);
}
