// QOVI on the CYRF6936: a 16-byte packet every 2400 us with four channels at
// a time and a periodic failsafe beacon, three quiet hop channels chosen at
// start and changed every fourth packet, packets whitened with the chip's
// manufacturing id, a 24-bit transmitter id in every packet, an automatic
// bind without a fixed id, and a receive window for telemetry after three of
// every four packets.
//
// Packets (16 bytes); byte 0: high nibble the channel count (4, 8 or 12),
// low nibble the kind; bytes 10..15 the same suffix in every kind:
// | byte     | content                                                  |
// |----------|----------------------------------------------------------|
// | 0        | count << 4 | kind: 0x0A bind, 0x0B..0x0D data (channels  |
// |          | 1-4, 5-8, 9-12), 0x07 / 0x08 failsafe beacon halves      |
// | 1..9     | bind: bind counter (low, high), current and next two hop |
// |          | channels, manufacturing id bytes 0..3                    |
// |          | data: four channels as |value| x 1600 / 10000, low byte  |
// |          | first; byte 9 = 0x0B with bit (7 - i) set for a negative |
// |          | channel i                                                |
// |          | beacon: eight (or four) failsafe percents, byte 9 bits   |
// |          | (7 - position) for the channels that have one            |
// | 10       | bit 7 fixed id in use, bit 6 also binding; 3 - packet    |
// |          | number in the low bits                                   |
// | 11, 12   | the next two hop channels                                |
// | 13..15   | fixed id bits 0..7, 8..15, 16..23 (XOR-ed with the       |
// |          | manufacturing id bytes 0..2 in a bind packet)            |
// Every packet but the bind packet is whitened with the manufacturing id.
//
// Telemetry packets (kinds 0x30..0x36, bytes 13..15 the fixed id): 0x30
// voltages and RPMs, 0x31 temperatures, 0x32 / 0x33 longitude / latitude,
// 0x34 altitude, 0x35 speed, 0x36 time, the last five as ASCII digits.
#include "protocol/qovi_cyrf6936.h"

#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/cyrf6936.h"

const char *const qovi_opts[] = {"Telemetry", "On", "X350", "Off", nullptr, nullptr};

