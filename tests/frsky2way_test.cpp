// Two-way FrSky D8: bind and data packets on the bus, the hop formula and the
// 188-step counter, the channel values, the slot timing, the frequency
// options, and the telemetry frame check with its hub stream and the
// emulator's recorded frames.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/frsky2way_cc2500.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;

enum Opt { TELEMETRY, FREQ_FINE, FREQ_COARSE, AD2GAIN, RSSICHAN };

// Bytes 0 and 1 of the emulator's radio id with fixed id 0 (0xDC9CF829).
constexpr uint8_t ID0 = 0x29, ID1 = 0xF8;

std::vector<Bytes> packets(const BusRecorder &bus)
{
    std::vector<Bytes> out;
    for (const auto &t : bus.starting_with(0x7F))
        out.emplace_back(t.bytes.begin() + 1, t.bytes.end());
    return out;
}

uint16_t channel(const Bytes &p, int i)
{
    const int base = i < 4 ? 6 : 12;
    const int k = i % 4;
    const uint8_t high = p[base + 4 + k / 2];
    return static_cast<uint16_t>(p[base + k] | ((k % 2 ? high >> 4 : high) & 0x0F) << 8);
}

bool updated(int id)
{
    return Telemetry.updated[id / 32] & (1u << (id % 32));
}

class Frsky2Way : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 2};
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(TELEM_FRSKY);
        for (auto &c : Channels)
            c = 0;
        Model.protocol = PROTOCOL_FRSKY2WAY;
        Model.num_channels = 8;
        Model.proto_opts[AD2GAIN] = 1;
    }
    void TearDown() override { CLOCK_StopTimer(); }

    void start(bool bind = false)
    {
        FRSKY2WAY_Cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
        t0 = CLOCK_getus();
    }
    // Times count the protocol's units of 100 us from the start.
    void run_to(uint64_t units) { VCLOCK_AdvanceUs(t0 + units * UNIT - CLOCK_getus()); }
    static constexpr uint64_t UNIT = FRSKY_TIMER_UNIT_US;
    uint64_t t0 = 0;
};

// A telemetry frame of our receiver: analog values, RSSI, then the stream
// count, sequence and bytes, then the chip's RSSI and LQI with CRC-good.
Bytes frame(Bytes stream, uint8_t sequence, uint8_t last = 0xAD)
{
    Bytes f = {0, ID0, ID1, 0x45, 0x80, 0x4B, static_cast<uint8_t>(stream.size()), sequence};
    for (uint8_t b : stream)
        f.push_back(b);
    f.push_back(0x40);
    f.push_back(last);
    f[0] = static_cast<uint8_t>(f.size() - 3);
    return f;
}

void feed(std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        FRSKY2WAY_ParseTelemStream(b);
}
}  // namespace

