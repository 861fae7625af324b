// AFHDS-2A on the A7105: a 38-byte packet every 3850 us on 16 generated hop
// channels, each slot a transmit half and a receive half; a handshake bind
// that learns the receiver id (kept in the model's options), settings and
// failsafe packets between the stick packets, and sensor telemetry.
//
// Packet (38 bytes sent, 51 read back):
// | byte   | content                                                    |
// |--------|------------------------------------------------------------|
// | 0      | kind: 0x58 sticks, 0x56 failsafe, 0xAA settings, 0xBB /    |
// |        | 0xBC bind                                                  |
// | 1..4   | transmitter id                                             |
// | 5..8   | receiver id (0xFFFFFFFF while binding)                     |
// | 9..36  | sticks: 14 channels, 16 bits low byte first, 1500 centre,  |
// |        | 875..2125; failsafe: the failsafe pulse widths, 0xFFFF for |
// |        | none; settings: servo rate and output kinds; bind: the 16  |
// |        | hop channels                                               |
// | 37     | 0                                                          |
#include "protocol/flysky_afhds2a_a7105.h"

#include <cstdint>
#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/a7105.h"

namespace {
// Runs a two-way link in slots of two timer ticks: one sends a packet, the other switches the chip
// to listening. afhds2a_cb() is a state machine over these halves, and what was heard in one slot
// is read in the next one's transmit half. While binding, the answer supplies the receiver id that
// later packets carry. In normal running a received frame either goes through
// AFHDS2A_ParseTelemetry() into Telemetry or changes the kind of the next packet. initialize()
// builds the id and the hop channels before the timer starts, because the bind packets announce
// them.
enum Afhds2aOpt { OPT_OUTPUTS, OPT_SERVO_HZ, OPT_LQI_OUT, OPT_FREQ_TUNE, OPT_RXID, OPT_RXID2 };
// build_settings() compares the model's stored option with these numbers, so reordering them would
// change the outputs of existing models.
enum Outputs { PWM_IBUS, PPM_IBUS, PWM_SBUS, PPM_SBUS };

// 0xAA has two names, settings when sent and telemetry when received. One switch can't have both
// as cases; build_packet() handles the sent meaning, the receive code the other.
enum Kind : uint8_t {
    KIND_STICKS = 0x58,
    KIND_FAILSAFE = 0x56,
    KIND_SETTINGS = 0xAA,
    KIND_BIND = 0xBB,
    KIND_BIND_REPLY = 0xBC,
    KIND_TELEMETRY = 0xAA,
    KIND_TELEMETRY_EXT = 0xAC,
};

// Timer states; RECEIVING marks the receive half of a slot.
constexpr uint8_t BIND1 = 0, BIND3 = 2, BIND4 = 3, DATA = 4;
// Or-ed into the state once its packet is out and taken off again when listening starts: BIND4, 3,
// is 0x83 in between.
constexpr uint8_t RECEIVING = 0x80;

constexpr uint32_t CHIP_ID = 0x5475C52A;
constexpr uint8_t NOT_WRITTEN = 0xFF;
constexpr uint8_t AFHDS2A_regs[50] = {
    0xFF, 0x62, 0x00, 0x25, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3C, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x4F, 0x62, 0x80, 0xFF, 0xFF, 0x2A, 0x32, 0xC3, 0x1F, 0x1E, 0xFF,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F,
};
constexpr int NUM_HOPS = 16;
constexpr int NUM_SENT_CHANNELS = 14;
constexpr uint8_t BIND_CHANNEL_EVEN = 0x8C, BIND_CHANNEL_ODD = 0x0D;
constexpr uint8_t MODE_PACKET_RECEIVED = 0x1B;  // MODE while a bind reply waits
// Counted in packets: at 3850 us each, about 5.1 s and 6.0 s.
constexpr uint16_t SETTINGS_EVERY = 1313, FAILSAFE_EVERY = 1569;

// ---- Protocol state ----------------------------------------------------------------
uint8_t packet[AFHDS2A_TX_SIZE];
uint8_t rx[AFHDS2A_RX_SIZE];
uint8_t txid[4];
uint8_t rxid[4];
uint8_t hopping_frequency[NUM_HOPS];
uint8_t hop_index;
uint8_t state;
// The kind of the next data packet, chosen one slot ahead.
uint8_t packet_type;
// Picks the bind channel by its lowest bit and times the settings and failsafe packets. After
// 65535 it wraps to 0, which counts as a multiple and brings one settings packet early.
uint16_t packet_count;
uint8_t bind_replies;  // bind packets sent once the receiver answered
uint32_t tx_power;
int16_t freq_tune;

bool afhds2a_init()
{
    A7105_WriteID(CHIP_ID);
    for (unsigned i = 0; i < sizeof(AFHDS2A_regs); i++)
        if (AFHDS2A_regs[i] != NOT_WRITTEN)
            A7105_WriteReg(static_cast<uint8_t>(i), AFHDS2A_regs[i]);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(TX_EN);
    if (!A7105_Calibrate(true))
        return false;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x0A);
    A7105_SetTxRxMode(TX_EN);
    tx_power = Model.tx_power;
    A7105_SetPower(static_cast<uint8_t>(tx_power));
    freq_tune = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_tune);
    A7105_Strobe(A7105_STANDBY);
    return true;
}

