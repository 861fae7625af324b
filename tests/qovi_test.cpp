// QOVI: the hop channels from the RSSI scan, the derived and fixed ids, bind
// and data packets with their whitening, the packet sequence with the
// failsafe beacon, hopping, the slot timing, the receive window with a
// stand-in chip, the telemetry decoder and the emulator's simulated telemetry.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/protocols.h"
#include "protocol/qovi_cyrf6936.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The simulated chip returns these six bytes as its manufacturing id. Only the first four take
// part in the whitening, because the index is masked with 3.
constexpr uint8_t MFG[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
// The order matters: tests cast these names straight into proto_opts[0], so ON is 0, X350 is 1 and
// OFF is 2.
enum TelemOpt { ON, X350, OFF };

// A CYRF6936 with a manufacturing id, a noise level per channel, a transmit
// status and a queue of packets to receive.
struct Chip {
    // With every level left at zero all channels tie, and the scan then settles on 4, 8 and 12,
    // the hops several tests below rely on.
    uint8_t rssi[80] = {};
    uint8_t tx_status = 0x02;  // transmission done
    std::deque<Bytes> rx;
    // Doubles as the reported packet length and as the read position at which the front packet is
    // dropped. A driver that reads fewer bytes than this leaves the packet in the queue.
    uint8_t rx_count = 16;
    // Last value written to the channel register. It selects which noise level the next RSSI read
    // returns.
    uint8_t tuned = 0;

    // The returned function captures this, so the Chip must outlive the BusRecorder that calls it.
    // In return, a test may change the fields in mid-run and the next transaction sees the new
    // values.
    ChipModel model()
    {
        return [this](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
            // Byte 0 of a transaction is the register command, so reply data starts at index 1.
            if (index == 0)
                return sent;
            switch (t.bytes[0]) {
                case 0x80: tuned = sent; return 0;
                case 0x25: return index <= 6 ? MFG[index - 1] : 0;
                case 0x13: return rssi[tuned % 80];
                case 0x04: return tx_status;
                case 0x07: return rx.empty() ? 0 : 0x02;
                case 0x09: return rx.empty() ? 0 : rx_count;
                case 0x21: {
                    if (rx.empty())
                        return 0;
                    const Bytes &p = rx.front();
                    // A queued packet shorter than the read is padded with zeros.
                    uint8_t b = index - 1 < p.size() ? p[index - 1] : 0;
                    // The byte is copied into b before this, since p refers to the front element
                    // and would dangle once it is popped.
                    if (index == rx_count)
                        rx.pop_front();
                    return b;
                }
                default: return 0;
            }
        };
    }
};

// Collects the bursts written to the transmit buffer, register 0x20 with the write bit 0x80. The
// command byte is cut off, so index 0 of each result is the packet header.
std::vector<Bytes> packets(const BusRecorder &bus)
{
    std::vector<Bytes> out;
    for (const auto &t : bus.starting_with(0x80 | 0x20))
        out.emplace_back(t.bytes.begin() + 1, t.bytes.end());
    return out;
}

// XORs bytes 1 to 15 with the first four id bytes in rotation and leaves the header alone. As XOR
// undoes itself, the same helper reads sent packets and builds received ones. Byte 9 uses MFG[0],
// so 0x5A becomes 0x4B. The packet needs at least 16 bytes.
Bytes whiten(Bytes p)
{
    for (int i = 0; i < 15; i++)
        p[i + 1] ^= MFG[i & 3];
    return p;
}

// The flags are packed 32 to a word: id 35, for example, is bit 3 of word 1.
bool updated(int id)
{
    return Telemetry.updated[id / 32] & (1u << (id % 32));
}

// Drives the protocol on the virtual clock: a test sets up the model and a BusRecorder, calls
// start(), advances the time and then looks at the recorded bus traffic. The recorder must exist
// before start(), or the scan and the id read get no answers from the simulated chip.
class Qovi : public ::testing::Test {
  protected:
    // Tests that loop over cases also call this directly, so it has to bring back the full
    // starting state and not rely on a fresh fixture.
    void SetUp() override
    {
        TEST_ResetRadio();
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(TELEM_QOVI);
        for (auto &c : Channels)
            c = 0;
        Model.protocol = PROTOCOL_QOVI;
        Model.num_channels = 8;
    }
    // Ends the periodic protocol callback, so that it cannot run on into the next test.
    void TearDown() override { CLOCK_StopTimer(); }

    void start()
    {
        // t0 is read after the init command returns, so all slot times in the tests count from the
        // end of the setup.
        QOVI_Cmds(PROTO_CMD_INIT);
        t0 = CLOCK_getus();
    }
    // Runs to the n-th packet (1-based); slots are 2400 apart from 2400 on.
    void run_packets(int n) { VCLOCK_AdvanceUs(t0 + 2400 * n - CLOCK_getus()); }
    // The target is an offset from t0 and not from the current time, so successive calls don't add
    // up. It must not lie in the past: the subtraction is unsigned and would wrap to a huge step.
    void run_to(uint64_t us) { VCLOCK_AdvanceUs(t0 + us - CLOCK_getus()); }
    uint64_t t0 = 0;
};
}  // namespace

