// Flysky: the id and its hop list, the chip set-up with its retries, bind
// and data packets with every variant's extension bits.  AFHDS-2A: the
// transmitter id and generated hop list, stick, settings and failsafe
// packets and their order, the bind handshake with a stand-in receiver, and
// the sensor telemetry decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/flysky_a7105.h"
#include "protocol/flysky_afhds2a_a7105.h"
#include "protocol/protocols.h"
#include "support/a7105_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;
// These are indices into Model.proto_opts. Both protocols use the same array from slot 0, so
// WLTOYS and OUTPUTS name the same entry, and a test may use only the names of the protocol it
// starts.
enum FlyOpt { WLTOYS, FLY_FREQ };
enum Ext { EXT_OFF, V9X9, V6X6, V912, CX20 };
// RXID and RXID2 together hold the four-byte receiver id, the high byte of each first: 0x1122 and
// 0xA3B4 go out as 11 22 A3 B4.
enum AfOpt { OUTPUTS, SERVO_HZ, LQI_OUT, AF_FREQ, RXID, RXID2 };

// Reads a 16-bit value sent low byte first, so D9 05 gives 0x05D9 = 1497. Nothing checks the
// range: at + 1 must lie inside the packet.
uint16_t word(const Bytes &p, int at)
{
    return static_cast<uint16_t>(p[at] | p[at + 1] << 8);
}

// One fixture serves both protocols; the aliases below only give the tests separate suite names. A
// test sets Model and Channels, creates its BusRecorder, then calls start and run_to, so that the
// recorder also sees the set-up writes.
class A7105Protocol : public ::testing::Test {
  protected:
    // Tests also call this in mid-run to begin another case from a clean state, so it must undo
    // what an earlier start left, a running bind included.
    void SetUp() override
    {
        TEST_ResetRadio();
        PROTOCOL_DeInit();  // no bind left over from an earlier test
        memset(&Telemetry, 0, sizeof(Telemetry));
        for (auto &c : Channels)
            c = 0;
    }
    // The protocol runs from the timer, so it is stopped here lest its callback fire during the
    // next test.
    void TearDown() override { CLOCK_StopTimer(); }
    // t0 is taken after the command returns, so packet times count from the end of the chip
    // set-up, however long that took.
    void start(ProtoCmdHandler cmds, bool bind)
    {
        cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
        t0 = CLOCK_getus();
    }
    // Turns a time since t0 into the advance still needed: after run_to(50000), run_to(53850)
    // moves the clock by 3850. The sum is unsigned, so a target already passed would wrap to a
    // huge advance.
    void run_to(uint64_t us) { VCLOCK_AdvanceUs(t0 + us - CLOCK_getus()); }
    uint64_t t0 = 0;
};
using Flysky = A7105Protocol;
using Afhds2a = A7105Protocol;
}  // namespace

// ---- Flysky ---------------------------------------------------------------------------

TEST_F(Flysky, IdAndHopLists)
{
    // Each row digit d gives the pair 10d and 10d + 80, less the upper id digit: with id 0x35,
    // digit 4 gives 40 - 3 = 37 and 120 - 3 = 117, the last two entries of the reversed list. On
    // the CX20 the replacement for 160 depends on the upper digit: 0x35 has 55 - 3 = 52, while
    // 0x52 has 40, which is 45 - 5.
    struct Case {
        uint32_t fixed_id;
        bool cx20;
        uint32_t id;
        Bytes hops;  // worked out by hand from the digit rows
    } cases[] = {
        // 0xA5: second digit above 9, so 0x35; row 2 (4 1 8 2 3 6 5 7), minus 3, odd: reversed.
        {0xA5, false, 0x35, {147, 67, 127, 47, 137, 57, 107, 27, 97, 17, 157, 77, 87, 7, 117, 37}},
        // The CX20 moves 10 to 65 and 160 to 55 (id bits 4..7 below 4).
        {0xA5, true, 0x35, {147, 67, 127, 47, 137, 57, 107, 27, 97, 17, 52, 77, 87, 62, 117, 37}},
        // 0x52: row 1 (1 8 2 7 3 6 4 5), minus 5, even: in order.
        {0x52, false, 0x52, {5, 85, 75, 155, 15, 95, 65, 145, 25, 105, 55, 135, 35, 115, 45, 125}},
        {0x52, true, 0x52, {60, 85, 75, 40, 15, 95, 65, 145, 25, 105, 55, 135, 35, 115, 45, 125}},
    };
    for (const Case &c : cases) {
        Model.fixed_id = c.fixed_id;
        EXPECT_EQ(FLYSKY_Id(), c.id);
        uint8_t hops[FLYSKY_HOPS];
        FLYSKY_Channels(FLYSKY_Id(), c.cx20, hops);
        EXPECT_EQ(Bytes(hops, hops + 16), c.hops) << std::hex << c.fixed_id << " cx20 " << c.cx20;
    }
    // Without a fixed id the id comes from the records and follows them.
    Model.fixed_id = 0;
    uint32_t a = FLYSKY_Id();
    // Only the model name changes between the two calls, so the second id shows that the id is
    // worked out anew on each call and not kept from the first.
    strcpy(Model.name, "Other");
    uint32_t b = FLYSKY_Id();
    EXPECT_NE(a, b);
    EXPECT_LT(a, 999999u);
}

