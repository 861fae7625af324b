// Bayang: the identity and hop channels from the fixed id, the bind packets
// on the bind channel and the switch to the bound address, data packets
// with sticks, trims and switch bits for every format, the telemetry slots
// with a stand-in chip, the recorded frames of hosts without a radio, and the
// decoder's checks.
#include <gtest/gtest.h>

#include <cstring>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "protocol/bayang_nrf24l01.h"
#include "protocol/protocols.h"
#include "support/air_formats.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;
enum Opt { TELEMETRY, FORMAT, ANALOGAUX };
enum Format { REGULAR, X16_AH, IRDRONE, DHD_D4, H8S3D };
constexpr uint16_t XN297_MASK_5_15 = 0x9BA7;  // the chip's CRC mask for 5 address and 15 payload bytes

struct Identity {
    uint8_t txid[3];
    uint8_t addr[5];
    uint8_t hops[4];
};

// The id rules: a generator from the shared seed, fed the fixed id, read
// after every four steps.
Identity identity(uint32_t fixed_id, bool dhd)
{
    Identity id;
    uint32_t g = HUBSAN_ID_SEED;
    if (fixed_id)
        for (int i = 0; i < 4; i++)
            rand32_r(&g, static_cast<uint8_t>(fixed_id >> (8 * i)));
    auto four = [&g] {
        for (int i = 0; i < 4; i++)
            rand32_r(&g, 0);
    };
    four();
    id.txid[0] = static_cast<uint8_t>(g >> 8);
    id.txid[1] = static_cast<uint8_t>(g >> 16);
    id.txid[2] = static_cast<uint8_t>(g >> 24);
    id.addr[0] = static_cast<uint8_t>(g);
    four();
    memcpy(id.addr + 1, &g, 4);  // low byte first
    four();
    id.hops[0] = dhd ? static_cast<uint8_t>((id.txid[2] & 6) | 1) : 0;
    for (int i = 1; i < 4; i++)
        id.hops[i] = static_cast<uint8_t>((g & 0x1F) + 0x10 + 0x20 * (i - 1));
    return id;
}

struct Sent {
    uint64_t us;
    uint8_t channel;  // the last RF_CH written before it
    Bytes air;        // the payload written, without its command byte
};

std::vector<Sent> sent(const BusRecorder &bus)
{
    std::vector<Sent> out;
    uint8_t channel = 0xFF;
    for (const auto &t : bus.all()) {
        if (t.bytes.size() == 2 && t.bytes[0] == 0x25)
            channel = t.bytes[1];
        if (t.bytes[0] == 0xA0)
            out.push_back({t.us, channel, Bytes(t.bytes.begin() + 1, t.bytes.end())});
    }
    return out;
}

uint8_t sum(const Bytes &p)
{
    uint8_t s = 0;
    for (size_t i = 0; i < 14; i++)
        s = static_cast<uint8_t>(s + p[i]);
    return s;
}

Bytes on_air(const uint8_t addr[5], Bytes packet)
{
    packet[14] = sum(packet);
    return air::xn297_plain(Bytes(addr, addr + 5), packet, true, true, XN297_MASK_5_15);
}

class Bayang : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        memset(&Telemetry, 0, sizeof(Telemetry));
        for (auto &c : Channels)
            c = 0;
        Model.protocol = PROTOCOL_BAYANG;
        Model.num_channels = 14;
    }
    void TearDown() override { CLOCK_StopTimer(); }

    // The sub-slot counter runs on across starts; bring it to 0: start, wait
    // for the first bind packet (sent at a count of 0) and three slots more.
    void settle_sub_slots()
    {
        BusRecorder bus;
        start();
        const uint64_t begin = CLOCK_getus();
        while (sent(bus).empty() && CLOCK_getus() - begin < 3000)
            VCLOCK_AdvanceUs(1);
        ASSERT_FALSE(sent(bus).empty());
        VCLOCK_AdvanceUs(3 * 450);
        Bayang_Cmds(PROTO_CMD_DEINIT);
    }
    void start()
    {
        Bayang_Cmds(PROTO_CMD_INIT);
        t0 = CLOCK_getus();
    }
    void run_to(uint64_t us) { VCLOCK_AdvanceUs(t0 + us - CLOCK_getus()); }
    // Callbacks run at 500 (start), then every 450: bind slot k at 950 + 450 k.
    static uint32_t slot(int k) { return 950 + 450 * static_cast<uint32_t>(k); }
    uint64_t t0 = 0;
};
}  // namespace

