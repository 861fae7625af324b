// Bayang toy protocol on the nRF24L01 in the XN297 format: 15-byte packets
// at 1 Mbit/s on four hop channels from the transmitter id, an automatic
// bind on a fixed bind channel at every start, the sticks as 10-bit values
// with a trim field and switch bits, and an optional telemetry packet from
// the model between transmissions.
//
// Bind packet (15 bytes, on the bind channel):
// | byte   | content                                                    |
// |--------|------------------------------------------------------------|
// | 0      | 0xA1 telemetry and analog aux, 0xA3 telemetry, 0xA2 analog |
// |        | aux, 0xA4 neither                                          |
// | 1..5   | the data address                                           |
// | 6..9   | the four hop channels                                      |
// | 10, 11 | transmitter id bytes 0, 1 (fixed values in some formats)   |
// | 12, 13 | as in the data packet                                      |
// | 14     | 8-bit sum of bytes 0..13                                   |
//
// Data packet (15 bytes, hopping over the four channels):
// | byte   | content                                                    |
// |--------|------------------------------------------------------------|
// | 0      | 0xA5 (0xA6 for X16-AH and IRDRONE)                         |
// | 1      | analog aux 1 (channel 13, 0..255) or 0xFA                  |
// | 2, 3   | switch bits from channels 5..12                            |
// | 4, 5   | aileron 0..1023: (a >> 8) + ((a >> 2) & 0xFC), a & 0xFF    |
// | 6, 7   | elevator, the same way                                     |
// | 8, 9   | throttle: (t >> 8) + 0x7C, t & 0xFF                        |
// | 10, 11 | rudder, the same way as the aileron                        |
// | 12, 13 | transmitter id byte 2 and analog aux 2 (or 0x0A), or the   |
// |        | format's fixed values                                      |
// | 14     | 8-bit sum of bytes 0..13                                   |
#include "protocol/bayang_nrf24l01.h"

#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum BayOpt { OPT_TELEMETRY, OPT_FORMAT, OPT_ANALOGAUX };
enum Format : uint8_t { FORMAT_REGULAR, FORMAT_X16_AH, FORMAT_IRDRONE, FORMAT_DHD_D4, FORMAT_H8S3D };
enum Phase : uint8_t { PHASE_START, PHASE_BIND, PHASE_DATA };

constexpr uint16_t PERIOD = 450;  // one sub-slot
constexpr uint8_t BIND_SLOTS = 10;
constexpr uint8_t TELEMETRY_KIND = 0x85;
// Telemetry of the last second: the number of packets in 1000 sub-slots.
constexpr uint16_t LINK_QUALITY_LOOPS = 1000;

// ---- Protocol state ----------------------------------------------------------------
uint8_t packet[BAYANG_PACKET_SIZE];
uint8_t txid[3];
uint8_t rx_tx_addr[5];
uint8_t rf_channels[4];
uint8_t rf_chan;
uint8_t bind_chan;  // kept by formats that have no bind channel of their own
uint8_t counter;
uint8_t phase;
uint8_t bay_count;  // runs freely across starts
bool telemetry;
bool analogaux;
uint32_t tx_power;
uint16_t telemetry_count;
uint16_t last_telemetry_count;
uint16_t loopcount;
uint8_t recorded_next;

// Hosts without a radio (RADIO_TelemetryStandIn) have no model on the other
// side: the receive check takes these frames of a flight controller in turn
// (a battery running down, its signal counters).  Bytes 0..13; the checksum
// is added when one is taken.
constexpr uint8_t recorded_frames[][BAYANG_PACKET_SIZE - 1] = {
    {0x85, 0x00, 0x00, 0x01, 0x9F, 0x01, 0xA4, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00},
    {0x85, 0x00, 0x00, 0x01, 0x9C, 0x01, 0xA1, 0x01, 0x40, 0x08, 0x00, 0x00, 0x00, 0x00},
    {0x85, 0x00, 0x00, 0x01, 0x99, 0x01, 0x9E, 0x01, 0x80, 0x03, 0x00, 0x00, 0x00, 0x00},
    {0x85, 0x00, 0x00, 0x09, 0x96, 0x01, 0x9B, 0x02, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00},
};
constexpr uint8_t RECORDED_FRAMES = sizeof(recorded_frames) / sizeof(recorded_frames[0]);