// The fake chip reports a failed filter calibration on the first two reads, and each failure must
// restart the whole set-up. The three id writes count the set-ups, and the read counter confirms
// one filter check in each.
TEST_F(Flysky, SetUpWritesTheRegisterTableAndRetriesUntilCalibrated)
{
    int if_reads = 0;
    A7105Chip chip;
    // Registers other than 0x22 read as 0, which lets the remaining calibration steps pass, so
    // only the filter decides how often the set-up runs.
    chip.reg = [&if_reads](uint8_t addr) -> uint8_t {
        if (addr == 0x22)
            return ++if_reads <= 2 ? 0x10 : 0x00;  // the filter calibration fails twice
        return 0;
    };
    BusRecorder bus(chip.model());
    Model.fixed_id = 0x35;
    start(FLYSKY_Cmds, false);
    auto ids = bus.starting_with(0x06);
    ASSERT_EQ(ids.size(), 3u) << "three set-ups";
    EXPECT_EQ(ids[0].bytes, (Bytes{0x06, 0x54, 0x75, 0xC5, 0x2A}));
    EXPECT_EQ(if_reads, 3);

    // The last set-up: every table entry but 0xFF, in register order, then
    // the calibrations.
    const uint8_t table[51] = {0xFF, 0x42, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21,
                               0x05, 0x00, 0x50, 0x9E, 0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80,
                               0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F, 0x13, 0xC3, 0x00, 0xFF, 0x00, 0x00, 0x3B,
                               0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00, 0x01, 0x0F, 0xFF};
    // The table index is the register number and 0xFF marks a register that is not written. That
    // leaves out 0, 5, 6, 35 and 50, so 46 table writes are expected, followed by the 8
    // calibration writes.
    std::vector<std::pair<uint8_t, uint8_t>> want;
    for (uint8_t r = 0; r < 51; r++)
        if (table[r] != 0xFF)
            want.push_back({r, table[r]});
    // Registers 0x02 and 0x0F are written more than once here, so the sequence is compared in
    // order and not as a final register state.
    want.insert(want.end(), {{0x02, 0x01},
                             {0x24, 0x13},
                             {0x26, 0x3B},
                             {0x0F, 0x00},
                             {0x02, 0x02},
                             {0x0F, 0xA0},
                             {0x02, 0x02},
                             {0x25, 0x08}});
    auto writes = a7105_writes(bus);
    // Register 1 = 0x42 is the first table entry that gets written, so its last occurrence marks
    // where the third set-up begins.
    auto last =
        std::find_if(writes.rbegin(), writes.rend(), [](auto &w) { return w.first == 0x01 && w.second == 0x42; });
    ASSERT_NE(last, writes.rend());
    // base() of a reverse iterator points one past the element it stands for, hence the - 1. The
    // copy takes exactly as many writes as expected and ignores later ones; at least that many
    // must follow the marker.
    std::vector<std::pair<uint8_t, uint8_t>> got(last.base() - 1, last.base() - 1 + static_cast<long>(want.size()));
    EXPECT_EQ(got, want);

    // The CX20 variant replaces three entries.
    SetUp();
    Model.proto_opts[WLTOYS] = CX20;
    BusRecorder bus2;
    start(FLYSKY_Cmds, false);
    auto w2 = a7105_writes(bus2);
    // Finds the first write to a register. The result is an int so that -1, for no write at all,
    // can't be mistaken for a byte value.
    auto reg = [&w2](uint8_t r) {
        for (auto &w : w2)
            if (w.first == r)
                return static_cast<int>(w.second);
        return -1;
    };
    // The plain table has 0x00, 0x0F and 0x13 in registers 14, 31 and 32, so these values can only
    // come from the variant.
    EXPECT_EQ(reg(14), 0x01);
    EXPECT_EQ(reg(31), 0x1F);
    EXPECT_EQ(reg(32), 0x1E);
}

