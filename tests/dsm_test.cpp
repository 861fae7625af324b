// DSM2 and DSMX: bind and data packets on the bus, slot values, the channel
// order tables, the hop lists, the frame timing on the virtual clock, the
// telemetry window with a stand-in chip, the telemetry decoder and the
// flight-log filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/dsm2_cyrf6936.h"
#include "protocol/protocols.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The protocol's fixed radio identity (bytes 0..3).  Receivers are bound to
// it: a change here means every bound receiver must be bound again.
constexpr uint8_t ID[4] = {0x5A, 0x3C, 0xB0, 0x67};

// Indexes into Model.proto_opts. The order has to match the order in which the protocol reads its
// options.
enum Opt { TELEMETRY, ORANGERX, HIGHSPEED, FLOG };

struct Packet {
    uint64_t us;
    Bytes bytes;
    uint16_t slot(int i) const { return static_cast<uint16_t>(bytes[2 + 2 * i] << 8 | bytes[3 + 2 * i]); }
};

// The 16-byte packets written to TX_BUFFER.
std::vector<Packet> packets(const BusRecorder &bus)
{
    std::vector<Packet> out;
    for (const auto &t : bus.starting_with(0x80 | 0x20))
        out.push_back({t.us, Bytes(t.bytes.begin() + 1, t.bytes.end())});
    return out;
}

// Channels tuned (writes of the CHANNEL register), in order.
std::vector<uint8_t> hops(const BusRecorder &bus)
{
    // The channel register has address 0, so its write command is the bare flag 0x80 and the
    // channel follows as the second byte.
    std::vector<uint8_t> out;
    for (const auto &t : bus.starting_with(0x80))
        out.push_back(t.bytes[1]);
    return out;
}

// The update flags are packed 32 to a word, so id 40 is bit 8 of word 1.
bool updated(int id)
{
    return Telemetry.updated[id / 32] & (1u << (id % 32));
}

class Dsm : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        memset(&Telemetry, 0, sizeof(Telemetry));
        for (auto &c : Channels)
            c = 0;
    }
    // Without this the protocol callback could go on firing in the next test.
    void TearDown() override { CLOCK_StopTimer(); }

    // Starts the protocol; the DSM2 channel scan takes virtual time, so the
    // times below count from the moment the protocol timer is armed.
    void start(Protocols protocol, int channels, bool bind = false)
    {
        Model.protocol = protocol;
        Model.num_channels = static_cast<uint8_t>(channels);
        DSM2_Cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
        t0 = CLOCK_getus();
    }
    // Runs the protocol up to and including ms after the start.
    void run_to(uint64_t us) { VCLOCK_AdvanceUs(t0 + us - CLOCK_getus()); }
    uint64_t at(uint64_t us) const { return t0 + us; }
    uint64_t t0 = 0;
};

// Expected bind packet from the identity, by the packet layout.
Bytes bind_packet(uint8_t channels, uint8_t byte12)
{
    uint16_t crc = static_cast<uint16_t>(~((ID[0] << 8) + ID[1]));
    Bytes p = {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc), static_cast<uint8_t>(~ID[2]),
               static_cast<uint8_t>(~ID[3])};
    const Bytes first_half = p;
    p.insert(p.end(), first_half.begin(), first_half.end());
    uint16_t sum = 0x170;
    for (uint8_t b : p)
        sum += b;
    p.insert(p.end(), {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum), 0x01, channels, byte12, 0x00});
    for (int i = 8; i < 14; i++)
        sum += p[i];
    p.insert(p.end(), {static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)});
    return p;
}
}  // namespace

TEST_F(Dsm, BindPacketOfDsmxWithEightChannels)
{
    BusRecorder bus;
    start(PROTOCOL_DSMX, 8, true);
    const int32_t length = PROTOCOL_Binding();
    ASSERT_GT(length, 10);
    run_to(10000);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].us, at(10000));
    Bytes want = {0xA5, 0xC3, 0x4F, 0x98, 0xA5, 0xC3, 0x4F, 0x98, 0x06, 0x0E, 0x01, 0x08, 0xB2, 0x00, 0x06, 0xDD};
    EXPECT_EQ(p[0].bytes, want);
    EXPECT_EQ(PROTOCOL_Binding(), length - 10) << "the bind counts the 10 ms its first packet took";
    run_to(static_cast<uint64_t>(length) * 1000 + 10000);
    EXPECT_EQ(PROTOCOL_Binding(), 1) << "an expired bind keeps reporting 1 ms";
}