TEST_F(Bayang, BindsOnTheBindChannelThenHopsWithTheBoundAddress)
{
    Model.fixed_id = 0x123456;
    settle_sub_slots();
    Channels[0] = 0;       // aileron centre: 512
    Channels[1] = 10000;   // elevator full: 1023
    Channels[2] = -10000;  // throttle low: 0
    Channels[3] = -5000;   // rudder (reversed axis): 1023 - 2557 / 10 = 768
    Channels[4] = 1;       // channel 5 on
    BusRecorder bus;
    start();
    EXPECT_EQ(PROTOCOL_Binding(), 4);
    run_to(slot(9) + 9 * 450);
    auto s = sent(bus);
    const Identity id = identity(0x123456, false);
    const uint8_t zeros[5] = {};

    // Ten bind slots from a count of 0: packets in slots 0, 4 and 8.
    ASSERT_GE(s.size(), 3u);
    Bytes bind = {0xA4,       id.addr[0], id.addr[1], id.addr[2], id.addr[3], id.addr[4], id.hops[0], id.hops[1],
                  id.hops[2], id.hops[3], id.txid[0], id.txid[1], id.txid[2], 0x0A,       0};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(s[i].us, t0 + slot(4 * i));
        EXPECT_EQ(s[i].channel, 0) << "the bind channel of the regular format";
        EXPECT_EQ(s[i].air, on_air(zeros, bind)) << "bind packet " << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "the bind ends after its ten slots";
    // After the bind: the XN297 address is the bound one, for both directions.
    auto p0 = bus.starting_with(0x2A);
    ASSERT_FALSE(p0.empty());
    const uint8_t scramble[5] = {0x85, 0xEA, 0x4B, 0xB1, 0xE3};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(p0.back().bytes[1 + i], id.addr[i] ^ scramble[i]);

    // Data every other slot, on the four hops in turn.
    Bytes data = {0xA5, 0xFA, 0x00, 0x80, 0x82, 0x00, 0x03 + 0xFC, 0xFF, 0x7C, 0x00, 0x03, 0x00, id.txid[2], 0x0A, 0};
    data[10] = static_cast<uint8_t>((768 >> 8) + ((768 >> 2) & 0xFC));
    data[11] = 768 & 0xFF;
    ASSERT_EQ(s.size(), 3u + 4);
    for (size_t i = 3; i < s.size(); i++) {
        EXPECT_EQ(s[i].channel, id.hops[(i - 3) % 4]) << i;
        EXPECT_EQ(s[i].air, on_air(id.addr, data)) << "data packet " << i - 3;
        if (i > 3) {
            EXPECT_EQ(s[i].us - s[i - 1].us, 900u);
        }
    }
}

TEST_F(Bayang, IdentityFollowsTheFixedId)
{
    for (uint32_t fixed : {0u, 1u, 654321u}) {
        SetUp();
        Model.fixed_id = fixed;
        BusRecorder bus;
        start();
        run_to(slot(3));
        auto s = sent(bus);
        ASSERT_FALSE(s.empty());
        const Identity id = identity(fixed, false);
        Bytes packet = air::xn297_plain(Bytes(5, 0), Bytes(15, 0), true, false, 0);  // the whitening alone
        // Unwhiten and mirror the payload back into the bind packet.
        Bytes bind(15);
        for (int i = 0; i < 15; i++) {
            uint8_t b = s[0].air[5 + i] ^ packet[5 + i];
            uint8_t r = 0;
            for (int k = 0; k < 8; k++)
                r |= static_cast<uint8_t>(((b >> k) & 1) << (7 - k));
            bind[i] = r;
        }
        EXPECT_EQ(Bytes(bind.begin() + 1, bind.begin() + 6), Bytes(id.addr, id.addr + 5)) << fixed;
        EXPECT_EQ(Bytes(bind.begin() + 6, bind.begin() + 10), Bytes(id.hops, id.hops + 4)) << fixed;
        EXPECT_EQ(bind[10], id.txid[0]);
        EXPECT_EQ(bind[11], id.txid[1]);
        EXPECT_LE(id.hops[3], 0x1F + 0x50);
    }
    EXPECT_NE(identity(1, false).addr[1], identity(2, false).addr[1]);
}