TEST_F(Qovi, AutoBindPacketsAndDerivedId)
{
    Chip chip;
    BusRecorder bus(chip.model());
    Channels[0] = 10000;
    Channels[1] = -5000;
    Channels[3] = -1;  // rounds to 0: no sign bit
    start();
    EXPECT_EQ(PROTOCOL_Binding(), 12000);
    // Id from the quiet channels 4, 8, 12 and the manufacturing id.
    EXPECT_EQ(QOVI_Cmds(PROTO_CMD_CURRENT_ID), 341017);
    run_packets(5);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 5u);
    // Bind (not whitened): counter 4999 of the 5000 packets of the dialog's
    // 12 s, the hops, the manufacturing id, the id XOR-ed.
    EXPECT_EQ(p[0], (Bytes{0x8A, 0x87, 0x13, 4, 8, 12, 0x11, 0x22, 0x33, 0x44, 0x03, 8, 12, 0x08, 0x16, 0x36}));
    // Data, whitened: 1600 and -800 (sign bit 6 of byte 9), suffix 2 packets to the hop.
    EXPECT_EQ(p[1],
              (Bytes{0x8B, 0x51, 0x24, 0x13, 0x47, 0x11, 0x22, 0x33, 0x44, 0x5A, 0x20, 0x3B, 0x48, 0x08, 0x16, 0x36}));
    // 0x4B is 0x40 for the negative second channel plus the low nibble 0x0B. Signs run down from
    // bit 7 for the first channel of the group.
    EXPECT_EQ(whiten(p[1])[9], 0x4B);
    EXPECT_EQ(p[2][0], 0x8A);
    // The counter also falls during the data packet in between: 4999 in packet 0, 4997 in packet
    // 2.
    EXPECT_EQ(p[2][1] | p[2][2] << 8, 4997) << "bind counter";
    EXPECT_EQ(p[3][0], 0x8C) << "then the second channel group";
    EXPECT_EQ(p[4][0], 0x8A);
    // Bind packets in every other slot for the whole time the dialog shows,
    // on every hop channel, then the bind ends.
    EXPECT_GT(PROTOCOL_Binding(), 11900);
    // One slot short of the end: 5000 slots of 2400 us make exactly 12 s.
    run_packets(4999);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    run_packets(5000);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "the bind ends with the packet at 12 s";
    run_packets(5200);
    // The recorder still holds everything since the start, so the indices below count from the
    // first packet.
    p = packets(bus);
    int binds = 0, last_bind = -1;
    // The low nibble of the header is the packet kind; the high nibble depends on the number of
    // channels and is masked off.
    for (size_t i = 0; i < p.size(); i++)
        if ((p[i][0] & 0x0F) == 0x0A) {
            binds++;
            last_bind = static_cast<int>(i);
        }
    // Bind packets take the even indices 0 to 4998, which makes 2500.
    EXPECT_EQ(binds, 2500);
    EXPECT_EQ(last_bind, 4998) << "the last bind packet 12 s after the start";
    // After the bind: the bound SOP code (k = 3) and CRC seed (p = 0x44).
    auto sops = bus.starting_with(0x80 | 0x22);
    ASSERT_EQ(sops.size(), 2u);
    EXPECT_EQ(sops[0].bytes, (Bytes{0xA2, 0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91}));
    EXPECT_EQ(sops[1].bytes, (Bytes{0xA2, 0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50}));
    // The new code must be loaded between the last bind packet and the next slot, so that the
    // first packet after the bind already uses it.
    EXPECT_GT(sops[1].us, t0 + 5000 * 2400);
    EXPECT_LT(sops[1].us, t0 + 5001 * 2400);
    auto seeds = bus.starting_with(0x80 | 0x15);
    ASSERT_FALSE(seeds.empty());
    EXPECT_EQ(seeds.back().bytes[1], 0x44);
    EXPECT_EQ(bus.starting_with(0x80 | 0x16).back().bytes[1], 0x44);
}