namespace {
enum QoviTelemetry { TELEM_ON, TELEM_X350, TELEM_OFF };

constexpr uint8_t sopcodes[10][8] = {
    {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91}, {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F},
    {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A}, {0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50},
    {0x5C, 0xE1, 0xF6, 0x44, 0xAD, 0x16, 0xF6, 0x44}, {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46},
    {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C}, {0xB9, 0x8E, 0x19, 0x74, 0x6F, 0x65, 0x18, 0x74},
    {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49}, {0x97, 0xE5, 0x14, 0x72, 0x7F, 0x1A, 0x14, 0x72},
};

constexpr RegValue init_vals[] = {
    {CYRF_1D_MODE_OVERRIDE, 0x38}, {CYRF_03_TX_CFG, 0x0F},          {CYRF_06_RX_CFG, 0x4A},
    {CYRF_0B_PWR_CTRL, 0x00},      {CYRF_10_FRAMING_CFG, 0xA4},     {CYRF_11_DATA32_THOLD, 0x05},
    {CYRF_12_DATA64_THOLD, 0x0E},  {CYRF_1B_TX_OFFSET_LSB, 0x55},   {CYRF_1C_TX_OFFSET_MSB, 0x05},
    {CYRF_32_AUTO_CAL_TIME, 0x3C}, {CYRF_35_AUTO_CAL_OFFSET, 0x14}, {CYRF_39_ANALOG_CTRL, 0x01},
    {CYRF_1E_RX_OVERRIDE, 0x10},   {CYRF_1F_TX_OVERRIDE, 0x00},     {CYRF_01_TX_LENGTH, 0x10},
    {CYRF_27_CLK_OVERRIDE, 0x02},  {CYRF_28_CLK_EN, 0x02},
};

constexpr int MAX_CHANNELS = 12;
constexpr int PACKET_LEN = 16;
// The bind the binding dialog shows: bind and data packets alternate, one
// every 2.4 ms, for all of it, so that a receiver scanning the band meets a
// bind packet whatever channel its scan is on when it starts.
constexpr int BIND_MS = 12000;
constexpr int PACKET_US = 2400;
constexpr int16_t BIND_PACKETS = BIND_MS * 1000 / PACKET_US;

// Packet kinds (low nibble of byte 0).
constexpr uint8_t KIND_FAILSAFE1 = 0x07, KIND_FAILSAFE2 = 0x08, KIND_BIND = 0x0A, KIND_DATA = 0x0B;

// Packet sequence steps: bind and data alternate while binding; then nine
// data packets (3..11) and a failsafe beacon (12) in turn.
enum State : uint8_t {
    QOVI_BIND = 0,
    QOVI_BIND_DATA = 1,
    QOVI_BOUND = 2,  // the first data packet after a bind: the bound SOP code follows
    QOVI_DATA = 3,
    QOVI_DATA_AFTER_BIND = 5,
    QOVI_LAST_DATA = 11,
    QOVI_FAILSAFE = 12,
};
enum TxState : uint8_t { TX_SEND, TX_WAIT, TX_RECEIVE };

// ---- Protocol state, set up again at every start ----------------------------
uint8_t packet[PACKET_LEN];
uint8_t cyrfmfg_id[6];
// Three hop channels, then the first two again: the two entries after any
// current one are the next two hops.
uint8_t radio_ch[5];
uint8_t radio_ch_ptr;  // index of the current hop, 0..2
uint32_t fixed_id;
bool use_fixed_id;
uint8_t num_channels;
uint8_t ch_idx;
uint8_t pkt_num;  // 0..3: packets since the last hop
int16_t bind_counter;
uint8_t state;
uint8_t txState;
bool failsafe_pkt;

uint8_t telemetry_option()
{
    return static_cast<uint8_t>(Model.proto_opts[0]);
}

void cyrf_init()
{
    PROTOCOL_WriteRegs(CYRF_WriteRegister, init_vals);
}

void cyrf_set_bound_sop_code()
{
    const uint8_t *m = cyrfmfg_id;
    uint8_t seed = static_cast<uint8_t>(m[0] + (m[1] >> 6) + m[2]);
    if (seed == 0)
        seed = 1;
    const uint8_t code = static_cast<uint8_t>((4 * m[0] + m[1] + m[2]) & 0xFF) % 10;
    CYRF_SetTxRxMode(TX_EN);
    CYRF_ConfigCRCSeed(static_cast<uint16_t>(seed * 0x0101));
    CYRF_ConfigSOPCode(sopcodes[code]);
    CYRF_SetPower(static_cast<uint8_t>(Model.tx_power));
}

void add_suffix()
{
    const uint8_t *hop = radio_ch + radio_ch_ptr;
    packet[10] =
        static_cast<uint8_t>((use_fixed_id ? 0x80 : 0) | (use_fixed_id && bind_counter > 0 ? 0x40 : 0) | (3 - pkt_num));
    packet[11] = hop[1];
    packet[12] = hop[2];
    packet[13] = static_cast<uint8_t>(fixed_id);
    packet[14] = static_cast<uint8_t>(fixed_id >> 8);
    packet[15] = static_cast<uint8_t>(fixed_id >> 16);
}

void build_bind_packet()
{
    packet[0] = static_cast<uint8_t>(num_channels << 4 | KIND_BIND);
    packet[1] = static_cast<uint8_t>(bind_counter);
    packet[2] = static_cast<uint8_t>(bind_counter >> 8);
    memcpy(packet + 3, radio_ch + radio_ch_ptr, 3);
    memcpy(packet + 6, cyrfmfg_id, 4);
    add_suffix();
    for (int i = 0; i < 3; i++)
        packet[13 + i] ^= cyrfmfg_id[i];
}

void build_data_packet()
{
    packet[0] = static_cast<uint8_t>(num_channels << 4 | (KIND_DATA + ch_idx));
    packet[9] = KIND_DATA;
    for (int i = 0; i < 4; i++) {
        int32_t v = Channels[4 * ch_idx + i] * 1600 / 10000;
        if (v < 0) {
            v = -v;
            packet[9] |= static_cast<uint8_t>(0x80 >> i);
        }
        packet[1 + 2 * i] = static_cast<uint8_t>(v);
        packet[2 + 2 * i] = static_cast<uint8_t>(v >> 8);
    }
    add_suffix();
    ch_idx++;
    if (4 * ch_idx >= num_channels)
        ch_idx = 0;
}

// One half of the failsafe values: channels 1..8, or 9..12 in the second.
void build_beacon_packet(bool second_half)
{
    const int first = second_half ? 8 : 0;
    const int count = second_half ? 4 : 8;
    packet[0] = static_cast<uint8_t>(num_channels << 4 | (second_half ? KIND_FAILSAFE2 : KIND_FAILSAFE1));
    memset(packet + 1, 0, 9);
    for (int i = 0; i < count; i++) {
        const int ch = first + i;
        const Limit &limit = Model.limits[ch];
        if (ch < Model.num_channels && (limit.flags & CH_FAILSAFE_EN)) {
            packet[1 + i] = static_cast<uint8_t>(limit.failsafe);
            packet[9] |= static_cast<uint8_t>(0x80 >> i);
        }
    }
    add_suffix();
}

void QOVI_BuildPacket()
{
    switch (state) {
        case QOVI_BIND:
            bind_counter--;
            build_bind_packet();
            state = QOVI_BIND_DATA;
            break;
        case QOVI_BIND_DATA:
            bind_counter--;
            build_data_packet();
            QOVI_Whiten(packet, cyrfmfg_id);
            if (bind_counter > 0) {
                state = QOVI_BIND;
            } else {
                state = QOVI_BOUND;
                PROTOCOL_SetBindState(0);
            }
            break;
        case QOVI_FAILSAFE:
            build_beacon_packet(num_channels >= 9 && failsafe_pkt);
            failsafe_pkt = !failsafe_pkt;
            QOVI_Whiten(packet, cyrfmfg_id);
            state = QOVI_DATA;
            break;
        default:  // QOVI_BOUND .. QOVI_LAST_DATA
            build_data_packet();
            QOVI_Whiten(packet, cyrfmfg_id);
            state++;
            if (bind_counter > 0 && --bind_counter == 0)
                PROTOCOL_SetBindState(0);
            break;
    }
    pkt_num = (pkt_num + 1) & 3;
}

void send_packet()
{
    QOVI_BuildPacket();
    CYRF_WriteDataPacket(packet);
}

void hop()
{
    CYRF_SetPower(static_cast<uint8_t>(Model.tx_power));
    radio_ch_ptr = radio_ch_ptr == 2 ? 0 : radio_ch_ptr + 1;
    CYRF_ConfigRFChannel(radio_ch[radio_ch_ptr]);
}

// After the first packet that follows a bind, the receiver listens on the
// bound SOP code.
void leave_bind_code()
{
    if (state == QOVI_BOUND) {
        state = QOVI_DATA_AFTER_BIND;
        cyrf_set_bound_sop_code();
    }
}

uint16_t qovi_cb()
{
    if (txState == TX_SEND) {
        send_packet();
        txState = TX_WAIT;
        return 1200;
    }
    for (int i = 0; i < 21; i++) {
        if (CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x02) {
            leave_bind_code();
            if (pkt_num == 0)
                hop();
            break;
        }
    }
    txState = TX_SEND;
    return 1200;
}

void receive_telemetry()
{
    if (CYRF_ReadReceivedPacket(packet, PACKET_LEN))
        QOVI_ParseTelemetry(packet);
}

// The emulator's receiver: a packet of a random telemetry kind with random
// contents, and bytes 13..15 (our id, as last sent) kept.
void simulate_telemetry()
{
    packet[0] = static_cast<uint8_t>(0x30 + rand32() % 7);
    for (int i = 1; i <= 12; i++)
        packet[i] = static_cast<uint8_t>(rand32());
    QOVI_ParseTelemetry(packet);
    for (uint32_t &word : Telemetry.updated)
        word = 255;
}

uint16_t qovi_telemetry_cb()
{
    switch (txState) {
        case TX_SEND:
            send_packet();
            txState = TX_WAIT;
            return 900;
        case TX_WAIT: {
            uint8_t status = 0;
            for (int i = 0; i < 20; i++) {
                status = CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
                if (status & 0x02)
                    break;
            }
            if ((status & 0x22) == 0x20 || (CYRF_ReadRegister(CYRF_02_TX_CTRL) & 0x80)) {
                // A transmit error or a transmission still pending leaves the
                // chip stuck: set it up again within this slot.
                CYRF_Reset();
                cyrf_init();
                cyrf_set_bound_sop_code();
                CYRF_ConfigRFChannel(radio_ch[radio_ch_ptr]);
            } else {
                leave_bind_code();
                if (pkt_num != 0 && bind_counter == 0) {
                    CYRF_SetTxRxMode(RX_EN);
                    CYRF_StartReceive();
                    txState = TX_RECEIVE;
                    return 1300;
                }
            }
            if (pkt_num == 0)
                hop();
            txState = TX_SEND;
            return 1500;
        }
        default:  // TX_RECEIVE
            receive_telemetry();
            CYRF_SetTxRxMode(TX_EN);
            if (RADIO_TelemetryStandIn())
                simulate_telemetry();
            txState = TX_SEND;
            return 200;
    }
}

void initialize()
{
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    CYRF_GetMfgData(cyrfmfg_id);
    CYRF_SetTxRxMode(TX_EN);
    CYRF_ConfigCRCSeed(0);
    CYRF_ConfigSOPCode(sopcodes[0]);

    CYRF_FindBestChannels(radio_ch, 3, 4, 4, 80);
    radio_ch[3] = radio_ch[0];
    radio_ch[4] = radio_ch[1];
    use_fixed_id = false;
    failsafe_pkt = false;
    radio_ch_ptr = 0;
    CYRF_ConfigRFChannel(radio_ch[0]);
    // A model file may name more channels than the protocol sends.
    const int n = Model.num_channels < MAX_CHANNELS ? Model.num_channels : MAX_CHANNELS;
    num_channels = static_cast<uint8_t>((n + 3) & 0xFC);
    pkt_num = 0;
    ch_idx = 0;
    txState = TX_SEND;

    if (Model.fixed_id) {
        fixed_id = Model.fixed_id;
        use_fixed_id = true;
        state = QOVI_DATA;
        bind_counter = 0;
        cyrf_set_bound_sop_code();
    } else {
        const uint8_t *m = cyrfmfg_id;
        fixed_id = ((static_cast<uint32_t>(radio_ch[0] ^ m[0] ^ m[3]) << 16) |
                    (static_cast<uint32_t>(radio_ch[1] ^ m[1] ^ m[4]) << 8) | (radio_ch[2] ^ m[2] ^ m[5])) %
                   1000000;
        bind_counter = BIND_PACKETS;
        state = QOVI_BIND;
        PROTOCOL_SetBindState(BIND_MS);
    }
    CLOCK_StartTimer(2400, telemetry_option() == TELEM_OFF ? qovi_cb : qovi_telemetry_cb);
}

void bind()
{
    if (!Model.fixed_id) {  // without a fixed id every start binds
        initialize();
        return;
    }
    fixed_id = Model.fixed_id;
    bind_counter = 4;
    use_fixed_id = true;
    PROTOCOL_SetBindState(BIND_MS);
}

void store(int id, int32_t value, bool received)
{
    Telemetry.value[id] = value;
    if (received)
        TELEMETRY_SetUpdated(id);
}

// A fixed-width field of decimal digits.  Unsigned arithmetic: a field that
// holds other characters gives a wrong number but never an overflow.
uint32_t digits(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; i++)
        v = v * 10 + static_cast<uint32_t>(p[i] - '0');
    return v;
}