// The channel count is raised to at least 6 and cut to at most 12. Byte 12 depends on the
// protocol: DSM2 sends 0x01 up to 7 channels and 0x02 from 8 on, whereas DSMX sends 0xA2 for up to
// 7 channels without telemetry and 0xB2 otherwise.
TEST_F(Dsm, BindPacketByProtocolChannelsAndTelemetry)
{
    struct Case {
        Protocols protocol;
        int channels;
        int telemetry;
        uint8_t sent_channels, byte12;
    } cases[] = {
        {PROTOCOL_DSMX, 7, 0, 7, 0xA2}, {PROTOCOL_DSMX, 7, 1, 7, 0xB2},   {PROTOCOL_DSMX, 8, 0, 8, 0xB2},
        {PROTOCOL_DSMX, 4, 0, 6, 0xA2}, {PROTOCOL_DSMX, 14, 1, 12, 0xB2}, {PROTOCOL_DSM2, 6, 0, 6, 0x01},
        {PROTOCOL_DSM2, 7, 1, 7, 0x01}, {PROTOCOL_DSM2, 8, 0, 8, 0x02},   {PROTOCOL_DSM2, 12, 0, 12, 0x02},
    };
    for (const Case &c : cases) {
        SetUp();
        Model.proto_opts[TELEMETRY] = static_cast<int16_t>(c.telemetry);
        // The recorder lives for one pass of the loop, so the packet count below belongs to this
        // case alone.
        BusRecorder bus;
        start(c.protocol, c.channels, true);
        run_to(10000);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].bytes, bind_packet(c.sent_channels, c.byte12))
            << ProtocolNames[c.protocol] << " " << c.channels << " telemetry " << c.telemetry;
    }
}

TEST_F(Dsm, BindRepeatsForSevenSecondsThenDataUntilTheSticksMove)
{
    BusRecorder bus;
    start(PROTOCOL_DSMX, 6, true);
    EXPECT_EQ(PROTOCOL_Binding(), 7000) << "the dialog counts the bind's own time";
    // Bind channel 13 with data code row 0 column 8 twice, before any packet.
    auto ch = hops(bus);
    ASSERT_FALSE(ch.empty());
    EXPECT_EQ(ch.back(), 13);
    auto codes = bus.starting_with(0x80 | 0x23);
    ASSERT_EQ(codes.size(), 2u);
    Bytes row0col8 = {0xA3, 0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86};
    EXPECT_EQ(codes[0].bytes, row0col8);
    EXPECT_EQ(codes[1].bytes, row0col8);

    // The bind packet again and again, by the protocol's own delays (us),
    // until the first data packet; then the data carry failsafe values.
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = 50;
    Channels[0] = -10000;
    auto cb = CLOCK_TimerCallback();
    const Bytes bind = bind_packet(6, 0xA2);
    int binds = 0;
    std::set<uint32_t> gaps;  // from one bind packet to the next
    uint32_t since = 0;
    for (;;) {
        const size_t before = packets(bus).size();
        const uint16_t d = VCLOCK_RunAsTick(cb);
        const auto p = packets(bus);
        if (p.size() > before) {
            if (p.back().bytes != bind)
                break;
            if (binds)
                gaps.insert(since);
            since = 0;
            binds++;
        }
        since += d;
        ASSERT_LT(binds, 2000) << "the bind never ends";
    }
    EXPECT_EQ(binds, 700);
    EXPECT_EQ(gaps, std::set<uint32_t>({10000})) << "one bind packet every 10 ms";
    EXPECT_NEAR(binds * 10000 / 1000, 7000, 100) << "as long as the dialog counts";
    for (const auto &t : packets(bus)) {
        if (t.bytes != bind) {
            EXPECT_EQ(t.slot(4), 0 << 11 | (1024 + 50 * 682 / 100));  // ch_map7 slot 4 is channel 1
        }
    }
    EXPECT_NE(PROTOCOL_Binding(), 0);

    emu.sticks[1] += 1;  // 2000 on one stick: more than 15 % moved
    emu.sticks[0] += 1;
    for (int i = 0; i < 12; i++)
        VCLOCK_RunAsTick(cb);
    EXPECT_EQ(packets(bus).back().slot(4), 342) << "sticks moved: normal values again";
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    emu.sticks[0] -= 1;
    emu.sticks[1] -= 1;
}

// Full scale is two thirds of the way from the centre to the end of the range: 512 ± 341 for
// 10-bit DSM2 and 1024 ± 682 for 11-bit DSMX. Values far outside are held at the ends, since an
// overflow would run into the channel number in the bits above.
TEST_F(Dsm, SlotValuesAtFullScaleAndCentre)
{
    struct Case {
        Protocols protocol;
        int32_t value;
        uint16_t slot;
    } cases[] = {{PROTOCOL_DSM2, 10000, 853},  {PROTOCOL_DSM2, -10000, 171}, {PROTOCOL_DSM2, 0, 512},
                 {PROTOCOL_DSMX, 10000, 1706}, {PROTOCOL_DSMX, -10000, 342}, {PROTOCOL_DSMX, 0, 1024},
                 {PROTOCOL_DSM2, 40000, 1023}, {PROTOCOL_DSMX, -40000, 0}};
    for (const Case &c : cases) {
        SetUp();
        Channels[1] = c.value;  // the first slot of ch_map7
        BusRecorder bus;
        start(c.protocol, 6);
        run_to(20000);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 1u);
        // The channel number sits directly above the value, so its position moves with the width
        // of the value.
        int bits = c.protocol == PROTOCOL_DSMX ? 11 : 10;
        EXPECT_EQ(p[0].slot(0), 1 << bits | c.slot) << ProtocolNames[c.protocol] << " " << c.value;
    }
}