// A lower RSSI means a quieter channel. The scan takes 31 first, rejects its neighbour 30, and
// then takes 50 and 70, which tie and come out in ascending order.
TEST_F(Qovi, HopChannelsAreTheQuietestApart)
{
    Chip chip;
    for (auto &r : chip.rssi)
        r = 20;
    chip.rssi[31] = 1;
    chip.rssi[30] = 2;  // quieter than the rest but too close to 31
    chip.rssi[50] = 2;
    chip.rssi[70] = 2;
    chip.rssi[2] = 0;  // below the lowest channel the scan may pick
    BusRecorder bus(chip.model());
    // A fixed id skips the automatic bind, so the very first packet is a whitened data packet.
    Model.fixed_id = 123456;
    start();
    run_packets(1);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 1u);
    // The first packet is on the first hop and names the next two.
    const Bytes d = whiten(p[0]);
    EXPECT_EQ(chip.tuned, 31);
    EXPECT_EQ(d[11], 50);
    EXPECT_EQ(d[12], 70);
}

TEST_F(Qovi, FixedIdDataPacketsAndChannelValues)
{
    // Each value is the channel times 1600 / 10000, sent as a magnitude with the low byte first,
    // and its sign goes into byte 9. So 10000 gives 1600 (0x40, 0x06), and -5001 gives 800 (0x20,
    // 0x03) with bit 7 set. In the last case channels 1 and 4 are negative: 0x80 + 0x10 + 0x0B is
    // 0x9B.
    struct Case {
        int32_t ch[4];
        Bytes values;  // bytes 1..9 before whitening
    } cases[] = {
        {{10000, 0, 0, 0}, {0x40, 0x06, 0, 0, 0, 0, 0, 0, 0x0B}},
        {{-5000, 0, 0, 0}, {0x20, 0x03, 0, 0, 0, 0, 0, 0, 0x8B}},
        {{-5001, 15000, 1, -10000}, {0x20, 0x03, 0x60, 0x09, 0, 0, 0x40, 0x06, 0x9B}},  // truncated toward zero
    };
    for (const Case &c : cases) {
        SetUp();
        Model.fixed_id = 123456;
        for (int i = 0; i < 4; i++)
            Channels[i] = c.ch[i];
        Chip chip;
        BusRecorder bus(chip.model());
        start();
        EXPECT_EQ(PROTOCOL_Binding(), 0) << "a fixed id needs no bind";
        EXPECT_EQ(QOVI_Cmds(PROTO_CMD_CURRENT_ID), 123456);
        run_packets(1);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 1u);
        const Bytes d = whiten(p[0]);
        EXPECT_EQ(d[0], 0x8B);
        EXPECT_EQ(Bytes(d.begin() + 1, d.begin() + 10), c.values) << c.ch[0];
        EXPECT_EQ(d[10], 0x80 | 3) << "fixed id, no bind, 3 packets to the hop";
        // 123456 is 0x01E240, sent low byte first.
        EXPECT_EQ(Bytes(d.begin() + 13, d.end()), (Bytes{0x40, 0xE2, 0x01}));
    }
}