uint8_t format()
{
    return static_cast<uint8_t>(Model.proto_opts[OPT_FORMAT]);
}

// The flag bytes read their switches whatever the model's channel count.
bool live(uint8_t channel)  // 0-based
{
    return Channels[channel] > 0;
}
constexpr AuxBit FLAGS2[] = {{5, 0x08}, {8, 0x02}, {9, 0x01}, {7, 0x10}, {6, 0x20}};
constexpr AuxBit FLAGS3[] = {{4, 0x80}, {10, 0x20}, {11, 0x04}};

uint8_t checksum(const uint8_t *p)
{
    uint8_t sum = 0;
    for (int i = 0; i < BAYANG_PACKET_SIZE - 1; i++)
        sum = static_cast<uint8_t>(sum + p[i]);
    return sum;
}

// ---- Identity and radio ----------------------------------------------------------------
void step(uint32_t *g, int n)
{
    for (int i = 0; i < n; i++)
        rand32_r(g, 0);
}

void initialize_txid()
{
    uint32_t g = HUBSAN_ID_SEED;
    if (Model.fixed_id)
        for (int i = 0; i < 4; i++)
            rand32_r(&g, static_cast<uint8_t>(Model.fixed_id >> (8 * i)));
    step(&g, 4);
    txid[0] = static_cast<uint8_t>(g >> 8);
    txid[1] = static_cast<uint8_t>(g >> 16);
    txid[2] = static_cast<uint8_t>(g >> 24);
    rx_tx_addr[0] = static_cast<uint8_t>(g);
    step(&g, 4);
    for (int i = 0; i < 4; i++)
        rx_tx_addr[1 + i] = static_cast<uint8_t>(g >> (8 * i));
    step(&g, 4);
    rf_channels[0] = format() == FORMAT_DHD_D4 ? static_cast<uint8_t>((txid[2] & 6) | 1) : 0;
    uint8_t s = g & 0x1F;
    rf_channels[1] = s + 0x10;
    rf_channels[2] = s + 0x30;
    rf_channels[3] = s + 0x50;
}

void bay_init()
{
    if (format() == FORMAT_REGULAR)
        bind_chan = 0;
    else if (format() == FORMAT_X16_AH || format() == FORMAT_IRDRONE)
        bind_chan = 10;
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(TX_EN);
    const uint8_t bind_address[5] = {0, 0, 0, 0, 0};
    XN297_SetTXAddr(bind_address, 5);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, BAYANG_PACKET_SIZE);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    NRF24L01_SetPower(static_cast<uint8_t>(tx_power));
    NRF24L01_Activate(NRF24L01_ACTIVATE_FEATURES);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, NRF24L01_EN_DYN_ACK);
    NRF24L01_Activate(NRF24L01_ACTIVATE_FEATURES);
    // The XN297 CRC is on from the first packet, whatever a protocol that
    // ran before left in the driver.
    XN297_Configure(NRF24L01_EN_CRC | NRF24L01_CRCO | NRF24L01_PWR_UP);
    NRF24L01_SetTxRxMode(TX_EN);
}

void send_packet(uint8_t channel)
{
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_CLEAR_IRQS);
    NRF24L01_FlushTx();
    XN297_WritePayload(packet, BAYANG_PACKET_SIZE);
    NRF24L01_SetTxRxMode(TXRX_OFF);
    NRF24L01_SetTxRxMode(TX_EN);
    XN297_Configure(NRF24L01_EN_CRC | NRF24L01_CRCO | NRF24L01_PWR_UP);
    if (telemetry)  // the chip turns to receiving once the packet is out
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, NRF24L01_PWR_UP | NRF24L01_PRIM_RX);
    if (Model.tx_power != tx_power) {
        tx_power = Model.tx_power;
        NRF24L01_SetPower(static_cast<uint8_t>(tx_power));
    }
}

