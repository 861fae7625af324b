// FrSky X: bind and data packets on the bus, the CRC, the hop table with its
// stored calibration and the hop distance, the channel words and the
// failsafe cycle, the frame timing, and the telemetry frame check with its
// sequence, the S.Port stream and the recorded frames of the emulator.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/frskyx_cc2500.h"
#include "protocol/protocols.h"
#include "protocol/spi/cc2500.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;

enum Opt { FAILSAFE, AD2GAIN, FREQ_FINE, FORMAT, RSSICHAN };

// The emulator's radio id with fixed id 0 (0xDC9CF829) and its hop distance.
// Receivers are bound to these: a change here means binding them again.
constexpr uint16_t ID = 0xF829;
constexpr int CHANSKIP = 32;

// The packets written to the transmit FIFO (burst write 0x7F).
std::vector<Bytes> packets(const BusRecorder &bus)
{
    std::vector<Bytes> out;
    for (const auto &t : bus.starting_with(0x7F))
        out.emplace_back(t.bytes.begin() + 1, t.bytes.end());
    return out;
}

// The 12-bit channel words of a data packet.
std::vector<uint16_t> words(const Bytes &p)
{
    std::vector<uint16_t> w;
    for (int i = 0; i < 4; i++) {
        const uint8_t *b = p.data() + 9 + 3 * i;
        w.push_back(static_cast<uint16_t>(b[0] | (b[1] & 0x0F) << 8));
        w.push_back(static_cast<uint16_t>(b[1] >> 4 | b[2] << 4));
    }
    return w;
}

bool updated(int id)
{
    return Telemetry.updated[id / 32] & (1u << (id % 32));
}

class FrskyX : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 2};
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(TELEM_FRSKY);
        for (auto &c : Channels)
            c = 0;
        Model.protocol = PROTOCOL_FRSKYX;
        Model.num_channels = 8;
        Model.proto_opts[AD2GAIN] = 100;
    }
    void TearDown() override { CLOCK_StopTimer(); }

    void start(bool bind = false)
    {
        FRSKYX_Cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
        t0 = CLOCK_getus();
    }
    // Runs the protocol up to and including ms after the start.
    // Times count the protocol's units of 100 us from the start.
    void run_to(uint64_t units) { VCLOCK_AdvanceUs(t0 + units * UNIT - CLOCK_getus()); }
    static constexpr uint64_t UNIT = FRSKY_TIMER_UNIT_US;
    // The first data packet goes out 100 units (10 ms) after the start, then
    // one per 90 (9 ms).
    void run_packets(int n) { run_to(100 + 90 * (n - 1)); }
    uint64_t t0 = 0;
};

// A telemetry frame from our receiver: sequence byte, stream bytes, with its CRC.
Bytes frame(uint8_t seq, Bytes stream, uint8_t analog = 0x2D)
{
    Bytes f = {0x0E, static_cast<uint8_t>(ID),           static_cast<uint8_t>(ID >> 8), 0x02, analog,
               seq,  static_cast<uint8_t>(stream.size())};
    stream.resize(6);
    f.insert(f.end(), stream.begin(), stream.end());
    uint16_t c = FRSKYX_Crc(f.data() + 3, 10);
    f.insert(f.end(), {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0xC4, 0x28});
    return f;
}
}  // namespace

TEST_F(FrskyX, CrcMatchesTheRecordedFramesAndTheTable)
{
    // Frames of the recording whose check sums survived: independent vectors.
    struct Case {
        Bytes bytes3to12;
        uint16_t crc;
    } cases[] = {
        {{0x02, 0xBF, 0x32, 0x06, 0x03, 0xF1, 0xD3, 0x00, 0x00, 0x00}, 0x8EAD},
        {{0x02, 0xCB, 0x10, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10}, 0x6A1A},
        {{0x02, 0x2D, 0x03, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10}, 0xB120},
        {{0x02, 0x2D, 0x21, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10}, 0x91BB},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FRSKYX_Crc(c.bytes3to12.data(), 10), c.crc);
    const uint8_t one[] = {0x01};  // a single byte reads the table: T[1] = 0x1189
    EXPECT_EQ(FRSKYX_Crc(one, 1), 0x1189);
    EXPECT_EQ(FRSKYX_Crc(one, 0), 0);
}