TEST_F(Frsky2Way, ChannelNumbers)
{
    struct Case {
        int i;
        uint8_t ch;
    } cases[] = {{0, 0}, {1, 30}, {3, 91}, {8, 5}, {23, 221}, {46, 205}, {47, 1}, {48, 0}, {49, 0}, {-1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(FRSKY2WAY_ChannelNumber(c.i), c.ch) << c.i;
    std::set<uint8_t> hops;
    for (int i = 0; i < 47; i++)
        hops.insert(FRSKY2WAY_ChannelNumber(i));
    EXPECT_EQ(hops.size(), 47u) << "the three exceptions keep the 47 hops apart";
}

TEST_F(Frsky2Way, BindPackets)
{
    BusRecorder bus;
    start(true);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    run_to(100 + 9 * 90);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(p[0], (Bytes{0x11, 0x03, 0x01, ID0, ID1, 0, 0, 30, 60, 91, 120, 0, 0, 0, 0, 0, 0, 0x01}));
    // k = 45: the last two hops, then two numbers beyond the list (0).
    EXPECT_EQ(Bytes(p[9].begin() + 5, p[9].begin() + 11), (Bytes{45, 175, 205, 1, 0, 0}));
    // The bind address and the bind AGC setting, on channel 0.
    auto addr = bus.starting_with(CC2500_09_ADDR);
    ASSERT_FALSE(addr.empty());
    EXPECT_EQ(addr.back().bytes[1], 0x03);
    EXPECT_EQ(bus.starting_with(CC2500_1B_AGCCTRL2).back().bytes[1], 0x43);
    // The ten chunks go round until the pilot ends the bind: after a
    // receiver's tuning sweeps (about 9 s, 1000 frames of 9 ms) still bind
    // packets, every chunk as often as the others.
    run_to(100 + 1100 * 90);
    p = packets(bus);
    ASSERT_EQ(p.size(), 1101u);
    int chunks[10] = {};
    for (const Bytes &b : p) {
        ASSERT_EQ(Bytes(b.begin(), b.begin() + 3), (Bytes{0x11, 0x03, 0x01})) << "only bind packets";
        ASSERT_EQ(b[5] % 5, 0);
        chunks[b[5] / 5]++;
    }
    for (int k = 0; k < 10; k++)
        EXPECT_GE(chunks[k], 110) << "chunk " << k * 5;
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    // A restart (the pilot's end of the bind) goes to data.
    bus.clear();
    start();
    run_to(100);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(bus.starting_with(CC2500_09_ADDR).back().bytes[1], ID0);
    EXPECT_EQ(bus.starting_with(CC2500_1B_AGCCTRL2).back().bytes[1], 0x03);
    EXPECT_EQ(packets(bus).back()[3], 1) << "the first data packet";
}

TEST_F(Frsky2Way, DataPacketExactBytesAndChannelValues)
{
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[2] = 5000;
    Channels[3] = -2500;
    BusRecorder bus;
    start();
    run_to(100);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 1u);
    const Bytes want = {0x11, ID0,  ID1,  0x01, 0x08, 0x01, 0x22, 0x72, 0xF6,
                        0x34, 0x6B, 0x89, 0xCA, 0xCA, 0xCA, 0xCA, 0x88, 0x88};
    EXPECT_EQ(p[0], want);

    struct Case {
        int num_channels;
        int rssichan;
        int32_t rssi;
        int32_t ch[8];
        uint16_t want[8];
    } cases[] = {
        {8, 0, 0, {10000, -10000, 0, 15000, -1, -16, 16, 1}, {2850, 1650, 2250, 3150, 2250, 2250, 2250, 2250}},
        {6, 0, 0, {0, 0, 0, 0, 0, 10000, 10000, 10000}, {2250, 2250, 2250, 2250, 2250, 2850, 2250, 2250}},
        {4, 1, 60, {10000, 0, 0, 10000, 10000}, {2850, 2250, 2250, 2310, 2250, 2250, 2250, 2250}},
    };
    for (const Case &c : cases) {
        SetUp();
        Model.num_channels = static_cast<uint8_t>(c.num_channels);
        Model.proto_opts[RSSICHAN] = static_cast<int16_t>(c.rssichan);
        Telemetry.value[TELEM_FRSKY_RSSI] = c.rssi;
        for (int i = 0; i < 8; i++)
            Channels[i] = c.ch[i];
        BusRecorder b;
        start();
        run_to(100);
        auto q = packets(b);
        ASSERT_EQ(q.size(), 1u);
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(channel(q[0], i), c.want[i]) << c.num_channels << " channel " << i + 1;
    }
}

TEST_F(Frsky2Way, SlotTimingAndHopCounter)
{
    RADIO_SetTelemetryStandIn(false);
    BusRecorder bus;
    start();
    run_to(370 + 360 * 48);  // 196 hop steps, ending on a receive slot
    // Callback times: every one touches the bus.
    std::vector<uint32_t> calls;
    for (const auto &t : bus.all())
        if (t.us >= t0 + 100 * UNIT && (calls.empty() || calls.back() != (t.us - t0) / UNIT)) {
            EXPECT_EQ((t.us - t0) % UNIT, 0u) << "a call between two units";
            calls.push_back((t.us - t0) / UNIT);
        }
    ASSERT_GE(calls.size(), 10u);
    const std::vector<uint32_t> first = {100, 190, 265, 278, 370, 460, 550, 625, 638, 730};
    EXPECT_EQ(std::vector<uint32_t>(calls.begin(), calls.begin() + 10), first);
    EXPECT_EQ((first[9] - first[4]) * UNIT, 4 * 9000u) << "four packet slots of 9 ms, as the receivers expect";
    // Packets carry the counter; tuning follows it through 188 steps, the
    // fourth step of each round being the receive slot.
    auto p = packets(bus);
    std::vector<int> counters;
    for (const auto &pk : p)
        counters.push_back(pk[3]);
    ASSERT_GT(counters.size(), 141u);
    int c = 1;
    for (size_t i = 0; i < counters.size(); i++) {
        EXPECT_EQ(counters[i], c) << i;
        c = (c + 1) % 188;
        if (c % 4 == 3)  // counter 3, 7, ...: receive slot, no packet
            c = (c + 1) % 188;
    }
    std::vector<uint8_t> tuned;
    for (const auto &t : bus.starting_with(CC2500_0A_CHANNR))
        if (t.us > t0 + 100 * UNIT || (t.us == t0 + 100 * UNIT && t.bytes[1] != 0))
            tuned.push_back(t.bytes[1]);
    ASSERT_GE(tuned.size(), 190u);
    for (size_t i = 0; i < tuned.size(); i++)
        EXPECT_EQ(tuned[i], FRSKY2WAY_ChannelNumber(static_cast<int>((i + 1) % 188 % 47))) << "step " << i + 1;
    // One receive strobe and one byte-count read per round.
    EXPECT_EQ(bus.starting_with(CC2500_SRX).size(), 49u);
    EXPECT_EQ(bus.starting_with(0xFB).size(), 49u);
}

TEST_F(Frsky2Way, FrequencyOptionsApplyWhenChanged)
{
    Model.proto_opts[FREQ_FINE] = -3;
    Model.proto_opts[FREQ_COARSE] = 2;
    BusRecorder bus;
    start();
    EXPECT_EQ(bus.starting_with(CC2500_0C_FSCTRL0).back().bytes[1], 0xFD);
    EXPECT_EQ(bus.starting_with(CC2500_0F_FREQ0).back().bytes[1], 0x29);
    run_to(100 + 90);
    const size_t writes = bus.starting_with(CC2500_0C_FSCTRL0).size();
    Model.proto_opts[FREQ_COARSE] = -1;
    run_to(100 + 90 + 75 + 13 + 92);
    EXPECT_EQ(bus.starting_with(CC2500_0C_FSCTRL0).size(), writes + 1);
    EXPECT_EQ(bus.starting_with(CC2500_0F_FREQ0).back().bytes[1], 0x26);
    run_to(100 + 360 * 2);
    EXPECT_EQ(bus.starting_with(CC2500_0C_FSCTRL0).size(), writes + 1) << "written only on a change";
}

// ---- Telemetry ------------------------------------------------------------------------

TEST_F(Frsky2Way, FrameCheck)
{
    start();
    Model.proto_opts[AD2GAIN] = 100;
    Bytes good = frame({}, 0);
    good[4] = 0x32;  // 50 * 100 * 132 / 1000 = 660
    ASSERT_TRUE(FRSKY2WAY_ParseTelemetry(good.data(), static_cast<int>(good.size())));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0x45 * 52 / 10);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 660);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 0x4B);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 0x2D);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], 32 - 70);
    for (int id : {TELEM_FRSKY_VOLT1, TELEM_FRSKY_VOLT2, TELEM_FRSKY_RSSI, TELEM_FRSKY_LQI, TELEM_FRSKY_LRSSI})
        EXPECT_TRUE(updated(id)) << id;

    struct Case {
        const char *why;
        Bytes f;
        int len;
    } cases[] = {
        {"no CRC-good flag", frame({}, 0, 0x2D), 10},
        {"length byte and count differ", frame({}, 0), 11},
        {"too short", {0x04, ID0, ID1, 1, 2, 3, 0x80}, 7},
        {"foreign id", {0x07, ID0, 0x00, 1, 2, 3, 0, 0, 0, 0x80}, 10},
        {"empty", {0x00}, 0},
    };
    for (const Case &c : cases) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        EXPECT_FALSE(FRSKY2WAY_ParseTelemetry(c.f.data(), c.len)) << c.why;
        EXPECT_EQ(Telemetry.updated[0], 0u) << c.why;
    }
}