// Each channel gets its own value, so a slot with the right number but the wrong data is caught
// too. DSMX sends the last two identity bytes as they are, DSM2 inverted.
TEST_F(Dsm, DataPacketHeaderAndSevenChannelOrder)
{
    for (Protocols protocol : {PROTOCOL_DSM2, PROTOCOL_DSMX}) {
        SetUp();
        for (int c = 0; c < 7; c++)
            Channels[c] = 1000 * c;
        BusRecorder bus;
        start(protocol, 4);  // sent as 6 channels; all seven slots are filled
        run_to(20000);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 1u);
        bool x = protocol == PROTOCOL_DSMX;
        EXPECT_EQ(p[0].bytes[0], x ? ID[2] : static_cast<uint8_t>(~ID[2]));
        EXPECT_EQ(p[0].bytes[1], x ? ID[3] : static_cast<uint8_t>(~ID[3]));
        const int order[7] = {1, 5, 2, 3, 0, 4, 6};
        // The division comes before the multiplication in the comparison, so the rounding has to
        // match: scale is 682 for DSMX and 341 for DSM2. Slot 1 carries channel 5 with 5000, for
        // DSMX 5 << 11 | 1365.
        int bits = x ? 11 : 10, range = x ? 2048 : 1024, scale = range * 100 / 150 / 2;
        for (int s = 0; s < 7; s++)
            EXPECT_EQ(p[0].slot(s), order[s] << bits | (range / 2 + 1000 * order[s] * scale / 10000)) << s;
    }
}

TEST_F(Dsm, ChannelTablesAboveSevenChannels)
{
    constexpr uint16_t X = 0xFFFF;
    // Expected channel (0-based) per slot; X for 0xFFFF.
    struct Case {
        int channels;
        int highspeed;
        int a[7], b[7];
    } cases[] = {
        {8, 0, {1, 5, 2, 4, 6, X, X}, {0, 7, 3, X, X, X, X}},   {12, 0, {1, 5, 2, 4, 6, 10, X}, {0, 7, 3, 8, 9, 11, X}},
        {10, 1, {1, 5, 2, 3, 4, 6, 8}, {1, 5, 2, 3, 0, 7, 9}},  {9, 1, {1, 5, 2, 3, 4, 6, 8}, {1, 5, 2, 3, 0, 7, X}},
        {11, 1, {1, 5, 2, 4, 6, 10, X}, {0, 7, 3, 8, 9, X, X}},  // HighSpeed only up to 10
    };
    for (const Case &c : cases) {
        SetUp();
        Model.proto_opts[HIGHSPEED] = static_cast<int16_t>(c.highspeed);
        BusRecorder bus;
        start(PROTOCOL_DSMX, c.channels);
        run_to(20000 + 11000);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 3u);  // A, A again, B
        EXPECT_EQ(p[0].bytes, p[1].bytes);
        EXPECT_EQ(p[2].us, at(31000));
        for (int s = 0; s < 7; s++) {
            uint16_t want_a = c.a[s] == X ? X : static_cast<uint16_t>(c.a[s] << 11 | 1024);
            uint16_t want_b = c.b[s] == X ? X : static_cast<uint16_t>(c.b[s] << 11 | 1024);
            if (s == 0)
                want_b |= 0x8000;
            EXPECT_EQ(p[0].slot(s), want_a) << c.channels << " A slot " << s;
            EXPECT_EQ(p[2].slot(s), want_b) << c.channels << " B slot " << s;
        }
    }
}

// The rules for a hop list are checked on 2000 random identities, as one identity would exercise
// few of the collisions the list has to avoid. The seed is fixed, so a failure can be repeated.
TEST_F(Dsm, DsmxHopListForManyIds)
{
    uint32_t seed = 0x1234567;
    for (int n = 0; n < 2000; n++) {
        uint8_t id[4];
        for (auto &b : id)
            b = static_cast<uint8_t>(rand32_r(&seed, 0));
        uint8_t ch[DSM_MAX_HOPS];
        DSM2_DsmxChannels(id, ch);
        uint32_t inv = ~(static_cast<uint32_t>(id[0]) << 24 | id[1] << 16 | id[2] << 8 | id[3]);
        // The set drops duplicates, so its size shows whether a channel was listed twice.
        std::set<uint8_t> distinct(ch, ch + DSM_MAX_HOPS);
        EXPECT_EQ(distinct.size(), static_cast<size_t>(DSM_MAX_HOPS));
        int low = 0, mid = 0, high = 0;
        for (uint8_t c : ch) {
            ASSERT_GE(c, 3);
            ASSERT_LE(c, 76);
            // An identity ending in a 1 bit has an inverted form ending in 0, and its hop channels
            // are then all odd.
            EXPECT_NE(c & 1, inv & 1) << "the parity of the inverted id is never used";
            (c <= 27 ? low : c <= 51 ? mid : high)++;
        }
        EXPECT_EQ(low, 8);
        EXPECT_EQ(mid, 7);
        EXPECT_EQ(high, 8);
    }
}