TEST_F(FrskyX, HopTableAndBindChannel)
{
    const uint8_t listed[47] = {2,   212, 187, 162, 137, 112, 87,  62,  37,  12,  222, 197, 172, 147, 122, 97,
                                72,  47,  22,  232, 207, 182, 157, 132, 107, 82,  57,  32,  7,   217, 192, 167,
                                142, 117, 92,  67,  42,  17,  227, 202, 177, 152, 127, 102, 77,  52,  27};
    for (int i = 0; i < 47; i++)
        EXPECT_EQ(FRSKYX_HopChannel(i), listed[i]) << i;
    for (int i : {47, 48, 49, 50, -1})
        EXPECT_EQ(FRSKYX_HopChannel(i), 0) << i;
}

TEST_F(FrskyX, DataPacketExactBytesInBothFormats)
{
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[2] = 5000;
    Channels[3] = -2500;  // -187.75 truncates to -187: word 837
    const Bytes fcc = {0x1D, 0x29, 0xF8, 0x02, 0x00, 0x08, 0x10, 0x00, 0x00, 0xEF, 0x16, 0x11, 0x77, 0x55, 0x34,
                       0x00, 0x04, 0x40, 0x00, 0x04, 0x40, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x00};
    const Bytes eu = {0x20, 0x29, 0xF8, 0x02, 0x00, 0x08, 0x10, 0x00, 0x00, 0xEF, 0x16,
                      0x11, 0x77, 0x55, 0x34, 0x00, 0x04, 0x40, 0x00, 0x04, 0x40, 0x08,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBF, 0x3A};
    for (int format : {0, 1}) {
        Model.proto_opts[FORMAT] = static_cast<int16_t>(format);
        RADIO_SetTelemetryStandIn(false);
        BusRecorder bus;
        start();
        run_packets(1);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0], format ? eu : fcc) << (format ? "EU" : "FCC");
        EXPECT_EQ(words(p[0]), (std::vector<uint16_t>{1775, 273, 1399, 837, 1024, 1024, 1024, 1024}));
        uint16_t c = FRSKYX_Crc(p[0].data() + 3, static_cast<int>(p[0].size()) - 5);
        EXPECT_EQ(p[0][p[0].size() - 2] << 8 | p[0].back(), c) << "CRC over bytes 3 .. size-3, high byte first";
    }
}

