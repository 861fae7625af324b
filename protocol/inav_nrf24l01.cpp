// iNAV flight controllers with an nRF24L01 receiver: a packet every 4 ms,
// each on the next of four RF channels, acknowledged by the receiver, whose
// acknowledgements carry telemetry.  Every start binds first: bind packets
// on the bind address until the receiver answers (at most 2 s).
//
// Link: 250 kbit/s; 5-byte address ("RxTx Addr1" and "RxTx Addr2" low byte
// first, then D2; drawn from the fixed id while both options are 0), bind
// address 4C 5C 6C 7C 8C on channel 0x4C; CRC 2 bytes; acknowledgement
// with payload (dynamic length), 500-us wait, 3 retransmits.  The hop
// channels are drawn from the address, so that the receiver finds them too.
//   bind packet (16 bytes): AE, 01 (version), the address, the 4 hop
//          channels, 1 with telemetry on, zeros
//   bind answer: AE, the receiver's channel count (1..16), the address
//   data packet: 55, channels 1..4 and 5..12 as 10-bit values 0..1023 (each
//          group its low bytes, then one byte of top bits per four
//          channels): 16 bytes; above 12 channels 13..16 follow the same
//          way (21 bytes); channels beyond the receiver's count send 511
// Telemetry in the acknowledgements (DSM numbers):
//   40, battery in hundredths of a volt (uint16): "Volt 2"
//   41, latitude and longitude (int32, 1e-7 degrees), altitude (int16, m),
//       speed (uint16, cm/s), heading (uint16, tenths of a degree), the
//       satellites: the GPS values
//   "Loss" counts the packets that were never acknowledged.
#include <cstring>

#include "common/common.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum Opt : uint8_t { OPT_TELEMETRY, OPT_ADDR1, OPT_ADDR2 };

constexpr uint8_t BIND_ADDRESS[5] = {0x4C, 0x5C, 0x6C, 0x7C, 0x8C};
constexpr uint8_t BIND_CHANNEL = 0x4C;
constexpr uint8_t ADDRESS_TAIL = 0xD2;
constexpr uint8_t HOPS = 4;
constexpr uint8_t RETRANSMIT = 0x13;  // 500 us, 3 times
constexpr uint16_t BIND_COUNT = 500;
constexpr uint8_t MAX_CHANNELS = 16;

constexpr uint16_t FIRST_DELAY = 500;
constexpr uint16_t PACKET_PERIOD = 4000;

constexpr uint8_t BIND_PACKET = 0xAE;
constexpr uint8_t DATA_PACKET = 0x55;
constexpr uint8_t TELEM_STATUS = 0x40;
constexpr uint8_t TELEM_GPS = 0x41;
constexpr uint8_t BIND_VERSION = 0x01;

uint8_t packet[NRF24L01_MAX_PAYLOAD];
uint8_t address[5];
uint8_t hop_channels[HOPS];
uint8_t hop;
uint16_t bind_left;   // bind packets still to send
bool in_bind;         // until the first data packet
uint8_t rx_channels;  // reported by the receiver at bind; 0 until then
bool sent;
bool telemetry;
uint32_t lost;

uint16_t get_u16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int32_t get_s32(const uint8_t *p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3])
                                                                                           << 24);
}

// ---- Telemetry ------------------------------------------------------------------------
// 1e-7 degrees to thousandths of an arc-second (3600000 per degree).
int32_t arc_ms(int32_t e7)
{
    return static_cast<int32_t>(static_cast<int64_t>(e7) * 36 / 100);
}

void store(int id, int32_t value)
{
    Telemetry.value[id] = value;
    TELEMETRY_SetUpdated(id);
}

void parse_gps(const uint8_t *p)
{
    const int32_t lat = get_s32(p + 1);
    const int32_t lon = get_s32(p + 5);
    const uint16_t heading = get_u16(p + 13);
    if (lat < -900000000 || lat > 900000000 || lon < -1800000000 || lon > 1800000000 || heading >= 3600)
        return;  // not a position: the whole frame is dropped
    Telemetry.gps.latitude = arc_ms(lat);
    Telemetry.gps.longitude = arc_ms(lon);
    Telemetry.gps.altitude = static_cast<int16_t>(get_u16(p + 9)) * 1000;
    Telemetry.gps.velocity = get_u16(p + 11) * 10;
    Telemetry.gps.heading = heading;
    Telemetry.gps.satcount = p[15];
    TELEMETRY_SetUpdated(TELEM_GPS_LAT);
    TELEMETRY_SetUpdated(TELEM_GPS_LONG);
    TELEMETRY_SetUpdated(TELEM_GPS_ALT);
    TELEMETRY_SetUpdated(TELEM_GPS_SPEED);
    TELEMETRY_SetUpdated(TELEM_GPS_HEADING);
    TELEMETRY_SetUpdated(TELEM_GPS_SATCOUNT);
}

void parse_ack(const uint8_t *p, uint8_t len)
{
    if (in_bind) {
        if (len >= 7 && p[0] == BIND_PACKET && p[1] >= 1 && p[1] <= MAX_CHANNELS && memcmp(p + 2, address, 5) == 0) {
            rx_channels = p[1];
            bind_left = 0;  // the receiver has it: data next
        }
        return;
    }
    if (!telemetry)
        return;
    if (p[0] == TELEM_STATUS && len >= 3) {
        const uint16_t centivolts = get_u16(p + 1);
        if (centivolts <= 6000)
            store(TELEM_DSM_VOLT2, centivolts);
    } else if (p[0] == TELEM_GPS && len >= 16) {
        parse_gps(p);
    }
}