TEST_F(Dsm, HopsFollowTheListWithAlternatingSeeds)
{
    BusRecorder bus;
    start(PROTOCOL_DSMX, 6);
    run_to(20000 + 22000 * 3);
    uint8_t list[DSM_MAX_HOPS];
    DSM2_DsmxChannels(ID, list);
    auto ch = hops(bus);
    ASSERT_GE(ch.size(), 7u);
    EXPECT_TRUE(std::equal(ch.begin(), ch.begin() + 7, list)) << "one hop per packet, in list order";
    // Seed, complement, seed, ... (low byte written first).
    auto seeds = bus.starting_with(0x80 | 0x15);
    ASSERT_GE(seeds.size(), 4u);
    // The seed is the inverted first half of the identity, 0xA5C3, so its low byte is 0xC3 and
    // that of the complement 0x3C.
    EXPECT_EQ(seeds[0].bytes[1], 0xC3);
    EXPECT_EQ(seeds[1].bytes[1], 0x3C);
    EXPECT_EQ(seeds[2].bytes[1], 0xC3);
    // With this id the SOP code is column 0 of the channel's row and the data
    // code columns 7 and 8.
    const Bytes col0[5] = {{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8},
                           {0x83, 0xF7, 0xA8, 0x2D, 0x7A, 0x44, 0x64, 0xD3},
                           {0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97},
                           {0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E},
                           {0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}};
    const Bytes col7[5] = {{0x40, 0xBA, 0x97, 0xD5, 0x86, 0x4F, 0xCC, 0xD1},
                           {0x62, 0xF5, 0x2B, 0xAA, 0xFC, 0x33, 0xBF, 0xAF},
                           {0x9E, 0x08, 0xD1, 0xAE, 0x59, 0x5E, 0xE8, 0xF0},
                           {0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88},
                           {0x5F, 0x30, 0x3B, 0x56, 0x96, 0x45, 0xF4, 0xA1}};
    // The last four rows of this column repeat column 0 shifted by one row, so they are taken from
    // there.
    const Bytes col8[5] = {{0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86}, col0[2], col0[3], col0[4], col0[0]};
    auto sops = bus.starting_with(0x80 | 0x22);
    auto codes = bus.starting_with(0x80 | 0x23);
    // A hop writes one SOP code and two data codes. The index arithmetic in the loop depends on
    // this ratio.
    ASSERT_EQ(sops.size(), ch.size());
    ASSERT_EQ(codes.size(), 2 * ch.size());
    // Drops the command byte so that the recorded write can be compared with the bare code.
    auto tail = [](const BusTransaction &t) { return Bytes(t.bytes.begin() + 1, t.bytes.end()); };
    for (size_t i = 0; i < ch.size(); i++) {
        // The row follows from the channel alone: channel 13 gives (13 - 2) % 5 = 1.
        int row = (ch[i] - 2) % 5;
        EXPECT_EQ(tail(sops[i]), col0[row]) << int(ch[i]);
        EXPECT_EQ(tail(codes[2 * i]), col7[row]) << int(ch[i]);
        EXPECT_EQ(tail(codes[2 * i + 1]), col8[row]) << int(ch[i]);
    }
}

// The option swaps the second data code on row 3 for a different one. The same run without the
// option shows the normal code, so the test tells the two apart.
TEST_F(Dsm, OrangeRxReplacesTheSecondDataCodeOnRowThree)
{
    const Bytes orange = {0xA3, 0x88, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40};
    const Bytes row3col8 = {0xA3, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93};
    uint8_t list[DSM_MAX_HOPS];
    DSM2_DsmxChannels(ID, list);
    for (int orangerx : {0, 1}) {
        SetUp();
        Model.proto_opts[ORANGERX] = static_cast<int16_t>(orangerx);
        BusRecorder bus;
        start(PROTOCOL_DSMX, 6);
        run_to(20000 + 22000 * 12);  // every hop of the list at least once
        auto codes = bus.starting_with(0x80 | 0x23);
        auto ch = hops(bus);
        ASSERT_EQ(codes.size(), 2 * ch.size());
        int row3 = 0;
        for (size_t i = 0; i < ch.size(); i++) {
            if ((ch[i] - 2) % 5 != 3)
                continue;
            row3++;
            EXPECT_EQ(codes[2 * i + 1].bytes, orangerx ? orange : row3col8) << int(ch[i]);
        }
        // Without a hop on row 3 the loop above would have compared nothing.
        EXPECT_GT(row3, 0);
    }
}