TEST_F(FrskyX, BindCyclesItsPacketsOnChannelZeroForNineSecondsThenData)
{
    BusRecorder bus;
    start(true);
    EXPECT_EQ(PROTOCOL_Binding(), 9000) << "the dialog counts the bind's own time";
    run_to(100 + 49 * 90);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 50u);
    const Bytes first = {0x1D, 0x03, 0x01, 0x29, 0xF8, 0x00, 0x02, 0xD4, 0xBB, 0xA2, 0x89, 0x02, 0x10, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB3, 0xC5};
    EXPECT_EQ(p[0], first);
    // k = 45 names the last two hops and then the bind channel's padding.
    EXPECT_EQ(Bytes(p[9].begin() + 5, p[9].begin() + 11), (Bytes{45, 52, 27, 0, 0, 0}));
    EXPECT_EQ(p[19], p[9]);
    // The bind goes on: 1000 bind packets, one per 90 units of the
    // protocol timer (a 9-ms frame), all chunks in turn, on channel 0.
    run_to(100 + 999 * 90);
    p = packets(bus);
    ASSERT_EQ(p.size(), 1000u);
    for (size_t i = 0; i < p.size(); i++) {
        ASSERT_EQ(Bytes(p[i].begin(), p[i].begin() + 3), (Bytes{0x1D, 0x03, 0x01})) << i;
        ASSERT_EQ(p[i][5], (i % 10) * 5) << i;
    }
    EXPECT_EQ(p.size() * 9, 9000u) << "1000 frames of 9 ms: as long as the dialog counts";
    for (const auto &t : bus.starting_with(CC2500_0A_CHANNR)) {
        if (t.bytes.size() == 2 && t.us >= t0 + 100 * UNIT) {
            EXPECT_EQ(t.bytes[1], 0) << "bind packets go out on channel 0";
        }
    }
    // The bind address, then after the last bind packet the data address and data.
    EXPECT_NE(PROTOCOL_Binding(), 0);
    run_to(100 + 1000 * 90 + 1);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    p = packets(bus);
    ASSERT_EQ(p.size(), 1001u);
    EXPECT_EQ(p[1000][3], 0x02) << "a data packet";
    EXPECT_EQ(p[1000][4], (CHANSKIP % 4) << 6 | 0) << "starting at hop 0";
    auto addr = bus.starting_with(CC2500_09_ADDR);
    ASSERT_GE(addr.size(), 3u);
    EXPECT_EQ(addr[addr.size() - 2].bytes[1], 0x03);
    EXPECT_EQ(addr.back().bytes[1], ID & 0xFF);
}

TEST_F(FrskyX, HopsUseTheStoredCalibrationOfEachChannel)
{
    // A chip whose synthesizer calibrates each channel to its own values.
    uint8_t tuned = 0;
    BusRecorder bus([&tuned](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (index == 1 && t.bytes[0] == CC2500_0A_CHANNR)
            tuned = sent;
        if (index == 1 && t.bytes[0] >= 0xA3 && t.bytes[0] <= 0xA5)  // FSCAL3..1 reads
            return static_cast<uint8_t>(tuned + (t.bytes[0] - 0xA3) * 64);
        return index == 0 ? sent : 0;
    });
    start();
    EXPECT_EQ(bus.starting_with(CC2500_SCAL).size(), 48u) << "47 hops and the bind channel";
    bus.clear();
    run_packets(47 + 1);
    // Each packet: FSCAL3, FSCAL2, FSCAL1 written back, then CHANNR, in that order.
    std::vector<BusTransaction> tx = bus.all();
    std::set<int> hops;
    int seen = 0;
    uint8_t expected_hop = 0;
    for (size_t i = 0; i + 3 < tx.size(); i++) {
        if (tx[i].bytes.size() != 2 || tx[i].bytes[0] != CC2500_23_FSCAL3)
            continue;
        const uint8_t ch = tx[i + 3].bytes[1];
        ASSERT_EQ(tx[i + 3].bytes[0], CC2500_0A_CHANNR);
        EXPECT_EQ(ch, FRSKYX_HopChannel(expected_hop)) << "hop " << int(expected_hop);
        EXPECT_EQ(tx[i].bytes[1], ch);
        EXPECT_EQ(tx[i + 1].bytes[1], static_cast<uint8_t>(ch + 64));
        EXPECT_EQ(tx[i + 2].bytes[1], static_cast<uint8_t>(ch + 128));
        hops.insert(expected_hop);
        expected_hop = static_cast<uint8_t>((expected_hop + CHANSKIP) % 47);
        seen++;
    }
    EXPECT_EQ(seen, 48);
    EXPECT_EQ(hops.size(), 47u) << "one round visits every hop";
}