TEST_F(Qovi, SequenceOfGroupsAndFailsafeBeacons)
{
    // Low nibbles B, C and D are the groups of four channels, and 7 and 8 are the failsafe
    // beacons. A beacon takes every tenth slot and only delays the groups: with five channels,
    // packet 8 is B, packet 9 the beacon and packet 10 goes on with C. Twelve channels alternate 7
    // and 8, while the shorter models repeat 7.
    struct Case {
        int num_channels;
        std::vector<uint8_t> headers;  // of the first 22 packets
    } cases[] = {
        {5, {0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x87, 0x8C,
             0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x8B, 0x8C, 0x87, 0x8B, 0x8C}},
        {12, {0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xC7, 0xCB,
              0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xCB, 0xCC, 0xCD, 0xC8, 0xCB, 0xCC}},
        {4, {0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x47, 0x4B,
             0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x4B, 0x47, 0x4B, 0x4B}},
    };
    for (const Case &c : cases) {
        SetUp();
        Model.fixed_id = 123456;
        Model.num_channels = static_cast<uint8_t>(c.num_channels);
        // Failsafe on channels 1 (-50 %) and 10 (30 %), and on 12 beyond a short model.
        Model.limits[0].flags = CH_FAILSAFE_EN;
        Model.limits[0].failsafe = -50;
        Model.limits[9].flags = CH_FAILSAFE_EN;
        Model.limits[9].failsafe = 30;
        Model.limits[5].failsafe = 77;  // value without the flag: not sent
        Chip chip;
        BusRecorder bus(chip.model());
        start();
        run_packets(22);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 22u);
        for (size_t i = 0; i < p.size(); i++)
            EXPECT_EQ(p[i][0], c.headers[i]) << c.num_channels << " packet " << i;
        // A beacon carries one signed percentage per channel in bytes 1 to 8, so -50 is 0xCE. Byte
        // 9 marks which channels have a failsafe, from bit 7 down; here only channel 1.
        const Bytes first = whiten(p[9]);
        EXPECT_EQ(Bytes(first.begin() + 1, first.begin() + 10), (Bytes{0xCE, 0, 0, 0, 0, 0, 0, 0, 0x80}));
        if (c.num_channels == 12) {
            // The second beacon covers the channels from 9 on, so channel 10 sits in byte 2 and
            // has bit 6 as its mark.
            const Bytes second = whiten(p[19]);
            EXPECT_EQ(Bytes(second.begin() + 1, second.begin() + 10), (Bytes{0, 30, 0, 0, 0, 0, 0, 0, 0x40}));
        }
    }
}

TEST_F(Qovi, HopsEveryFourthPacketWhenTheChipReportsDone)
{
    for (int telemetry : {OFF, ON}) {
        SetUp();
        Model.fixed_id = 123456;
        Model.proto_opts[0] = static_cast<int16_t>(telemetry);
        Chip chip;
        // Making channel 4 noisy shifts the hops off the default 4, 8, 12, which shows that they
        // really come from the scan.
        chip.rssi[4] = 31;  // hops 5, 9, 13 (the quietest, spaced by 4)
        BusRecorder bus(chip.model());
        start();
        // Drops the channel writes of the setup, so only the hops remain. That is why current has
        // to begin at 5 by hand.
        bus.clear();
        run_packets(13);
        auto p = packets(bus);
        ASSERT_EQ(p.size(), 13u);
        std::vector<uint8_t> on;  // the channel each packet went out on
        std::vector<uint8_t> tuned;
        uint8_t current = 5;
        for (const auto &t : bus.all()) {
            if (t.bytes[0] == 0x80) {
                current = t.bytes[1];
                tuned.push_back(current);
            }
            if (t.bytes[0] == 0xA0)
                on.push_back(current);
        }
        // The hop comes after the fourth packet on a channel, so packet 12 is the first one back
        // on channel 5.
        EXPECT_EQ(on, (std::vector<uint8_t>{5, 5, 5, 5, 9, 9, 9, 9, 13, 13, 13, 13, 5})) << telemetry;
        EXPECT_EQ(tuned, (std::vector<uint8_t>{9, 13, 5})) << telemetry;
        for (size_t i = 0; i < p.size(); i++) {
            const Bytes d = whiten(p[i]);
            EXPECT_EQ(d[10] & 0x03, 3 - static_cast<int>(i % 4)) << i;
            // The three hops with the first two repeated, so that the next two can be read without
            // wrapping. Packet 8 is on 13 and announces hops[3] and hops[4], which are 5 and 9.
            const uint8_t hops[5] = {5, 9, 13, 5, 9};
            EXPECT_EQ(d[11], hops[i / 4 % 3 + 1]) << i;
            EXPECT_EQ(d[12], hops[i / 4 % 3 + 2]) << i;
        }
    }
    // Without telemetry a chip that never reports the packet done is not hopped.
    SetUp();
    Model.fixed_id = 123456;
    Model.proto_opts[0] = OFF;
    Chip chip;
    chip.tx_status = 0;
    BusRecorder bus(chip.model());
    start();
    bus.clear();
    // Without telemetry the status is polled 1200 us after each packet, so this stops right after
    // the ninth poll.
    run_to(9 * 2400 + 1200);
    EXPECT_TRUE(bus.starting_with(0x80).empty());
    EXPECT_EQ(bus.starting_with(0x04).size(), 21u * 9) << "each poll bounded to 21 reads";
}