TEST_F(Bayang, SticksAndSwitchBits)
{
    struct Case {
        int channel;  // 0-based
        int32_t value;
        int byte;
        uint8_t want;
    } cases[] = {
        {2, -10000, 8, 0x7C}, {2, -10000, 9, 0x00}, {2, 10000, 8, 0x7F},
        {2, 10000, 9, 0xFF},  {2, 20000, 9, 0xFF},  {0, 0, 4, 0x82},
        {0, 0, 5, 0x00},      {0, 10000, 4, 0x00},  {0, -10000, 4, 0x03 + 0xFC},
        {1, 0, 6, 0x7D},      {1, 0, 7, 0xFF},      {3, 10000, 11, 0x00},
        {5, 1, 2, 0x08},      {8, 1, 2, 0x02},      {9, 1, 2, 0x01},
        {7, 1, 2, 0x10},      {6, 1, 2, 0x20},      {4, 1, 3, 0x80},
        {10, 1, 3, 0x20},     {11, 1, 3, 0x04},     {4, 0, 3, 0x00},
        {12, 10000, 1, 0xFA},
    };
    const Identity id = identity(0, false);
    for (const Case &c : cases) {
        SetUp();
        Channels[c.channel] = c.value;
        BusRecorder bus;
        start();
        run_to(slot(9) + 4 * 450);
        auto s = sent(bus);
        ASSERT_GE(s.size(), 1u);
        ASSERT_GT(s.back().us, t0 + slot(9)) << "a data packet";
        // Decode the last data packet through the air model: find the byte
        // value whose encoding matches.
        const Bytes &air_bytes = s.back().air;
        Bytes probe(15, 0);
        int found = -1;
        for (int v = 0; v < 256 && found < 0; v++) {
            probe[c.byte] = static_cast<uint8_t>(v);
            Bytes enc = air::xn297_plain(Bytes(id.addr, id.addr + 5), probe, true, false, 0);
            if (enc[5 + c.byte] == air_bytes[5 + c.byte])
                found = v;
        }
        EXPECT_EQ(found, c.want) << "channel " << c.channel + 1 << " = " << c.value << ", byte " << c.byte;
    }
}