TEST_F(Flysky, BindThenDataOnTheHops)
{
    Model.fixed_id = 0xA5;  // id 0x35
    Model.num_channels = 4;
    Model.tx_power = 3;
    // The expected values fit 1497 + channel * 497 / 10000, cut to a whole number: 5000 gives 1497
    // + 248 = 1745, and -40000 gives 1497 - 1988 = -491, which is sent as 0.
    Channels[0] = 10000;   // 1994
    Channels[1] = -10000;  // 1000
    Channels[2] = -40000;  // never below 0
    Channels[3] = 5000;    // 1745
    Channels[4] = 2000;    // 1596: channel 5 is sent with 4 channels
    Channels[5] = 10000;   // channels 6..8 are 0
    BusRecorder bus;
    start(FLYSKY_Cmds, true);
    // The bind time is reported in milliseconds: 2500 packets of 1510 us make 3775.
    EXPECT_EQ(PROTOCOL_Binding(), 1510 * 2500 / 1000);
    // The first packet leaves 2400 us after the start and the next ones 1510 us apart, so this
    // stops right on the sixth.
    run_to(2400 + 1510 * 5);
    auto p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 6u);
    const Bytes hops = {147, 67, 127, 47, 137, 57, 107, 27, 97, 17, 157, 77, 87, 7, 117, 37};
    // A packet is 21 bytes: the kind, the four id bytes low byte first, then eight channels of two
    // bytes. The bind packet differs from the data packet in its first byte alone.
    Bytes data = {0x55, 0x35, 0, 0, 0};
    for (int v : {1994, 1000, 0, 1745, 1596, 0, 0, 0}) {
        data.push_back(static_cast<uint8_t>(v));
        data.push_back(static_cast<uint8_t>(v >> 8));
    }
    Bytes bind = data;
    bind[0] = 0xAA;
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(p[i].us, t0 + 2400 + 1510 * i);
        EXPECT_EQ(p[i].bytes, i < 3 ? bind : data) << i;
        EXPECT_EQ(p[i].channel, i < 3 ? 1 : hops[i]) << "the hop index runs through the bind too";
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(FLYSKY_Cmds(PROTO_CMD_CURRENT_ID), 0x35);

    // A power or tune change is applied after the next data packet.
    bus.clear();
    // Both settings change between two packets. The expected list begins with the channel write
    // for hop 6, so that packet still goes out with the old settings; comparing the whole list
    // also shows that the slot writes nothing else.
    Model.tx_power = 6;
    Model.proto_opts[FLY_FREQ] = 300;
    VCLOCK_AdvanceUs(1510);
    auto w = a7105_writes(bus);
    std::vector<std::pair<uint8_t, uint8_t>> want = {
        {0x0F, hops[6]}, {0x28, 0x1F}, {0x11, 0x4B}, {0x12, 0x02}, {0x13, 0x66}};
    EXPECT_EQ(w, want);

    // A normal start with a fixed id sends data at once.
    SetUp();
    Model.fixed_id = 0xA5;
    BusRecorder bus2;
    start(FLYSKY_Cmds, false);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    run_to(2400);
    ASSERT_EQ(a7105_packets(bus2).size(), 1u);
    EXPECT_EQ(a7105_packets(bus2)[0].bytes[0], 0x55);
    EXPECT_EQ(a7105_packets(bus2)[0].channel, hops[0]);
}

// A channel value such as 0x05D9 leaves the top bits of its high byte free, and V9X9 puts its
// switches there: channel 5 turns byte 12 from 0x05 into 0x25. V6X6 overwrites bytes 13 to 20, the
// slots of channels 5 to 8.
TEST_F(Flysky, ExtensionBits)
{
    struct Case {
        int ext;
        int num_channels;
        std::vector<int> on;  // 1-based channels above 0
        // Pairs of byte index and expected value. Bytes that a case doesn't list are not compared.
        std::vector<std::pair<int, uint8_t>> bytes;
    } cases[] = {
        {V9X9, 8, {}, {{10, 0x05}, {12, 0x05}}},
        {V9X9, 8, {5}, {{12, 0x05 | 0x20}}},
        {V9X9, 8, {6, 7}, {{10, 0x05 | 0xC0}}},
        {V9X9, 8, {8}, {{12, 0x05 | 0x10}}},
        {V6X6, 8, {}, {{13, 0x03}, {14, 0x00}, {15, 0x10}, {16, 0x10}, {17, 0xAA}, {18, 0xAA}, {19, 0x60}, {20, 0x02}}},
        {V6X6, 8, {5, 6, 7, 8, 9}, {{13, 0x03}, {14, 0xD1}}},  // channel 9 only above 8 channels
        {V6X6, 12, {9, 10, 11, 12}, {{13, 0x83}, {14, 0x2E}}},
        {V6X6, 10, {11, 12}, {{13, 0x03}, {14, 0x00}}},
        {V912, 8, {5}, {{12, 0x05 | 0x20}, {13, 0x00}, {14, 0x80}, {15, 0x27}, {16, 0x03}, {19, 0}, {20, 0}}},
        {V912, 8, {6}, {{14, 0x40}}},
        {CX20, 8, {}, {{9, 0xDF}, {10, 0x05}, {19, 0x00}, {20, 0x0A}}},  // 3000 - 1497
    };
    for (const Case &c : cases) {
        SetUp();
        Model.fixed_id = 0x35;
        Model.num_channels = static_cast<uint8_t>(c.num_channels);
        Model.proto_opts[WLTOYS] = static_cast<int16_t>(c.ext);
        for (int i = 0; i < 12; i++)
            Channels[i] = -1;  // off; every channel is sent as 1497 = 0x05D9, on or off
        for (int ch : c.on)
            Channels[ch - 1] = 1;
        BusRecorder bus;
        start(FLYSKY_Cmds, false);
        run_to(2400);
        auto p = a7105_packets(bus);
        ASSERT_EQ(p.size(), 1u);
        for (auto [at, want] : c.bytes)
            EXPECT_EQ(p[0].bytes[at], want) << "ext " << c.ext << " byte " << at;
    }
}