TEST_F(Frsky2Way, HubStreamAcrossFramesWithSequence)
{
    start();
    Model.ground_level = 0;
    // Barometric altitude 70 m (0x10) then decimals 25 (0x21), split over frames.
    auto parse = [](const Bytes &f) { return FRSKY2WAY_ParseTelemetry(f.data(), static_cast<int>(f.size())); };
    ASSERT_TRUE(parse(frame({0x5E, 0x10, 0x46}, 9)));
    ASSERT_TRUE(parse(frame({0x00, 0x5E, 0x21, 0x19, 0x00, 0x5E}, 10)));
    EXPECT_EQ(Model.ground_level, 7025) << "the first altitude is the ground";
    ASSERT_TRUE(parse(frame({0x5E, 0x10, 0x47, 0x00, 0x5E, 0x21, 0x19, 0x00}, 11)));
    ASSERT_TRUE(parse(frame({0x5E}, 12)));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 100);
    // A lost frame (sequence jumps): the half value in the decoder is dropped.
    ASSERT_TRUE(parse(frame({0x5E, 0x03, 0x10}, 13)));
    ASSERT_TRUE(parse(frame({0x27, 0x5E}, 15)));
    EXPECT_FALSE(updated(TELEM_FRSKY_RPM));
    ASSERT_TRUE(parse(frame({0x03, 0x10, 0x27, 0x5E}, 16)));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x2710);
    // A count beyond the frame's bytes feeds nothing.
    Bytes bad = frame({0x5E, 0x03, 0x01, 0x00, 0x5E}, 17);
    bad[6] = 9;
    ASSERT_TRUE(parse(bad));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x2710);
}

