// JR's "J6Pro" on the CYRF6936: up to 12 channels of 10 bits in one 16-byte
// packet every 6 ms, on four hop channels found quiet at every start (24 ms
// for the round).  The bind button sends bind packets on the bind channel
// and listens 30 ms after each for the receiver's answer, 40 times at most.
//
// The transmitter id comes from the chip's manufacturing id (or the model's
// fixed id) and sets the CRC seed that marks the packets as ours; the
// receiver finds the hops by it.  The layout is our own (nothing public is
// known to us beyond the chip):
//
// | byte  | data packet                                                             |
// |-------|-------------------------------------------------------------------------|
// | 0     | 0xA0 + hop index 0..3                                                   |
// | 1..15 | channels 1..12, 10 bits each (0..1023, 511 centre), least significant   |
// |       | bit first from bit 0 of byte 1                                          |
//
// | byte  | bind packet                     | receiver's answer                     |
// |-------|---------------------------------|---------------------------------------|
// | 0     | 0xBB                            | 0xBC                                  |
// | 1..4  | transmitter id                  | the transmitter id                    |
// | 5..8  | hop channels                    |                                       |
// | 9     | channel count                   |                                       |
// | 15    | 8-bit sum of bytes 0..14        |                                       |
#include <cstring>

#include "common/common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cyrf6936.h"

namespace {
constexpr uint8_t BIND_TRIES = 40;
constexpr uint16_t SEND_DELAY = 500;  // until the packet is out
constexpr uint16_t DATA_DELAY = 5500;
constexpr uint16_t LISTEN_DELAY = 30000;
constexpr uint8_t BIND_CHANNEL = 5;
constexpr int NUM_HOPS = 4;
constexpr int MAX_CHANNELS = 12;
constexpr uint8_t KIND_DATA = 0xA0, KIND_BIND = 0xBB, KIND_ANSWER = 0xBC;

constexpr uint8_t SOP_CODE[8] = {0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xCD, 0x34, 0x2E};
constexpr uint8_t DATA_CODE[16] = {0x2B, 0x91, 0xC4, 0x7E, 0x05, 0xB8, 0x63, 0xFA,
                                   0x1D, 0x56, 0xE9, 0x30, 0x8F, 0x47, 0xA2, 0xDC};

enum class Step : uint8_t { BindSend, BindListen, DataSend, DataWait };

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[16];
uint8_t txid[4];
uint8_t hops[NUM_HOPS];
uint8_t hop;
uint8_t bind_left;
uint8_t num_channels;
uint8_t power;
Step step;

void build_data_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = KIND_DATA | hop;
    for (uint8_t ch = 0; ch < MAX_CHANNELS; ch++)
        PROTOCOL_PackBits(packet + 1, 10u * ch, static_cast<uint32_t>(PROTOCOL_ScaleChannel(ch, num_channels, 0, 1023)),
                          10);
}

void build_bind_packet()
{
    memset(packet, 0, sizeof(packet));
    packet[0] = KIND_BIND;
    memcpy(packet + 1, txid, 4);
    memcpy(packet + 5, hops, NUM_HOPS);
    packet[9] = num_channels;
    packet[15] = PROTOCOL_Sum8(packet, 15);
}

// The receiver echoes the id in a packet of its own.
bool receiver_answered()
{
    uint8_t status = CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    if ((status & 0x07) != 0x02)  // no complete packet without error
        return false;
    uint8_t len = CYRF_ReadRegister(CYRF_09_RX_COUNT);
    uint8_t answer[16] = {};
    CYRF_ReadDataPacketLen(answer, len < sizeof(answer) ? len : sizeof(answer));
    return len >= 5 && answer[0] == KIND_ANSWER && memcmp(answer + 1, txid, 4) == 0;
}

void start_data()
{
    bind_left = 0;
    PROTOCOL_SetBindState(0);
    CYRF_SetTxRxMode(TX_EN);
    CYRF_ConfigCRCSeed(static_cast<uint16_t>(txid[0] << 8 | txid[1]));
    hop = 0;
    step = Step::DataSend;
}

uint16_t send_data()
{
    if (PROTOCOL_PowerChanged(&power))
        CYRF_SetPower(power);
    CYRF_ConfigRFChannel(hops[hop]);
    build_data_packet();
    CYRF_WriteDataPacket(packet);
    step = Step::DataWait;
    return SEND_DELAY;
}

uint16_t j6pro_cb()
{
    switch (step) {
        case Step::BindSend:
            if (bind_left < BIND_TRIES && receiver_answered())
                bind_left = 0;
            if (bind_left == 0) {
                start_data();
                return send_data();
            }
            bind_left--;
            CYRF_SetTxRxMode(TX_EN);
            CYRF_ConfigRFChannel(BIND_CHANNEL);
            CYRF_WriteDataPacket(packet);
            step = Step::BindListen;
            return SEND_DELAY;
        case Step::BindListen:
            CYRF_SetTxRxMode(RX_EN);
            CYRF_StartReceive();
            step = Step::BindSend;
            return LISTEN_DELAY;
        case Step::DataSend: return send_data();
        case Step::DataWait:
            CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);  // reading clears the packet's status
            hop = (hop + 1) % NUM_HOPS;
            step = Step::DataSend;
            return DATA_DELAY;
    }
    return DATA_DELAY;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    PROTOCOL_CyrfSetup(&power, SOP_CODE, DATA_CODE);
    PROTOCOL_CyrfId(txid, sizeof(txid), true);
    CYRF_FindBestChannels(hops, NUM_HOPS, 5, 4, 80);
    num_channels = PROTOCOL_ChannelCount(1, MAX_CHANNELS);
    if (bind) {
        bind_left = BIND_TRIES;
        PROTOCOL_SetBindState(BIND_TRIES * (SEND_DELAY + LISTEN_DELAY) / 1000);
        CYRF_ConfigCRCSeed(0x0000);
        build_bind_packet();
        step = Step::BindSend;
    } else {
        start_data();
    }
    CLOCK_StartTimer(2400, j6pro_cb);
}
}  // namespace

intptr_t J6PRO_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_CyrfStop);
}