// Eleven packets are needed to see the ten-step V912 sequence wrap: packet 10 must repeat the 0x14
// and the 2 of packet 0. The two bytes stand where channel 7 would be.
TEST_F(Flysky, V912SequenceAndCx20Frame)
{
    Model.fixed_id = 0x52;
    Model.proto_opts[WLTOYS] = V912;
    BusRecorder bus;
    start(FLYSKY_Cmds, false);
    run_to(2400 + 1510 * 10);
    auto p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 11u);
    const uint8_t seq[10] = {0x14, 0x31, 0x40, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49};
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(p[i].bytes[17], seq[i % 10]) << i;
        EXPECT_EQ(p[i].bytes[18], i % 10 == 0 ? 2 : 0) << i;
    }

    SetUp();
    Model.fixed_id = 0x52;
    Model.num_channels = 8;
    Model.proto_opts[WLTOYS] = CX20;
    Channels[2] = 10000;  // 1994, sent as 3000 - 1994
    BusRecorder bus2;
    start(FLYSKY_Cmds, false);
    run_to(2400 + 3984 * 2);
    p = a7105_packets(bus2);
    ASSERT_EQ(p.size(), 3u);
    // These are the first four hops of the CX20 list for id 0x52 in IdAndHopLists; three packets
    // use the first three.
    const Bytes cx20_hops = {60, 85, 75, 40};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(p[i].us, t0 + 2400 + 3984 * i);
        EXPECT_EQ(word(p[i].bytes, 9), 3000 - 1994);
        // The upper half of the byte counts the packets, giving 0x0A, 0x1A and 0x2A.
        EXPECT_EQ(p[i].bytes[20], (i << 4) | 0x0A);
        EXPECT_EQ(p[i].channel, cx20_hops[i]);
    }
}

// ---- AFHDS-2A -------------------------------------------------------------------------