TEST_F(Qovi, SlotTiming)
{
    struct Case {
        int telemetry;
        std::vector<uint32_t> calls;  // from the start
    } cases[] = {
        {OFF, {2400, 3600, 4800, 6000, 7200, 8400, 9600, 10800, 12000}},
        // Three packets with a receive window (900, 1300, 200), the fourth with the hop (900, 1500).
        {ON, {2400, 3300, 4600, 4800, 5700, 7000, 7200, 8100, 9400, 9600, 10500, 12000}},
    };
    for (const Case &c : cases) {
        SetUp();
        Model.fixed_id = 123456;
        Model.proto_opts[0] = static_cast<int16_t>(c.telemetry);
        // Keeps the emulator's simulated telemetry out of the test.
        RADIO_SetTelemetryStandIn(false);
        Chip chip;
        BusRecorder bus(chip.model());
        start();
        run_to(12000);
        std::vector<uint32_t> calls;
        // Transactions made in one callback share a time stamp, so runs of equal times are folded
        // into one entry. A callback shows up here only if it touches the bus.
        for (const auto &t : bus.all())
            if (t.us >= t0 + 2400 && (calls.empty() || calls.back() != t.us - t0))
                calls.push_back(t.us - t0);
        EXPECT_EQ(calls, c.calls) << c.telemetry;
    }
    // While binding there is no receive window.
    SetUp();
    Chip chip;
    BusRecorder bus(chip.model());
    start();
    run_to(3 * 2400);
    EXPECT_TRUE(bus.starting_with(0x07).empty());
}

TEST_F(Qovi, ReceiveWindowDecodesOurPacketsOnly)
{
    RADIO_SetTelemetryStandIn(false);
    Model.fixed_id = 123456;
    Chip chip;
    // Volt1 50 and RPM1 6000 from our receiver; then the same from another.
    Bytes ours = {0x30, 50, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0x40, 0xE2, 0x01};
    Bytes foreign = ours;
    // A different voltage makes it visible if the foreign packet were decoded after all.
    foreign[1] = 99;
    foreign[15] = 0x02;
    chip.rx = {whiten(ours), whiten(foreign)};
    BusRecorder bus(chip.model());
    start();
    // The packet goes out at 2400, the window opens 900 later and is read after another 1300.
    run_to(2400 + 900 + 1300);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_VOLT1], 50);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_RPM1], 6000);
    EXPECT_TRUE(updated(TELEM_QOVI_VOLT1));
    EXPECT_FALSE(updated(TELEM_QOVI_VOLT2)) << "a zero byte is no reading";
    run_to(2 * 2400 + 900 + 1300);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_VOLT1], 50) << "a foreign id is ignored";
    // The window acknowledged each packet, read the count and 16 bytes.
    EXPECT_EQ(bus.starting_with(0x87).size(), 2u);
    ASSERT_EQ(bus.starting_with(0x21).size(), 2u);
    // One command byte and 16 data bytes.
    EXPECT_EQ(bus.starting_with(0x21)[0].bytes.size(), 17u);

    // A count above the buffer is cut to 16 bytes.
    chip.rx_count = 200;
    chip.rx = {Bytes(200, 0x11)};
    run_to(3 * 2400 + 900 + 1300);
    ASSERT_EQ(bus.starting_with(0x21).size(), 3u);
    EXPECT_EQ(bus.starting_with(0x21)[2].bytes.size(), 17u);
}

