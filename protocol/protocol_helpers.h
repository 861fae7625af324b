// What the protocol modules share beyond the framework's answers: the
// generator their transmitter ids and hop lists come from, hop lists,
// channel counts, auxiliary channels as flag bits, bit packing, checksums,
// option values within their ranges, the power level and register tables,
// the bind countdown, the usual command handler and the chip set-ups and
// sends several protocols on one chip share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/interface.h"

// An option number for "no such option".
constexpr uint8_t NO_OPTION = 0xFF;

struct RegValue {
    uint8_t reg;
    uint8_t value;
};

template <size_t N>
void PROTOCOL_WriteRegs(void (*write)(uint8_t, uint8_t), const RegValue (&vals)[N])
{
    for (const RegValue &v : vals)
        write(v.reg, v.value);
}

// The generator state a protocol draws its transmitter id and hop channels
// from (rand32_r): fed with Model.fixed_id when the model has one, else with
// the len bytes of chip_id (the CYRF6936 manufacturing id), else with the
// transmitter's serial number.  The same model on the same transmitter keeps
// its binding that way.
uint32_t PROTOCOL_IdSeed(const uint8_t *chip_id = nullptr, int len = 0);
// count distinct channels in low..high (inclusive), drawn from the generator.
void PROTOCOL_HopChannels(uint32_t *seed, uint8_t *out, int count, uint8_t low, uint8_t high);

// Model.num_channels limited to low..high.
uint8_t PROTOCOL_ChannelCount(uint8_t low, uint8_t high);
// scale_channel for the channels the model sends (below count); the centre of
// low..high for the others.
int32_t PROTOCOL_ScaleChannel(uint8_t channel, uint8_t count, int32_t low, int32_t high);
// An auxiliary channel (0-based) is on when it is within the model's
// channel count and above 0.
bool PROTOCOL_ChannelOn(uint8_t channel);
// Switch bits of a packet: a channel (0-based) and the mask it sets when on.
struct AuxBit {
    uint8_t channel;
    uint8_t mask;
};
// The masks of the channels that are on, OR-ed together: on is
// PROTOCOL_ChannelOn unless the protocol reads its switches otherwise.
uint8_t PROTOCOL_AuxBits(std::span<const AuxBit> bits, bool (*on)(uint8_t channel) = PROTOCOL_ChannelOn);
// The channel scaled onto -max..max (max at most 127; the centre beyond the
// model's channel count) as magnitude with a direction bit (0x80) for the
// negative half.
uint8_t PROTOCOL_SignMagnitude(uint8_t channel, uint8_t max);
// Bit i: output channel first + i is below count and above 0 (an auxiliary
// channel switched on).
uint8_t PROTOCOL_ChannelFlags(uint8_t first, uint8_t n, uint8_t count);

// Writes the low `bits` bits of value into buf from bit position pos on,
// least significant bit first (bit 0 of a byte before bit 1, byte 0 before
// byte 1).  The bits written to must be clear.
void PROTOCOL_PackBits(uint8_t *buf, unsigned pos, uint32_t value, unsigned bits);
// 8-bit sum and XOR of len bytes.
uint8_t PROTOCOL_Sum8(const uint8_t *data, size_t len);
uint8_t PROTOCOL_Xor8(const uint8_t *data, size_t len);

// Model.proto_opts[option] limited to what the current protocol's options
// table allows: min..max for a numeric option, a valid index for a list
// option (a file or an old model may hold anything); 0 without such option.
int16_t PROTOCOL_OptionValue(uint8_t option);
// The same for a list option of `count` values known to the caller, without
// reading the options table (for the packet builders).
uint8_t PROTOCOL_ListOption(uint8_t option, uint8_t count);
// True once Model.tx_power differs from *applied, which then takes the new
// level: the protocols apply the power at start and on every change.
bool PROTOCOL_PowerChanged(uint8_t *applied);
// A bind is in progress (the framework's bind flag).
bool PROTOCOL_IsBinding();
// After a packet: while bind packets are left (*bind_left), counts one
// down, ending the bind (PROTOCOL_SetBindState(0)) after the last, and
// returns true; false when the packet was a data packet.
bool PROTOCOL_BindCountdown(uint16_t *bind_left);

// The CYRF6936 set-up the WK, J6Pro and WFLY protocols share: the host's chip
// reset, 64-chip codes in 8DR mode, the data sheet's recommended threshold
// and calibration values, the preamble, 16-byte packets and the power level
// (0..7) of Model.tx_power, which *power takes (for PROTOCOL_PowerChanged);
// then the transmit offset where one is given, the protocol's SOP code and
// its 16-byte data code.  True when the chip answered its reset.
bool PROTOCOL_CyrfSetup(uint8_t *power, const uint8_t *sop_code, const uint8_t *data_code,
                        std::optional<uint16_t> tx_offset = std::nullopt);