namespace {
// What the tests expect for one transmitter. The seed is the generator state just before the hops
// are drawn; its lowest bit decides their parity.
struct AfIds {
    Bytes txid;
    Bytes hops;
    uint32_t seed;
};

// The id rules: the serial number and fixed id through the generator, the
// id bytes between steps, the hop channels from its last state.
AfIds afhds2a_ids(uint32_t fixed_id)
{
    AfIds ids;
    uint32_t g = FRSKY_ID_SEED;
    uint8_t serial[12];
    MCU_SerialNumber(serial, 12);
    for (uint8_t b : serial)
        rand32_r(&g, b);
    // A fixed id of 0 means none and is not mixed in at all; four zero bytes would move the
    // generator on and give another id. Otherwise its bytes go in lowest first.
    for (int i = 0; fixed_id && i < 4; i++)
        rand32_r(&g, static_cast<uint8_t>(fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++)
        rand32_r(&g, 0);
    for (int i = 0; i < 4; i++) {
        // The byte is taken before the step that mixes in i, so the first id byte is the state
        // left by the four zero steps above. Swapping the two lines would change the whole id.
        ids.txid.push_back(static_cast<uint8_t>(g));
        rand32_r(&g, static_cast<uint8_t>(i));
    }
    for (int i = 0; i < 4; i++)
        rand32_r(&g, 0);
    ids.seed = g;
    // Draws until sixteen channels are accepted. The shift is the number found so far, so a
    // rejected draw keeps its shift and only the generator moves on. Four bands of at most five
    // channels leave room for 20, so the band limit can't block the sixteenth.
    while (ids.hops.size() < 16) {
        g = g * 0x0019660D + 0x3C6EF35F;
        int c = static_cast<int>(((g >> ids.hops.size()) % 168) + 1);
        // Counts the limits that c exceeds: 1 to 42 is band 0, 43 to 85 band 1, 86 to 128 band 2
        // and 129 to 168 band 3. A draw of 90 passes two limits and falls in band 2.
        int band = (c > 42) + (c > 85) + (c > 128);
        int in_band = static_cast<int>(std::count_if(
            ids.hops.begin(), ids.hops.end(), [band](uint8_t h) { return (h > 42) + (h > 85) + (h > 128) == band; }));
        // A channel is taken only if its parity is opposite to the seed's, it is not in the list
        // yet, and its band holds fewer than five.
        if ((c & 1) != static_cast<int>(ids.seed & 1) &&
            std::find(ids.hops.begin(), ids.hops.end(), c) == ids.hops.end() && in_band < 5)
            ids.hops.push_back(static_cast<uint8_t>(c));
    }
    return ids;
}
}  // namespace

TEST_F(Afhds2a, HopListsAreSixteenDistinctChannelsSpreadOverTheBands)
{
    for (uint32_t fixed : {0u, 1u, 2u, 999999u, 123456u}) {
        // The expected ids are computed without Transmitter.txid, so both values must lead to the
        // same id and hops.
        for (uint32_t txid : {0u, 0x1234u}) {
            SetUp();
            Model.fixed_id = fixed;
            Transmitter.txid = txid;
            BusRecorder bus;
            start(AFHDS2A_Cmds, true);
            run_to(50000);
            auto p = a7105_packets(bus);
            ASSERT_EQ(p.size(), 1u);
            const AfIds ids = afhds2a_ids(fixed);
            EXPECT_EQ(Bytes(p[0].bytes.begin() + 1, p[0].bytes.begin() + 5), ids.txid);
            Bytes hops(p[0].bytes.begin() + 11, p[0].bytes.begin() + 27);
            EXPECT_EQ(hops, ids.hops);
            // The checks from here on test the hop rules directly, so a mistake shared by the
            // helper and the protocol would still show.
            std::set<uint8_t> distinct(hops.begin(), hops.end());
            EXPECT_EQ(distinct.size(), 16u);
            int bands[4] = {};
            for (uint8_t h : hops) {
                EXPECT_GE(h, 1);
                EXPECT_LE(h, 168);
                EXPECT_NE(h & 1, static_cast<int>(ids.seed & 1));
                bands[(h > 42) + (h > 85) + (h > 128)]++;
            }
            for (int b : bands)
                EXPECT_LE(b, 5);
        }
    }
}

TEST_F(Afhds2a, StickPacketsOnTheHopsWithTheStoredReceiverId)
{
    Model.num_channels = 8;
    Model.proto_opts[RXID] = 0x1122;
    // The value is above the int16_t range and is stored as a negative number; the cast keeps the
    // bit pattern, so the bytes sent are still A3 B4.
    Model.proto_opts[RXID2] = static_cast<int16_t>(0xA3B4);
    Model.proto_opts[LQI_OUT] = 2;  // "Ch6"
    Telemetry.value[TELEM_FRSKY_LQI] = 87;
    // A channel is sent as 1500 plus 5 for each 100 units, and the offset is held to 625 either
    // way: 12600 would give 630 and is cut to 2125, while 10000 gives 1500 + 500 = 2000.
    Channels[0] = 12600;   // 630: above the range, 2125
    Channels[1] = -12600;  // 875
    Channels[2] = 10000;   // 2000
    Channels[3] = 12500;   // 625 is still in range: 2125
    Channels[8] = 10000;   // not configured: 1500
    BusRecorder bus;
    start(AFHDS2A_Cmds, false);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    run_to(50000 + 3850 * 3);
    auto p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 4u);
    const AfIds ids = afhds2a_ids(0);
    for (size_t i = 0; i < p.size(); i++) {
        EXPECT_EQ(p[i].us, t0 + 50000 + 3850 * i) << "1700 to send, 2150 to listen";
        EXPECT_EQ(p[i].channel, ids.hops[i]);
        // One byte of kind, four of transmitter id, four of receiver id, 14 values of two bytes
        // and a closing 0 make 38.
        EXPECT_EQ(p[i].bytes.size(), 38u);
        EXPECT_EQ(Bytes(p[i].bytes.begin() + 1, p[i].bytes.begin() + 9),
                  (Bytes{ids.txid[0], ids.txid[1], ids.txid[2], ids.txid[3], 0x11, 0x22, 0xA3, 0xB4}));
        EXPECT_EQ(p[i].bytes[37], 0);
    }
    // Count 0 asks for the settings next.
    EXPECT_EQ(p[0].bytes[0], 0x58);
    EXPECT_EQ(p[1].bytes[0], 0xAA);
    EXPECT_EQ(p[2].bytes[0], 0x58);
    // All 14 values are sent whatever the channel count. Channel 6 carries the link quality, 87 *
    // 10 + 1000 = 1870, in place of its own value. Packet 2 is used because packet 1 holds the
    // settings.
    const int want[14] = {2125, 875, 2000, 2125, 1500, 87 * 10 + 1000, 1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500};
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(word(p[2].bytes, 9 + 2 * i), want[i]) << "channel " << i + 1;
    // Each slot: transmit (standby, antenna, FIFO), then listen.
    auto strobes = bus.starting_with(0xC0);
    // Four packets but three listening halves: the run stops at the fourth transmission, before
    // its 1700 us are over.
    EXPECT_EQ(strobes.size(), 3u);
}

