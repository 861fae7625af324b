// Futaba's "S-FHSS" on the CC2500, in the S-FHSS receivers' own format: a
// 6.8-ms frame sends channels 1..4 and, 1630 us later on the same RF
// channel, channels 5..8, then moves to the next channel of a walk over 30.
// The receiver learns the transmitter id (and its own frequency offset)
// from the ordinary packets, on hop 15, while its own bind is requested; so
// the protocol has no bind phase and binds "by itself".  "Freq-Fine"
// (FSCTRL0) and "Freq-Coarse" (FREQ0, carrying into FREQ1) trim the carrier.
//
// Link: 2400.000 MHz base (FREQ 5C 4E C4); 128 kBaud 2-FSK (MDMCFG4/3 7C 43,
// MDMCFG2 03), deviation 38 kHz (DEVIATN 44); 4-byte preamble, 30/32 bits of
// sync D3 91; 250-kHz channel spacing (MDMCFG1/0 23 3B); fixed 13-byte
// packets, no length or address byte, the CRC in CC2400 mode (PKTCTRL0 0C).
// Hop index ch = 0..29 is CHANNR 6 ch + 16.
//
// Packet, channel values 12 bits, most significant bit first:
// | byte | bits 7..0                                                          |
// |------|--------------------------------------------------------------------|
// | 0    | 0x81                                                               |
// | 1, 2 | transmitter id                                                     |
// | 3, 4 | 0                                                                  |
// | 5    | 7..3 this packet's hop index; 2..0 value 1 bits 11..9              |
// | 6    | value 1 bits 8..1                                                  |
// | 7    | 7 value 1 bit 0; 6..0 value 2 bits 11..5                           |
// | 8    | 7..3 value 2 bits 4..0; 2..0 value 3 bits 11..9                    |
// | 9    | value 3 bits 8..1                                                  |
// | 10   | 7 value 3 bit 0; 6..0 value 4 bits 11..5                           |
// | 11   | 7..3 value 4 bits 4..0; 2..0 hop code bits 4..2                    |
// | 12   | 7..6 hop code bits 1..0; 3: 0 channels 1..4, 1 channels 5..8;      |
// |      | 2: failsafe positions (never set); the rest 0                      |
//
// Values are microseconds, 1500 + v / 20 (1000..2000; 1500 beyond the
// model's channels), aileron, elevator, throttle, rudder, then channels
// 5..8.  The walk: hop code 0..28 and start from the id; next = ch + code + 2,
// less 31 above 29, and one step more where that gives -1 (a walk modulo 31
// that skips 30, so it visits all 30 channels).
#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"

namespace {
enum SfhssOpt { OPT_FREQ_FINE, OPT_FREQ_COARSE };

constexpr uint16_t START_DELAY = 2000;  // the first calibration
constexpr uint16_t FIRST_DELAY = 1630;  // first packet to second, same channel
constexpr uint16_t SECOND_DELAY = 2020;
constexpr uint16_t CAL_DELAY = 3150;  // calibration to the next frame
constexpr int NUM_HOPS = 30;
constexpr int NUM_CODES = 29;
constexpr int NUM_CHANNELS = 8;
constexpr uint8_t PACKET_LEN = 13;

constexpr RegValue RADIO[] = {
    {CC2500_04_SYNC1, 0xD3},    {CC2500_05_SYNC0, 0x91},   {CC2500_06_PKTLEN, PACKET_LEN}, {CC2500_07_PKTCTRL1, 0x04},
    {CC2500_08_PKTCTRL0, 0x0C}, {CC2500_09_ADDR, 0x00},    {CC2500_0B_FSCTRL1, 0x08},      {CC2500_10_MDMCFG4, 0x7C},
    {CC2500_11_MDMCFG3, 0x43},  {CC2500_12_MDMCFG2, 0x03}, {CC2500_13_MDMCFG1, 0x23},      {CC2500_14_MDMCFG0, 0x3B},
    {CC2500_15_DEVIATN, 0x44},
};

enum class Step : uint8_t { First, Second, Calibrate };

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[PACKET_LEN];
uint8_t txid[2];
uint8_t hop;   // hop index 0..29 of the frame
uint8_t code;  // hop code 0..28
uint8_t power;
Step step;
CC2500Tune tune = {CC2500_FREQ_2400, OPT_FREQ_COARSE, OPT_FREQ_FINE, 0, 0};

uint8_t channr(uint8_t ch)
{
    return static_cast<uint8_t>(6 * ch + 16);
}

uint8_t next_hop(uint8_t ch)
{
    const int stride = code + 2;
    int n = ch + stride;
    if (n > NUM_HOPS - 1)
        n -= 31;
    if (n == -1)
        n += stride;
    return static_cast<uint8_t>(n);
}

// Writes the low `bits` bits of value at bit position pos, counted from the
// most significant bit of byte 0.
void put_bits(unsigned pos, uint32_t value, unsigned bits)
{
    for (unsigned i = 0; i < bits; i++, pos++)
        if (value & (1u << (bits - 1 - i)))
            packet[pos / 8] |= static_cast<uint8_t>(0x80 >> (pos % 8));
}

void build_packet(uint8_t group)
{
    memset(packet, 0, sizeof(packet));
    packet[0] = 0x81;
    memcpy(packet + 1, txid, 2);
    unsigned pos = 5 * 8;
    put_bits(pos, hop, 5);
    pos += 5;
    for (uint8_t i = 0; i < 4; i++, pos += 12) {
        const uint8_t ch = static_cast<uint8_t>(4 * group + i);
        const int32_t v = ch < PROTOCOL_ChannelCount(1, NUM_CHANNELS) ? Channels[ch] : 0;
        put_bits(pos, static_cast<uint32_t>(1500 + (v > 10000 ? 10000 : v < -10000 ? -10000 : v) / 20), 12);
    }
    put_bits(pos, code, 5);
    if (group)
        packet[12] |= 0x08;
}

void send()
{
    PROTOCOL_CC2500Send(channr(hop), packet, PACKET_LEN);
}

uint16_t sfhss_cb()
{
    switch (step) {
        case Step::First:
            build_packet(0);
            send();
            step = Step::Second;
            return FIRST_DELAY;
        case Step::Second:
            build_packet(1);
            send();
            step = Step::Calibrate;
            return SECOND_DELAY;
        case Step::Calibrate:
            PROTOCOL_CC2500Follow(&tune, &power);
            hop = next_hop(hop);
            CC2500_Strobe(CC2500_SIDLE);
            CC2500_WriteReg(CC2500_0A_CHANNR, channr(hop));
            CC2500_Strobe(CC2500_SCAL);
            step = Step::First;
            return CAL_DELAY;
    }
    return CAL_DELAY;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    uint32_t seed = PROTOCOL_IdSeed();
    uint32_t r = rand32_r(&seed, 0);
    txid[0] = static_cast<uint8_t>(r >> 16);
    txid[1] = static_cast<uint8_t>(r >> 24);
    const uint32_t walk = rand32_r(&seed, 0);
    code = static_cast<uint8_t>((walk >> 8) % NUM_CODES);
    hop = static_cast<uint8_t>((walk >> 20) % NUM_HOPS);
    PROTOCOL_CC2500Setup(RADIO, &tune, &power);
    CC2500_WriteReg(CC2500_0A_CHANNR, channr(hop));
    CC2500_Strobe(CC2500_SCAL);
    step = Step::First;
    CLOCK_StartTimer(START_DELAY, sfhss_cb);
}
}  // namespace

intptr_t SFHSS_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CC2500Stop);
}