// The transmitter id from the serial number (and the fixed id), then the hop
// channels from the generator's last state.
void build_ids()
{
    // The same serial number and fixed id give the same id and hops at every start. A bound
    // receiver depends on that, since it learned both from the bind packets.
    uint32_t g = FRSKY_SerialSeed();
    if (Model.fixed_id)
        for (int i = 0; i < 4; i++)
            rand32_r(&g, static_cast<uint8_t>(Model.fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++)
        rand32_r(&g, 0);
    for (int i = 0; i < 4; i++) {
        txid[i] = static_cast<uint8_t>(g);
        rand32_r(&g, static_cast<uint8_t>(i));
    }
    for (int i = 0; i < 4; i++)
        rand32_r(&g, 0);

    const uint32_t seed = g;
    int band_count[4] = {0, 0, 0, 0};
    // i advances when a candidate is accepted; a rejected one costs another step of the generator.
    // Four bands of at most five channels have room for 20, and 16 are needed.
    for (int i = 0; i < NUM_HOPS;) {
        g = g * 0x0019660D + 0x3C6EF35F;
        uint8_t candidate = static_cast<uint8_t>(((g >> (i % 32)) % 168) + 1);
        // Candidates of the seed's own parity are dropped: an even seed leaves odd channels. As
        // duplicates are dropped too, two hops lie at least two channels apart.
        if ((candidate & 1) == (seed & 1))
            continue;
        bool used = false;
        for (int k = 0; k < i; k++)
            used = used || hopping_frequency[k] == candidate;
        int band = candidate <= 42 ? 0 : candidate <= 85 ? 1 : candidate <= 128 ? 2 : 3;
        if (used || band_count[band] >= 5)
            continue;
        band_count[band]++;
        hopping_frequency[i++] = candidate;
    }
}

void put16(int at, unsigned value)
{
    packet[at] = static_cast<uint8_t>(value);
    packet[at + 1] = static_cast<uint8_t>(value >> 8);
}

void build_sticks()
{
    // An option of n selects index n + 3, so 1 takes over the fifth channel and 10 the fourteenth;
    // -1 matches no index.
    const int lqi_channel = Model.proto_opts[OPT_LQI_OUT] > 0 ? Model.proto_opts[OPT_LQI_OUT] + 4 - 1 : -1;
    for (int i = 0; i < NUM_SENT_CHANNELS; i++) {
        int32_t value = 1500;
        if (i < Model.num_channels) {
            int32_t v = Channels[i] * 500 / 10000;
            // 10000 gives 2000; from 12500 on the value stays at 2125.
            value = v > 625 ? 2125 : v < -625 ? 875 : v + 1500;
        }
        // Replaces the stick value even beyond the model's channel count. A quality of 97 goes out
        // as 1970.
        if (i == lqi_channel)
            value = Telemetry.value[TELEM_FRSKY_LQI] * 10 + 1000;
        put16(9 + 2 * i, static_cast<unsigned>(value));
    }
}

void build_failsafe()
{
    for (int i = 0; i < NUM_SENT_CHANNELS; i++) {
        const Limit &limit = Model.limits[i];
        // The same scale as the sticks: a failsafe of 100 goes out as 2000, -100 as 1000.
        if (i < Model.num_channels && (limit.flags & CH_FAILSAFE_EN))
            put16(9 + 2 * i, static_cast<unsigned>(limit.failsafe * 5 + 1500));
        else
            put16(9 + 2 * i, 0xFFFF);
    }
}

// The two output choices are coded separately: PWM_SBUS gives 0 in byte 13 and 0xDD in byte 21,
// PPM_IBUS gives 1 and 0xDE.
void build_settings()
{
    const int outputs = Model.proto_opts[OPT_OUTPUTS];
    const bool ppm = outputs == PPM_IBUS || outputs == PPM_SBUS;
    const bool sbus = outputs == PWM_SBUS || outputs == PPM_SBUS;
    packet[9] = 0xFD;
    packet[10] = 0xFF;
    put16(11, static_cast<unsigned>(Model.proto_opts[OPT_SERVO_HZ]));
    packet[13] = ppm ? 1 : 0;
    packet[14] = 0;
    // Fills bytes 15 to 36, so it has to come before bytes 18 to 21 are set.
    memset(packet + 15, 0xFF, 22);
    packet[18] = 0x05;
    packet[19] = 0xDC;
    packet[20] = 0x05;
    packet[21] = sbus ? 0xDD : 0xDE;
}

// Bytes 0 and 9 show the progress: states 0 to 3 send BB 01, BC 00, BC 01 and BC 02. In BIND4 the
// receiver id that build_packet() copied stays in place, and 0xFF takes the place of the hop
// channels.
void build_bind()
{
    packet[0] = state == BIND1 ? KIND_BIND : KIND_BIND_REPLY;
    if (state != BIND4)
        memset(packet + 5, 0xFF, 4);
    packet[9] = state == BIND1 ? 0x01 : static_cast<uint8_t>(state - 1);
    packet[10] = 0;
    if (state == BIND4)
        memset(packet + 11, 0xFF, NUM_HOPS);
    else
        memcpy(packet + 11, hopping_frequency, NUM_HOPS);
    memset(packet + 27, 0xFF, 10);
    if (state != BIND1) {
        packet[27] = 0x01;
        packet[28] = 0x80;
    }
}

// Each kind fills bytes 9 to 36 completely, so nothing of the previous packet remains; a new kind
// has to do the same. Bind packets take the default branch, where build_bind() sets byte 0 again.
void build_packet(uint8_t kind)
{
    packet[0] = kind;
    memcpy(packet + 1, txid, 4);
    memcpy(packet + 5, rxid, 4);
    switch (kind) {
        case KIND_STICKS: build_sticks(); break;
        case KIND_FAILSAFE: build_failsafe(); break;
        case KIND_SETTINGS: build_settings(); break;
        default: build_bind(); break;
    }
    packet[37] = 0;
}

void send_bind_packet()
{
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(TX_EN);
    build_packet(KIND_BIND);
    // The channel alternates while the unanswered states repeat every three packets, so within six
    // slots each state goes out on both channels.
    A7105_WriteData(packet, AFHDS2A_TX_SIZE, (packet_count & 1) ? BIND_CHANNEL_ODD : BIND_CHANNEL_EVEN);
}

// The receiver answered the bind: its id goes into the model's options.
void take_bind_reply()
{
    // Looks for a reply to the previous slot's packet; without one the state is left alone and the
    // bind goes on asking.
    if (A7105_ReadReg(A7105_00_MODE) != MODE_PACKET_RECEIVED)
        return;
    A7105_ReadData(rx, AFHDS2A_RX_SIZE);
    if (rx[0] != KIND_BIND_REPLY)
        return;
    memcpy(rxid, rx + 5, 4);
    // High byte first: id bytes 12 34 are kept as 0x1234, and initialize() takes them apart in the
    // same order.
    Model.proto_opts[OPT_RXID] = static_cast<int16_t>(rxid[0] << 8 | rxid[1]);
    Model.proto_opts[OPT_RXID2] = static_cast<int16_t>(rxid[2] << 8 | rxid[3]);
    // The id is taken from each bind reply, but the bind moves on just with 0x01 here. The caller
    // then adds RECEIVING, so the first BIND4 packet follows in the next slot.
    if (rx[9] == 0x01)
        state = BIND4;
}

void receive_telemetry()
{
    if (A7105_ReadReg(A7105_00_MODE) & 0x60)  // no packet, or one with a CRC error
        return;
    uint8_t kind;
    A7105_ReadData(&kind, 1);
    if (kind != KIND_TELEMETRY && kind != KIND_TELEMETRY_EXT)
        return;
    A7105_ReadData(rx, AFHDS2A_RX_SIZE);
    if (rx[9] == 0xFC)  // the receiver asks for the settings
        packet_type = KIND_SETTINGS;
    else
        AFHDS2A_ParseTelemetry(rx, AFHDS2A_RX_SIZE);
}

void send_data_packet()
{
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(TX_EN);
    // Sends the kind chosen in the previous slot; the one for the next slot is chosen below.
    build_packet(packet_type);
    A7105_WriteData(packet, AFHDS2A_TX_SIZE, hopping_frequency[hop_index]);
    hop_index = (hop_index + 1) % NUM_HOPS;
    // The count is 0 at the first data packet, so the second one carries the settings. Where both
    // intervals divide the count, the settings win.
    if (packet_count % SETTINGS_EVERY == 0)
        packet_type = KIND_SETTINGS;
    else if (packet_count % FAILSAFE_EVERY == 0)
        packet_type = KIND_FAILSAFE;
    else
        packet_type = KIND_STICKS;
    if (Model.tx_power != tx_power) {
        tx_power = Model.tx_power;
        A7105_SetPower(static_cast<uint8_t>(tx_power));
    }
    // Has to follow the choice above: a receiver's request sets packet_type and would otherwise be
    // overwritten.
    receive_telemetry();
    packet_count++;
}

// Listening goes on until the next send function puts the chip into standby.
void listen()
{
    A7105_SetTxRxMode(RX_EN);
    A7105_Strobe(A7105_RX);
}

uint16_t afhds2a_cb()
{
    // Checked in all states, so the tuning can be adjusted during a bind; a new power setting is
    // picked up in send_data_packet().
    if (Model.proto_opts[OPT_FREQ_TUNE] != freq_tune) {
        freq_tune = Model.proto_opts[OPT_FREQ_TUNE];
        A7105_AdjustLOBaseFreq(freq_tune);
    }
    switch (state) {
        case BIND1:
        case BIND1 + 1:
        case BIND3:
            send_bind_packet();
            take_bind_reply();
            packet_count++;
            state |= RECEIVING;
            return 1700;
        case BIND4:
            send_bind_packet();
            packet_count++;
            // Four packets carrying the receiver's id complete the bind. Clearing packet_count
            // makes the settings go out early in the data phase.
            if (++bind_replies >= 4) {
                packet_count = 0;
                hop_index = 1;
                state = DATA;
                PROTOCOL_SetBindState(0);
            }
            state |= RECEIVING;
            return 1700;
        case DATA:
            send_data_packet();
            state = DATA | RECEIVING;
            return 1700;
        case BIND1 | RECEIVING:
        case (BIND1 + 1) | RECEIVING:
        case BIND3 | RECEIVING:
            listen();
            // Without a reply the states run 0, 1, 2 and back to 0, with no limit on the rounds. A
            // reply has made the state BIND4, which takes the other case.
            state = state == (BIND3 | RECEIVING) ? BIND1 : (state & 0x7F) + 1;
            return 2150;
        case BIND4 | RECEIVING:
        case DATA | RECEIVING:
            listen();
            state &= 0x7F;
            return 2150;
        default: return 3850;
    }
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    for (;;) {
        CLOCK_ResetWatchdog();
        A7105_Reset();
        if (afhds2a_init())
            break;
    }
    build_ids();
    packet_type = KIND_STICKS;
    packet_count = 0;
    bind_replies = 0;
    hop_index = 0;
    // rxid needs no value for a bind, since build_bind() sends 0xFF in its place until a reply has
    // filled it.
    if (bind) {
        state = BIND1;
        PROTOCOL_SetBindState(-1);
    } else {
        state = DATA;
        const uint16_t id1 = static_cast<uint16_t>(Model.proto_opts[OPT_RXID]);
        const uint16_t id2 = static_cast<uint16_t>(Model.proto_opts[OPT_RXID2]);
        rxid[0] = static_cast<uint8_t>(id1 >> 8);
        rxid[1] = static_cast<uint8_t>(id1);
        rxid[2] = static_cast<uint8_t>(id2 >> 8);
        rxid[3] = static_cast<uint8_t>(id2);
    }
    CLOCK_StartTimer(50000, afhds2a_cb);
}

// ---- Telemetry -------------------------------------------------------------------------
int32_t saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Thousandths of an arc-second from the sensors' 1e-7 degrees.
int32_t gps_degrees(int32_t v)
{
    // The product needs 64 bits: beyond about 5.97 degrees, 59652323 units, it no longer fits 32.
    // The result fits again.
    return static_cast<int32_t>(static_cast<int64_t>(v) * 36 / 100);
}

// Millimetres from the sensors' centimetres.
int32_t gps_altitude(int32_t cm)
{
    return saturate(static_cast<int64_t>(cm) * 10);
}

// Metres above the pressure sensor's reference: 1513 - 0.08 v, rounded, in
// hundredths.
int32_t pressure_altitude(uint32_t v)
{
    int32_t hundredths = 151300 - 8 * static_cast<int32_t>(v);
    // Division truncates towards zero, so negative values are rounded by their magnitude. For v =
    // 10007 the height is 71244 hundredths, which becomes 712 m and is returned as 71200.
    int32_t metres = hundredths >= 0 ? (hundredths + 50) / 100 : -((-hundredths + 50) / 100);
    return metres * 100;
}

int32_t relative_altitude(int32_t alt)
{
    // Zero means that no ground level is set: the first altitude becomes the reference and is
    // reported as 0. The telemetry reset clears it again.
    if (Model.ground_level == 0)
        Model.ground_level = alt;
    return saturate(static_cast<int64_t>(alt) - Model.ground_level);
}

// One sensor's entry in a telemetry frame.
struct SensorEntry {
    uint8_t type, sensor;
    uint32_t u16, u32;   // the value as 16 and as 32 bits, low byte first
    const uint8_t *raw;  // from the type byte on
    // Lets store_gps_position() check its reads, which go beyond the value held in u16 and u32.
    int room;            // bytes from raw to the end of the frame
};

// What one frame's entries add up to.
struct FrameSums {
    // Counts within one frame; the decoder starts each frame with a new set, so sensor numbering
    // begins again.
    int voltages = 0, cells = 0;
    int32_t all_cells = 0;
};

int32_t le32(const uint8_t *b)
{
    // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would
    // overflow an int.
    return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// The entry at pos and its size; false where the frame ends inside it.
bool read_entry(const uint8_t *frame, int len, int pos, bool sized, SensorEntry *e, int *size)
{
    // Read before the length check, so the caller has to keep pos below len.
    const uint8_t type = frame[pos];
    if (pos + 2 >= len)
        return false;
    *size = sized ? frame[pos + 2] + 3 : (type >= 0x80 && type <= 0x8F ? 6 : 4);
    // A sized entry with size byte 4 takes 7 bytes; unsized ones take 6 for types 0x80 to 0x8F and
    // 4 otherwise. The size is at least 3, so the decoder's loop moves forward with each entry.
    if (pos + *size > len)
        return false;
    // The value follows type and sensor number (and the size byte).
    const uint8_t *v = frame + pos + (sized ? 3 : 2);
    const int value_size = *size - (sized ? 3 : 2);
    e->type = type;
    e->sensor = frame[pos + 1];
    // Short values are widened: one byte counts as a 16-bit value, none as 0, and u32 repeats u16
    // below four bytes.
    e->u16 = value_size >= 2 ? static_cast<uint32_t>(v[0] | v[1] << 8) : value_size == 1 ? v[0] : 0;
    e->u32 = value_size >= 4 ? static_cast<uint32_t>(le32(v)) : e->u16;
    e->raw = frame + pos;
    e->room = len - pos;
    return true;
}

// Hundredths of a volt: sensor 0 is the receiver's, the second and third
// voltage sensors of the frame the others.
void store_voltage(const SensorEntry &e, FrameSums &sums)
{
    // The receiver's own voltage counts too, so sensors 0, 1, 2 in that order fill VOLT1, VOLT2
    // and VOLT3.
    sums.voltages++;
    if (e.sensor == 0)
        TELEMETRY_Store(TELEM_FRSKY_VOLT1, static_cast<int32_t>(e.u16));
    else if (sums.voltages == 2)
        TELEMETRY_Store(TELEM_FRSKY_VOLT2, static_cast<int32_t>(e.u16));
    else if (sums.voltages == 3)
        TELEMETRY_Store(TELEM_FRSKY_VOLT3, static_cast<int32_t>(e.u16));
}

void store_cell(const SensorEntry &e, FrameSums &sums)
{
    // A seventh cell is neither stored nor added to the total.
    if (sums.cells >= 6)
        return;
    TELEMETRY_Store(TELEM_FRSKY_CELL1 + sums.cells++, static_cast<int32_t>(e.u16));
    sums.all_cells += static_cast<int32_t>(e.u16);
    // Stored after each cell as a running total: 400, 410 and 405 give 400, 810 and 1215.
    TELEMETRY_Store(TELEM_FRSKY_ALL_CELL, sums.all_cells);
}

// Pressure: temperature in the high 13 bits, pressure in the low 19.
void store_pressure(const SensorEntry &e)
{
    // A raw 650 is 25 degrees. Sensor 0 of type 0x01 writes the same value, so the later entry in
    // a frame wins.
    TELEMETRY_Store(TELEM_FRSKY_TEMP1, (static_cast<int32_t>(e.u32 >> 19) - 400) / 10);
    TELEMETRY_Store(TELEM_FRSKY_ALT, relative_altitude(pressure_altitude(e.u32 & 0x7FFFF)));
}

// GPS position, each a 32-bit value at entry bytes 5, 9 and 13.
void store_gps_position(const SensorEntry &e)
{
    // The last field ends at entry byte 16, so 17 bytes must remain in the frame.
    if (e.room < 17)
        return;
    Telemetry.gps.latitude = gps_degrees(le32(e.raw + 5));
    Telemetry.gps.longitude = gps_degrees(le32(e.raw + 9));
    Telemetry.gps.altitude = gps_altitude(le32(e.raw + 13));
    TELEMETRY_SetUpdated(TELEM_GPS_LAT);
    TELEMETRY_SetUpdated(TELEM_GPS_LONG);
    TELEMETRY_SetUpdated(TELEM_GPS_ALT);
}

void store_gps(int32_t &field, int32_t value, int id)
{
    field = value;
    TELEMETRY_SetUpdated(id);
}

void store_entry(const SensorEntry &e, FrameSums &sums)
{
    const auto u16 = static_cast<int32_t>(e.u16);
    const auto u32 = static_cast<int32_t>(e.u32);
    switch (e.type) {
        case 0x00: store_voltage(e, sums); break;
        case 0x01:  // temperature, tenths of a degree above -40
            if (e.sensor <= 1)
                TELEMETRY_Store(e.sensor == 0 ? TELEM_FRSKY_TEMP1 : TELEM_FRSKY_TEMP2, (u16 - 400) / 10);
            break;
        case 0x02: TELEMETRY_Store(TELEM_FRSKY_RPM, u16); break;
        case 0x04: store_cell(e, sums); break;
        case 0x05: TELEMETRY_Store(TELEM_FRSKY_AMPS, u16 * 10); break;
        case 0x06: TELEMETRY_Store(TELEM_FRSKY_FUEL, u16); break;
        // The cast restores the sign: 0xFFFF is -1 instead of 65535.
        case 0x09: TELEMETRY_Store(TELEM_FRSKY_VSI, static_cast<int16_t>(e.u16)); break;
        case 0x41: store_pressure(e); break;
        case 0x80: store_gps(Telemetry.gps.latitude, gps_degrees(u32), TELEM_GPS_LAT); break;
        case 0x81: store_gps(Telemetry.gps.longitude, gps_degrees(u32), TELEM_GPS_LONG); break;
        case 0x82: store_gps(Telemetry.gps.altitude, gps_altitude(u32), TELEM_GPS_ALT); break;  // centimetres
        case 0x83: TELEMETRY_Store(TELEM_FRSKY_ALT, u32); break;
        case 0xFC: TELEMETRY_Store(TELEM_FRSKY_RSSI, u16 & 0xFF); break;
        case 0xFD: store_gps_position(e); break;
        // The sensor's figure counts down from a perfect link: 3 is stored as 97, which
        // build_sticks() can send as a channel.
        case 0xFE: TELEMETRY_Store(TELEM_FRSKY_LQI, 100 - (u16 & 0xFF)); break;
        default: break;  // 0xFA and unknown sensors
    }
}
}  // namespace

void AFHDS2A_ParseTelemetry(const uint8_t *frame, int len)
{
    const bool sized = frame[0] == KIND_TELEMETRY_EXT;
    if (!sized && frame[0] != KIND_TELEMETRY)
        return;
    FrameSums sums;
    SensorEntry e;
    int size = 0;
    // A type byte of 0xFF ends the list early; an entry cut off by the frame's end stops the loop,
    // and the entries before it stay stored.
    for (int pos = 9; pos <= 32 && pos < len && frame[pos] != 0xFF; pos += size) {
        if (!read_entry(frame, len, pos, sized, &e, &size))
            break;
        store_entry(e, sums);
    }
}

intptr_t AFHDS2A_Cmds(ProtoCmds cmd)
{
    static constexpr ProtoEntryPoints ENTRY = {
        .start = initialize, .stop = PROTOCOL_A7105Stop, .telemetry_reset = [] { Model.ground_level = 0; }};
    return PROTOCOL_Cmds(cmd, ENTRY);
}