TEST_F(Afhds2a, SettingsAndFailsafePackets)
{
    // The output option works as two bits: bit 0 sets the ppm byte, and bit 1 turns 0xDE into
    // 0xDD. Option 3 has both.
    struct Case {
        int outputs;
        int servo_hz;
        uint8_t ppm, sbus21;
    } cases[] = {{0, 50, 0, 0xDE}, {1, 333, 1, 0xDE}, {2, 100, 0, 0xDD}, {3, 400, 1, 0xDD}};
    for (const Case &c : cases) {
        SetUp();
        Model.proto_opts[OUTPUTS] = static_cast<int16_t>(c.outputs);
        Model.proto_opts[SERVO_HZ] = static_cast<int16_t>(c.servo_hz);
        BusRecorder bus;
        start(AFHDS2A_Cmds, false);
        run_to(50000 + 3850);
        auto p = a7105_packets(bus);
        ASSERT_EQ(p.size(), 2u);
        // The 28 payload bytes start at packet byte 9, so the indices below subtract 9 to keep the
        // packet's own numbering. The servo rate goes low byte first: 333 = 0x014D is sent as 4D
        // 01.
        Bytes s(p[1].bytes.begin() + 9, p[1].bytes.begin() + 37);
        Bytes want = {0xFD, 0xFF, static_cast<uint8_t>(c.servo_hz), static_cast<uint8_t>(c.servo_hz >> 8), c.ppm, 0};
        want.resize(28, 0xFF);
        want[18 - 9] = 0x05;
        want[19 - 9] = 0xDC;
        want[20 - 9] = 0x05;
        want[21 - 9] = c.sbus21;
        EXPECT_EQ(s, want) << "outputs " << c.outputs;
    }
}

// The kind of packet n is decided by the count after packet n - 1. Channels 1 and 3 have a
// failsafe and are configured; channel 2 has none, and channel 6 has one but lies beyond the four
// channels, so both must read 0xFFFF.
TEST_F(Afhds2a, PacketOrderSettingsThenFailsafe)
{
    Model.num_channels = 4;
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -100;
    Model.limits[2].flags = CH_FAILSAFE_EN;
    Model.limits[2].failsafe = 20;
    Model.limits[5].flags = CH_FAILSAFE_EN;  // not configured
    BusRecorder bus;
    start(AFHDS2A_Cmds, false);
    // Counts 0..1570, so up to the packet after count 1569.
    run_to(50000 + 3850 * 1570);
    auto p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 1571u);
    for (size_t n = 0; n < p.size(); n++) {
        // The order of the tests matters: at n = 1 the count is 0 and both divisions leave no
        // remainder, and the settings win. They come again at n = 1314, and the first failsafe
        // packet is n = 1570.
        uint8_t want = n > 0 && (n - 1) % 1313 == 0 ? 0xAA : n > 0 && (n - 1) % 1569 == 0 ? 0x56 : 0x58;
        ASSERT_EQ(p[n].bytes[0], want) << "packet " << n;
    }
    const Bytes &fs = p[1570].bytes;
    EXPECT_EQ(word(fs, 9), -100 * 5 + 1500);
    EXPECT_EQ(word(fs, 11), 0xFFFF);
    EXPECT_EQ(word(fs, 13), 20 * 5 + 1500);
    EXPECT_EQ(word(fs, 19), 0xFFFF);
}