TEST_F(FrskyX, HopDistanceFromTheIdForManyFixedIds)
{
    for (uint32_t fixed : {0u, 1u, 123456u, 999999u, 4242u, 77u}) {
        SetUp();
        Model.fixed_id = fixed;
        RADIO_SetTelemetryStandIn(false);
        BusRecorder bus;
        start();
        run_packets(48);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 48u);
        const uint16_t id = static_cast<uint16_t>(FRSKY_TxId());
        const int ctr = p[0][4] >> 6, counter_rst = p[0][5];
        const int skip = 4 * counter_rst + ctr;
        EXPECT_GT(skip, 0) << fixed;
        EXPECT_LT(skip, 47) << fixed;
        std::set<int> hops;
        for (size_t i = 0; i < p.size(); i++) {
            EXPECT_EQ(p[i][1] | p[i][2] << 8, id) << fixed;
            EXPECT_EQ(p[i][4] >> 6, ctr);
            EXPECT_EQ(p[i][4] & 0x3F, static_cast<int>(i * skip % 47)) << fixed << " packet " << i;
            hops.insert(p[i][4] & 0x3F);
        }
        EXPECT_EQ(hops.size(), 47u) << fixed;
    }
    Model.fixed_id = 0;
    EXPECT_EQ(FRSKY_TxId() & 0xFFFF, ID);
    Model.fixed_id = 123456;
    EXPECT_EQ(FRSKY_TxId(), 0x1CACF9C9u) << "a fixed id gives its own radio id";
}

TEST_F(FrskyX, ChannelWords)
{
    struct Case {
        int num_channels;
        int32_t ch[16];
        int rssichan;
        int32_t rssi;
        uint16_t lower[8], upper[8];
    } cases[] = {
        {8,
         {0, 10000, -10000, 15000, -15000, 100},
         0,
         0,
         {1024, 1775, 273, 2046, 1, 1031, 1024, 1024},
         {1024, 1775, 273, 2046, 1, 1031, 1024, 1024}},
        {6,
         {1, 2, 3, 4, 5, 10000, 10000, 10000},
         0,
         0,  // 7 and 8 unused; 9..16 repeat 1..8
         {1024, 1024, 1024, 1024, 1024, 1775, 1024, 1024},
         {1024, 1024, 1024, 1024, 1024, 1775, 1024, 1024}},
        {10,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 10000},
         0,
         0,  // 9, 10 configured; 11..16 repeat 3..8
         {1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024},
         {3072, 3823, 1024, 1024, 1024, 1024, 1024, 1024}},
        {4, {0, 0, 0, 10000}, 1, 50, {1024, 1024, 1024, 1050, 1024, 1024, 1024, 1024}, {}},
        {4, {0, 0, 0, 0}, 1, 127, {1024, 1024, 1024, 2046, 1024, 1024, 1024, 1024}, {}},
    };
    for (const Case &c : cases) {
        SetUp();
        Model.num_channels = static_cast<uint8_t>(c.num_channels);
        Model.proto_opts[RSSICHAN] = static_cast<int16_t>(c.rssichan);
        Telemetry.value[TELEM_FRSKY_RSSI] = c.rssi;
        for (int i = 0; i < 16; i++)
            Channels[i] = c.ch[i];
        RADIO_SetTelemetryStandIn(false);
        BusRecorder bus;
        start();
        run_packets(2);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(words(p[0]), std::vector<uint16_t>(c.lower, c.lower + 8)) << c.num_channels << " lower";
        if (c.upper[0]) {
            EXPECT_EQ(words(p[1]), std::vector<uint16_t>(c.upper, c.upper + 8)) << c.num_channels << " upper";
        }
    }
}