// n transmitter id bytes (bits 8..15 of one generator step each) from the
// generator of PROTOCOL_IdSeed, fed with the chip's manufacturing id where
// chip_seed; returns the generator for further draws.
uint32_t PROTOCOL_CyrfId(uint8_t *id, size_t n, bool chip_seed);

// The A7105 set-up the Joysway and Bugs3 protocols share: the host's chip
// reset, the radio id, packets of packet_len bytes at 250 kbit/s with
// preamble, id and CRC, the calibration, the "Freq Tune" offset and the power
// level of Model.tx_power, which *power takes (for PROTOCOL_PowerChanged);
// the chip is left ready to transmit.  True when the chip answered its reset.
bool PROTOCOL_A7105Setup(uint32_t id, uint8_t packet_len, int16_t tune, uint8_t *power);
// The transmitter id of the Joysway and Bugs3 protocols, one step of the
// generator of PROTOCOL_IdSeed, then their count hop channels: even channels
// 0x10..0x90 (1 MHz apart across the band), all different.
uint32_t PROTOCOL_A7105Identity(uint8_t *hops, int count);
// What a protocol's command handler does beyond the table's answers.
struct ProtoEntryPoints {
    void (*start)(bool bind);             // PROTO_CMD_INIT (bind false) and PROTO_CMD_BIND
    int (*stop)();                        // PROTO_CMD_DEINIT and PROTO_CMD_RESET; null: 0
    uint8_t rebind_option = NO_OPTION;    // a list option (No, Yes): Yes binds at every start
    void (*telemetry_reset)() = nullptr;  // PROTO_CMD_TELEMETRY_RESET
    intptr_t (*current_id)() = nullptr;   // PROTO_CMD_CURRENT_ID; null: the table's answer
    void (*options_set)() = nullptr;      // PROTO_CMD_SET_OPTIONS
};
// The command handler every protocol shares: PROTO_CMD_INIT runs
// start(false), or start(true) where the rebind option is Yes;
// PROTO_CMD_BIND start(true); PROTO_CMD_DEINIT and PROTO_CMD_RESET answer
// stop(); the other entry points where given; the questions are answered
// from the protocol table.
intptr_t PROTOCOL_Cmds(ProtoCmds cmd, const ProtoEntryPoints &entry);
intptr_t PROTOCOL_Cmds(ProtoCmds cmd, void (*start)(bool bind), int (*stop)(), uint8_t rebind_option = NO_OPTION);
// The stops for PROTOCOL_Cmds: the timer stopped and the chip reset; 1 when
// the chip answered the reset, else -1.
int PROTOCOL_CC2500Stop();
int PROTOCOL_CyrfStop();
int PROTOCOL_A7105Stop();
// A stop for protocols that leave the chip as it is: only the timer; 0.
int PROTOCOL_TimerStop();

// The carrier of a CC2500 protocol: the base frequency word with the
// "Freq-Coarse" and "Freq-Fine" options (option numbers, NO_OPTION where the
// protocol has none), written when their values differ from the pair last
// applied (coarse, fine), or always with force.
struct CC2500Tune {
    uint32_t base;
    uint8_t coarse_option, fine_option;
    int16_t coarse, fine;  // last applied
};
void PROTOCOL_CC2500Tune(CC2500Tune *tune, bool force);
// The CC2500 set-up the protocols share: the host's chip reset, the
// registers every protocol sets alike (the data sheet's recommended values),
// then the protocol's own (modem, packet format, sync word, channel
// spacing), the carrier and the power level of Model.tx_power, which *power
// takes; the chip is left idle.  True when the chip answered its reset.
bool PROTOCOL_CC2500Setup(const RegValue *regs, size_t n, CC2500Tune *tune, uint8_t *power);
template <size_t N>
bool PROTOCOL_CC2500Setup(const RegValue (&regs)[N], CC2500Tune *tune, uint8_t *power)
{
    return PROTOCOL_CC2500Setup(regs, N, tune, power);
}
// Before a packet: the carrier when its options changed (PROTOCOL_CC2500Tune)
// and the power level when Model.tx_power changed (PROTOCOL_PowerChanged).
void PROTOCOL_CC2500Follow(CC2500Tune *tune, uint8_t *power);
// Idle, tune to channel (CHANNR) and send len bytes of data.
void PROTOCOL_CC2500Send(uint8_t channel, const uint8_t *data, uint8_t len);
// Carrier word of 2400 MHz and 2404 MHz (26 MHz / 2^16 steps).
constexpr uint32_t CC2500_FREQ_2400 = 0x5C4EC4;
constexpr uint32_t CC2500_FREQ_2404 = 0x5C7627;