TEST_F(Frsky2Way, HubStreamFramingAndEscapes)
{
    start();
    // 5E 10 46 00 5E delivers id 0x10 with 0x0046 (seen through 0x21 next).
    Model.ground_level = 1;
    feed({0x5E, 0x10, 0x46, 0x00, 0x5E, 0x21, 0x0A, 0x00, 0x5E});
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 7010 - 1);
    // 5D 3E inside a frame is the byte 5E; 5D 3D is 5D.
    feed({0x5E, 0x03, 0x5D, 0x3E, 0x5D, 0x3D, 0x5E});
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x5D5E);
    // An id of 0x40 or more is no frame; a frame without its closing 5E is dropped.
    feed({0x5E, 0x43, 0x01, 0x02, 0x5E, 0x03, 0x01, 0x00, 0x11, 0x5E});
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x5D5E);
    // A separator inside a value starts the next one.
    feed({0x11, 0x22, 0x5E, 0x03, 0x07, 0x00, 0x5E});
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 7);
}

TEST_F(Frsky2Way, RecordedFramesReachTheStoreWithTheirUnits)
{
    // The emulator checks one recorded frame per receive slot, after the
    // real one (none on the emulator's bus).
    start();
    run_to(100 + 90 + 75 + 13 + 92 + 360 * 16);  // 17 receive slots
    char buf[TELEM_STR_LEN];
    struct Case {
        int id;
        int32_t value;
        const char *text;
    } cases[] = {
        {TELEM_FRSKY_VOLT1, 353, "3.53V"}, {TELEM_FRSKY_VOLT2, 0, "0V"},     {TELEM_FRSKY_RSSI, 75, "75d"},
        {TELEM_FRSKY_LQI, 46, "46"},       {TELEM_FRSKY_LRSSI, -34, "-34d"}, {TELEM_FRSKY_FUEL, 100, "100%"},
        {TELEM_FRSKY_TEMP1, 26, "26C"},    {TELEM_FRSKY_TEMP2, -20, "-20C"}, {TELEM_FRSKY_ALT, -74, "-0.74m"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Telemetry.value[c.id], c.value) << c.text;
        EXPECT_TRUE(updated(c.id)) << c.text;
        EXPECT_STREQ(TELEMETRY_GetValueStr(buf, c.id), c.text);
    }
    EXPECT_EQ(Model.ground_level, 7100);
    // The stream's sequence numbers reach the packets.
    BusRecorder bus;
    run_to(100 + 90 + 75 + 13 + 92 + 360 * 17 + 90);
    auto p = packets(bus);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back()[4], 0) << "the recording's frame 0 after its frame 16";
}