TEST_F(Bayang, FormatsAndOptions)
{
    struct Case {
        int format, telemetry, aux;
        uint8_t bind_chan;
        uint8_t bind0, bind10, bind11;
        uint8_t data0, data12, data13;  // data12 0 stands for txid[2]
    } cases[] = {
        {REGULAR, 0, 0, 0, 0xA4, 0, 0, 0xA5, 0, 0x0A},
        {REGULAR, 1, 0, 0, 0xA3, 0, 0, 0xA5, 0, 0x0A},
        {REGULAR, 0, 1, 0, 0xA2, 0, 0, 0xA5, 0, 0xFF},  // channel 14 full
        {REGULAR, 1, 1, 0, 0xA1, 0, 0, 0xA5, 0, 0xFF},
        {X16_AH, 0, 0, 10, 0xA4, 0x00, 0x00, 0xA6, 0x00, 0x00},
        {IRDRONE, 0, 0, 10, 0xA4, 0x30, 0x01, 0xA6, 0xE0, 0x2E},
        {DHD_D4, 0, 0, 10, 0xA4, 0xC8, 0x99, 0xA5, 0x37, 0xED},  // keeps the last bind channel
        {H8S3D, 0, 0, 10, 0xA4, 0, 0, 0xA5, 0, 0x34},
        {REGULAR, 0, 0, 0, 0xA4, 0, 0, 0xA5, 0, 0x0A},
        {DHD_D4, 0, 0, 0, 0xA4, 0xC8, 0x99, 0xA5, 0x37, 0xED},
    };
    for (const Case &c : cases) {
        SetUp();
        Model.proto_opts[FORMAT] = static_cast<int16_t>(c.format);
        Model.proto_opts[TELEMETRY] = static_cast<int16_t>(c.telemetry);
        Model.proto_opts[ANALOGAUX] = static_cast<int16_t>(c.aux);
        Channels[12] = -10000;  // analog aux 1: 0
        Channels[13] = 10000;   // analog aux 2: 255
        settle_sub_slots();
        BusRecorder bus;
        start();
        run_to(slot(9) + 10 * 450);
        auto s = sent(bus);
        ASSERT_GE(s.size(), 4u);
        const Identity id = identity(0, c.format == DHD_D4);
        const uint8_t zeros[5] = {};
        Bytes bind = {c.bind0,    id.addr[0], id.addr[1], id.addr[2], id.addr[3],
                      id.addr[4], id.hops[0], id.hops[1], id.hops[2], id.hops[3]};
        bool txid_bytes = c.format == REGULAR || c.format == H8S3D;
        bind.push_back(txid_bytes ? id.txid[0] : c.bind10);
        bind.push_back(txid_bytes ? id.txid[1] : c.bind11);
        bool txid12 = c.format == REGULAR || c.format == H8S3D;
        bind.push_back(txid12 ? id.txid[2] : c.data12);
        bind.push_back(c.data13);
        bind.push_back(0);
        EXPECT_EQ(s[0].channel, c.bind_chan) << "format " << c.format;
        EXPECT_EQ(s[0].air, on_air(zeros, bind)) << "format " << c.format << " telemetry " << c.telemetry;

        // Centred sticks: aileron and rudder (reversed axes) 512, elevator
        // and throttle 511.
        Bytes data = {
            c.data0, static_cast<uint8_t>(c.aux ? 0x00 : 0xFA), 0, 0, 0x82, 0x00, 0x7D, 0xFF, 0x7D, 0xFF, 0x82, 0x00};
        data.push_back(txid12 ? id.txid[2] : c.data12);
        data.push_back(c.data13);
        data.push_back(0);
        EXPECT_EQ(s[3].air, on_air(id.addr, data)) << "format " << c.format;
        EXPECT_EQ(s[3].channel, id.hops[0]) << "format " << c.format;
    }
}

TEST_F(Bayang, TelemetryListensBetweenPacketsAndChecksWhatArrives)
{
    RADIO_SetTelemetryStandIn(false);
    Model.proto_opts[TELEMETRY] = 1;
    Model.fixed_id = 77;
    settle_sub_slots();
    // A stand-in model: STATUS says a packet is there, and the receive FIFO
    // holds the frame as the XN297 sends it.
    static Bytes frame;
    BusRecorder bus([](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (index == 0)
            return 0x40 | 0x0E;
        if (t.bytes[0] == 0x61)
            return frame[5 + index - 1];
        return sent;
    });
    const Identity id = identity(77, false);
    auto encode = [&id](Bytes f) {
        f[14] = sum(f);
        return air::xn297_plain(Bytes(id.addr, id.addr + 5), f, true, false, 0);
    };
    // Volt1 0x2A3 with the flag bit, Volt2 0x5B6, holds 9, counter kind 1 (FadesB) 0x1234.
    Bytes good = {0x85, 0, 0, 0x08 | 0x02, 0xA3, 0xF5, 0xB6, 9, 0x40 | 0x12, 0x34, 0, 0, 0, 0, 0};
    frame = encode(good);
    start();
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1], 888) << "preset until the model reports";
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT2], 888);
    run_to(slot(9) + 5 * 450);
    auto s = sent(bus);
    ASSERT_EQ(s.size(), 3u + 1) << "with telemetry every fifth data slot transmits";
    auto checks = bus.starting_with(0x61);
    EXPECT_EQ(checks.size(), 4u);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1], 0x2A3);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT2], 0x5B6 & 0x7FF);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_HOLDS], 18);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FADESL], 100);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FADESB], 0x1234);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DSM_VOLT1));
    // Each check clears the flags and the receive FIFO.
    EXPECT_EQ(bus.starting_with(0x27).back().bytes, (Bytes{0x27, 0xFF}));
    EXPECT_EQ(bus.starting_with(0xE2).size(), 4u + 1);  // and one at the start

    for (const char *what : {"checksum", "kind"}) {
        Bytes f = good;
        f[4] = 0x11;
        if (what[0] == 'k')
            f[0] = 0x86;
        f[14] = static_cast<uint8_t>(sum(f) + (what[0] == 'c'));
        frame = air::xn297_plain(Bytes(id.addr, id.addr + 5), f, true, false, 0);
        Telemetry.value[TELEM_DSM_VOLT1] = 5;
        VCLOCK_AdvanceUs(5 * 450);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1], 5) << "a frame with a wrong " << what << " changes nothing";
    }
}

