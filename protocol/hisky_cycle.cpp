// The 1-ms packet cycle of the HiSky family (see the header).
#include "protocol/hisky_cycle.h"

#include <cstring>

#include "protocol/interface.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/nrf24l01.h"

namespace {
constexpr uint8_t HOPS = 20;
constexpr uint8_t BIND_PACKET_LEN = 10;
constexpr uint8_t BIND_PARTS = HOPS / 4;
constexpr uint8_t STEPS_PER_CYCLE = 10;
constexpr uint16_t BIND_CYCLES = 1000;  // 1 s

// What each tick of the cycle does.
constexpr uint8_t STEP_HOP = 0;
constexpr uint8_t STEP_DATA = 1;
constexpr uint8_t STEP_BIND_ADDRESS = 5;
constexpr uint8_t STEP_BIND = 6;
constexpr uint8_t STEP_DATA_ADDRESS = 7;

const HiskyVariant *variant;
uint8_t address[HISKY_ADDRESS_LEN];
uint8_t hop_channels[HOPS];
uint8_t packet[NRF24L01_MAX_PAYLOAD];
uint8_t hop;
uint8_t step;
uint8_t bind_part;
uint16_t bind_cycles;

void send_bind_packet()
{
    uint8_t bind[BIND_PACKET_LEN];
    memcpy(bind, address, HISKY_ADDRESS_LEN);
    bind[5] = bind_part;
    memcpy(bind + 6, hop_channels + 4 * bind_part, 4);
    bind_part = static_cast<uint8_t>((bind_part + 1) % BIND_PARTS);
    NRF24_SendOn(variant->bind_channel, bind, BIND_PACKET_LEN);
}
}  // namespace

void HISKY_Start(const HiskyVariant &v, bool bind)
{
    variant = &v;
    uint32_t seed = NRF24_IdSeed(v.salt);
    NRF24_IdBytes(&seed, address, HISKY_ADDRESS_LEN);
    PROTOCOL_HopChannels(&seed, hop_channels, HOPS, 2, 80);
    NRF24_Setup({HISKY_ADDRESS_LEN, NRF24L01_BR_1M, 2, v.packet_len, false, 0, false});
    NRF24L01_SetTxAddr(address, HISKY_ADDRESS_LEN);
    hop = 0;
    step = 0;
    bind_part = 0;
    bind_cycles = bind ? BIND_CYCLES : 0;
    if (bind)
        PROTOCOL_SetBindState(BIND_CYCLES);  // one cycle per millisecond
}

uint16_t HISKY_Step()
{
    switch (step) {
        case STEP_HOP:
            NRF24_TrackPower();
            NRF24L01_SetChannel(hop_channels[hop]);
            hop = static_cast<uint8_t>((hop + 1) % HOPS);
            break;
        case STEP_DATA:
            variant->build(packet, address);
            NRF24_Send(packet, variant->packet_len);
            break;
        case STEP_BIND_ADDRESS:
            if (bind_cycles)
                NRF24L01_SetTxAddr(variant->bind_address, HISKY_ADDRESS_LEN);
            break;
        case STEP_BIND:
            if (bind_cycles)
                send_bind_packet();
            break;
        case STEP_DATA_ADDRESS:
            if (bind_cycles) {
                NRF24L01_SetTxAddr(address, HISKY_ADDRESS_LEN);
                if (--bind_cycles == 0)
                    PROTOCOL_SetBindState(0);
            }
            break;
        default: break;  // the packet is on the air; nothing to do
    }
    step = static_cast<uint8_t>((step + 1) % STEPS_PER_CYCLE);
    return HISKY_STEP;
}