TEST_F(Qovi, TransmitErrorResetsTheChipWithinTheSlot)
{
    Model.fixed_id = 123456;
    Chip chip;
    chip.tx_status = 0x20;  // error without "done"
    BusRecorder bus(chip.model());
    start();
    // Writes to register 0x1D serve as a marker for a chip setup. They are counted relative to the
    // start, as the init itself makes some.
    auto inits = [&bus] { return bus.starting_with(0x80 | 0x1D).size(); };
    const size_t at_start = inits();
    run_to(2400 + 900);
    EXPECT_EQ(inits(), at_start + 1) << "set up again";
    EXPECT_EQ(bus.starting_with(0x04).size(), 20u) << "the poll is bounded";
    const BusTransaction tune = bus.starting_with(0x80).back();
    // The retune has the time stamp of the status poll, so the recovery happens in that same
    // callback and doesn't wait for the next slot.
    EXPECT_EQ(tune.us, t0 + 2400 + 900);
    EXPECT_EQ(tune.bytes[1], 4) << "back on the current hop";
    EXPECT_EQ(bus.starting_with(0x07).size(), 0u) << "no receive window after an error";
}

TEST_F(Qovi, BindCommandWithFixedIdFlagsTheNextPackets)
{
    Model.fixed_id = 123456;
    Chip chip;
    BusRecorder bus(chip.model());
    start();
    run_packets(2);
    // The new id is set while the protocol runs; the bind command is what makes the driver take it
    // up.
    Model.fixed_id = 654321;
    QOVI_Cmds(PROTO_CMD_BIND);
    EXPECT_EQ(PROTOCOL_Binding(), 12000);
    EXPECT_EQ(QOVI_Cmds(PROTO_CMD_CURRENT_ID), 654321);
    run_packets(8);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 8u);
    for (size_t i = 2; i < p.size(); i++) {
        const Bytes d = whiten(p[i]);
        EXPECT_EQ(Bytes(d.begin() + 13, d.end()), (Bytes{0xF1, 0xFB, 0x09})) << i;
        // Two packets were sent before the command, so the flagged ones are indices 2 to 5.
        EXPECT_EQ((d[10] & 0x40) != 0, i < 6) << "bind flag on the next four packets, " << i;
    }
    // With a fixed id the bind is over once the flagged packets are out, long before the 12 s have
    // passed.
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // Without a fixed id, bind restarts the automatic bind.
    Model.fixed_id = 0;
    QOVI_Cmds(PROTO_CMD_BIND);
    EXPECT_EQ(PROTOCOL_Binding(), 12000);
    EXPECT_LT(QOVI_Cmds(PROTO_CMD_CURRENT_ID), 1000000);
}

TEST_F(Qovi, DerivedIdsStayBelowAMillion)
{
    std::set<intptr_t> ids;
    for (uint32_t txid = 1; txid <= 40; txid++) {
        SetUp();
        Transmitter.txid = txid * 0x01F3A5C7u;  // the serial number stands in for the chip's id
        start();
        const intptr_t id = QOVI_Cmds(PROTO_CMD_CURRENT_ID);
        EXPECT_LT(id, 1000000);
        EXPECT_GE(id, 0);
        ids.insert(id);
        QOVI_Cmds(PROTO_CMD_DEINIT);
    }
    // Reducing the ids to six digits may let some collide, so the test asks for more than 30
    // different ones out of 40.
    EXPECT_GT(ids.size(), 30u) << "transmitters differ";
}

TEST_F(Qovi, OptionChangeRestartsWithTheOtherSlot)
{
    Model.fixed_id = 123456;
    Chip chip;
    BusRecorder bus(chip.model());
    PROTOCOL_Init(1);
    VCLOCK_AdvanceUs(2400 + 900 + 1300);
    ASSERT_EQ(bus.starting_with(0x07).size(), 1u) << "telemetry on: a receive window";
    Model.proto_opts[0] = OFF;
    PROTOCOL_SetOptions();
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
    bus.clear();
    // Exactly three packets in three slots shows that the option change started the slot timing
    // afresh.
    VCLOCK_AdvanceUs(3 * 2400);
    EXPECT_TRUE(bus.starting_with(0x07).empty());
    EXPECT_EQ(packets(bus).size(), 3u);
    PROTOCOL_DeInit();
}

