// Hubsan4: the checksum, the bind handshake with a stand-in model (plain and
// "plus" ids), the data packets of the three formats with their flag bits,
// the video-frequency packets, the telemetry window and the chip set-up.
#include <gtest/gtest.h>

#include <cstring>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "emu/host.h"
#include "protocol/hubsan_a7105.h"
#include "protocol/protocols.h"
#include "support/a7105_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;
// The first enum indexes Model.proto_opts, so the order of its names must match the order of the
// protocol's options. The second holds the values stored under FORMAT.
enum Opt { FORMAT, VTX, TELEMETRY, FREQ };
enum Format { H107, H301, H501 };
// Both are the bytes of a chip id write: the command 0x06, then four id bytes. The two ids differ
// only in the first id byte, 0x55 against 0xAA.
const Bytes ID_NORMAL = {0x06, 0x55, 0x20, 0x10, 0x41};
const Bytes ID_PLUS = {0x06, 0xAA, 0x20, 0x10, 0x41};

// What the tests expect the protocol to derive from the fixed id: the id goes out in bytes 2 to 5
// of a bind packet, high byte first, and the channel in byte 1.
struct Session {
    uint32_t id;
    uint8_t channel;
};

// A generator from the shared seed, fed the fixed id, four steps.
Session session(uint32_t fixed_id)
{
    uint32_t g = HUBSAN_ID_SEED;
    // The fixed id goes in one byte per step, low byte first: 4242 is 0x1092, so 0x92, 0x10, 0, 0.
    // With a fixed id of 0 the loop is skipped and the seed alone decides the session.
    for (int i = 0; fixed_id && i < 4; i++)
        rand32_r(&g, static_cast<uint8_t>(fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++)
        rand32_r(&g, 0);
    static const uint8_t allowed[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};
    // The whole generator state is the session id, and its remainder by 12 picks the channel: 0
    // gives 20, 11 gives 130.
    return {g, allowed[g % 12]};
}

// Adds modulo 256. A complete 16-byte packet, check byte included, must add up to 0.
uint8_t sum(const Bytes &p)
{
    uint8_t s = 0;
    for (uint8_t b : p)
        s = static_cast<uint8_t>(s + b);
    return s;
}

// Pads the given bytes with zeros to 15 and appends the byte that brings the sum to 0, so a test
// lists only the leading bytes that matter. Input longer than 15 bytes would be cut. A sum of 0
// gives 256, which the cast turns into 0.
Bytes with_checksum(Bytes p)
{
    p.resize(15);
    p.push_back(static_cast<uint8_t>(256 - sum(p)));
    return p;
}

class Hubsan : public ::testing::Test {
  protected:
    // Also called directly in the middle of a test to begin again from a reset radio and zeroed
    // channels. Of the options it sets only VTX, so a FORMAT chosen earlier stays.
    void SetUp() override
    {
        TEST_ResetRadio();
        PROTOCOL_DeInit();
        memset(&Telemetry, 0, sizeof(Telemetry));
        for (auto &c : Channels)
            c = 0;
        Model.protocol = PROTOCOL_HUBSAN;
        Model.proto_opts[VTX] = 5885;
    }
    void TearDown() override { CLOCK_StopTimer(); }
    void start(bool bind = false)
    {
        HUBSAN_Cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
        // Taken after the command returns, so the times in the tests count from the end of the
        // set-up, not from its beginning.
        t0 = CLOCK_getus();
    }
    // The argument is a time since t0, not a step, so successive calls must not go backwards: the
    // subtraction is unsigned and would wrap.
    void run_to(uint64_t us) { VCLOCK_AdvanceUs(t0 + us - CLOCK_getus()); }
    uint64_t t0 = 0;
};
}  // namespace

