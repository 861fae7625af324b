// ASSAN receivers on the nRF24L01: every 24.52 ms frame the same 20-byte
// packet goes out on two RF channels 2 ms apart, the pair moving on through
// eight channels.  A bind offers the id on the bind address until the
// receiver acknowledges it with the id in its answer (at most 200 tries).
//
// Air format (1 Mbit/s; 4-byte address = transmitter id, bind address 80
// 80 80 B8 on channel 0x03; CRC 2 bytes; dynamic payload length; data
// packets are not acknowledged):
//   bytes 0..3   transmitter id
//   bytes 4..19  channels 1..8 as 16-bit half-microseconds 2000..4000,
//                low byte first
// Bind packet (acknowledged): the id, the 8 hop channels.  The receiver's
// acknowledgement payload starts with the id it took.
// Bind: send, 1 ms later look at the answer: taken, data begins 5 ms later;
// not yet, the next try follows 10 ms later.  This layout is our own: no
// description of the receivers' format is known.
#include <cstring>

#include "common/common.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
constexpr uint8_t BIND_ADDRESS[4] = {0x80, 0x80, 0x80, 0xB8};
constexpr uint8_t BIND_CHANNEL = 0x03;
constexpr uint8_t PACKET_SIZE = 20;
constexpr uint8_t HOPS = 8;
constexpr uint8_t CHANNELS = 8;
constexpr uint8_t RETRANSMIT = 0x13;  // 500 us, 3 times
constexpr uint16_t BIND_TRIES = 200;

constexpr uint16_t SETTLE_DELAY = 50000;
constexpr uint16_t BIND_CHECK_DELAY = 1000;
constexpr uint16_t BOUND_DELAY = 5000;
constexpr uint16_t BIND_RETRY_DELAY = 10000;
constexpr uint16_t PAIR_DELAY = 2000;
constexpr uint16_t FRAME_REST = 22520;

enum class Step : uint8_t { BindSend, BindCheck, DataA, DataB };

uint8_t packet[PACKET_SIZE];
uint8_t tx_id[4];
uint8_t hop_channels[HOPS];
uint8_t pair;
uint16_t bind_tries;
Step step;

void build_data_packet()
{
    memcpy(packet, tx_id, sizeof(tx_id));
    for (uint8_t ch = 0; ch < CHANNELS; ch++) {
        int32_t half_us = NRF24_Scale(ch, 2000, 4000);
        packet[4 + 2 * ch] = static_cast<uint8_t>(half_us);
        packet[5 + 2 * ch] = static_cast<uint8_t>(half_us >> 8);
    }
}

void send_unacknowledged(uint8_t len)
{
    NRF24L01_ClearIRQs();
    NRF24L01_FlushTx();
    NRF24L01_WritePayloadNoAck(packet, len);
}

// The receiver's answer to the bind packet: acknowledged, with our id.
bool bind_taken()
{
    const uint8_t status = NRF24L01_GetStatus();
    if (!(status & NRF24L01_TX_DS) || (status & NRF24L01_MAX_RT) || !(status & NRF24L01_RX_DR) ||
        (status & 0x0E) == 0x0E) {
        NRF24L01_FlushTx();
        return false;
    }
    uint8_t len = NRF24L01_GetDynamicPayloadSize();
    if (len < sizeof(tx_id) || len > NRF24L01_MAX_PAYLOAD) {
        NRF24L01_FlushRx();
        return false;
    }
    uint8_t answer[NRF24L01_MAX_PAYLOAD];
    NRF24L01_ReadPayload(answer, len);
    return memcmp(answer, tx_id, sizeof(tx_id)) == 0;
}

void start_data()
{
    NRF24L01_SetTxAddr(tx_id, sizeof(tx_id));
    NRF24L01_SetRxAddr(0, tx_id, sizeof(tx_id));
    PROTOCOL_SetBindState(0);
    bind_tries = 0;
    step = Step::DataA;
}

uint16_t assan_cb()
{
    switch (step) {
        case Step::BindSend:
            memcpy(packet, tx_id, sizeof(tx_id));
            memcpy(packet + 4, hop_channels, HOPS);
            NRF24_Send(packet, 4 + HOPS);
            step = Step::BindCheck;
            return BIND_CHECK_DELAY;
        case Step::BindCheck:
            if (bind_taken()) {
                start_data();
                return BOUND_DELAY;
            }
            if (--bind_tries == 0) {
                start_data();  // no answer: send data for a receiver bound earlier
                return BIND_RETRY_DELAY;
            }
            step = Step::BindSend;
            return BIND_RETRY_DELAY;
        case Step::DataA:
        case Step::DataB: {
            const bool first = step == Step::DataA;
            NRF24_TrackPower();
            NRF24L01_SetChannel(hop_channels[2 * pair + (first ? 0 : 1)]);
            if (first)
                build_data_packet();
            send_unacknowledged(PACKET_SIZE);
            if (first) {
                step = Step::DataB;
                return PAIR_DELAY;
            }
            pair = static_cast<uint8_t>((pair + 1) % (HOPS / 2));
            step = Step::DataA;
            return FRAME_REST;
        }
    }
    return FRAME_REST;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    uint32_t seed = NRF24_IdSeed(PROTOCOL_ASSAN);
    NRF24_IdBytes(&seed, tx_id, sizeof(tx_id));
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 0x08, 0x4F);
    NRF24_Setup({4, NRF24L01_BR_1M, 2, 0, true, RETRANSMIT, true});
    pair = 0;
    if (bind) {
        NRF24L01_SetTxAddr(BIND_ADDRESS, sizeof(BIND_ADDRESS));
        NRF24L01_SetRxAddr(0, BIND_ADDRESS, sizeof(BIND_ADDRESS));
        NRF24L01_SetChannel(BIND_CHANNEL);
        bind_tries = BIND_TRIES;
        PROTOCOL_SetBindState(BIND_TRIES * (BIND_CHECK_DELAY + BIND_RETRY_DELAY) / 1000);
        step = Step::BindSend;
    } else {
        NRF24L01_SetTxAddr(tx_id, sizeof(tx_id));
        NRF24L01_SetRxAddr(0, tx_id, sizeof(tx_id));
        bind_tries = 0;
        step = Step::DataA;
    }
    CLOCK_StartTimer(SETTLE_DELAY, assan_cb);
}
}  // namespace

intptr_t ASSAN_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}
