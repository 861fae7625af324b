// YD717 (and the Sky Walker, XinXun, Ni Hui and SymaX4 quads on its air
// format) on the nRF24L01: one RF channel, 8-byte packets every 1 ms,
// optionally acknowledged by the receiver ("USE A.ACK"); at every start
// bind packets on the bind address for 1 s, every other 500-us tick.
//
// Air format (1 Mbit/s; 5-byte address = 4 id bytes and the format's last
// byte; CRC 2 bytes; RF channel 0x3C):
//   byte 0      throttle 0..255                 (channel 3)
//   bytes 1..3  rudder, elevator, aileron       (channels 4, 2, 1)
//               0..255, 127 in the middle
//   bytes 4..6  rudder, elevator, aileron trim: the format's middle value
//   byte 7      flags: 0x01 flip (ch 5), 0x02 lights (6), 0x04 picture
//               (7), 0x08 video (8), 0x10 headless (9)
// Bind packet on address 65 65 65 65 65: the 4 id bytes, 56 AA 32 00.
// Formats: last address byte C1 / D1 / C5 / E1 / A2 and trim middle 0x40
// (SymaX4: 0x00) for YD717 / Sky Wlkr / XinXun / Ni Hui / SymaX4.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum Opt : uint8_t { OPT_FORMAT, OPT_ACK };
enum Format : uint8_t { FORMAT_YD717, FORMAT_SKYWLKR, FORMAT_XINXUN, FORMAT_NIHUI, FORMAT_SYMAX4, FORMAT_COUNT };

struct FormatInfo {
    uint8_t address_tail;
    uint8_t trim_middle;
};
constexpr FormatInfo FORMATS[FORMAT_COUNT] = {{0xC1, 0x40}, {0xD1, 0x40}, {0xC5, 0x40}, {0xE1, 0x40}, {0xA2, 0x00}};

constexpr uint8_t BIND_ADDRESS[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
constexpr uint8_t BIND_TAIL[4] = {0x56, 0xAA, 0x32, 0x00};
constexpr uint8_t RF_CHANNEL = 0x3C;
constexpr uint8_t PACKET_SIZE = 8;
constexpr uint16_t BIND_COUNT = 1000;
// Acknowledgement: 250 us wait, 3 retransmits (inside one packet period).
constexpr uint8_t RETRANSMIT = 0x03;

constexpr uint16_t FIRST_DELAY = 500;
constexpr uint16_t BIND_STEP = 500;
constexpr uint16_t PACKET_PERIOD = 1000;

constexpr uint8_t CH_AIL = 0, CH_ELE = 1, CH_THR = 2, CH_RUD = 3;
constexpr AuxBit FLAGS[] = {{4, 0x01}, {5, 0x02}, {6, 0x04}, {7, 0x08}, {8, 0x10}};

enum class Step : uint8_t { BindSend, BindCheck, Data };

uint8_t packet[PACKET_SIZE];
uint8_t address[5];
uint16_t bind_counter;
Format format;
Step step;

// With acknowledgements, a packet the receiver never answered stays in the
// FIFO after its retransmits: drop it.
void drop_unanswered()
{
    if (NRF24L01_GetStatus() & NRF24L01_MAX_RT)
        NRF24L01_FlushTx();
}

void build_data_packet()
{
    packet[0] = static_cast<uint8_t>(NRF24_Scale(CH_THR, 0, 255));
    packet[1] = static_cast<uint8_t>(NRF24_Scale(CH_RUD, 0, 255));
    packet[2] = static_cast<uint8_t>(NRF24_Scale(CH_ELE, 0, 255));
    packet[3] = static_cast<uint8_t>(NRF24_Scale(CH_AIL, 0, 255));
    packet[4] = packet[5] = packet[6] = FORMATS[format].trim_middle;
    packet[7] = PROTOCOL_AuxBits(FLAGS);
}

void use_address(const uint8_t *addr)
{
    NRF24L01_SetTxAddr(addr, 5);
    NRF24L01_SetRxAddr(0, addr, 5);  // acknowledgements come back on pipe 0
}

uint16_t yd717_cb()
{
    switch (step) {
        case Step::BindSend:
            memcpy(packet, address, 4);
            memcpy(packet + 4, BIND_TAIL, sizeof(BIND_TAIL));
            NRF24_Send(packet, PACKET_SIZE);
            step = Step::BindCheck;
            return BIND_STEP;
        case Step::BindCheck:
            drop_unanswered();
            if (--bind_counter == 0) {
                use_address(address);
                PROTOCOL_SetBindState(0);
                step = Step::Data;
            } else {
                step = Step::BindSend;
            }
            return BIND_STEP;
        case Step::Data:
            drop_unanswered();
            NRF24_TrackPower();
            build_data_packet();
            NRF24_Send(packet, PACKET_SIZE);
            return PACKET_PERIOD;
    }
    return PACKET_PERIOD;
}

void initialize(bool)
{
    CLOCK_StopTimer();
    format = static_cast<Format>(PROTOCOL_ListOption(OPT_FORMAT, FORMAT_COUNT));
    const bool ack = PROTOCOL_ListOption(OPT_ACK, 2) == 0;  // "Yes"
    uint32_t seed = NRF24_IdSeed(PROTOCOL_YD717);
    NRF24_IdBytes(&seed, address, 4);
    address[4] = FORMATS[format].address_tail;
    NRF24_Setup({5, NRF24L01_BR_1M, 2, PACKET_SIZE, ack, RETRANSMIT, false});
    NRF24L01_SetChannel(RF_CHANNEL);
    use_address(BIND_ADDRESS);
    bind_counter = BIND_COUNT;
    PROTOCOL_SetBindState(BIND_COUNT * 2 * BIND_STEP / 1000);
    step = Step::BindSend;
    CLOCK_StartTimer(FIRST_DELAY, yd717_cb);
}
}  // namespace

intptr_t YD717_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}