// DSM2 scans the band first and then stays on two channels. The emulated bus reports no signal, so
// the scan finds equally quiet channels and its result is predictable.
TEST_F(Dsm, Dsm2UsesTwoQuietChannels)
{
    BusRecorder bus;
    start(PROTOCOL_DSM2, 6);
    run_to(20000 + 22000 * 2);
    auto ch = hops(bus);
    // After the 80 channels of the scan: alternating between two channels of
    // the quiet list (every fifth channel from 4 on the silent emulator bus).
    ASSERT_GT(ch.size(), 84u);
    // The first 80 entries are the tuning steps of the scan, not hops.
    std::vector<uint8_t> used(ch.begin() + 80, ch.end());
    std::set<uint8_t> distinct(used.begin(), used.end());
    EXPECT_EQ(distinct.size(), 2u);
    for (uint8_t c : distinct) {
        EXPECT_EQ((c - 4) % 5, 0);
        EXPECT_LE(c, 49);
    }
    for (size_t i = 1; i < used.size(); i++)
        EXPECT_NE(used[i], used[i - 1]);
}

TEST_F(Dsm, FrameTiming)
{
    struct Case {
        int channels;
        int telemetry;
        std::vector<uint32_t> delays;  // one frame, from the first packet
    } cases[] = {
        {7, 0, {1550, 2460, 1550, 16440}},
        {8, 0, {1550, 2460, 1550, 5440, 1550, 2460, 1550, 5440}},
        {7, 1, {1550, 2460, 1550, 4840, 11000, 600}},
        {12, 1, {1550, 2460, 1550, 4840, 600, 1550, 2460, 1550, 4840, 600}},
    };
    for (const Case &c : cases) {
        SetUp();
        Model.proto_opts[TELEMETRY] = static_cast<int16_t>(c.telemetry);
        BusRecorder bus;
        start(PROTOCOL_DSMX, c.channels);
        run_to(20000 + 3 * 22000);
        // Every callback touches the bus: its distinct times are the calls.
        std::vector<uint64_t> calls;
        for (const auto &t : bus.all())
            if (calls.empty() || calls.back() != t.us)
                calls.push_back(t.us);
        ASSERT_GE(calls.size(), 2 + 3 * c.delays.size());
        EXPECT_EQ(calls[0], at(0));      // start-up: chip set-up
        EXPECT_EQ(calls[1], at(10000));  // channel set-up
        EXPECT_EQ(calls[2], at(20000));  // first packet
        uint32_t total = 0;
        for (size_t f = 0; f < 3; f++)
            for (size_t i = 0; i < c.delays.size(); i++) {
                size_t k = 2 + f * c.delays.size() + i;
                EXPECT_EQ(calls[k + 1] - calls[k], c.delays[i]) << c.channels << "/" << c.telemetry << " step " << i;
                if (f == 0)
                    total += c.delays[i];
            }
        EXPECT_EQ(total, 22000u);
        auto p = packets(bus);
        ASSERT_GE(p.size(), 4u);
        EXPECT_EQ(p[1].us - p[0].us, 1550u + 2460u) << "the same packet again on the next hop";
    }
}

// The packet is type 0x7E with the words 1000, 600 and 212. They decode to 60000000 / 1000 = 60000
// rpm, a voltage reading of 600 and 100 degrees.
TEST_F(Dsm, TelemetryWindowReadsThePacket)
{
    // A chip with one packet waiting: RX_IRQ_STATUS reports it complete, RX_COUNT 16.
    Bytes rx = {0x7E, 0, 0x03, 0xE8, 0x02, 0x58, 0x00, 0xD4, 0, 0, 0, 0, 0, 0, 0, 0};
    BusRecorder bus([&rx](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (index == 0)
            return sent;
        switch (t.bytes[0]) {
            case 0x07: return 0x02;
            case 0x09: return 16;
            case 0x21: return rx[index - 1];
            case 0x04: return 0x02;  // transmit done
            default: return 0;
        }
    });
    Model.proto_opts[TELEMETRY] = 1;
    start(PROTOCOL_DSMX, 7);
    // These are the steps up to and including the callback that reads the receiver, 10400 after
    // the first packet.
    run_to(20000 + 1550 + 2460 + 1550 + 4840);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_RPM], 60000);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT2], 600);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_TEMP], (212 * 5 - 160) / 9);
    EXPECT_TRUE(updated(TELEM_DSM_RPM));
    // The window acknowledged the packet and read the count, then the buffer.
    EXPECT_EQ(bus.starting_with(0x87).size(), 1u);
    ASSERT_EQ(bus.starting_with(0x21).size(), 1u);
    // One command byte and the 16 bytes of the packet.
    EXPECT_EQ(bus.starting_with(0x21)[0].bytes.size(), 17u);
}