TEST_F(FrskyX, FailsafeWordsGoOneAtATimeAndRarely)
{
    // Channel 3 has a failsafe of -100 %, the others none.
    struct Case {
        int option;
        uint16_t code;  // what a channel without failsafe sends in its slot
    } cases[] = {{0 /* Hold */, 0x7FF}, {1 /* NoPulse */, 0}, {2 /* RX */, 0xFFFF}};
    for (const Case &c : cases) {
        SetUp();
        Model.num_channels = 4;
        Model.proto_opts[FAILSAFE] = static_cast<int16_t>(c.option);
        Model.limits[2].flags = CH_FAILSAFE_EN;
        Model.limits[2].failsafe = -100;
        RADIO_SetTelemetryStandIn(false);
        BusRecorder bus;
        start();
        // A minute of frames, counted by the protocol's own delays (9 ms a frame).
        auto cb = CLOCK_TimerCallback();
        for (uint64_t us = 0; us < 60000000u;)
            us += VCLOCK_RunAsTick(cb);
        auto p = packets(bus);
        ASSERT_NEAR(static_cast<double>(p.size()), 6667, 2);
        std::vector<size_t> flagged;
        for (size_t i = 0; i < p.size(); i++)
            if (p[i][7])
                flagged.push_back(i);
        if (c.option == 2) {
            EXPECT_TRUE(flagged.empty()) << "\"RX\" keeps the receiver's own failsafe";
            continue;
        }
        // Never two flagged packets in a row: a receiver that drops them
        // holds its channels for one 9-ms frame at most.
        for (size_t k = 1; k < flagged.size(); k++)
            EXPECT_GT(flagged[k] - flagged[k - 1], 60u) << "flagged packets " << flagged[k - 1] << ", " << flagged[k];
        EXPECT_LT(flagged.size() * 100, p.size()) << "under 1 % of the packets";
        // Each carries one channel's word in its own slot, the channel in
        // FS_flag; the set goes out within the first few seconds.
        ASSERT_GE(flagged.size(), 4u);
        EXPECT_LT(flagged[3], 400u);
        const uint8_t flags[4] = {0x10, 0x12, 0x14, 0x16};
        for (int k = 0; k < 4; k++) {
            const Bytes &pk = p[flagged[k]];
            EXPECT_EQ(pk[7], flags[k]) << k;
            EXPECT_EQ(words(pk)[k], k == 2 ? 273 : c.code) << "channel " << k + 1 << " option " << c.option;
            EXPECT_EQ(words(p[flagged[k] + 1])[k], 1024) << "live again in the next packet";
        }
        EXPECT_GT(flagged[4] - flagged[3], 900u) << "then a pause before the next round";
    }
}

TEST_F(FrskyX, FrameTimingPerState)
{
    RADIO_SetTelemetryStandIn(false);
    BusRecorder bus;
    start();
    run_to(100 + 3 * 90);
    std::vector<uint32_t> calls;
    for (const auto &t : bus.all())
        if (t.us >= t0 + 100 * UNIT && (calls.empty() || calls.back() != (t.us - t0) / UNIT)) {
            EXPECT_EQ((t.us - t0) % UNIT, 0u) << "a call between two units";
            calls.push_back((t.us - t0) / UNIT);
        }
    // send 52, receive mode 2, receive 31, frame 5: 90 per packet.
    const std::vector<uint32_t> want = {100, 152, 154, 185, 190, 242, 244, 275, 280, 332, 334, 365, 370};
    EXPECT_EQ(calls, want);
    EXPECT_EQ((want[4] - want[0]) * UNIT, 9000u) << "a packet every 9 ms, as the receivers expect";
    // The return slot reads RXBYTES with the burst bit.
    EXPECT_EQ(bus.starting_with(0xFB).size(), 3u);
}

TEST_F(FrskyX, FineTuningFollowsTheOption)
{
    Model.proto_opts[FREQ_FINE] = -5;
    BusRecorder bus;
    start();
    auto fine = [&bus] { return bus.starting_with(CC2500_0C_FSCTRL0); };
    ASSERT_FALSE(fine().empty());
    EXPECT_EQ(fine().back().bytes[1], 0xFB);
    run_packets(2);
    const size_t writes = fine().size();
    Model.proto_opts[FREQ_FINE] = 7;  // changed on the options page while running
    run_packets(4);
    ASSERT_EQ(fine().size(), writes + 1) << "written once, before the next packet";
    EXPECT_EQ(fine().back().bytes[1], 0x07);
    EXPECT_EQ(fine().back().us, t0 + (100 + 2 * 90) * UNIT);
}