// The outcome of the last packet; an acknowledgement's payload is read.
void check_last_packet()
{
    const uint8_t status = NRF24L01_GetStatus();
    if (status & NRF24L01_MAX_RT) {
        NRF24L01_FlushTx();
        lost++;
        if (telemetry)
            store(TELEM_DSM_LOSS, static_cast<int32_t>(lost % 1000));
        return;
    }
    // RX_P_NO (bits 1..3) is 7 while the receive FIFO is empty.
    if (!(status & NRF24L01_TX_DS) || !(status & NRF24L01_RX_DR) || (status & 0x0E) == 0x0E)
        return;
    uint8_t len = NRF24L01_GetDynamicPayloadSize();
    if (len == 0 || len > NRF24L01_MAX_PAYLOAD) {
        NRF24L01_FlushRx();
        return;
    }
    uint8_t ack[NRF24L01_MAX_PAYLOAD];
    NRF24L01_ReadPayload(ack, len);
    parse_ack(ack, len);
}

// ---- Packets ---------------------------------------------------------------------------
uint8_t build_bind_packet()
{
    memset(packet, 0, 16);
    packet[0] = BIND_PACKET;
    packet[1] = BIND_VERSION;
    memcpy(packet + 2, address, 5);
    memcpy(packet + 7, hop_channels, HOPS);
    packet[11] = telemetry ? 1 : 0;
    return 16;
}

uint8_t max_channels()
{
    return rx_channels ? rx_channels : MAX_CHANNELS;
}

uint8_t pack_group(uint8_t *out, uint8_t first, uint8_t count)
{
    uint16_t values[8];
    for (uint8_t i = 0; i < count; i++) {
        const uint8_t ch = static_cast<uint8_t>(first + i);
        values[i] = static_cast<uint16_t>(ch < max_channels() ? NRF24_Scale(ch, 0, 1023) : 511);
    }
    return NRF24_Pack10(out, values, count);
}

uint8_t build_data_packet()
{
    packet[0] = DATA_PACKET;
    uint8_t n = 1;
    n += pack_group(packet + n, 0, 4);
    n += pack_group(packet + n, 4, 8);
    if (PROTOCOL_ChannelCount(1, max_channels()) > 12)
        n += pack_group(packet + n, 12, 4);
    return n;
}

void use_address(const uint8_t *addr)
{
    NRF24L01_SetTxAddr(addr, 5);
    NRF24L01_SetRxAddr(0, addr, 5);
}

uint16_t inav_cb()
{
    if (sent)
        check_last_packet();
    sent = true;
    NRF24_TrackPower();
    if (bind_left) {
        bind_left--;
        NRF24_Send(packet, build_bind_packet());
        return PACKET_PERIOD;
    }
    if (in_bind) {
        in_bind = false;
        use_address(address);
        PROTOCOL_SetBindState(0);
    }
    NRF24L01_SetChannel(hop_channels[hop]);
    hop = static_cast<uint8_t>((hop + 1) % HOPS);
    NRF24_Send(packet, build_data_packet());
    return PACKET_PERIOD;
}

void make_address()
{
    const uint16_t a1 = static_cast<uint16_t>(Model.proto_opts[OPT_ADDR1]);
    const uint16_t a2 = static_cast<uint16_t>(Model.proto_opts[OPT_ADDR2]);
    if (a1 || a2) {
        address[0] = static_cast<uint8_t>(a1);
        address[1] = static_cast<uint8_t>(a1 >> 8);
        address[2] = static_cast<uint8_t>(a2);
        address[3] = static_cast<uint8_t>(a2 >> 8);
    } else {
        uint32_t seed = NRF24_IdSeed(PROTOCOL_INAV);
        NRF24_IdBytes(&seed, address, 4);
    }
    address[4] = ADDRESS_TAIL;
    uint32_t hop_seed = 0;
    for (uint8_t b : address)
        rand32_r(&hop_seed, b);
    PROTOCOL_HopChannels(&hop_seed, hop_channels, HOPS, 3, 75);
}

void initialize(bool)
{
    CLOCK_StopTimer();
    telemetry = PROTOCOL_ListOption(OPT_TELEMETRY, 2) == 0;  // "On"
    make_address();
    NRF24_Setup({5, NRF24L01_BR_250K, 2, 0, true, RETRANSMIT, true});
    use_address(BIND_ADDRESS);
    NRF24L01_SetChannel(BIND_CHANNEL);
    hop = 0;
    sent = false;
    lost = 0;
    rx_channels = 0;
    bind_left = BIND_COUNT;
    in_bind = true;
    PROTOCOL_SetBindState(BIND_COUNT * PACKET_PERIOD / 1000);
    CLOCK_StartTimer(FIRST_DELAY, inav_cb);
}
}  // namespace

intptr_t INAV_Cmds(ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_NUM_CHANNELS)
        return max_channels();
    return PROTOCOL_Cmds(cmd, initialize, NRF24_Stop);
}