TEST_F(Hubsan, BindHandshakeThenDataOnTheSessionChannel)
{
    Model.fixed_id = 4242;
    const Session s = session(4242);
    // The model: idle after each of our packets, answering with its session
    // id and, to the ninth code, 9 in byte 1.
    A7105Chip chip;
    chip.fifo = with_checksum({0x0A, 0x09, 0x11, 0x22, 0x33, 0x44});
    BusRecorder bus(chip.model());
    start();
    EXPECT_EQ(PROTOCOL_Binding(), -1) << "H107 binds at every start";
    // Bind steps 0..7: 3000 + 4500 + 500 for each of the four codes, the last
    // step waits 28000 before the data.
    run_to(10000 + 3 * 8000 + 3000 + 4500 + 28000 + 10000 * 5);
    auto p = a7105_packets(bus);
    // Four bind packets, the last at 34000, then data from 69500 to 119500 in steps of 10000,
    // which makes six.
    ASSERT_EQ(p.size(), 4u + 6);
    const uint8_t codes[4] = {1, 3, 1, 9};
    const Bytes tail = {0x08, 0xE4, 0xEA, 0x9E, 0x50, 0xDB, 0x04, 0x26, 0x79};
    for (int i = 0; i < 4; i++) {
        Bytes want = {codes[i],
                      s.channel,
                      static_cast<uint8_t>(s.id >> 24),
                      static_cast<uint8_t>(s.id >> 16),
                      static_cast<uint8_t>(s.id >> 8),
                      static_cast<uint8_t>(s.id)};
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(p[i].bytes, with_checksum(want)) << "bind step " << 2 * i;
        EXPECT_EQ(p[i].channel, s.channel);
        EXPECT_EQ(p[i].us, t0 + 10000 + 8000 * i);
    }
    // The model's session id became the chip id at step 3.
    auto ids = bus.starting_with(0x06);
    // One write comes from the set-up and a later one from the handshake; only the last one counts
    // below.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids.back().bytes, (Bytes{0x06, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(PROTOCOL_Binding(), 0);

    // Data: the video frequency first, then the sticks; every fifth packet
    // on the video hop (channel + 0x23).
    EXPECT_EQ(p[4].bytes, with_checksum({0x40, 0x16, 0xFD, 0x82}));
    // 0x40 + 0x16 + 0xFD + 0x82 is 0x1D5, and 0x100 - 0xD5 is 0x2B. This pins the check byte to a
    // literal, independent of with_checksum.
    EXPECT_EQ(p[4].bytes[15], 0x2B);
    for (int i = 4; i < 10; i++) {
        EXPECT_EQ(sum(p[i].bytes), 0) << i;
        EXPECT_EQ(p[i].channel, (i - 4) % 5 == 4 ? s.channel + 0x23 : s.channel) << i;
        // The first data packet is left out: it carries the video frequency, and the gap before it
        // is the long bind wait.
        if (i > 4) {
            EXPECT_EQ(p[i].us - p[i - 1].us, 10000u);
            EXPECT_EQ(p[i].bytes[0], 0x20);
            EXPECT_EQ(p[i].bytes[9], 0x0E) << "the first 100 packets";
            EXPECT_EQ(Bytes(p[i].bytes.begin() + 10, p[i].bytes.begin() + 15), (Bytes{0x64, 0xDB, 0x04, 0x26, 0x79}));
        }
    }
}