// ---- Telemetry frames ---------------------------------------------------------------

TEST_F(FrskyX, BadFramesAreDroppedWhole)
{
    start();  // our id
    Bytes good = frame(0x88, {});
    ASSERT_TRUE(FRSKYX_CheckTelemetry(good.data(), 17));
    struct Case {
        const char *why;
        int index;  // byte changed, or -1: length 16
    } cases[] = {{"header", 0}, {"id low", 1}, {"id high", 2}, {"a payload byte (CRC)", 4},
                 {"CRC", 14},   {"length", -1}};
    for (const Case &c : cases) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        Bytes f = good;
        int len = 17;
        if (c.index < 0)
            len = 16;
        else
            f[c.index] ^= 0x01;
        EXPECT_FALSE(FRSKYX_CheckTelemetry(f.data(), len)) << c.why;
        EXPECT_EQ(Telemetry.updated[0], 0u) << c.why << ": nothing decoded";
    }
}

TEST_F(FrskyX, AnalogValuesAndLinkQuality)
{
    start();
    Bytes f = frame(0x88, {}, 0xA7);  // bit 7: RSSI 39
    f[15] = 0xEA;                     // -22 / 2 - 70
    f[16] = 0x48;
    ASSERT_TRUE(FRSKYX_CheckTelemetry(f.data(), 17));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 39);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -81);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 72);
    EXPECT_FALSE(updated(TELEM_FRSKY_VOLT1));
    f = frame(0x88, {}, 0x2D);  // otherwise Volt1 in tenths of... 450 = 4.50 V
    ASSERT_TRUE(FRSKYX_CheckTelemetry(f.data(), 17));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 450);
    EXPECT_TRUE(updated(TELEM_FRSKY_VOLT1) && updated(TELEM_FRSKY_LQI) && updated(TELEM_FRSKY_LRSSI));
}

TEST_F(FrskyX, SequenceRestartAndRepeatRequests)
{
    // Real frames from a stand-in chip, queued one per return slot.
    RADIO_SetTelemetryStandIn(false);
    std::vector<Bytes> queue;
    size_t next = 0;
    Bytes current;
    BusRecorder bus([&](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (index == 0)
            return sent;
        if (t.bytes[0] == 0xFB) {  // RXBYTES: take the next frame
            current = next < queue.size() ? queue[next++] : Bytes{};
            return static_cast<uint8_t>(current.size());
        }
        if (t.bytes[0] == 0xFF && index - 1 < current.size())  // the receive FIFO
            return current[index - 1];
        return 0;
    });
    // A volt-A S.Port frame split over the stream: 7E 1A 10 | 04 F1 | 55 00 00 00.
    queue = {frame(0x88, {}), frame(0x10, {0x7E, 0x1A, 0x10}), frame(0x22, {0x55, 0x00, 0x00, 0x00}),
             frame(0x21, {0x04, 0xF1})};
    start();
    run_packets(4);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0][21], 0x08) << "both numbers start at restart";
    EXPECT_EQ(p[1][21], 0x80) << "after the receiver's restart: send 0, expect restart";
    EXPECT_EQ(p[2][21], 0x11) << "frame 0 taken: expect 1";
    // Frame 2 came before 1: kept, and a repeat of 1 requested (bit 2).
    EXPECT_EQ(p[3][21], 0x52);
    EXPECT_FALSE(updated(TELEM_FRSKY_VOLTA));
    // Frame 1 repeated: its bytes, then the kept frame's, complete the value.
    run_packets(5);
    p = packets(bus);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[4][21], 0x33);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLTA], 0x55 * 132 / 100);
    EXPECT_TRUE(updated(TELEM_FRSKY_VOLTA));
}

