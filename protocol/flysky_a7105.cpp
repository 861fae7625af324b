// Flysky (the one-way AFHDS) on the A7105: a 21-byte packet every 1510 us
// (3984 us for the CX20) on 16 hop channels derived from a 32-bit id, eight
// channels as pulse widths, and the extension bits of several WLToys
// families written over the channel bytes.
//
// Packet (21 bytes):
// | byte          | content                                            |
// |---------------|----------------------------------------------------|
// | 0             | 0xAA bind, 0x55 data                               |
// | 1..4          | the 32-bit id, low byte first                      |
// | 5 + 2i, 6 + 2i| channel i (0..7) as a pulse width, 1000..1994 us   |
// |               | (1497 centre), low byte first; 0 beyond the        |
// |               | model's channels                                   |
// The WLToys extensions (V9x9, V6x6, V912, CX20) write flag bits from the
// auxiliary channels over bytes 10..20.
#include "protocol/flysky_a7105.h"

#include "common/common.h"
#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/a7105.h"

namespace {
// Turns the mixer's channels into Flysky packets and sends one per timer tick. initialize() brings
// the chip up, derives the id and the hop channels and starts flysky_cb(), which sends the bind
// packets first and data packets from then on. build_packet() writes header, id and channels and
// then lets the selected extension overwrite some of those bytes, so that order matters. hop_index
// counts packets of both sorts; it picks a data packet's hop channel and goes into the CX20's last
// byte.
enum FlyOpt { OPT_WLTOYS, OPT_FREQ_TUNE };
enum Ext : uint8_t { EXT_OFF, EXT_V9X9, EXT_V6X6, EXT_V912, EXT_CX20 };

constexpr uint32_t CHIP_ID = 0x5475C52A;
// flysky_init() skips table entries of this value, so those registers keep what the chip's reset
// gave them.
constexpr uint8_t NOT_WRITTEN = 0xFF;
// Register i gets entry i.
constexpr uint8_t A7105_regs[51] = {
    0xFF, 0x42, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21, 0x05, 0x00, 0x50, 0x9E,
    0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x13, 0xC3,
    0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F, 0xFF,
};
// Hop channel digits, one row per id.
constexpr uint8_t tx_channels[8][4] = {
    {0x12, 0x34, 0x56, 0x78}, {0x18, 0x27, 0x36, 0x45}, {0x41, 0x82, 0x36, 0x57}, {0x84, 0x13, 0x65, 0x72},
    {0x87, 0x64, 0x15, 0x32}, {0x76, 0x84, 0x13, 0x52}, {0x71, 0x62, 0x84, 0x35}, {0x71, 0x86, 0x43, 0x52},
};
// Byte 17 of successive V912 packets; add_v912_bits() wraps its counter at this length of 10.
constexpr uint8_t v912_sequence[10] = {0x14, 0x31, 0x40, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49};
constexpr uint8_t BIND_CHANNEL = 1;
constexpr uint8_t BIND_PACKETS = 3;

// ---- Protocol state ----------------------------------------------------------------
uint8_t packet[FLYSKY_PACKET_SIZE];
uint32_t id;
uint8_t hopping_frequency[FLYSKY_HOPS];
// Runs on without a wrap of its own: its users take the low four bits, and since 16 divides the
// 32-bit range, even an overflow leaves the hop order intact.
uint32_t hop_index;
uint16_t period;
uint8_t bind_count;
// The power and the tuning last given to the chip; flysky_cb() compares them with the model to
// catch a change made while running.
uint32_t tx_power;
int16_t freq_tune;
uint8_t v912_counter;

// Read anew on each call, so a changed option alters the next packet, while the period, the hop
// channels and the CX20 registers stay as they are until the next start.
uint8_t ext()
{
    return static_cast<uint8_t>(Model.proto_opts[OPT_WLTOYS]);
}

// The extension bits read their switches whatever the model's channel count.
bool live(uint8_t channel)  // 0-based
{
    return Channels[channel] > 0;
}
constexpr AuxBit V6X6_FLAGS[] = {{4, 0x40}, {5, 0x80}, {6, 0x10}, {7, 0x01}};
constexpr AuxBit V912_FLAGS[] = {{4, 0x80}, {5, 0x40}};

// Returns false when the calibration fails; initialize() then resets the chip and repeats the
// whole set-up.
bool flysky_init()
{
    A7105_WriteID(CHIP_ID);
    for (unsigned i = 0; i < sizeof(A7105_regs); i++) {
        uint8_t value = A7105_regs[i];
        if (ext() == EXT_CX20) {
            if (i == 14)
                value = 0x01;
            else if (i == 31)
                value = 0x1F;
            else if (i == 32)
                value = 0x1E;
        }
        if (value != NOT_WRITTEN)
            A7105_WriteReg(static_cast<uint8_t>(i), value);
    }
    A7105_Strobe(A7105_STANDBY);
    if (!A7105_Calibrate(true))
        return false;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x08);
    A7105_SetTxRxMode(TX_EN);
    A7105_SetPower(static_cast<uint8_t>(Model.tx_power));
    A7105_Strobe(A7105_STANDBY);
    return true;
}