TEST_F(Hubsan, UnansweredBindRestartsAndTriesThePlusId)
{
    // Nobody answers (MODE bit 0 stays set) until the plus id is tried; then
    // a model that never says 9 in byte 1 finishes the plus handshake.
    BusRecorder *recorder = nullptr;
    A7105Chip chip;
    // The answer depends on what has been recorded, but the recorder needs the chip's model first.
    // The pointer is therefore captured by reference and must be set before start(), as the lambda
    // dereferences it.
    chip.reg = [&recorder](uint8_t addr) -> uint8_t {
        if (addr != 0x00)
            return 0;
        for (const auto &t : recorder->all())
            if (t.bytes == ID_PLUS)
                return 0x00;
        return 0x01;
    };
    chip.fifo = with_checksum({0x0A, 0x00, 0x01, 0x02, 0x03, 0x04});
    BusRecorder bus(chip.model());
    recorder = &bus;
    start();
    const Session s = session(0);
    // 19 passes of 3000 + 4500 + 4500; the 20th changes the id.
    run_to(10000 + 19 * 12000);
    auto p = a7105_packets(bus);
    // Packets go out at 10000 + 12000 * k for k from 0 to 19. The last falls exactly on the end of
    // the run and is already sent under the plus id.
    ASSERT_EQ(p.size(), 20u);
    for (const auto &pk : p)
        EXPECT_EQ(pk.bytes[0], 1);
    EXPECT_EQ(bus.starting_with(0x06).back().bytes, ID_PLUS);
    Bytes plain = {1,
                   s.channel,
                   static_cast<uint8_t>(s.id >> 24),
                   static_cast<uint8_t>(s.id >> 16),
                   static_cast<uint8_t>(s.id >> 8),
                   static_cast<uint8_t>(s.id)};
    EXPECT_EQ(p[19].bytes, with_checksum(plain)) << "the plus packets carry no tail";

    // The plus handshake: codes 3 and 1 with 0x62 0x16, then code 9 with a
    // counter in byte 2 until it has sent 9.
    run_to(10000 + 19 * 12000 + 3 * 8000 + 10 * (3000 + 4500) + 9 * (500 + 15000) + 10000 * 3);
    // The recording was not cleared, so this list still begins with the 20 unanswered packets.
    // They all carry code 1 and do not disturb the search for code 9.
    p = a7105_packets(bus);
    std::vector<Bytes> nines;
    for (const auto &pk : p)
        if (pk.bytes[0] == 9)
            nines.push_back(pk.bytes);
    ASSERT_EQ(nines.size(), 10u);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(nines[i][2], i);
        EXPECT_EQ(nines[i][7], 0x62);
        EXPECT_EQ(nines[i][8], 0x16);
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    const Bytes &data = p.back().bytes;
    EXPECT_EQ(data[0], 0x20);
    Bytes first = {0x20, 0, 0x80, 100, 0x80, 100, 0x80, 100, 0x80, 0x06, 0x19, 0, 0x5C, 0x00, 0x49};
    EXPECT_EQ(data, with_checksum(first)) << "plus format, first 100 packets";
    EXPECT_EQ(p.back().channel, s.channel) << "no video hop with the plus id";
}

TEST_F(Hubsan, H301DataVideoPacketsAndFlags)
{
    Model.proto_opts[FORMAT] = H301;
    // A channel from -10000 to 10000 maps to 0 to 256: 5000 gives 15000 * 256 / 20000 = 192.
    // Inverted values are 255 minus the result, so 128 becomes 0x7F and 0 becomes 0xFF.
    Channels[0] = 5000;    // aileron 192
    Channels[1] = -10000;  // elevator 0, sent inverted
    Channels[2] = 10000;   // throttle 255 (256 clamped)
    Channels[3] = 0;       // rudder 128, sent inverted: 0x7F
    Channels[4] = 1;       // channel 5
    Channels[9] = 1;       // channel 10
    BusRecorder bus;
    start();
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "straight to data without the bind command";
    const Session s = session(0);
    EXPECT_EQ(bus.starting_with(0x06).back().bytes,
              (Bytes{0x06, static_cast<uint8_t>(s.id >> 24), static_cast<uint8_t>(s.id >> 16),
                     static_cast<uint8_t>(s.id >> 8), static_cast<uint8_t>(s.id)}));
    run_to(10000 + 10000 * 102);
    auto p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 103u);
    for (size_t i = 0; i < p.size(); i++) {
        EXPECT_EQ(sum(p[i].bytes), 0) << i;
        EXPECT_EQ(p[i].channel, s.channel);
        // The frequency packet comes back after 100 packets even when the option has not changed.
        bool vtx = i == 0 || i == 100;
        EXPECT_EQ(p[i].bytes[0], vtx ? 0x40 : 0x20) << i;
        if (vtx)
            continue;
        uint8_t flags = i < 100 ? 0x02 : 0x40 | 0x10;
        Bytes want = {0x20, 0, 255, 0, 0x7F, 0, 0xFF, 0, 192, flags, 0x18, 0, 0x5C, 0, 0xF6};
        ASSERT_EQ(p[i].bytes, with_checksum(want)) << i;
    }
    // A new video frequency goes out with the next packet.
    Model.proto_opts[VTX] = 5905;
    bus.clear();
    VCLOCK_AdvanceUs(10000 * 2);
    p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 2u);
    // 5905 is 0x1711, sent high byte first; the 5885 from SetUp is 0x16FD.
    EXPECT_EQ(p[0].bytes, with_checksum({0x40, 0x17, 0x11, 0x82}));
    EXPECT_EQ(p[1].bytes[0], 0x20);
}