// ---- The decoder ------------------------------------------------------------------

namespace {
// Runs one real start so that the driver holds the manufacturing id and the fixed id, then stops
// the timer. The tests feed packets straight to the decoder, with no bus or clock involved.
class QoviTelemetry : public Qovi {
  protected:
    void SetUp() override
    {
        Qovi::SetUp();
        Model.fixed_id = 123456;
        Chip chip;
        BusRecorder bus(chip.model());  // the manufacturing id, for the whitening
        start();
        CLOCK_StopTimer();
    }
    // A packet of our receiver: kind, then bytes from 1 on; the id at 13..15.
    static void parse(uint8_t kind, const char *text, int at = 1)
    {
        Bytes p(16, 0);
        p[0] = kind;
        for (int i = 0; text[i] && at + i < 13; i++)
            p[at + i] = static_cast<uint8_t>(text[i]);
        p[13] = 0x40, p[14] = 0xE2, p[15] = 0x01;
        QOVI_ParseTelemetry(whiten(p).data());
    }
};
}  // namespace

TEST_F(QoviTelemetry, VoltagesRpmAndTemperatures)
{
    // The odd bytes 1 to 9 hold the three voltages and two speeds. The even ones are filled with 1
    // to 5 to show that they are ignored.
    Bytes p = {0x30, 50, 1, 0, 2, 77, 3, 50, 4, 0, 5, 0, 0, 0x40, 0xE2, 0x01};
    QOVI_ParseTelemetry(whiten(p).data());
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_VOLT1], 50);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_VOLT3], 77);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_RPM1], 6000);
    EXPECT_TRUE(updated(TELEM_QOVI_VOLT1) && updated(TELEM_QOVI_VOLT3) && updated(TELEM_QOVI_RPM1));
    EXPECT_FALSE(updated(TELEM_QOVI_VOLT2) || updated(TELEM_QOVI_RPM2));

    p = {0x31, 45, 0xFF, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0xE2, 0x01};
    QOVI_ParseTelemetry(whiten(p).data());
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_TEMP1], 45);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_TEMP2], 0xFF);
    // Temp4 is zero and still counts as a reading, unlike a zero voltage or speed, because only
    // 0xFF marks a missing sensor.
    EXPECT_TRUE(updated(TELEM_QOVI_TEMP1) && updated(TELEM_QOVI_TEMP3) && updated(TELEM_QOVI_TEMP4));
    EXPECT_FALSE(updated(TELEM_QOVI_TEMP2)) << "0xFF: no sensor";
    char buf[TELEM_STR_LEN];
    // The raw temperature has an offset of 20, so 45 shows as 25C; voltages are in tenths.
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_QOVI_TEMP1), "25C");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_QOVI_VOLT1), "5.0V");
    EXPECT_STREQ(TELEMETRY_GetValueStr(buf, TELEM_QOVI_RPM1), "6000");
}