void apply_power_and_tune()
{
    tx_power = Model.tx_power;
    freq_tune = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_SetPower(static_cast<uint8_t>(tx_power));
    A7105_AdjustLOBaseFreq(freq_tune);
}

void write_channel(int i, int32_t value)
{
    packet[5 + 2 * i] = static_cast<uint8_t>(value);
    packet[6 + 2 * i] = static_cast<uint8_t>(value >> 8);
}

// An extension bit beyond the model's channel count stays clear.
bool live_in_model(uint8_t channel)
{
    return Model.num_channels > channel && live(channel);
}
constexpr AuxBit V9X9_BYTE10[] = {{5, 0x40}, {6, 0x80}};
constexpr AuxBit V9X9_BYTE12[] = {{4, 0x20}, {7, 0x10}};
constexpr AuxBit V6X6_HIGH_FLAGS[] = {{9, 0x08}, {10, 0x04}, {11, 0x02}};

// The flags share bytes 10 and 12 with the high bytes of the third and fourth channels. A width of
// 1994 is 0x07CA, so the widths need just the low three bits there, and flags from 0x10 up leave
// them intact.
void add_v9x9_bits()
{
    packet[10] |= PROTOCOL_AuxBits(V9X9_BYTE10, live);
    packet[12] |= PROTOCOL_AuxBits(V9X9_BYTE12, live);
}

// Gives up channels 5 to 8 as pulse widths: bytes 13 to 20 become flags and a fixed tail. Bytes 13
// and 14 are assigned before bits are or-ed in, which clears the widths build_packet() has just
// put there.
void add_v6x6_bits()
{
    packet[13] = 0x03;
    packet[14] = PROTOCOL_AuxBits(V6X6_FLAGS, live);
    if (live_in_model(8)) {
        packet[13] = 0x83;
        packet[14] |= 0x20;
    }
    packet[14] |= PROTOCOL_AuxBits(V6X6_HIGH_FLAGS, live_in_model);
    static constexpr uint8_t tail[6] = {0x10, 0x10, 0xAA, 0xAA, 0x60, 0x02};
    for (int i = 0; i < 6; i++)
        packet[15 + i] = tail[i];
}

void add_v912_bits()
{
    packet[12] |= 0x20;
    packet[13] = 0;
    packet[14] = PROTOCOL_AuxBits(V912_FLAGS, live);
    packet[15] = 0x27;
    packet[16] = 0x03;
    packet[17] = v912_sequence[v912_counter];
    packet[18] = v912_counter == 0 ? 2 : 0;
    packet[19] = 0;
    packet[20] = 0;
    // Advances with each packet built, bind packets included, so byte 18 is 2 in one packet out of
    // ten, the one with 0x14 in byte 17.
    v912_counter = (v912_counter + 1) % 10;
}

void add_extension_bits()
{
    switch (ext()) {
        case EXT_V9X9: add_v9x9_bits(); break;
        case EXT_V6X6: add_v6x6_bits(); break;
        case EXT_V912: add_v912_bits(); break;
        case EXT_CX20:
            packet[19] = 0;
            // The hop slot in the high digit: hop_index 3 gives 0x3A, and so does 19. flysky_cb()
            // increments the index after sending, so the digit matches the slot a data packet goes
            // out on.
            packet[20] = static_cast<uint8_t>(hop_index << 4 | 0x0A);
            break;
        default: break;
    }
}