TEST_F(FrskyX, OutOfTurnFrameThatIsNotNextIsDropped)
{
    start();
    auto check = [](const Bytes &f) { ASSERT_TRUE(FRSKYX_CheckTelemetry(f.data(), 17)); };
    check(frame(0x88, {}));
    check(frame(0x13, {0x7E, 0x1A, 0x10, 0x04, 0xF1, 0x55}));  // 3 while 0 is expected: two ahead
    check(frame(0x10, {}));
    check(frame(0x11, {}));
    check(frame(0x12, {0x00, 0x00, 0x00}));
    EXPECT_FALSE(updated(TELEM_FRSKY_VOLTA)) << "the stream of frame 3 was not kept";
}

TEST_F(FrskyX, SportStreamFramingAndValues)
{
    start();
    auto feed = [](const Bytes &b) {
        for (uint8_t x : b)
            FRSKYX_ParseSportStream(x);
    };
    // A frame: 7E, physical id, 10, value id (low first), value (low first), CRC.
    auto sport = [](uint16_t id, uint32_t v) {
        return Bytes{0x7E,
                     0x1A,
                     0x10,
                     static_cast<uint8_t>(id),
                     static_cast<uint8_t>(id >> 8),
                     static_cast<uint8_t>(v),
                     static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v >> 16),
                     static_cast<uint8_t>(v >> 24),
                     0x00};
    };
    struct Case {
        uint16_t id;
        uint32_t value;
        int telem;
        int32_t want;
    } cases[] = {
        {0xF102, 200, TELEM_FRSKY_VOLT3, 264},
        {0xF103, 200, TELEM_FRSKY_VOLT2, 200 * 132 * 100 / 10000},
        {0xF104, 100, TELEM_FRSKY_VOLTA, 132},
        {0x0111, static_cast<uint32_t>(-35), TELEM_FRSKY_VSI, -35},
        {0x0210, 1234, TELEM_FRSKY_VOLTA, 1234},
        {0x0402, 25, TELEM_FRSKY_TEMP1, 25},
        {0x0410, static_cast<uint32_t>(-5), TELEM_FRSKY_TEMP2, -5},
        {0x0500, 8000, TELEM_FRSKY_RPM, 8000},
        {0x060F, 55, TELEM_FRSKY_FUEL, 55},
        {0x0004, 0x10055, TELEM_FRSKY_FUEL, 0x55},  // below 0x100: a hub value of 16 bits
    };
    for (const Case &c : cases) {
        feed(sport(c.id, c.value));
        EXPECT_EQ(Telemetry.value[c.telem], c.want) << std::hex << c.id;
        EXPECT_TRUE(updated(c.telem)) << std::hex << c.id;
    }
    // Escapes: 7D 5E is 7E.
    feed({0x7E, 0x1A, 0x10, 0x00, 0x05, 0x7D, 0x5E, 0x00, 0x00, 0x00});
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x7E);
    // A 7E inside a frame starts it again; bytes beyond eight are not kept.
    feed({0x7E, 0x1A, 0x10, 0x00, 0x7E, 0x1A, 0x10, 0x00, 0x05, 0x11, 0x00, 0x00, 0x00, 0x99, 0x99});
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x11);
    // Not a data frame (byte 1 is not 0x10).
    feed({0x7E, 0x1A, 0x32, 0x00, 0x05, 0x22, 0x00, 0x00, 0x00});
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0x11);

    // Altitude against the ground level, which the first reading sets.
    Model.ground_level = 0;
    feed(sport(0x0100, 15000));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 0);
    feed(sport(0x0100, 15250));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 250);
    EXPECT_EQ(Model.ground_level, 15000);

    // Cells: first index 0, count 2 -> C1 and C2 and MinCell the lower; count 1 -> only C1.
    memset(&Telemetry, 0, sizeof(Telemetry));
    const uint32_t c1 = 2050, c2 = 1950;  // 4.10 V and 3.90 V in steps of 2 mV
    feed(sport(0x0300, c2 << 20 | c1 << 8 | 0x20));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1], 410);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL2], 390);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 390);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 800);
    feed(sport(0x0300, c2 << 20 | 2000 << 8 | 0x10));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1], 400);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL2], 390) << "count 1: C2 untouched";
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 400);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 790);
    feed(sport(0x0300, 0xFFFFFFFF));  // index 15 is no cell of the table
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 790);
}

