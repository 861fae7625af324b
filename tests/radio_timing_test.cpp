// The radio at its real rate: on the trace, each protocol's first packet and
// the packets after it come at the delays the protocol states, in
// microseconds; a bind lasts on the air what the binding dialog counts; a
// headless run gives the same trace every time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/common.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "protocol/interface.h"
#include "protocol/protocols.h"
#include "support/radio_bus.h"
#include "support/radio_trace.h"
#include "support/test_support.h"

namespace {
// A packet on the trace: the chip's transmit FIFO load.
struct Load {
    const char *module;
    std::vector<uint8_t> head;  // the transaction's first bytes
};
const Load CYRF_TX = {"CYRF6936", {0xA0}};      // TX_BUFFER with the write bit
const Load A7105_TX = {"A7105", {0xE0, 0x05}};  // FIFO pointer reset, then the FIFO
const Load CC2500_TX = {"CC2500", {0x7F}};      // TX FIFO burst
const Load NRF_TX = {"NRF24l01", {0xA0}};       // W_TX_PAYLOAD

struct Rhythm {
    const char *label;
    Protocols protocol;
    uint8_t channels;
    uint32_t fixed_id;
    Load load;
    uint32_t first;               // start of the protocol timer -> first packet
    std::vector<uint32_t> cycle;  // the intervals after it, repeating
};

// The delays as the protocols state them, in microseconds.  DSMX with 7
// channels: two packets 1550 + 2460 apart in each 22-ms frame, the first
// after the 10000 first delay and the 10000 of the channel set-up.  Flysky
// with a fixed id (no bind): every 1510 after the first delay of 2400.  The
// FrSky protocols count 100-us units: FrSky X a packet every 90 (9 ms) after
// the first delay of 100; the two-way FrSky the same, with a receive slot in
// every fourth.  V202: the chip's 50000 of start-up, the channel set 150
// before the first packet, then every 4000.  HiSky: from 1000 on, one packet
// in each 1-ms cycle of ten 100-us steps, in its second step.
const Rhythm RHYTHMS[] = {
    {"DSMX", PROTOCOL_DSMX, 7, 0, CYRF_TX, 20000, {4010, 17990}},
    {"Flysky", PROTOCOL_FLYSKY, 8, 0x1234, A7105_TX, 2400, {1510}},
    {"FrskyX", PROTOCOL_FRSKYX, 8, 0, CC2500_TX, 10000, {9000}},
    {"Frsky", PROTOCOL_FRSKY2WAY, 8, 0, CC2500_TX, 10000, {9000, 18000, 9000}},
    {"V202", PROTOCOL_V202, 6, 0, NRF_TX, 50000 + 150, {4000}},
    {"HiSky", PROTOCOL_HISKY, 6, 0, NRF_TX, 1000 + 100, {1000}},
};

bool starts_with(const TraceLine &t, const Load &load)
{
    if (t.module != load.module || t.bytes.size() < load.head.size())
        return false;
    return std::equal(load.head.begin(), load.head.end(), t.bytes.begin());
}

class RadioTiming : public ::testing::TestWithParam<Rhythm> {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        RADIO_SetTelemetryStandIn(false);
        path = TEST_TempDir() + "/radio.txt";
    }
    void TearDown() override
    {
        CLOCK_StopTimer();
        RADIO_CloseLog();
        RADIO_SetTelemetryStandIn(true);
    }
    std::string path;
};
}  // namespace

TEST_P(RadioTiming, FirstPacketAndIntervalsAreTheProtocolsDelaysInMicroseconds)
{
    const Rhythm &r = GetParam();
    Model.protocol = r.protocol;
    Model.num_channels = r.channels;
    Model.fixed_id = r.fixed_id;
    ASSERT_TRUE(RADIO_OpenLog(path.c_str()));
    PROTOCOL_Entry(r.protocol).cmds(PROTO_CMD_INIT);
    const uint64_t start = CLOCK_getus();  // the set-up's waits are over; the timer runs from here
    ASSERT_TRUE(CLOCK_TimerCallback());
    const uint64_t run = r.first + 40 * 22000;
    VCLOCK_AdvanceUs(run);
    ASSERT_TRUE(RADIO_CloseLog());

    std::vector<uint64_t> packets;
    for (const TraceLine &t : read_trace(path)) {
        ASSERT_NE(t.us, UINT64_MAX) << "a stamp that is not <ms>.<us>";
        if (starts_with(t, r.load))
            packets.push_back(t.us);
    }
    ASSERT_GT(packets.size(), 30u);
    EXPECT_EQ(packets[0] - start, r.first) << "start to first packet";
    for (size_t i = 1; i < packets.size(); i++)
        ASSERT_EQ(packets[i] - packets[i - 1], r.cycle[(i - 1) % r.cycle.size()])
            << "packet " << i << " at " << packets[i];
    EXPECT_LE(packets.back(), start + run);
}