TEST_F(Hubsan, H501FlagsAndStickFreePackets)
{
    Model.proto_opts[FORMAT] = H501;
    struct Flag {
        int channel;  // 1-based
        int byte;
        uint8_t bit;
    } flags[] = {{9, 9, 0x40},  {8, 9, 0x01},  {13, 9, 0x08}, {10, 9, 0x20},
                 {11, 9, 0x80}, {9, 13, 0x02}, {6, 13, 0x08}, {7, 13, 0x01}};
    // All switches are on at once, so the expected bytes below are the OR of every bit in the
    // table. Channel 9 appears twice because it sets a bit in both byte 9 and byte 13.
    for (const Flag &f : flags)
        Channels[f.channel - 1] = 1;
    Channels[11] = -1;  // byte 11: 0x41
    BusRecorder bus;
    start();
    run_to(10000 + 10000 * 104);
    auto p = a7105_packets(bus);
    ASSERT_EQ(p.size(), 105u);
    int counted = 0;
    for (size_t i = 0; i < p.size(); i++) {
        const Bytes &b = p[i].bytes;
        EXPECT_EQ(sum(b), 0);
        if (b[0] == 0x40)
            continue;
        // Video packets do not advance this count. The tenth counted packet is p[10], since p[0]
        // is a video packet, but the hundredth is p[101], since p[100] is another.
        counted++;
        if (counted % 10 == 0) {
            Bytes blank(15, 0);
            blank[0] = counted % 20 == 0 ? 0xE9 : 0xE8;
            EXPECT_EQ(b, with_checksum(blank)) << i;
            continue;
        }
        EXPECT_EQ(b[0], 0x20);
        EXPECT_EQ(b[11], 0x41);
        EXPECT_EQ(b[3] | b[5] | b[7], 0);
        if (i < 100) {
            EXPECT_EQ(b[2], 0x80) << "no sticks in the first 100 packets";
            EXPECT_EQ(b[9], 0x06);
            EXPECT_EQ(b[13], 0x00);
        } else {
            EXPECT_EQ(b[9], 0x40 | 0x01 | 0x02 | 0x08 | 0x20 | 0x80) << i;
            EXPECT_EQ(b[13], 0x02 | 0x08 | 0x01) << i;
        }
    }
    EXPECT_EQ(p[10].bytes[15], 0x18) << "0xE8 and 15 zero bytes";
    // Byte 11 has three states: -1 gave 0x41 above, 0 gives 0x42 and 1 gives 0x43. The run covers
    // two packets because the first carries the video frequency.
    for (int32_t v : {0, 1}) {
        SetUp();
        Model.proto_opts[FORMAT] = H501;
        Channels[11] = v;
        BusRecorder b2;
        start();
        run_to(10000 + 10000);
        EXPECT_EQ(a7105_packets(b2).back().bytes[11], v ? 0x43 : 0x42);
    }
}