TEST_F(Afhds2a, BindHandshakeLearnsTheReceiverId)
{
    A7105Chip chip;
    bool reply = false;
    // The flag is captured by reference, so the test can switch the receiver's answer on and off
    // while the protocol is running.
    chip.reg = [&reply](uint8_t addr) -> uint8_t { return addr == 0x00 && reply ? 0x1B : 0; };
    BusRecorder bus(chip.model());
    start(AFHDS2A_Cmds, true);
    // A value of -1 stands for a bind without a set duration; here the receiver's answer ends it,
    // not a timer.
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    const AfIds ids = afhds2a_ids(0);
    run_to(50000 + 3850 * 3);
    auto p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 4u);
    // Two cycles overlap: the content repeats after three packets and the channel after two.
    // Packet 3 is therefore back in state 0 but on the other channel, 0x0D.
    for (int i = 0; i < 4; i++) {
        const Bytes &b = p[i].bytes;
        EXPECT_EQ(b[0], i % 3 == 0 ? 0xBB : 0xBC) << "states 0, 1, 2, 0, ...";
        EXPECT_EQ(p[i].channel, i % 2 ? 0x0D : 0x8C);
        EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 9), Bytes(4, 0xFF));
        EXPECT_EQ(b[9], i % 3 == 0 ? 1 : i % 3 - 1);
        EXPECT_EQ(Bytes(b.begin() + 11, b.begin() + 27), ids.hops);
        EXPECT_EQ(b[27], i % 3 == 0 ? 0xFF : 0x01);
        EXPECT_EQ(b[28], i % 3 == 0 ? 0xFF : 0x80);
    }

    // A packet of another kind is not a reply.
    reply = true;
    chip.fifo = Bytes(51, 0);
    chip.fifo[0] = 0xBB;
    // If this packet were accepted, the first receiver option would become 0x7700 instead of
    // staying 0.
    chip.fifo[5] = 0x77;
    VCLOCK_AdvanceUs(3850);
    EXPECT_EQ(Model.proto_opts[RXID], 0);

    // The receiver answers with its id, then confirms (byte 9 = 1).
    chip.fifo = Bytes(51, 0);
    chip.fifo[0] = 0xBC;
    chip.fifo[5] = 0x12;
    chip.fifo[6] = 0x34;
    chip.fifo[7] = 0xC5;
    chip.fifo[8] = 0x67;
    chip.fifo[9] = 0x01;
    // Drops the earlier packets, so p[0] below is the one sent in the slot that takes in the
    // answer. The loop skips it and checks the four confirmations that follow.
    bus.clear();
    VCLOCK_AdvanceUs(3850);
    EXPECT_EQ(Model.proto_opts[RXID], 0x1234);
    EXPECT_EQ(Model.proto_opts[RXID2], static_cast<int16_t>(0xC567));
    // The receiver falls silent here: the four confirmations and the change to data must not
    // depend on further answers.
    reply = false;
    VCLOCK_AdvanceUs(3850 * 5);
    p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 6u);
    for (int i = 1; i <= 4; i++) {
        const Bytes &b = p[i].bytes;
        EXPECT_EQ(b[0], 0xBC);
        EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 9), (Bytes{0x12, 0x34, 0xC5, 0x67}));
        EXPECT_EQ(b[9], 2);
        EXPECT_EQ(Bytes(b.begin() + 11, b.begin() + 27), Bytes(16, 0xFF));
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // Data from hop 1 on, with the learnt id.
    EXPECT_EQ(p[5].bytes[0], 0x58);
    EXPECT_EQ(p[5].channel, ids.hops[1]);
    EXPECT_EQ(Bytes(p[5].bytes.begin() + 5, p[5].bytes.begin() + 9), (Bytes{0x12, 0x34, 0xC5, 0x67}));
}