// The chip claims 200 bytes, far more than a packet holds, and the read must stop at 16. Filling
// the packet with 0x11 makes it a valid type 0x11 whose first word is 0x1111, so the decoder's
// result shows that the shortened packet is still used.
TEST_F(Dsm, OversizedReceiveCountIsCut)
{
    BusRecorder bus([](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (index == 0)
            return sent;
        switch (t.bytes[0]) {
            case 0x07: return 0x02;
            case 0x09: return 200;
            case 0x21: return 0x11;
            default: return 0;
        }
    });
    Model.proto_opts[TELEMETRY] = 1;
    start(PROTOCOL_DSMX, 7);
    run_to(20000 + 1550 + 2460 + 1550 + 4840);
    ASSERT_EQ(bus.starting_with(0x21).size(), 1u);
    EXPECT_EQ(bus.starting_with(0x21)[0].bytes.size(), 17u) << "at most the 16 bytes of the packet buffer";
    EXPECT_EQ(Telemetry.value[TELEM_DSM_AIRSPD], 0x1111);
}

// The chip reports an error and no completed transmission, so the wait for the end of sending can
// be left just by its own limit. The reset then happens in the same callback, at 1550 after the
// first packet.
TEST_F(Dsm, TransmitErrorWithTelemetryResetsTheChipInTheFrame)
{
    int resets = 0;
    BusRecorder bus([&resets](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (index == 0)
            return sent;
        if (t.bytes[0] == 0x04)
            return 0x20;  // error without "done"
        // Register 0x03 is also written at other times, so a reset is recognised by the value as
        // well as by the address.
        if (t.bytes[0] == 0x83 && index == 1 && sent == 0x3F)
            resets++;  // init_vals start with TX_CFG 0x3F
        return 0;
    });
    Model.proto_opts[TELEMETRY] = 1;
    start(PROTOCOL_DSMX, 7);
    EXPECT_EQ(resets, 1);
    run_to(20000 + 1550);
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(bus.starting_with(0x04).size(), 20u) << "the poll is bounded";
}

// ---- The decoder ----------------------------------------------------------------

namespace {
// Builds a 16-byte packet: the type in byte 0, byte 1 left at 0 and up to seven words from byte 2
// on, high byte first. Words not given stay 0.
Bytes be_words(uint8_t type, std::initializer_list<uint16_t> words)
{
    Bytes p(16, 0);
    p[0] = type;
    int i = 1;
    for (uint16_t w : words) {
        p[2 * i] = static_cast<uint8_t>(w >> 8);
        p[2 * i + 1] = static_cast<uint8_t>(w);
        i++;
    }
    return p;
}

// Swaps the two bytes of each word of the big-endian form and leaves the type and byte 1 alone.
Bytes le_words(uint8_t type, std::initializer_list<uint16_t> words)
{
    Bytes p = be_words(type, words);
    for (int i = 2; i < 16; i += 2)
        std::swap(p[i], p[i + 1]);
    return p;
}

class DsmTelemetry : public Dsm {
  protected:
    void parse(const Bytes &p) { DSM2_ParseTelemetry(p.data()); }
};
}  // namespace

// These types copy their words to consecutive telemetry ids. 0xFFFF means no reading: the value is
// stored but not marked as updated. Words are taken as unsigned, so 0xFFF6 stays 65526. Types 0x18
// and 0x34 carry the low byte first, the others the high byte.
TEST_F(DsmTelemetry, PlainListsStoreEveryWordButMarkOnlyReadings)
{
    struct Case {
        Bytes packet;
        int first_id;
        std::vector<int32_t> values;
    } cases[] = {
        {be_words(0x7F, {1, 2, 3, 0xFFFF, 5, 6, 740}), TELEM_DSM_FADESA, {1, 2, 3, 0xFFFF, 5, 6, 740}},
        {be_words(0xFF, {9, 8, 7, 6, 5, 4, 3}), TELEM_DSM_FADESA, {9, 8, 7, 6, 5, 4, 3}},
        {be_words(0x03, {0xFFF6}), TELEM_DSM_AMPS, {0xFFF6}},
        {be_words(0x11, {123}), TELEM_DSM_AIRSPD, {123}},
        {be_words(0x12, {1500, 0xFFFF}), TELEM_DSM_ALT, {1500, 0xFFFF}},
        {be_words(0x14, {1, 2, 3, 4, 5, 6, 0xFF00}), TELEM_DSM_G_X, {1, 2, 3, 4, 5, 6, 0xFF00}},
        {le_words(0x18, {100, 200, 300}), TELEM_DSM_RXCAP_A, {100, 200, 300}},
        {le_words(0x34, {0x1234, 0xFFFF, 7}), TELEM_DSM_BTCAP_A, {0x1234, 0xFFFF, 7}},
        {be_words(0x40, {10, 20, 30, 40, 50, 60, 70}), TELEM_DSM_VAR_ALT, {10, 20, 30, 40, 50, 60, 70}},
    };
    for (const Case &c : cases) {
        // Update flags left by the previous case would hide a missing or a wrong one.
        memset(&Telemetry, 0, sizeof(Telemetry));
        parse(c.packet);
        for (size_t i = 0; i < c.values.size(); i++) {
            int id = c.first_id + static_cast<int>(i);
            EXPECT_EQ(Telemetry.value[id], c.values[i]) << std::hex << int(c.packet[0]) << " id " << std::dec << id;
            EXPECT_EQ(updated(id), c.values[i] != 0xFFFF) << std::hex << int(c.packet[0]) << " id " << std::dec << id;
        }
    }
}