// ---- Packets ---------------------------------------------------------------------------
// A 10-bit stick value with the trim field above it.
void pack_stick(uint8_t *p, int32_t v)
{
    p[0] = static_cast<uint8_t>((v >> 8) + ((v >> 2) & 0xFC));
    p[1] = static_cast<uint8_t>(v);
}

void build_tail()
{
    switch (format()) {
        case FORMAT_X16_AH:
            packet[12] = 0x00;
            packet[13] = 0x00;
            break;
        case FORMAT_IRDRONE:
            packet[12] = 0xE0;
            packet[13] = 0x2E;
            break;
        case FORMAT_DHD_D4:
            packet[12] = 0x37;
            packet[13] = 0xED;
            break;
        case FORMAT_H8S3D:
            packet[12] = txid[2];
            packet[13] = 0x34;
            break;
        default:
            packet[12] = txid[2];
            packet[13] = analogaux ? static_cast<uint8_t>(scale_channel(13, 0, 255)) : 0x0A;
            break;
    }
}

void build_bind_packet()
{
    packet[0] = telemetry ? (analogaux ? 0xA1 : 0xA3) : (analogaux ? 0xA2 : 0xA4);
    memcpy(packet + 1, rx_tx_addr, 5);
    memcpy(packet + 6, rf_channels, 4);
    switch (format()) {
        case FORMAT_X16_AH:
            packet[10] = 0x00;
            packet[11] = 0x00;
            break;
        case FORMAT_IRDRONE:
            packet[10] = 0x30;
            packet[11] = 0x01;
            break;
        case FORMAT_DHD_D4:
            packet[10] = 0xC8;
            packet[11] = 0x99;
            break;
        default:
            packet[10] = txid[0];
            packet[11] = txid[1];
            break;
    }
    build_tail();
    packet[14] = checksum(packet);
}

void build_data_packet()
{
    packet[0] = format() == FORMAT_X16_AH || format() == FORMAT_IRDRONE ? 0xA6 : 0xA5;
    packet[1] = analogaux ? static_cast<uint8_t>(scale_channel(12, 0, 255)) : 0xFA;
    packet[2] = PROTOCOL_AuxBits(FLAGS2, live);
    packet[3] = PROTOCOL_AuxBits(FLAGS3, live);
    pack_stick(packet + 4, scale_channel(0, 1023, 0));  // aileron
    pack_stick(packet + 6, scale_channel(1, 0, 1023));  // elevator
    int32_t throttle = scale_channel(2, 0, 1023);
    packet[8] = static_cast<uint8_t>((throttle >> 8) + 0x7C);
    packet[9] = static_cast<uint8_t>(throttle);
    pack_stick(packet + 10, scale_channel(3, 1023, 0));  // rudder
    build_tail();
    packet[14] = checksum(packet);
}

// ---- Telemetry -------------------------------------------------------------------------
void check_rx()
{
    uint8_t rx[BAYANG_PACKET_SIZE];
    bool got = false;
    if (NRF24L01_GetStatus() & NRF24L01_RX_DR) {
        XN297_ReadPayload(rx, BAYANG_PACKET_SIZE);
        NRF24L01_WriteReg(NRF24L01_07_STATUS, 0xFF);
        NRF24L01_FlushRx();
        got = true;
    }
    // Without a radio the model's answer is the next recorded frame.
    if (RADIO_TelemetryStandIn()) {
        memcpy(rx, recorded_frames[recorded_next], BAYANG_PACKET_SIZE - 1);
        rx[BAYANG_PACKET_SIZE - 1] = checksum(rx);
        recorded_next = (recorded_next + 1) % RECORDED_FRAMES;
        got = true;
    }
    if (got)
        BAYANG_CheckTelemetry(rx);
}