TEST_F(Afhds2a, TelemetryFrames)
{
    // Fixed-size entries: type, sensor, 16-bit value (32-bit for 0x80..0x8F).
    Bytes aa(51, 0);
    aa[0] = 0xAA;
    Bytes entries = {
        0x00, 0x00, 0xF4, 0x01,              // voltage, sensor 0: Volt1 500
        0x01, 0x01, 0xD5, 0x02,              // temperature, sensor 1: (725 - 400) / 10 = 32
        0x00, 0x02, 0x64, 0x00,              // second voltage: Volt2 100
        0x04, 0x03, 0x9A, 0x01,              // cell 1: 410
        0x04, 0x04, 0xA4, 0x01,              // cell 2: 420
        0x80, 0x05, 0x80, 0x96, 0x98, 0x00,  // latitude 10000000 (1 degree)
    };
    std::copy(entries.begin(), entries.end(), aa.begin() + 9);
    // The entry list starts at byte 9, and a type of 0xFF ends it; the zeros that fill the rest of
    // the frame would otherwise read as voltage entries.
    aa[9 + entries.size()] = 0xFF;
    AFHDS2A_ParseTelemetry(aa.data(), 51);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 500);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP2], 32);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 100);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1], 410);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL2], 420);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 830);
    EXPECT_EQ(Telemetry.gps.latitude, 3600000) << "one degree in thousandths of an arc-second";
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_LAT));

    // Sized entries: type, sensor, size, value.  RPM, Amps, LQI, RSSI, and
    // the pressure sensor: temperature in the high 13 bits, pressure low.
    memset(&Telemetry, 0, sizeof(Telemetry));
    // A ground level of 0 means not yet known, which makes the next altitude the reference and the
    // shown height 0.
    Model.ground_level = 0;
    Bytes ac(51, 0);
    ac[0] = 0xAC;
    // The temperature part is 650, and (650 - 400) / 10 = 25. The lower 19 bits hold the pressure,
    // and one unit is worth 0.08 m: 6000 units give the 480 in the note. Heights are stored in
    // centimetres, hence 103300.
    const uint32_t pressure = static_cast<uint32_t>(650 << 19) | 6000;  // 1513 - 480 = 1033 m
    Bytes sized = {0x02,
                   0x00,
                   0x02,
                   0x10,
                   0x27,  // RPM 10000
                   0x05,
                   0x00,
                   0x02,
                   0x0C,
                   0x00,  // Amps 12 * 10
                   0xFE,
                   0x00,
                   0x01,
                   0x05,  // LQI 100 - 5
                   0xFC,
                   0x00,
                   0x01,
                   0x3C,  // RSSI 60
                   0x41,
                   0x00,
                   0x04,
                   static_cast<uint8_t>(pressure),
                   static_cast<uint8_t>(pressure >> 8),
                   static_cast<uint8_t>(pressure >> 16),
                   static_cast<uint8_t>(pressure >> 24)};
    std::copy(sized.begin(), sized.end(), ac.begin() + 9);
    ac[9 + sized.size()] = 0xFF;
    AFHDS2A_ParseTelemetry(ac.data(), 51);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 10000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_AMPS], 120);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 95);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 60);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], 25);
    EXPECT_EQ(Model.ground_level, 103300) << "the first altitude is the ground";
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 0);
    // 49 units less pressure: 3.92 m higher, rounded to 4.
    const uint32_t higher = static_cast<uint32_t>(650 << 19) | 5951;
    // Replaces only the pressure value: the four entries before it take 18 bytes and its own type,
    // sensor and size take 3, so the value starts 21 bytes into the list.
    for (int i = 0; i < 4; i++)
        ac[9 + 21 + i] = static_cast<uint8_t>(higher >> (8 * i));
    AFHDS2A_ParseTelemetry(ac.data(), 51);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 400);
    AFHDS2A_Cmds(PROTO_CMD_TELEMETRY_RESET);
    EXPECT_EQ(Model.ground_level, 0);

    // Other kinds, and entries that do not fit, change nothing.
    memset(&Telemetry, 0, sizeof(Telemetry));
    // A copy of the valid frame with only its kind changed, so the entries would be stored if the
    // first byte were not checked.
    Bytes other = aa;
    other[0] = 0xAB;
    AFHDS2A_ParseTelemetry(other.data(), 51);
    Bytes cut(51, 0);
    cut[0] = 0xAC;
    cut[9] = 0x02;
    // The entry claims 240 bytes in a frame of 51. It must be dropped whole, with no value stored
    // and no update bit set.
    cut[11] = 0xF0;  // a size far beyond the frame
    AFHDS2A_ParseTelemetry(cut.data(), 51);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 0);
    EXPECT_EQ(Telemetry.updated[0] | Telemetry.updated[1] | Telemetry.updated[2], 0u);
}

TEST_F(Afhds2a, TelemetryFrameInTheReceiveHalf)
{
    A7105Chip chip;
    chip.fifo = Bytes(51, 0);
    chip.fifo[0] = 0xAA;
    chip.fifo[9] = 0x00;  // Volt1 0x0123
    chip.fifo[11] = 0x23;
    chip.fifo[12] = 0x01;
    chip.fifo[13] = 0xFF;
    BusRecorder bus(chip.model());
    start(AFHDS2A_Cmds, false);
    run_to(50000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 0x123);
    // A receiver asking for the settings gets them next.
    VCLOCK_AdvanceUs(3850);
    // The first entry type now asks for the settings. Packet 1 had them because of count 0, so the
    // second 0xAA, packet 3, is the answer to this request.
    chip.fifo[9] = 0xFC;
    VCLOCK_AdvanceUs(3850);
    // The kind is cleared so that the request isn't read again in the next slots; packet 4 must be
    // a stick packet once more.
    chip.fifo[0] = 0x00;
    VCLOCK_AdvanceUs(3850 * 2);
    auto p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 5u);
    const uint8_t want[5] = {0x58, 0xAA, 0x58, 0xAA, 0x58};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(p[i].bytes[0], want[i]) << i;
}