// The rpm word is a period, and the speed is 60000000 divided by it: 200 gives 300000. Shorter
// periods and 0xFFFF count as standstill. The temperature is signed Fahrenheit turned into
// Celsius, so 0xFFD8, which is -40, stays -40, and 0x7FFF gives 0. The readings are marked as
// updated even when they are 0.
TEST_F(DsmTelemetry, RpmVoltageAndTemperature)
{
    struct Case {
        uint16_t rpm_word, temp_word;
        int32_t rpm, temp;
    } cases[] = {
        {150, 212, 0, 100}, {199, 32, 0, 0}, {200, 0x7FFF, 300000, 0}, {1000, 0xFFD8, 60000, -40}, {0xFFFF, 77, 0, 25},
    };
    for (const Case &c : cases) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        parse(be_words(0x7E, {c.rpm_word, 498, c.temp_word}));
        EXPECT_EQ(Telemetry.value[TELEM_DSM_RPM], c.rpm) << c.rpm_word;
        EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT2], 498);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_TEMP], c.temp) << c.temp_word;
        EXPECT_TRUE(updated(TELEM_DSM_RPM) && updated(TELEM_DSM_VOLT2) && updated(TELEM_DSM_TEMP));
    }
    // Type 0xFE is decoded like 0x7E.
    parse(be_words(0xFE, {2000, 1, 2}));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_RPM], 30000);
}

TEST_F(DsmTelemetry, PowerBoxAndEsc)
{
    Bytes pbox = be_words(0x0A, {510, 620, 1200, 1300});
    // The four low bits of the last byte are the alarm flags. Each is stored with its own bit
    // value, 1, 2, 4 or 8, and not as 0 or 1.
    pbox[15] = 0x0F;
    parse(pbox);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_V1], 510);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_V2], 620);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_C1], 1200);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_C2], 1300);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_AV1], 1);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_AV2], 2);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_AC1], 4);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_AC2], 8);

    // Some fields are scaled on the way in: the rpm word counts tens, so 0x0100 gives 2560.
    Bytes esc = be_words(0x20, {0x0100, 1110, 450, 2200, 380});
    // The last four bytes are single-byte fields. The first is stored as it is, the others times
    // 5: 40 gives 200, 101 gives 505. 0xFF is an ordinary value here and gives 1275.
    esc[12] = 25;
    esc[13] = 40;
    esc[14] = 101;
    esc[15] = 0xFF;
    parse(esc);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_RPM], 2560);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_V1], 1110);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_T1], 450);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_A1], 2200);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_T2], 380);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_A2], 25);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_V2], 200);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_THR], 505);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_PWR], 1275);
    for (int id = TELEM_DSM_ESC_A1; id <= TELEM_DSM_ESC_PWR; id++)
        EXPECT_TRUE(updated(id)) << id;
}

// Each hex digit stands for one decimal digit, so 0x42 reads as 42 and not 66. The rpm bytes form
// 0x9356, of which the top digit 9 must be dropped.
TEST_F(DsmTelemetry, JetCatDigitsAreBcd)
{
    Bytes p(16, 0);
    p[0] = 0x15;
    p[2] = 11;                   // status: RUN
    p[3] = 0x42;                 // throttle 42 %
    p[4] = 0x34, p[5] = 0x12;    // V1 0x1234 -> 1234 (little endian)
    p[6] = 0x99, p[7] = 0x00;    // V2 99
    p[8] = 0x56, p[9] = 0x93;    // RPM: low 12 bits 0x356 -> 356
    p[12] = 0x50, p[13] = 0x06;  // temperature 650
    p[15] = 3;
    parse(p);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JC_STAT], 11);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JC_THR], 42);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JC_V1], 1234);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JC_V2], 99);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JC_RPM], 356);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JC_TEMP], 650);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JC_OFF], 3);
}