void count_link_quality()
{
    if (++loopcount <= LINK_QUALITY_LOOPS)
        return;
    Telemetry.value[TELEM_DSM_LOSS] = telemetry_count;
    if (telemetry_count < last_telemetry_count)
        TELEMETRY_SetUpdated(TELEM_DSM_LOSS);
    last_telemetry_count = telemetry_count;
    telemetry_count = 0;
    loopcount = 0;
}

uint16_t bayang_cb()
{
    switch (phase) {
        case PHASE_START: phase = PHASE_BIND; break;
        case PHASE_BIND:
            if (counter > 0) {
                if (bay_count == 0) {
                    build_bind_packet();
                    send_packet(bind_chan);
                }
                bay_count = (bay_count + 1) & 3;
                counter--;
            }
            if (counter == 0) {
                XN297_SetTXAddr(rx_tx_addr, 5);
                XN297_SetRXAddr(rx_tx_addr, 5);
                phase = PHASE_DATA;
                PROTOCOL_SetBindState(0);
            }
            break;
        default:
            if (!telemetry) {
                if (bay_count == 0) {
                    build_data_packet();
                    send_packet(rf_channels[rf_chan]);
                    rf_chan = (rf_chan + 1) % 4;
                }
                bay_count = (bay_count + 1) & 1;
                break;
            }
            count_link_quality();
            if (bay_count == 0) {
                build_data_packet();
                send_packet(rf_channels[rf_chan]);
                rf_chan = (rf_chan + 1) % 4;
            } else {
                check_rx();
            }
            bay_count = (bay_count + 1) % 5;
            break;
    }
    return PERIOD;
}

void initialize()
{
    CLOCK_StopTimer();
    tx_power = Model.tx_power;
    counter = BIND_SLOTS;
    telemetry_count = 0;
    last_telemetry_count = 0;
    loopcount = 0;
    recorded_next = 0;
    telemetry = Model.proto_opts[OPT_TELEMETRY] == 1;  // "On"
    analogaux = Model.proto_opts[OPT_ANALOGAUX] == 1;  // "On"
    if (telemetry) {
        Telemetry.value[TELEM_DSM_VOLT1] = 888;
        Telemetry.value[TELEM_DSM_VOLT2] = 888;
    }
    initialize_txid();
    bay_init();
    phase = PHASE_START;
    rf_chan = 0;
    PROTOCOL_SetBindState(4);
    CLOCK_StartTimer(500, bayang_cb);
}
}  // namespace

bool BAYANG_CheckTelemetry(const uint8_t *p)
{
    if (p[0] != TELEMETRY_KIND || p[BAYANG_PACKET_SIZE - 1] != checksum(p))
        return false;
    TELEMETRY_Store(TELEM_DSM_VOLT1, (p[3] & 7) << 8 | p[4]);
    TELEMETRY_Store(TELEM_DSM_VOLT2, (p[5] << 8 | p[6]) & 0x7FF);
    TELEMETRY_Store(TELEM_DSM_HOLDS, p[7] * 2);
    TELEMETRY_Store(TELEM_DSM_FADESL, (p[3] & 0x08) ? 100 : 0);
    // The top two bits of byte 8 say which counter the rest carries; the
    // fourth kind names no value.
    static constexpr int counter_ids[4] = {TELEM_DSM_FADESA, TELEM_DSM_FADESB, TELEM_DSM_FADESR, 0};
    if (int id = counter_ids[p[8] >> 6])
        TELEMETRY_Store(id, (p[8] << 8 | p[9]) & 0x3FFF);
    telemetry_count++;
    return true;
}

intptr_t Bayang_Cmds(ProtoCmds cmd)
{
    static constexpr ProtoEntryPoints ENTRY = {.start = [](bool) { initialize(); }, .stop = NRF24_Stop};
    return PROTOCOL_Cmds(cmd, ENTRY);
}