void build_packet(bool bind)
{
    packet[0] = bind ? 0xAA : 0x55;
    for (int i = 0; i < 4; i++)
        packet[1 + i] = static_cast<uint8_t>(id >> (8 * i));
    for (int i = 0; i < 8; i++) {
        int32_t value = 0;
        if (i <= Model.num_channels) {
            // 10000 gives 1994, 0 gives 1497 and -10000 gives 1000.
            value = Channels[i] * 497 / 10000 + 1497;
            if (value < 0)
                value = 0;
            // The CX20's third channel runs the other way: 1994 goes out as 1006, and 1000 as
            // 2000.
            if (ext() == EXT_CX20 && i == 2)
                value = 3000 - value;
        }
        write_channel(i, value);
    }
    add_extension_bits();
}

uint16_t flysky_cb()
{
    if (bind_count > 0) {
        build_packet(true);
        A7105_WriteData(packet, FLYSKY_PACKET_SIZE, BIND_CHANNEL);
        if (--bind_count == 0)
            PROTOCOL_SetBindState(0);
    } else {
        build_packet(false);
        A7105_WriteData(packet, FLYSKY_PACKET_SIZE, hopping_frequency[hop_index & 0x0F]);
        if (Model.tx_power != tx_power || Model.proto_opts[OPT_FREQ_TUNE] != freq_tune)
            apply_power_and_tune();
    }
    hop_index++;
    return period;
}

void initialize(bool bind)
{
    CLOCK_StopTimer();
    period = ext() == EXT_CX20 ? 3984 : 1510;
    // There is no way out without a calibrated chip; resetting the watchdog in each round keeps
    // the wait from ending in a restart.
    for (;;) {
        CLOCK_ResetWatchdog();
        A7105_Reset();
        if (flysky_init())
            break;
    }
    id = FLYSKY_Id();
    FLYSKY_Channels(id, ext() == EXT_CX20, hopping_frequency);
    apply_power_and_tune();
    hop_index = 0;
    v912_counter = 0;
    bind_count = 0;
    // Without a fixed id the id follows the contents of the model and transmitter records and can
    // change when they are edited, so such a model binds at every start.
    if (bind || Model.fixed_id == 0) {
        bind_count = BIND_PACKETS;
        PROTOCOL_SetBindState(period * 2500 / 1000);
    }
    CLOCK_StartTimer(2400, flysky_cb);
}
}  // namespace

// A second hex digit of A to F becomes 3 to 8, as 0xF5 turns into 0x85. FLYSKY_Channels()
// subtracts that digit from values as low as 10: 9 still leaves channel 1, but 15 would give -5,
// which is 251 as a byte. Fixed ids are adjusted too, so the id on the air can differ from the one
// in the model.
uint32_t FLYSKY_Id()
{
    uint32_t v = Model.fixed_id;
    if (v == 0)
        v = (Crc(&Model, 3832) + Crc(&Transmitter, sizeof(Transmitter))) % 999999;
    // Ids whose second digit lies above 9 would push the hop channels down
    // too far.
    if ((v & 0xF0) > 0x90)
        v -= 0x70;
    return v;
}

// Each byte of the row yields four channels: both its digits times ten, without and with 80 added,
// less the id's second hex digit. Id 0x23 takes row 1 and subtracts 2, so 0x18 gives 10, 90, 80,
// 160 and then 8, 88, 78, 158.
void FLYSKY_Channels(uint32_t id_value, bool cx20, uint8_t out[FLYSKY_HOPS])
{
    // The lowest bit picks the direction instead of the row: 0x22 and 0x23 share their channels,
    // the odd id in reverse order.
    const uint8_t *row = tx_channels[(id_value & 0x0F) >> 1];
    const uint8_t high = (id_value >> 4) & 0x0F;
    for (int i = 0; i < FLYSKY_HOPS; i++) {
        uint8_t digits = row[i / 4];
        int value = ((i & 2) ? digits & 0x0F : digits >> 4) * 10 + ((i & 1) ? 80 : 0);
        // The replacement tests the plain values 10 and 160, so it has to come before the
        // subtraction, after which 10 may already be 8.
        if (cx20 && value == 10)
            value = 65;
        else if (cx20 && value == 160)
            value = high < 4 ? 55 : high < 9 ? 45 : 41;
        value -= (id_value & 0xFF) >> 4;
        out[(id_value & 1) ? FLYSKY_HOPS - 1 - i : i] = static_cast<uint8_t>(value);
    }
}

intptr_t FLYSKY_Cmds(ProtoCmds cmd)
{
    static constexpr ProtoEntryPoints ENTRY = {
        .start = initialize, .stop = PROTOCOL_A7105Stop, .current_id = [] { return static_cast<intptr_t>(id); }};
    return PROTOCOL_Cmds(cmd, ENTRY);
}