TEST_F(Hubsan, BatteryTelemetryInTheDataSlot)
{
    Model.proto_opts[FORMAT] = H301;
    A7105Chip chip;
    Bytes battery = with_checksum({0xE1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2A});
    chip.fifo = battery;
    BusRecorder bus(chip.model());
    start();
    run_to(10000 + 10000);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_VOLT1], 0x2A);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_QOVI_VOLT1));

    // Cleared first, so that a wrongly accepted packet would show as 0x2A again.
    Telemetry.value[TELEM_QOVI_VOLT1] = 0;
    chip.fifo[14] ^= 1;  // the bytes no longer add up to 0
    VCLOCK_AdvanceUs(10000);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_VOLT1], 0);

    // With "Telemetry" "Off" the slot does not listen.
    Model.proto_opts[TELEMETRY] = 1;
    bus.clear();
    VCLOCK_AdvanceUs(10000);
    // 0x45 is the FIFO register 0x05 with the read bit 0x40, so its absence shows that no packet
    // was fetched.
    EXPECT_TRUE(bus.starting_with(0x45).empty());
    EXPECT_EQ(HUBSAN_Cmds(PROTO_CMD_TELEMETRY_STATE), 0);

    uint8_t e7[16] = {0xE7};
    e7[13] = 99;
    e7[15] = static_cast<uint8_t>(256 - 0xE7 - 99);
    EXPECT_TRUE(HUBSAN_CheckTelemetry(e7));
    // The check byte is recomputed for the new first byte, so the refusal can only come from 0xE2
    // itself and not from a bad sum.
    e7[0] = 0xE2;
    e7[15] = static_cast<uint8_t>(256 - 0xE2 - 99);
    EXPECT_FALSE(HUBSAN_CheckTelemetry(e7));
}

TEST_F(Hubsan, SetUpIgnoresTheSecondVcoFlagAndResetAnswers)
{
    int vco_reads = 0;
    A7105Chip chip;
    // Odd reads of register 0x25 return 0 and even ones 0x08, so a second read would see the flag
    // set.
    chip.reg = [&vco_reads](uint8_t addr) -> uint8_t { return addr == 0x25 && ++vco_reads % 2 == 0 ? 0x08 : 0x00; };
    Model.proto_opts[FORMAT] = H301;
    Model.proto_opts[FREQ] = -300;
    BusRecorder bus(chip.model());
    start();
    // Each pass through the set-up would write the normal id again; a single write shows it was
    // not repeated.
    int setups = 0;
    for (const auto &t : bus.all())
        setups += t.bytes == ID_NORMAL;
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(vco_reads, 1) << "the second VCO calibration's flag is not read";
    auto all_writes = a7105_writes(bus);
    auto w = all_writes;
    std::vector<std::pair<uint8_t, uint8_t>> regs = {{0x01, 0x63}, {0x03, 0x0F}, {0x0D, 0x05}, {0x0E, 0x04},
                                                     {0x15, 0x2B}, {0x18, 0x62}, {0x19, 0x80}, {0x1C, 0x0A},
                                                     {0x1F, 0x07}, {0x20, 0x17}, {0x29, 0x47}};
    ASSERT_GE(w.size(), regs.size());
    // Only the opening writes are compared, in order. The full list stays in all_writes for the
    // tuning search, and the size check above keeps resize from padding a short list.
    w.resize(regs.size());
    EXPECT_EQ(w, regs);
    // Freq Tune -300: 0x4A, then -614 + 65536.
    bool tuned = false;
    // Written as i + 2 < size because size() - 2 would wrap for a list of fewer than two writes.
    // The value looked for is 64922, or 0xFD9A, high byte first.
    for (size_t i = 0; i + 2 < all_writes.size(); i++)
        tuned = tuned || (all_writes[i] == std::pair<uint8_t, uint8_t>{0x11, 0x4A} &&
                          all_writes[i + 1].second == 0xFD && all_writes[i + 2].second == 0x9A);
    EXPECT_TRUE(tuned);

    EXPECT_EQ(HUBSAN_Cmds(PROTO_CMD_RESET), 1);
    RADIO_SetChipPresent(A7105, false);
    EXPECT_EQ(HUBSAN_Cmds(PROTO_CMD_RESET), -1);
    RADIO_SetChipPresent(A7105, true);
    // Matches the start-up behaviour in the other tests: H301 goes straight to data, while H107
    // binds at every start.
    EXPECT_EQ(HUBSAN_Cmds(PROTO_CMD_CHECK_AUTOBIND), 0);
    Model.proto_opts[FORMAT] = H107;
    EXPECT_EQ(HUBSAN_Cmds(PROTO_CMD_CHECK_AUTOBIND), 1);
}
