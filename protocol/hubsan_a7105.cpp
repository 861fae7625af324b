// Hubsan quadcopters on the A7105 ("Hubsan4"): a checksummed 16-byte packet
// every 10000 us on one fixed channel, a bind handshake in which the model
// echoes the session id, a video-transmitter frequency packet, flag bits from
// the auxiliary channels in three formats, and the battery voltage back.
//
// Packet (16 bytes; byte 15 makes the sum of all 16 zero modulo 256):
// | byte   | content                                                    |
// |--------|------------------------------------------------------------|
// | 0      | 0x20 data; 0x40 a video-transmitter packet (bytes 1, 2 its |
// |        | frequency in MHz, high byte first, byte 3 = 0x82); bind    |
// |        | packets the handshake step (1, 3, 9)                       |
// | 1..5   | bind: RF channel, then the session id, high byte first     |
// | 2      | throttle, 0..255 (128 centre)                              |
// | 4      | rudder, inverted                                           |
// | 6      | elevator, inverted                                         |
// | 8      | aileron                                                    |
// | 9..14  | flag bits from the auxiliary channels and constants, by    |
// |        | format (H107, H301, H501)                                  |
// | 15     | checksum                                                   |
#include "protocol/hubsan_a7105.h"

#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/a7105.h"

namespace {
enum HubsanOpt { OPT_FORMAT, OPT_VTX, OPT_TELEMETRY, OPT_FREQ_TUNE };
enum Format : uint8_t { FORMAT_H107, FORMAT_H301, FORMAT_H501 };

// Chip ids of the two handshakes: the plain one and the one of the newer
// models ("plus"), tried in turn while binding.
constexpr uint32_t ID_NORMAL = 0x55201041;
constexpr uint32_t ID_PLUS = 0xAA201041;
constexpr uint8_t allowed_ch[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};
constexpr uint8_t WAITING = 0x80;  // bit of `state`: after a bind transmission
constexpr uint8_t DATA_1 = 8, DATA_5 = 12;
constexpr uint8_t MODE_TRANSMITTING = 0x01;  // MODE bit 0: busy / nothing received
constexpr uint8_t A7105_1F_CODE_I = 0x1F;
constexpr uint16_t FIRST_PACKETS = 100;

// ---- Protocol state ----------------------------------------------------------------
uint8_t packet[HUBSAN_PACKET_SIZE];
uint8_t channel;
uint32_t sessionid;
uint32_t id_data;
uint8_t state;
uint16_t packet_count;
uint16_t bind_count;
int16_t vtx_freq;
int16_t freq_offset;
uint8_t txState;
uint8_t rfMode;
uint8_t h501_packet;
uint8_t handshake_counter;

uint8_t format()
{
    return static_cast<uint8_t>(Model.proto_opts[OPT_FORMAT]);
}

// The switch channels are read whatever the model's channel count.
bool live(uint8_t ch)  // 0-based
{
    return Channels[ch] > 0;
}

// Flag bytes of the formats (channels 0-based).
constexpr AuxBit H107_FLAGS[] = {{4, 0x04}, {5, 0x08}, {7, 0x01}};  // over 0x02
constexpr AuxBit H301_FLAGS[] = {{9, 0x40}, {4, 0x10}, {5, 0x02}, {7, 0x01}};
constexpr AuxBit H501_FLAGS9[] = {{8, 0x40}, {7, 0x01}, {4, 0x04}, {12, 0x08}, {9, 0x20}, {10, 0x80}};  // over 0x02
constexpr AuxBit H501_FLAGS13[] = {{8, 0x02}, {5, 0x08}, {6, 0x01}};
constexpr AuxBit PLUS_FLAGS9[] = {{7, 0x01}, {8, 0x08}};  // over 0x06
constexpr AuxBit PLUS_FLAGS13[] = {{5, 0x80}, {6, 0x01}};

bool telemetry_on()
{
    return Model.proto_opts[OPT_TELEMETRY] == 0;  // "On" is the first value
}

uint8_t get_channel(int c)
{
    int32_t v = 128 + 128 * Channels[c] / 10000;
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void update_checksum()
{
    uint8_t sum = 0;
    for (int i = 0; i < HUBSAN_PACKET_SIZE - 1; i++)
        sum = static_cast<uint8_t>(sum + packet[i]);
    packet[HUBSAN_PACKET_SIZE - 1] = static_cast<uint8_t>(256 - sum);
}

bool hubsan_init()
{
    static constexpr uint8_t regs[][2] = {
        {0x01, 0x63}, {0x03, 0x0F}, {0x0D, 0x05}, {0x0E, 0x04}, {0x15, 0x2B}, {0x18, 0x62},
        {0x19, 0x80}, {0x1C, 0x0A}, {0x1F, 0x07}, {0x20, 0x17}, {0x29, 0x47},
    };
    A7105_WriteID(ID_NORMAL);
    for (const auto &r : regs)
        A7105_WriteReg(r[0], r[1]);
    A7105_Strobe(A7105_STANDBY);
    if (!A7105_Calibrate(false))
        return false;
    A7105_SetTxRxMode(TX_EN);
    A7105_SetPower(static_cast<uint8_t>(Model.tx_power));
    freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    return true;
}

void write_id(uint32_t id)
{
    id_data = id;
    A7105_WriteID(id);
}

void build_bind_packet(uint8_t code)
{
    memset(packet, 0, sizeof(packet));
    packet[0] = code;
    packet[1] = channel;
    for (int i = 0; i < 4; i++)
        packet[2 + i] = static_cast<uint8_t>(sessionid >> (24 - 8 * i));
    if (id_data == ID_NORMAL && format() != FORMAT_H501) {
        static constexpr uint8_t tail[9] = {0x08, 0xE4, 0xEA, 0x9E, 0x50, 0xDB, 0x04, 0x26, 0x79};
        memcpy(packet + 6, tail, sizeof(tail));
    } else {
        if (state >= 2) {
            packet[7] = 0x62;
            packet[8] = 0x16;
        }
        if (state == 6)
            packet[2] = handshake_counter++;
        else
            handshake_counter = 0;
    }
    update_checksum();
}

// The video transmitter's frequency, sent in place of the sticks whenever
// it changes and once after the first packets.
void build_vtx_packet(int16_t vtx)
{
    packet[0] = 0x40;
    packet[1] = static_cast<uint8_t>(vtx >> 8);
    packet[2] = static_cast<uint8_t>(vtx);
    packet[3] = 0x82;
    vtx_freq = vtx;
    packet_count++;
    update_checksum();
}

void write_h107_flags(bool first)
{
    packet[9] = first ? 0x0E : static_cast<uint8_t>(0x02 | PROTOCOL_AuxBits(H107_FLAGS, live));
    static constexpr uint8_t tail[5] = {0x64, 0xDB, 0x04, 0x26, 0x79};
    memcpy(packet + 10, tail, sizeof(tail));
}

void write_h301_flags(bool first)
{
    packet[9] = first ? 0x02 : PROTOCOL_AuxBits(H301_FLAGS, live);
    packet[10] = 0x18;
    packet[12] = 0x5C;
    packet[14] = 0xF6;
}

void write_h501_flags()
{
    packet[9] = static_cast<uint8_t>(0x02 | PROTOCOL_AuxBits(H501_FLAGS9, live));
    packet[13] = PROTOCOL_AuxBits(H501_FLAGS13, live);
    packet[11] = Channels[11] < 0 ? 0x41 : Channels[11] == 0 ? 0x42 : 0x43;
}

// H107 with the plus handshake.
void write_plus_flags()
{
    packet[3] = packet[5] = packet[7] = 100;
    packet[9] = static_cast<uint8_t>(0x06 | PROTOCOL_AuxBits(PLUS_FLAGS9, live));
    packet[10] = 0x19;
    packet[12] = 0x5C;
    packet[13] = PROTOCOL_AuxBits(PLUS_FLAGS13, live);
    packet[14] = 0x49;
}

// Bytes 9..14 by format; the H501 and the plus handshake also centre the
// sticks of the first packets.
void write_flags(bool first)
{
    if (format() == FORMAT_H107 && id_data == ID_NORMAL) {
        write_h107_flags(first);
        return;
    }
    if (format() == FORMAT_H301) {
        write_h301_flags(first);
        return;
    }
    if (format() == FORMAT_H501)
        write_h501_flags();
    else
        write_plus_flags();
    if (first) {
        packet[2] = packet[4] = packet[6] = packet[8] = 0x80;
        packet[9] = 0x06;
        packet[13] = 0x00;
    }
}

// Every tenth H501 packet carries no sticks: 0xE8, and 0xE9 every twentieth.
void blank_h501_packet()
{
    if (++h501_packet == 10) {
        memset(packet, 0, sizeof(packet));
        packet[0] = 0xE8;
    } else if (h501_packet == 20) {
        memset(packet, 0, sizeof(packet));
        packet[0] = 0xE9;
        h501_packet = 0;
    }
}

void build_data_packet()
{
    memset(packet, 0, sizeof(packet));
    const int16_t vtx = Model.proto_opts[OPT_VTX];
    if (vtx != vtx_freq || packet_count == FIRST_PACKETS) {
        build_vtx_packet(vtx);
        return;
    }
    const bool first = packet_count < FIRST_PACKETS;
    packet[0] = 0x20;
    packet[2] = get_channel(2);                         // throttle
    packet[4] = static_cast<uint8_t>(~get_channel(3));  // rudder
    packet[6] = static_cast<uint8_t>(~get_channel(1));  // elevator
    packet[8] = get_channel(0);                         // aileron
    write_flags(first);
    if (first)
        packet_count++;
    if (format() == FORMAT_H501)
        blank_h501_packet();
    update_checksum();
}

void end_bind()
{
    state = DATA_1;
    A7105_WriteReg(A7105_1F_CODE_I, 0x0F);
    PROTOCOL_SetBindState(0);
}

bool mode_busy()
{
    return A7105_ReadReg(A7105_00_MODE) & MODE_TRANSMITTING;
}

void data_slot_receive()
{
    if (rfMode == A7105_TX) {
        for (int i = 0; i < 10; i++) {
            if (!mode_busy()) {
                A7105_SetTxRxMode(RX_EN);
                A7105_Strobe(A7105_RX);
                rfMode = A7105_RX;
                break;
            }
        }
    }
    if (rfMode == A7105_RX) {
        for (int i = 0; i < 10; i++) {
            if (!mode_busy()) {
                A7105_ReadData(packet, HUBSAN_PACKET_SIZE);
                HUBSAN_CheckTelemetry(packet);
                A7105_Strobe(A7105_RX);
                break;
            }
        }
    }
}

uint16_t data_slot()
{
    uint16_t delay;
    if (txState == 0) {
        rfMode = A7105_TX;
        if (state == DATA_1)
            A7105_SetPower(static_cast<uint8_t>(Model.tx_power));
        build_data_packet();
        A7105_Strobe(A7105_STANDBY);
        bool video_hop = state == DATA_5 && id_data == ID_NORMAL && format() == FORMAT_H107;
        A7105_WriteData(packet, HUBSAN_PACKET_SIZE, video_hop ? channel + 0x23 : channel);
        state = state == DATA_5 ? DATA_1 : state + 1;
        delay = 3000;
    } else {
        if (telemetry_on())
            data_slot_receive();
        delay = 1000;
    }
    if (++txState == 8) {
        txState = 0;
        A7105_SetTxRxMode(TX_EN);
    }
    return delay;
}

uint16_t hubsan_cb()
{
    if (Model.proto_opts[OPT_FREQ_TUNE] != freq_offset) {
        freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
        A7105_AdjustLOBaseFreq(freq_offset);
    }
    switch (state) {
        case 0:
            if (++bind_count % 20 == 0 && format() != FORMAT_H501)
                write_id(id_data == ID_NORMAL ? ID_PLUS : ID_NORMAL);
            [[fallthrough]];
        case 2:
        case 4:
        case 6: {
            static constexpr uint8_t codes[4] = {1, 3, 1, 9};
            build_bind_packet(codes[state / 2]);
            A7105_Strobe(A7105_STANDBY);
            A7105_WriteData(packet, HUBSAN_PACKET_SIZE, channel);
            state |= WAITING;
            return 3000;
        }
        case 0 | WAITING:
        case 2 | WAITING:
        case 4 | WAITING:
        case 6 | WAITING:
            for (int i = 0; i < 20 && mode_busy(); i++) {
            }
            A7105_SetTxRxMode(RX_EN);
            A7105_Strobe(A7105_RX);
            // The plus handshake ends on the tenth handshake packet.
            if (id_data == ID_PLUS && state == (6 | WAITING) && packet[2] == 9) {
                end_bind();
                return 4500;
            }
            state = (state & 0x7F) + 1;
            return 4500;
        case 1:
        case 3:
        case 5:
            A7105_SetTxRxMode(TX_EN);
            if (mode_busy()) {  // nothing received
                state = 0;
                return 4500;
            }
            A7105_ReadData(packet, HUBSAN_PACKET_SIZE);
            if (state == 3)  // the model's session id from now on
                A7105_WriteID(static_cast<uint32_t>(packet[2]) << 24 | packet[3] << 16 | packet[4] << 8 | packet[5]);
            state++;
            return 500;
        case 7: {
            A7105_SetTxRxMode(TX_EN);
            bool answered = false;
            if (!mode_busy()) {
                A7105_ReadData(packet, HUBSAN_PACKET_SIZE);
                answered = packet[1] == 9 && id_data == ID_NORMAL;
            }
            if (answered) {
                end_bind();
                return 28000;
            }
            state = 6;
            return 15000;
        }
        default: return data_slot();
    }
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    for (;;) {
        CLOCK_ResetWatchdog();
        A7105_Reset();
        if (hubsan_init())
            break;
    }
    uint32_t g = HUBSAN_ID_SEED;
    if (Model.fixed_id)
        for (int i = 0; i < 4; i++)
            rand32_r(&g, static_cast<uint8_t>(Model.fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++)
        rand32_r(&g, 0);
    sessionid = g;
    channel = allowed_ch[g % 12];
    id_data = ID_NORMAL;
    packet_count = 0;
    bind_count = 0;
    txState = 0;
    rfMode = A7105_TX;
    h501_packet = 0;
    handshake_counter = 0;
    vtx_freq = 0;  // the first data packet tells the video frequency
    if (!bind && format() != FORMAT_H107) {
        state = DATA_1;
        A7105_WriteID(sessionid);
        A7105_WriteReg(A7105_1F_CODE_I, 0x0F);
        PROTOCOL_SetBindState(0);
    } else {
        PROTOCOL_SetBindState(-1);
        state = 0;
    }
    CLOCK_StartTimer(10000, hubsan_cb);
}
}  // namespace

bool HUBSAN_CheckTelemetry(const uint8_t *p)
{
    if (p[0] != 0xE1 && p[0] != 0xE7)
        return false;
    uint8_t sum = 0;
    for (int i = 0; i < HUBSAN_PACKET_SIZE; i++)
        sum = static_cast<uint8_t>(sum + p[i]);
    if (sum != 0)
        return false;
    Telemetry.value[TELEM_QOVI_VOLT1] = p[13];
    TELEMETRY_SetUpdated(TELEM_QOVI_VOLT1);
    return true;
}

intptr_t HUBSAN_Cmds(ProtoCmds cmd)
{
    return PROTOCOL_Cmds(cmd, initialize, PROTOCOL_A7105Stop);
}