TEST_F(QoviTelemetry, GpsTextFields)
{
    // The text is degrees, two digits of minutes and four decimals. In milliseconds of arc a
    // degree is 3600000, a minute 60000 and a ten-thousandth of a minute 6. West and south are
    // negative.
    parse(0x32, "01122.3344W");
    EXPECT_EQ(Telemetry.gps.longitude, -(11 * 3600000 + 22 * 60000 + 3344 * 6));
    parse(0x33, "4807.0500S");
    EXPECT_EQ(Telemetry.gps.latitude, -(48 * 3600000 + 7 * 60000 + 500 * 6));
    parse(0x33, "4807.0500N");
    EXPECT_EQ(Telemetry.gps.latitude, 48 * 3600000 + 7 * 60000 + 500 * 6);
    parse(0x34, "42.5");
    EXPECT_EQ(Telemetry.gps.altitude, 42500);
    // The speed starts at byte 7, so only the six characters 12.345 fit before the id and the
    // final 6 is lost. That gives 12345 in thousandths.
    parse(0x35, "12.3456", 7);
    EXPECT_EQ(Telemetry.gps.velocity, 12345);
    // The digits are hour, minute, second, day, month and two-digit year.
    parse(0x36, "134510300624");
    EXPECT_EQ(Telemetry.gps.time, TELEMETRY_PackTime(2024, 6, 30, 13, 45, 10));
    for (int id : {TELEM_GPS_LONG, TELEM_GPS_LAT, TELEM_GPS_ALT, TELEM_GPS_SPEED, TELEM_GPS_TIME})
        EXPECT_TRUE(updated(id)) << id;

    Model.proto_opts[0] = X350;  // minutes and decimals on the X350's scale
    parse(0x32, "01122.3344E");
    // Here the digits after the degrees count as a decimal fraction of a degree: 22 is 0.22
    // degrees, or 22 * 36000.
    EXPECT_EQ(Telemetry.gps.longitude, 11 * 3600000 + 22 * 36000 + 3344 * 36 / 10);

    // The flags from the readings above are still set and would hide a wrong update.
    memset(&Telemetry, 0, sizeof(Telemetry));
    parse(0x34, "");  // an empty field is no reading
    parse(0x35, "");
    parse(0x36, "");
    EXPECT_FALSE(updated(TELEM_GPS_ALT) || updated(TELEM_GPS_SPEED) || updated(TELEM_GPS_TIME));
    memset(&Telemetry, 0, sizeof(Telemetry));
    parse(0x37, "123");  // kinds 0x37.. carry nothing for us
    parse(0x2B, "123");  // not a telemetry kind
    struct Telemetry zero {};
    EXPECT_EQ(memcmp(&Telemetry, &zero, sizeof(zero)), 0);
}

TEST_F(QoviTelemetry, DecimalTexts)
{
    // At most seven characters are read, the point included, and a number with a point is scaled
    // to thousandths. So 1234.5678 is read as 1234.56 and gives 1234560, and 1.23456 keeps three
    // decimals. Without a point there is no scaling: 123 stays 123.
    struct Case {
        const char *text;
        int32_t value;
    } cases[] = {
        {"42.5", 42500},       {"123", 123},      {"0.001", 1}, {"1234.5678", 1234560}, {"9999999", 9999999},
        {"12345678", 1234567}, {"1.23456", 1234}, {"", 0},      {"7.", 7000},
    };
    for (const Case &c : cases) {
        const uint8_t *t = reinterpret_cast<const uint8_t *>(c.text);
        // The end pointer lies one past the terminating zero, so here the text ends by its
        // terminator and not by the bound.
        EXPECT_EQ(QOVI_DecimalText(t, t + strlen(c.text) + 1), c.value) << c.text;
    }
    const uint8_t unterminated[3] = {'5', '5', '5'};
    EXPECT_EQ(QOVI_DecimalText(unterminated, unterminated + 2), 55) << "never reads past the end";
}

TEST_F(Qovi, WhiteningIsItsOwnInverse)
{
    uint8_t p[16], q[16];
    for (int i = 0; i < 16; i++)
        p[i] = q[i] = static_cast<uint8_t>(i * 37);
    // Checks the driver's own function against the formula, since the other tests use the local
    // whiten() helper.
    QOVI_Whiten(p, MFG);
    EXPECT_EQ(p[0], q[0]) << "the header stays";
    for (int i = 1; i < 16; i++)
        EXPECT_EQ(p[i], q[i] ^ MFG[(i - 1) & 3]) << i;
    QOVI_Whiten(p, MFG);
    EXPECT_EQ(memcmp(p, q, 16), 0);
}

TEST_F(Qovi, EmulatorSimulatesTelemetryAfterEachWindow)
{
    Model.fixed_id = 123456;
    Chip chip;
    BusRecorder bus(chip.model());
    start();
    // Simulated telemetry is left on here, so the end of the first window already marks values as
    // updated although the receive queue is empty.
    run_to(2400 + 900 + 1300);
    for (uint32_t w : Telemetry.updated)
        EXPECT_EQ(w, 255u);
    // Over a few windows random packets of every kind pass the id check.
    run_to(40 * 2400);
    // The bytes are random and one packet fills only the fields of its kind, so the test accepts
    // any nonzero value among the voltages, speeds, time or altitude.
    bool any = false;
    for (int id = TELEM_QOVI_VOLT1; id <= TELEM_QOVI_RPM2; id++)
        any = any || Telemetry.value[id] != 0;
    EXPECT_TRUE(any || Telemetry.gps.time || Telemetry.gps.altitude);
}