// Degrees (deg_len digits), minutes (2) and, after one separator, four
// decimals of a minute, in thousandths of an arc-second; "X350" receivers
// send minutes and decimals scaled as hundredths of a degree.
int32_t coordinate(const uint8_t *p, int deg_len)
{
    const uint32_t deg = digits(p, deg_len), min = digits(p + deg_len, 2), frac = digits(p + deg_len + 3, 4);
    if (telemetry_option() == TELEM_X350)
        return static_cast<int32_t>(deg * 3600000 + min * 36000 + frac * 36 / 10);
    return static_cast<int32_t>(deg * 3600000 + min * 60000 + frac * 6);
}

void set_gps(int32_t &field, int32_t value, int id, bool received)
{
    field = value;
    if (received)
        TELEMETRY_SetUpdated(id);
}
}  // namespace

void QOVI_Whiten(uint8_t p[16], const uint8_t mfg_id[6])
{
    for (int i = 0; i < 15; i++)
        p[i + 1] ^= mfg_id[i & 3];
}

int32_t QOVI_DecimalText(const uint8_t *text, const uint8_t *end)
{
    uint32_t value = 0;
    uint32_t weight = 0;  // of the next decimal; 0 before the point
    for (int i = 0; i < 7 && text + i < end && text[i]; i++) {
        const uint8_t c = text[i];
        if (c == '.') {
            if (weight)  // a second point ends the number
                break;
            value *= 1000;
            weight = 100;
            continue;
        }
        const uint32_t d = static_cast<uint32_t>(c - '0');
        if (!weight) {
            value = value * 10 + d;
            continue;
        }
        value += d * weight;
        weight /= 10;
        if (!weight)
            break;
    }
    return static_cast<int32_t>(value);
}