// The altitude is split over two packet types. The statistics packet supplies the high digits,
// which are kept until the position packet brings the rest, so the order of the two matters here.
TEST_F(DsmTelemetry, GpsStatisticsThenPosition)
{
    Bytes stats(16, 0);
    stats[0] = 0x17;
    stats[2] = 0x50, stats[3] = 0x01;                   // 15.0 knots
    stats[5] = 0x30, stats[6] = 0x45, stats[7] = 0x12;  // 12:45:30
    stats[8] = 0x09;                                    // 9 satellites
    stats[9] = 0x01;                                    // altitude high digits
    parse(stats);
    // Tenths of a knot become mm/s: 150 * 1389 / 27 = 7716.
    EXPECT_EQ(Telemetry.gps.velocity, 150 * 1389 / 27);
    EXPECT_EQ(Telemetry.gps.time, TELEMETRY_PackTime(2000, 0, 0, 12, 45, 30));
    EXPECT_EQ(Telemetry.gps.satcount, 9);
    for (int id : {TELEM_GPS_SPEED, TELEM_GPS_TIME, TELEM_GPS_SATCOUNT})
        EXPECT_TRUE(updated(id)) << id;

    Bytes pos(16, 0);
    pos[0] = 0x16;
    pos[2] = 0x34, pos[3] = 0x12;                                  // altitude digits 1234 below the high digits 01
    pos[4] = 0x56, pos[5] = 0x34, pos[6] = 0x12, pos[7] = 0x47;    // 47 deg 12.3456 min
    pos[8] = 0x00, pos[9] = 0x30, pos[10] = 0x07, pos[11] = 0x22;  // (1)22 deg 07.3000 min
    pos[12] = 0x15, pos[13] = 0x03;                                // heading 31.5 deg
    pos[15] = 0x01 | 0x04;                                         // north, west, 100 deg and more
    parse(pos);
    // The digits 01 and 1234 join to 11234 tenths of a metre, which is 1123400 mm.
    EXPECT_EQ(Telemetry.gps.altitude, 1123400);
    // One degree is 3600000 units and a ten-thousandth of a minute is 6 of them. The hundred of
    // the longitude does not fit into two digits and comes from bit 2 of the last byte, adding
    // 360000000.
    EXPECT_EQ(Telemetry.gps.latitude, 47 * 3600000 + 123456 * 6);
    EXPECT_EQ(Telemetry.gps.longitude, -(22 * 3600000 + 73000 * 6 + 360000000));
    EXPECT_EQ(Telemetry.gps.heading, 315);
    for (int id : {TELEM_GPS_ALT, TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_HEADING})
        EXPECT_TRUE(updated(id)) << id;

    // Changing just the flag byte turns the signs around and drops the 100 degrees. The high
    // altitude digits are still in force, as no new statistics packet has come.
    pos[15] = 0x80 | 0x02;  // below sea level, south, east
    parse(pos);
    EXPECT_EQ(Telemetry.gps.altitude, -1123400);
    EXPECT_EQ(Telemetry.gps.latitude, -(47 * 3600000 + 123456 * 6));
    EXPECT_EQ(Telemetry.gps.longitude, 22 * 3600000 + 73000 * 6);
}

TEST_F(DsmTelemetry, UnknownTypesChangeNothing)
{
    Bytes p = be_words(0x99, {1, 2, 3, 4, 5, 6, 7});
    parse(p);
    struct Telemetry zero {};
    // The whole structure is compared, so a stray update flag would be found as well as a changed
    // value.
    EXPECT_EQ(memcmp(&Telemetry, &zero, sizeof(zero)), 0);
}

// The filter judges a packet against the values of the one before. It refuses more than 15 holds,
// and a jump of more than 510 in the fade or loss counts unless the hold count changed too.
TEST_F(DsmTelemetry, FlightLogFilter)
{
    Model.proto_opts[FLOG] = 1;
    parse(be_words(0x7F, {100, 100, 100, 100, 10, 2, 500}));
    ASSERT_EQ(Telemetry.value[TELEM_DSM_HOLDS], 2);

    struct Case {
        std::initializer_list<uint16_t> words;  // the last word (Volt1) marks an accepted packet
        bool accepted;
        const char *why;
    } cases[] = {
        {{100, 100, 100, 100, 10, 16, 501}, false, "more than 15 holds"},
        {{611, 100, 100, 100, 10, 2, 501}, false, "FadesA jumps by 511"},
        {{611, 100, 100, 100, 10, 3, 501}, true, "the jump comes with a new hold"},
        {{100, 100, 100, 100, 521, 2, 501}, false, "Loss jumps by 511"},
        {{100, 0xFFFF, 100, 100, 10, 2, 501}, true, "a missing FadesB is not a jump"},
        {{610, 610, 610, 610, 520, 2, 501}, true, "jumps of 510 pass"},
    };
    for (const Case &c : cases) {
        // Clearing the telemetry lets the reference packet pass from zero in each case, whatever
        // the previous case left behind.
        memset(&Telemetry, 0, sizeof(Telemetry));
        parse(be_words(0x7F, {100, 100, 100, 100, 10, 2, 500}));
        parse(be_words(0xFF, c.words));
        // The reference packet has 500 in the last word and the packet under test 501, so the
        // stored value tells which of the two was taken last.
        EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1] == 501, c.accepted) << c.why;
    }
    Model.proto_opts[FLOG] = 0;
    parse(be_words(0x7F, {100, 100, 100, 100, 10, 40, 500}));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_HOLDS], 40) << "without the filter every packet counts";
}