TEST_F(FrskyX, SportGps)
{
    start();
    auto sport = [](uint16_t id, uint32_t v) {
        const uint8_t b[] = {0x7E,
                             0x1A,
                             0x10,
                             static_cast<uint8_t>(id),
                             static_cast<uint8_t>(id >> 8),
                             static_cast<uint8_t>(v),
                             static_cast<uint8_t>(v >> 8),
                             static_cast<uint8_t>(v >> 16),
                             static_cast<uint8_t>(v >> 24)};
        for (uint8_t x : b)
            FRSKYX_ParseSportStream(x);
    };
    // 48 deg 07.5000 min north; 11 deg 34.2500 min west (bits 31, 30).
    sport(0x0800, (48 * 60 + 7) * 10000 + 5000);
    sport(0x0800, 0xC0000000u | ((11 * 60 + 34) * 10000 + 2500));
    EXPECT_EQ(Telemetry.gps.latitude, 48 * 3600000 + 7 * 60000 + 30000);
    EXPECT_EQ(Telemetry.gps.longitude, -(11 * 3600000 + 34 * 60000 + 15000));
    sport(0x0820, 52345);  // cm
    EXPECT_EQ(Telemetry.gps.altitude, 523450);
    sport(0x0830, 10800);  // 10.8 knots
    EXPECT_EQ(Telemetry.gps.velocity, 5556);
    sport(0x0850, 24u << 24 | 6u << 16 | 30u << 8 | 0xFF);  // 2024-06-30
    EXPECT_FALSE(updated(TELEM_GPS_TIME)) << "the date alone is kept";
    sport(0x0850, 13u << 24 | 45u << 16 | 10u << 8);  // 13:45:10
    EXPECT_EQ(Telemetry.gps.time, TELEMETRY_PackTime(2024, 6, 30, 13, 45, 10));
    for (int id : {TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_ALT, TELEM_GPS_SPEED, TELEM_GPS_TIME})
        EXPECT_TRUE(updated(id)) << id;
}

TEST_F(FrskyX, RecordedFramesReachTheStoreWithTheirUnits)
{
    // The emulator plays the 19 recorded frames, one per return slot.
    BusRecorder bus;
    start();
    run_packets(20);
    char buf[TELEM_STR_LEN];
    struct Case {
        int id;
        int32_t value;
        const char *text;
    } cases[] = {
        {TELEM_FRSKY_VOLT1, 450, "4.50V"}, {TELEM_FRSKY_RSSI, 90, "90d"},     {TELEM_FRSKY_LQI, 60, "60"},
        {TELEM_FRSKY_LRSSI, -68, "-68d"},  {TELEM_FRSKY_VOLT2, 278, "2.78V"}, {TELEM_FRSKY_VSI, 211, "2.11m"},
        {TELEM_FRSKY_ALT, 0, "0m"},        {TELEM_FRSKY_AMPS, 5, "0.5A"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Telemetry.value[c.id], c.value) << c.text;
        EXPECT_TRUE(updated(c.id)) << c.text;
        EXPECT_STREQ(TELEMETRY_GetValueStr(buf, c.id), c.text);
    }
    EXPECT_EQ(Model.ground_level, 211) << "the first altitude is the ground";
    // The first frame restarts the sequence; from there every frame is in
    // turn: no packet asks for a repeat.
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 20u);
    EXPECT_EQ(p[1][21], 0x80);
    for (size_t i = 2; i < p.size(); i++)
        EXPECT_EQ(p[i][21], ((i - 1) % 4) * 0x11) << i;
}