void QOVI_ParseTelemetry(const uint8_t received[16])
{
    uint8_t p[PACKET_LEN];
    memcpy(p, received, sizeof(p));
    QOVI_Whiten(p, cyrfmfg_id);
    if ((p[0] & 0xF0) != 0x30 || (p[13] | p[14] << 8 | p[15] << 16) != static_cast<int>(fixed_id & 0xFFFFFF))
        return;
    const uint8_t *end = p + sizeof(p);
    switch (p[0]) {
        case 0x30:
            store(TELEM_QOVI_VOLT1, p[1], p[1]);
            store(TELEM_QOVI_VOLT2, p[3], p[3]);
            store(TELEM_QOVI_VOLT3, p[5], p[5]);
            store(TELEM_QOVI_RPM1, p[7] * 120, p[7]);
            store(TELEM_QOVI_RPM2, p[9] * 120, p[9]);
            break;
        case 0x31:
            for (int i = 0; i < 4; i++)
                store(TELEM_QOVI_TEMP1 + i, p[1 + i], p[1 + i] != 0xFF);
            break;
        case 0x32: {
            const int32_t lon = coordinate(p + 1, 3);
            set_gps(Telemetry.gps.longitude, p[11] == 'W' ? -lon : lon, TELEM_GPS_LONG, p[1]);
            break;
        }
        case 0x33: {
            const int32_t lat = coordinate(p + 1, 2);
            set_gps(Telemetry.gps.latitude, p[10] == 'S' ? -lat : lat, TELEM_GPS_LAT, p[1]);
            break;
        }
        case 0x34: set_gps(Telemetry.gps.altitude, QOVI_DecimalText(p + 1, end), TELEM_GPS_ALT, p[1]); break;
        case 0x35: set_gps(Telemetry.gps.velocity, QOVI_DecimalText(p + 7, end), TELEM_GPS_SPEED, p[7]); break;
        case 0x36: {  // hh mm ss DD MM YY
            uint32_t f[6];
            for (int i = 0; i < 6; i++)
                f[i] = digits(p + 1 + 2 * i, 2);
            Telemetry.gps.time = (f[2] & 0x3F) | (f[1] & 0x3F) << 6 | (f[0] & 0x1F) << 12 | (f[3] & 0x1F) << 17 |
                                 (f[4] & 0x0F) << 22 | f[5] << 26;
            if (p[1])
                TELEMETRY_SetUpdated(TELEM_GPS_TIME);
            break;
        }
        default: break;
    }
}

intptr_t QOVI_Cmds(ProtoCmds cmd)
{
    static constexpr ProtoEntryPoints ENTRY = {.start = [](bool binding) { binding ? bind() : initialize(); },
                                               .stop = PROTOCOL_CyrfStop,
                                               .current_id = [] { return static_cast<intptr_t>(fixed_id); },
                                               .options_set = [] { PROTOCOL_Init(0); }};
    return PROTOCOL_Cmds(cmd, ENTRY);
}