INSTANTIATE_TEST_SUITE_P(Protocols, RadioTiming, ::testing::ValuesIn(RHYTHMS),
                         [](const ::testing::TestParamInfo<Rhythm> &row) { return std::string(row.param.label); });

namespace {
// The packets a bind sends with the bind flag up, then the first one after
// it: the bind on the air lasts from the first packet to that one.
struct BindCase {
    const char *label;
    Protocols protocol;
    Load load;
};
const BindCase BINDS[] = {
    {"WK2801", PROTOCOL_WK2801, CYRF_TX},    {"J6Pro", PROTOCOL_J6PRO, CYRF_TX},
    {"Joysway", PROTOCOL_JOYSWAY, A7105_TX}, {"Bugs3", PROTOCOL_BUGS3, A7105_TX},
    {"E010", PROTOCOL_E010, CC2500_TX},      {"Skyartec", PROTOCOL_SKYARTEC, CC2500_TX},
    {"V202", PROTOCOL_V202, NRF_TX},         {"HiSky", PROTOCOL_HISKY, NRF_TX},
    {"YD717", PROTOCOL_YD717, NRF_TX},
};

struct SentPacket {
    uint64_t us;
    bool binding;  // the bind flag as the packet went out
};
std::vector<SentPacket> sent;
const Load *watched;

uint8_t note_packets(const BusTransaction &t, unsigned index, uint8_t sent_byte, bool three_wire)
{
    const Load &l = *watched;
    if (!three_wire && index + 1 == l.head.size() && MODULE_NAME[t.module] == std::string(l.module) &&
        std::equal(l.head.begin(), l.head.end(), t.bytes.begin()))
        sent.push_back({CLOCK_getus(), PROTOCOL_Binding() != 0});
    return three_wire ? 0 : sent_byte;
}

class BindTiming : public ::testing::TestWithParam<BindCase> {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        RADIO_SetTelemetryStandIn(false);
        sent.clear();
    }
    void TearDown() override
    {
        CLOCK_StopTimer();
        RADIO_SetTelemetryStandIn(true);
    }
};
}  // namespace

// What the binding dialog counts (PROTOCOL_Binding, the milliseconds left)
// is what the bind takes on the air, and it counts down with the packets.
TEST_P(BindTiming, TheBindLastsOnTheAirWhatTheDialogCounts)
{
    const BindCase &c = GetParam();
    Model.protocol = c.protocol;
    Model.num_channels = static_cast<uint8_t>(PROTOCOL_Entry(c.protocol).default_channels);
    watched = &c.load;
    BusRecorder bus(note_packets);
    PROTOCOL_Entry(c.protocol).cmds(PROTO_CMD_BIND);
    const int32_t length = PROTOCOL_Binding();
    ASSERT_GT(length, 100) << "a bind with a time limit";
    const uint64_t start = CLOCK_getus();
    VCLOCK_AdvanceUs(static_cast<uint64_t>(length) * 500);  // half-way
    const uint64_t half = CLOCK_getus() - start;
    EXPECT_EQ(PROTOCOL_Binding(), length - static_cast<int32_t>(half / 1000)) << "the count follows the clock";
    EXPECT_EQ(PROTOCOL_Binding() / 1000, (length - length / 2) / 1000) << "the dialog's seconds";
    while (PROTOCOL_Binding() && CLOCK_getus() - start < 3 * static_cast<uint64_t>(length) * 1000)
        VCLOCK_AdvanceUs(1000);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "the bind ends by itself";
    VCLOCK_AdvanceUs(100000);

    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(sent.front().binding);
    size_t first_data = 0;
    while (first_data < sent.size() && sent[first_data].binding)
        first_data++;
    ASSERT_LT(first_data, sent.size()) << "data packets after the bind";
    EXPECT_EQ(sent[first_data].us - sent.front().us, static_cast<uint64_t>(length) * 1000)
        << first_data << " bind packets";
}

INSTANTIATE_TEST_SUITE_P(Protocols, BindTiming, ::testing::ValuesIn(BINDS),
                         [](const ::testing::TestParamInfo<BindCase> &row) { return std::string(row.param.label); });