TEST_F(Bayang, HostsWithoutARadioTakeRecordedFrames)
{
    Model.proto_opts[TELEMETRY] = 1;
    BusRecorder bus;
    start();
    run_to(slot(9) + 10 * 450);
    EXPECT_NE(Telemetry.value[TELEM_DSM_VOLT1], 888);
    EXPECT_GE(Telemetry.value[TELEM_DSM_VOLT1], 0x196);
    EXPECT_LE(Telemetry.value[TELEM_DSM_VOLT1], 0x19F);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DSM_VOLT2));

    // Link quality: after 1000 slots the count of frames taken (four of
    // every five slots listen).
    VCLOCK_AdvanceUs(1000 * 450);
    EXPECT_GE(Telemetry.value[TELEM_DSM_LOSS], 799);
    EXPECT_LE(Telemetry.value[TELEM_DSM_LOSS], 801);
}

TEST_F(Bayang, DecoderChecksKindAndChecksum)
{
    uint8_t p[15] = {0x85, 0, 0, 0x07, 0xFF, 0xFF, 0xFF, 0x80, 0xC0 | 0x3F, 0xFF, 1, 2, 3, 4, 0};
    uint8_t s = 0;
    for (int i = 0; i < 14; i++)
        s = static_cast<uint8_t>(s + p[i]);
    p[14] = s;
    EXPECT_TRUE(BAYANG_CheckTelemetry(p));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1], 0x7FF);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT2], 0x7FF);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_HOLDS], 256);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FADESL], 0);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FADESA], 0) << "counter kind 3 names no value";
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FADESR], 0);
    p[14]++;
    Telemetry.value[TELEM_DSM_VOLT1] = 1;
    EXPECT_FALSE(BAYANG_CheckTelemetry(p));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1], 1);
}

TEST_F(Bayang, ResetAnswersPresentAndStopsTheTimer)
{
    start();
    BusRecorder bus;
    EXPECT_EQ(Bayang_Cmds(PROTO_CMD_RESET), 1);
    VCLOCK_AdvanceUs(5000);
    EXPECT_TRUE(sent(bus).empty());
    EXPECT_EQ(bus.all().front().bytes, (Bytes{0xE1}));
    EXPECT_EQ(Bayang_Cmds(PROTO_CMD_CHECK_AUTOBIND), 1);
    EXPECT_EQ(Bayang_Cmds(PROTO_CMD_NUM_CHANNELS), 14);
    EXPECT_EQ(Bayang_Cmds(PROTO_CMD_TELEMETRY_STATE), 0);
    Model.proto_opts[TELEMETRY] = 1;
    EXPECT_EQ(Bayang_Cmds(PROTO_CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(Bayang_Cmds(PROTO_CMD_TELEMETRY_TYPE), TELEM_DSM);
}
