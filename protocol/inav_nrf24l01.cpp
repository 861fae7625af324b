// iNAV (and other) flight controllers with an nRF24L01 receiver, in their
// receivers' own format: a 16-byte packet every 4 ms, each on the next of
// four RF channels, acknowledged by the receiver, whose acknowledgements
// carry its answer to the bind and telemetry.  Every start binds first:
// bind packets on the bind address until one is acknowledged (at most 2 s).
//
// Link: 250 kbit/s; CRC 2 bytes; 5-byte address; Enhanced ShockBurst on
// pipe 0 with dynamic payload length and acknowledgement payloads (FEATURE
// EN_DPL | EN_ACK_PAY, DYNPD 1), the receive address equal to the transmit
// address; retransmit after 1250 us (the acknowledgement's payload takes
// about 0.9 ms at this rate), once.
// Bind: address 4B 5C 6D 7E 8F (register order) on channel 0x4C.
// Data: address a0..a4 = "RxTx Addr1" low, high, "RxTx Addr2" low, high,
// 0xD2 (a0..a3 drawn from the fixed id while both options are 0); hop
// channels 0x10 + (a0 & 7) + 12 k, k = 0..3, one packet each in turn.
//
// | byte  | bind packet                    | data packet                     |
// |-------|--------------------------------|---------------------------------|
// | 0, 1  | AE C9                          | 0, 0                            |
// | 2..6  | data address a0..a4            | 2..5: aileron, elevator,        |
// |       |                                | throttle, rudder, top 8 of 10   |
// |       |                                | bits u = (v + 10000) x 1000 /   |
// |       |                                | 20000; 6: their low 2 bits      |
// |       |                                | (aileron in bits 1..0)          |
// | 7     | 4 (hop channels asked for)     | rate: channel 5 on 2, off 0     |
// | 8     | 16 (payload size asked for)    | 0x01 flip (ch 6), 0x02 picture  |
// |       |                                | (7), 0x04 video (8), 0x10       |
// |       |                                | headless (9), 0x08 home (10)    |
// | 9..13 | 0                              | channels 11..14 as 2..6 above   |
// | 14,15 | 0                              | channels 15, 16: u / 4 (0..250) |
//
// The receiver answers with the bind packet, 83 A5 in bytes 0, 1, its hop
// count in 7 and its payload size in 8 (16 bytes: 16 channels, 8: 6), in
// the acknowledgement of the first data packet.  Channels beyond the
// model's count send their centre (switches off).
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

constexpr uint8_t BIND_ADDRESS[5] = {0x4B, 0x5C, 0x6D, 0x7E, 0x8F};
constexpr uint8_t BIND_CHANNEL = 0x4C;
constexpr uint8_t ADDRESS_TAIL = 0xD2;
constexpr uint8_t HOPS = 4;
constexpr uint8_t RETRANSMIT = 0x41;  // 1250 us, once
constexpr uint16_t BIND_COUNT = 500;
constexpr uint8_t MAX_CHANNELS = 16;

constexpr uint16_t FIRST_DELAY = 500;
constexpr uint16_t PACKET_PERIOD = 4000;

constexpr uint8_t BIND_PACKET[2] = {0xAE, 0xC9};
constexpr uint8_t BIND_ANSWER[2] = {0x83, 0xA5};
constexpr uint8_t PACKET_SIZE = 16;
constexpr uint8_t TELEM_STATUS = 0x40;
constexpr uint8_t TELEM_GPS = 0x41;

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

// The channels a payload size stands for.
uint8_t channels_of_payload(uint8_t size)
{
    return size <= 8 ? 6 : size < MAX_CHANNELS ? size : MAX_CHANNELS;
}

void parse_ack(const uint8_t *p, uint8_t len)
{
    if (len >= 9 && memcmp(p, BIND_ANSWER, 2) == 0 && memcmp(p + 2, address, 5) == 0) {
        rx_channels = channels_of_payload(p[8]);
        return;
    }
    if (!telemetry)
        return;
    if (p[0] == TELEM_STATUS && len >= 3) {
        const uint16_t centivolts = get_u16(p + 1);
        if (centivolts <= 6000)
            TELEMETRY_Store(TELEM_DSM_VOLT2, centivolts);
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
            TELEMETRY_Store(TELEM_DSM_LOSS, static_cast<int32_t>(lost % 1000));
        return;
    }
    if (!(status & NRF24L01_TX_DS))
        return;
    // Acknowledged: a bind packet that got through ends the bind (the
    // receiver is already on the data channels).
    if (bind_left)
        bind_left = 0;
    // RX_P_NO (bits 1..3) is 7 while the receive FIFO is empty.
    if (!(status & NRF24L01_RX_DR) || (status & 0x0E) == 0x0E)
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
    memset(packet, 0, PACKET_SIZE);
    memcpy(packet, BIND_PACKET, 2);
    memcpy(packet + 2, address, 5);
    packet[7] = HOPS;
    packet[8] = PACKET_SIZE;
    return PACKET_SIZE;
}

uint8_t max_channels()
{
    return rx_channels ? rx_channels : MAX_CHANNELS;
}

// 0..1000, the centre beyond the channels sent.
uint16_t value(uint8_t ch)
{
    const uint8_t n = Model.num_channels < max_channels() ? Model.num_channels : max_channels();
    return static_cast<uint16_t>(PROTOCOL_ScaleChannel(ch, n, 0, 1000));
}

bool on(uint8_t ch)
{
    return ch < max_channels() && PROTOCOL_ChannelOn(ch);
}

// Four 10-bit values: their top 8 bits in out[0..3], their low 2 bits in
// out[4] (the first in bits 1..0).
void pack4(uint8_t *out, uint8_t first)
{
    out[4] = 0;
    for (uint8_t i = 0; i < 4; i++) {
        const uint16_t u = value(static_cast<uint8_t>(first + i));
        out[i] = static_cast<uint8_t>(u >> 2);
        out[4] |= static_cast<uint8_t>((u & 3) << (2 * i));
    }
}

uint8_t build_data_packet()
{
    memset(packet, 0, PACKET_SIZE);
    pack4(packet + 2, 0);
    packet[7] = on(4) ? 2 : 0;
    packet[8] = static_cast<uint8_t>((on(5) ? 0x01 : 0) | (on(6) ? 0x02 : 0) | (on(7) ? 0x04 : 0) | (on(8) ? 0x10 : 0) |
                                     (on(9) ? 0x08 : 0));
    pack4(packet + 9, 10);
    packet[14] = static_cast<uint8_t>(value(14) / 4);
    packet[15] = static_cast<uint8_t>(value(15) / 4);
    return PACKET_SIZE;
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
    for (uint8_t k = 0; k < HOPS; k++)
        hop_channels[k] = static_cast<uint8_t>(0x10 + (address[0] & 7) + 12 * k);
}

void initialize(bool)
{
    CLOCK_StopTimer();
    telemetry = PROTOCOL_ListOption(OPT_TELEMETRY, 2) == 0;  // "On"
    make_address();
    NRF24_Setup({5, NRF24L01_BR_250K, 2, 0, true, RETRANSMIT, true});
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, NRF24L01_EN_DPL | NRF24L01_EN_ACK_PAY);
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
