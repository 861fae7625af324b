// Rules of single protocols of the table of further protocols: bind lengths
// and what ends a bind, the ids that keep a binding, the WK2601's channel
// modes, options out of range, the telemetry of Bugs3 and Hitec through a
// stand-in chip and their decoders' refusals, and the XN297 frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/bugs3_a7105.h"
#include "protocol/hitec_cc2500.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The packets loaded into a chip's transmit buffer, without the command bytes.
std::vector<Bytes> packets(const BusRecorder &bus)
{
    // The leading bytes tell a packet load from other bus traffic, and the module has to match as
    // well since the same byte can be another command on another chip. A skip of 0 marks a
    // transaction that is no packet load. The order on the bus is kept, so tests can index packets
    // by the time they were sent.
    std::vector<Bytes> out;
    for (const auto &t : bus.all()) {
        const Bytes &b = t.bytes;
        size_t skip = 0;
        if (t.module == CYRF6936 && !b.empty() && b[0] == 0xA0)
            skip = 1;
        else if (t.module == A7105 && b.size() > 1 && b[0] == 0xE0 && b[1] == 0x05)
            skip = 2;
        else if (t.module == CC2500 && !b.empty() && b[0] == 0x7F)
            skip = 1;
        if (skip)
            out.emplace_back(b.begin() + static_cast<long>(skip), b.end());
    }
    return out;
}

// Values written to a register (its write command byte) in order.
Bytes writes(const BusRecorder &bus, uint8_t command)
{
    Bytes out;
    // A single register write is two bytes, command and value; longer transactions with the same
    // first byte are left out.
    for (const auto &t : bus.starting_with(command))
        if (t.bytes.size() == 2)
            out.push_back(t.bytes[1]);
    return out;
}

// Reads one 10-bit channel value of a WK packet: the low 8 bits are in byte slot, the high 2 bits
// are packed four slots to a byte from byte 8 on. Slot 5 takes byte 5 and bits 2..3 of byte 9, so
// 0xFF there with 01 in those bits gives 511, the middle.
uint16_t wk_slot(const Bytes &p, int slot)
{
    return static_cast<uint16_t>(p[slot] | ((p[8 + slot / 4] >> (2 * (slot % 4))) & 3) << 8);
}

// Shared ground for the protocol tests: each starts a protocol through start(), steps its callback
// with run() and reads the recorded bus traffic. The sticks are put back here, but model options,
// channels and the transmitter id are globals that the tests themselves have to reset.
class AirRules : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        Transmitter.module_enable[A7105] = {0xAAAAAAAA, 1 << 13};
        Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 1 << 14};
        MIXER_Init();
        memset(&Telemetry, 0, sizeof(Telemetry));
        memcpy(saved_sticks, emu.sticks, sizeof(saved_sticks));
    }
    void TearDown() override
    {
        // The armed timer and the bind state outlive a test body, so both are cleared before the
        // next test starts.
        CLOCK_StopTimer();
        PROTOCOL_SetBindState(0);
        memcpy(emu.sticks, saved_sticks, sizeof(saved_sticks));
    }
    // Starts the protocol with the handler's command; returns its callback.
    uint16_t (*start(Protocols protocol, ProtoCmds cmd, uint8_t channels = 8))()
    {
        Model.protocol = protocol;
        Model.num_channels = channels;
        // Protocol and channel count are set before the load, and the handler is then called
        // directly so that the test chooses between INIT and BIND. Nothing has been sent by a
        // callback yet when the armed one is returned.
        PROTOCOL_Load();
        PROTOCOL_Entry(protocol).cmds(cmd);
        return CLOCK_TimerCallback();
    }
    // The delays that the callback returns are dropped, so the tests count calls, not
    // microseconds. Several calls can make one packet.
    static void run(uint16_t (*cb)(), int calls)
    {
        for (int i = 0; i < calls; i++)
            VCLOCK_RunAsTick(cb);
    }
    int32_t saved_sticks[EMU_NUM_STICKS];
};
}  // namespace

// Counts the unbroken run of bind packets at the start of each protocol's traffic and checks that
// data follows, with no bind packet coming back later. The WK2801 rows show the rule for the start
// command: INIT binds without a fixed id, skips the bind with one, and BIND binds in either case.
TEST_F(AirRules, BindSendsItsCountThenData)
{
    struct Case {
        Protocols protocol;
        ProtoCmds cmd;
        uint32_t fixed_id;
        int bind_packets;
        // Recognises a bind packet by its content; a null function means comparing the address
        // bytes with those of the first packet.
        std::function<bool(const Bytes &)> is_bind;
    } cases[] = {
        {PROTOCOL_WK2801, PROTO_CMD_INIT, 0, 500, [](const Bytes &p) { return (p[14] & 0xC0) == 0xC0; }},
        {PROTOCOL_WK2801, PROTO_CMD_INIT, 77, 0, [](const Bytes &p) { return (p[14] & 0xC0) == 0xC0; }},
        {PROTOCOL_WK2801, PROTO_CMD_BIND, 77, 500, [](const Bytes &p) { return (p[14] & 0xC0) == 0xC0; }},
        {PROTOCOL_WK2401, PROTO_CMD_INIT, 77, 500, [](const Bytes &p) { return (p[14] & 0xC0) == 0xC0; }},
        {PROTOCOL_J6PRO, PROTO_CMD_INIT, 0, 0, [](const Bytes &p) { return p[0] == 0xBB; }},
        {PROTOCOL_J6PRO, PROTO_CMD_BIND, 0, 40, [](const Bytes &p) { return p[0] == 0xBB; }},
        {PROTOCOL_WFLY, PROTO_CMD_BIND, 0, 150, [](const Bytes &p) { return p[0] == 0x0B; }},
        {PROTOCOL_JOYSWAY, PROTO_CMD_INIT, 0, 150, [](const Bytes &p) { return p[0] == 0xAA; }},
        {PROTOCOL_BUGS3, PROTO_CMD_BIND, 0, 150, [](const Bytes &p) { return p[0] == 0x62; }},
        {PROTOCOL_FRSKY1WAY, PROTO_CMD_BIND, 0, 30, [](const Bytes &p) { return p[3] == 0xFF; }},
        {PROTOCOL_SKYARTEC, PROTO_CMD_BIND, 0, 500, [](const Bytes &p) { return p[1] == 0x7D; }},
        {PROTOCOL_SFHSS, PROTO_CMD_BIND, 0, 0, [](const Bytes &) { return false; }},  // binds without a phase
        {PROTOCOL_CORONA, PROTO_CMD_BIND, 0, 150, [](const Bytes &p) { return (p[4] & 0x3F) == 0x3F; }},
        {PROTOCOL_HITEC, PROTO_CMD_BIND, 0, 60, [](const Bytes &p) { return p[5] == 0x72; }},
        // The bind packets go to the bind address, the XN297 frame's bytes 1..5.
        {PROTOCOL_E010, PROTO_CMD_INIT, 0, 300, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ProtocolNames[c.protocol]);
        Model.fixed_id = c.fixed_id;
        BusRecorder bus;
        auto cb = start(c.protocol, c.cmd);
        // The bind state has to be set by the command itself, before the first callback runs.
        EXPECT_EQ(PROTOCOL_Binding() != 0, c.bind_packets > 0);
        // For E010, 27 * 320 calls give 320 packets: 300 for the bind and 20 of data, enough for
        // the margin of 10 checked below.
        run(cb, c.protocol == PROTOCOL_E010 ? 27 * 320 : 2500);  // E010 sends on every 27th call
        auto p = packets(bus);
        // Has to stop the test on failure: the fallback below reads p[0], and the check after the
        // bind means something only if data packets were recorded.
        ASSERT_GT(p.size(), static_cast<size_t>(c.bind_packets) + 10);
        auto is_bind = c.is_bind ? c.is_bind : [&p](const Bytes &b) {
            return std::equal(b.begin() + 1, b.begin() + 6, p[0].begin() + 1);
        };
        int binds = 0;
        // Stops at the first packet that is not a bind packet, so a row that expects 0 requires
        // the very first packet to be data.
        while (binds < static_cast<int>(p.size()) && is_bind(p[binds]))
            binds++;
        EXPECT_EQ(binds, c.bind_packets);
        for (size_t i = binds; i < p.size(); i++)
            ASSERT_FALSE(is_bind(p[i])) << "packet " << i << " after the bind";
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
}

// Without a fixed id the WK2601 binds at INIT, but moved sticks cut the bind short. Two calls make
// one packet, so each run of 20 calls adds ten packets.
TEST_F(AirRules, WkBindEndsWhenTheSticksMove)
{
    Model.fixed_id = 0;
    BusRecorder bus;
    auto cb = start(PROTOCOL_WK2601, PROTO_CMD_INIT, 6);
    // In milliseconds: 500 packets, the bind count of the WK rows above, at 2.8 ms each.
    EXPECT_EQ(PROTOCOL_Binding(), 1400);
    run(cb, 20);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    for (int i = 0; i < 4; i++)
        emu.sticks[i] += 2;  // 4000 on each stick: more than 15 % moved
    run(cb, 20);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    auto p = packets(bus);
    ASSERT_EQ(p.size(), 20u);
    // Packet 9 is the last one before the move and packet 10 the first after it; the top two bits
    // of byte 14 mark a bind packet.
    EXPECT_EQ(p[9][14] & 0xC0, 0xC0);
    EXPECT_EQ(p[10][14] & 0xC0, 0x00) << "data right after the move";
}

// The recorder's function plays the chip here: it gets each byte as it is sent and returns the
// byte the chip answers with. Both parts copy the id out of the protocol's own bind packet and
// answer with it, since the test does not know the id beforehand.
TEST_F(AirRules, ReceiverAnswerEndsTheBind)
{
    // J6Pro: an answer with the id of the bind packets in the receive buffer.
    {
        Bytes id;
        BusRecorder bus([&id](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
            if (t.module != CYRF6936 || index == 0)
                return sent;
            // Byte 0 is the load command and byte 1 the bind marker 0xBB, so at index 5 the four
            // id bytes, 2 to 5, have all arrived.
            if (t.bytes[0] == 0xA0 && index == 5 && t.bytes[1] == 0xBB)
                id.assign(t.bytes.begin() + 2, t.bytes.begin() + 6);
            // Until a bind packet has gone out the chip reports no reception, so the first packet
            // is bound to be a bind packet.
            if (id.empty())
                return sent;
            switch (t.bytes[0]) {
                case 0x07: return 0x02;  // RX_IRQ_STATUS: a packet without error
                case 0x09: return 16;    // RX_COUNT
                // Index 0 is the command byte, hence the answer starts at index 1: 0xBC, then
                // id[0] to id[3] at indexes 2 to 5, and zeros for the rest.
                case 0x21: return index == 1 ? 0xBC : index <= 5 ? id[index - 2] : 0;
                default: return sent;
            }
        });
        auto cb = start(PROTOCOL_J6PRO, PROTO_CMD_BIND, 6);
        run(cb, 6);
        auto p = packets(bus);
        ASSERT_GE(p.size(), 3u);
        EXPECT_EQ(p[0][0], 0xBB);
        EXPECT_EQ(p[1][0] & 0xF0, 0xA0) << "data after the first answer";
        EXPECT_EQ(PROTOCOL_Binding(), 0);
    }
    // Hitec OPTIMA: a telemetry answer during the bind.
    {
        Bytes id;
        BusRecorder bus([&id](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
            if (t.module != CC2500 || index == 0)
                return sent;
            // Bytes 2 to 5 of the burst are bytes 1 to 4 of the packet, where Hitec carries its
            // id. The FIFO read below uses the id without a check, which works because sending
            // comes before reading.
            if (t.bytes[0] == 0x7F && index == 5)
                id.assign(t.bytes.begin() + 2, t.bytes.begin() + 6);
            if (t.bytes[0] == 0xFB)
                return 15;  // RXBYTES
            if (t.bytes[0] == 0xFF) {
                // A voltage frame: length 0x0C, the id, type 0x11, then 0x01F4 = 500 and 0x04B0 =
                // 1200, high byte first. Byte 12 is filled in below, 0x20 is the RSSI, and 0xAD is
                // the CRC flag 0x80 plus a link quality of 45.
                uint8_t f[15] = {0x0C, id[0], id[1], id[2], id[3], 0x11, 0x01, 0xF4, 0x04, 0xB0, 0, 0, 0, 0x20, 0xAD};
                f[12] = 0;
                for (int i = 1; i < 12; i++)
                    f[12] = static_cast<uint8_t>(f[12] + f[i]);
                // The first byte after the command has index 1 and gets f[0].
                return f[index - 1];
            }
            return sent;
        });
        // Value 0 of the first option is OPTIMA, the format that listens for answers.
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        auto cb = start(PROTOCOL_HITEC, PROTO_CMD_BIND);
        run(cb, 3);  // send, listen, read
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        // The answer that ends the bind is also decoded as telemetry, so its values are not lost.
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 500);
        EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 1200);
    }
}

TEST_F(AirRules, IdsFollowTheFixedIdOrTheChip)
{
    // WK2801 (id from the manufacturing id, bytes 11..13 of a data packet)
    // and Skyartec (from the serial number, bytes 1..4).
    auto id_of = [this](Protocols protocol, uint32_t fixed_id, uint32_t txid) {
        // A fixed id of 0 means that the id comes from the transmitter, which needs the BIND
        // command to be announced; with a fixed id INIT is enough.
        Model.fixed_id = fixed_id;
        Transmitter.txid = txid;
        BusRecorder bus;
        auto cb = start(protocol, fixed_id ? PROTO_CMD_INIT : PROTO_CMD_BIND);
        // Both counts reach one packet past a bind of 500: 1002 calls are 501 WK2801 packets at
        // two calls each, and 501 calls are 501 Skyartec packets. The last packet is therefore
        // data, where the id bytes are read.
        run(cb, protocol == PROTOCOL_WK2801 ? 1002 : 501);
        auto p = packets(bus);
        const Bytes &last = p.back();
        return protocol == PROTOCOL_WK2801 ? Bytes(last.begin() + 11, last.begin() + 14)
                                           : Bytes(last.begin() + 1, last.begin() + 5);
    };
    for (Protocols protocol : {PROTOCOL_WK2801, PROTOCOL_SKYARTEC}) {
        SCOPED_TRACE(ProtocolNames[protocol]);
        EXPECT_EQ(id_of(protocol, 0, 0x1A2B), id_of(protocol, 0, 0x1A2B)) << "the same transmitter keeps its id";
        EXPECT_NE(id_of(protocol, 0, 0x1A2B), id_of(protocol, 0, 0x3C4D));
        EXPECT_EQ(id_of(protocol, 4242, 0x1A2B), id_of(protocol, 4242, 0x3C4D)) << "a fixed id wins";
        EXPECT_NE(id_of(protocol, 4242, 0x1A2B), id_of(protocol, 4243, 0x1A2B));
    }
    Transmitter.txid = 0;
}

// Slot values run from 0 through 511 in the middle to 1023 for channels of -10000, 0 and 10000.
// The collective limit changes the travel by its percentage: -50 turns full travel into 511 + 256
// = 767, while 100 doubles it, so that 5000 already reaches 1023.
TEST_F(AirRules, Wk2601ChannelModes)
{
    struct Case {
        int16_t mode, inverted, limit;
        int32_t ch6, ch7;
        uint16_t slot5;
        uint8_t flags;
    } cases[] = {
        {0, 0, 0, 10000, 0, 511, 0x01},      // 5+1: channel 6 is the switch
        {0, 0, 0, -10000, 0, 511, 0x00},     //
        {1, 0, 0, 10000, 0, 1023, 0x80},     // Heli: full collective
        {1, 1, 0, 10000, 0, 0, 0x80},        // inverted
        {1, 0, -50, 10000, 0, 767, 0x80},    // half the travel
        {1, 0, 500, 5000, 0, 1023, 0x80},    // a limit beyond 100 counts as 100: double travel
        {2, 0, 0, -10000, 10000, 0, 0x01},   // 6+1: channel 6 proportional, 7 the switch
        {9, 0, 0, -10000, -10000, 0, 0x00},  // a mode beyond the list counts as the last
    };
    Model.fixed_id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.limit);
        Model.proto_opts[0] = c.mode;
        Model.proto_opts[1] = c.inverted;
        Model.proto_opts[2] = c.limit;
        Channels[0] = 10000;
        Channels[5] = c.ch6;
        Channels[6] = c.ch7;
        // A new recorder for each case, so that the last packet found below belongs to this case.
        BusRecorder bus;
        auto cb = start(PROTOCOL_WK2601, PROTO_CMD_INIT, 7);
        // 1002 calls pass the 500 bind packets, as there is no fixed id to skip them, and end on
        // data.
        run(cb, 1002);
        // Taken as a copy because the vector it comes from is a temporary.
        const Bytes p = packets(bus).back();
        EXPECT_EQ(wk_slot(p, 0), 1023);
        EXPECT_EQ(wk_slot(p, 5), c.slot5);
        EXPECT_EQ(wk_slot(p, 6), 511) << "no seventh proportional channel";
        EXPECT_EQ(p[10], c.flags);
        // The last byte is the sum of the 15 before it, modulo 256; it is recomputed here from the
        // packet itself.
        EXPECT_EQ(p[15], [&p] {
            uint8_t s = 0;
            for (int i = 0; i < 15; i++)
                s = static_cast<uint8_t>(s + p[i]);
            return s;
        }());
    }
    // Options and channels are globals that the fixture does not restore, so later tests would
    // start with these values.
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    for (int i = 0; i < 7; i++)
        Channels[i] = 0;
}

// Out-of-range options have to be clamped, not wrapped. A fine tune of 500 ends as 127, and a
// coarse tune of -500 as -127: 0x27 - 127 = -88, which is 0xA8 in the register.
TEST_F(AirRules, TuningOptionsOutOfRangeAreLimited)
{
    struct Case {
        Protocols protocol;
        int16_t opt0, opt1;
        uint8_t reg;  // write command of the register
        // The last values written, in order. For WFLY 1000 counts as 300 and 0x555 + 300 = 0x681,
        // whose low byte is 0x81; the 0x55 before it is the low byte of 0x555.
        Bytes values;
    } cases[] = {
        {PROTOCOL_FRSKY1WAY, 500, 0, 0x0C, {0x7F}},           // FSCTRL0: fine 127
        {PROTOCOL_FRSKY1WAY, -128, 0, 0x0C, {0x81}},          // -127
        {PROTOCOL_FRSKY1WAY, 0, -500, 0x0F, {0xA8}},          // FREQ0: 0x27 - 127
        {PROTOCOL_SFHSS, 3, -2, 0x0F, {0xC2}},                // 0xC4 - 2
        {PROTOCOL_CORONA, 0, 200, 0x0C, {0x7F}},              // its fine is option 1
        {PROTOCOL_WFLY, 1000, 0, 0x80 | 0x1B, {0x55, 0x81}},  // TX_OFFSET 0x555 + 300
        {PROTOCOL_JOYSWAY, -1000, 0, 0x11, {0x4A}},           // Freq Tune -300
        {PROTOCOL_JOYSWAY, -1000, 0, 0x13, {0x9A}},           //
        {PROTOCOL_BUGS3, 300, 0, 0x13, {0x66}},               // +300
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(ProtocolNames[c.protocol]) + " " + std::to_string(c.opt0) + " " +
                     std::to_string(c.opt1));
        Model.proto_opts[0] = c.opt0;
        Model.proto_opts[1] = c.opt1;
        BusRecorder bus;
        // The callback is not run: these writes belong to the set-up.
        start(c.protocol, PROTO_CMD_INIT);
        Bytes got = writes(bus, c.reg);
        // The set-up may write the register more than once; the last writes count.
        ASSERT_GE(got.size(), c.values.size());
        // Compares as many writes from the end as the case lists; the check on the size keeps the
        // start of that range inside the vector.
        EXPECT_EQ(Bytes(got.end() - static_cast<long>(c.values.size()), got.end()), c.values);
    }
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));

    // Corona's "Format" beyond its list counts as the last ("FDV3": 4 ms).
    Model.proto_opts[0] = 7;
    auto cb = start(PROTOCOL_CORONA, PROTO_CMD_INIT);
    // 4000 us is FDV3's packet period, while V1 returns 14000 and V2 7000, so the delay alone
    // shows which format was taken.
    EXPECT_EQ(VCLOCK_RunAsTick(cb), 4000);
    Model.proto_opts[0] = 0;
}

// The option is read again while the protocol runs, but the register is written on a change only:
// three calls at 0 add nothing to the write of the set-up, and three calls at -5 add a single
// 0xFB, which is -5 as a byte.
TEST_F(AirRules, FineTuneFollowsTheOptionWhileRunning)
{
    BusRecorder bus;
    auto cb = start(PROTOCOL_FRSKY1WAY, PROTO_CMD_INIT);
    run(cb, 3);
    EXPECT_EQ(writes(bus, 0x0C), Bytes({0x00}));
    Model.proto_opts[0] = -5;
    run(cb, 3);
    EXPECT_EQ(writes(bus, 0x0C), Bytes({0x00, 0xFB})) << "once, on the change";
    Model.proto_opts[0] = 0;
}

TEST_F(AirRules, Bugs3TelemetryThroughTheReceiveWindow)
{
    // Captured by reference below: the frame needs the id of a sent packet, so it is still empty
    // when the recorder is made and is filled in after the first data packet.
    Bytes frame;  // answered from the FIFO after a read-pointer reset
    unsigned fifo = 0;
    BusRecorder bus([&](const BusTransaction &t, unsigned index, uint8_t sent, bool three_wire) -> uint8_t {
        if (t.module != A7105)
            return sent;
        // Resetting the read pointer starts the frame again, so that each reading of the FIFO gets
        // it from byte 0.
        if (index == 0 && sent == 0xF0)
            fifo = 0;
        if (!three_wire)
            return sent;
        if (t.bytes[0] == 0x45)
            return fifo < frame.size() ? frame[fifo++] : 0;
        return 0;  // MODE: idle, CRC good
    });
    auto cb = start(PROTOCOL_BUGS3, PROTO_CMD_INIT, 10);
    VCLOCK_RunAsTick(cb);  // the first data packet
    const Bytes sent = packets(bus).back();
    // The id is in bytes 1 to 4 of the packet, and the answer has to carry the same four bytes in
    // the same places.
    const Bytes id(sent.begin() + 1, sent.begin() + 5);
    frame = {0x54, id[0], id[1], id[2], id[3], 148, 0x00, 87, 0, 0, 0, 0, 0, 0, 0, 0};
    // Byte 15 starts at 0 and takes the sum of bytes 0 to 14 modulo 256.
    for (int i = 0; i < 15; i++)
        frame[15] = static_cast<uint8_t>(frame[15] + frame[i]);
    run(cb, 2);  // listen, read
    // The battery byte counts steps of 0.05 V: 148 * 5 = 740.
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 740) << "7.40 V";
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RSSI], 87);
    EXPECT_TRUE(Telemetry.updated[0] & (1u << TELEM_FRSKY_VOLT1));

    // Refused: each case spoils one thing of that frame.
    struct Case {
        const char *what;
        // -1 leaves the bytes as they are, for the cases that change the length alone.
        int byte;
        uint8_t value;
        uint8_t len;
    } refused[] = {
        {"kind", 0, 0x55, 16},      {"id", 3, 0x00, 16},       {"sum", 15, 0x00, 16},
        {"short frame", -1, 0, 15}, {"long frame", -1, 0, 17},
    };
    for (const Case &c : refused) {
        Bytes f = frame;
        // One byte more than a frame, so that the case with length 17 stays inside the buffer.
        f.resize(17);
        // The id and the sum depend on the run and may already equal the spoiling value; one more
        // is used then, so that the byte does change.
        if (c.byte >= 0)
            f[c.byte] = static_cast<uint8_t>(f[c.byte] == c.value ? c.value + 1 : c.value);
        // Clears what the accepted frame left behind, so that an update flag found afterwards
        // comes from this call.
        memset(&Telemetry, 0, sizeof(Telemetry));
        // The parser takes the id as one number with the first byte on top, matching the byte
        // order in the packet.
        uint32_t txid = static_cast<uint32_t>(id[0] << 24 | id[1] << 16 | id[2] << 8 | id[3]);
        EXPECT_FALSE(BUGS3_ParseTelemetry(f.data(), c.len, txid)) << c.what;
        EXPECT_EQ(Telemetry.updated[0], 0u) << c.what;
    }
}

TEST_F(AirRules, HitecTelemetryFramesAndRefusals)
{
    const uint8_t id[4] = {0x12, 0x34, 0x56, 0x78};
    // Builds a complete frame around the given data. Data bytes not given stay 0, and the sum
    // covers bytes 1 to 11, without the length byte and the two status bytes. For the voltage
    // frame below the bytes add up to 0x206, so the sum is 0x06.
    auto make = [&id](uint8_t type, std::initializer_list<uint8_t> data, uint8_t rssi, uint8_t lqi) {
        Bytes f(15, 0);
        f[0] = 0x0C;
        std::copy(id, id + 4, f.begin() + 1);
        f[5] = type;
        std::copy(data.begin(), data.end(), f.begin() + 6);
        for (int i = 1; i < 12; i++)
            f[12] = static_cast<uint8_t>(f[12] + f[i]);
        f[13] = rssi;
        f[14] = lqi;
        return f;
    };
    // 0x04B0 is 1200 and 0x012C is 300. The last byte joins the CRC flag in bit 7 with a link
    // quality of 45.
    Bytes volts = make(0x11, {0x04, 0xB0, 0x01, 0x2C}, 0xEC, 0x80 | 45);
    ASSERT_TRUE(HITEC_ParseTelemetry(volts.data(), 15, id));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 1200);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT2], 300);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], -20 / 2 - 70) << "RSSI 0xEC is -20";
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LQI], 45);
    // The temperature is sent with 40 added, so 65 means 25 degrees; 0x2EE0 is 12000 rpm. The RSSI
    // 0x40 is below 0x80 and stays positive: 64 / 2 - 70 = -38.
    Bytes temp = make(0x12, {25 + 40, 0x2E, 0xE0}, 0x40, 0x80 | 100);
    ASSERT_TRUE(HITEC_ParseTelemetry(temp.data(), 15, id));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], 25);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_RPM], 12000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_LRSSI], 32 - 70);

    // Each case spoils one thing; the sum is made right again where it covers
    // the byte, so that the case shows its own refusal.
    struct Case {
        const char *what;
        int byte;
        uint8_t value;
    } refused[] = {{"length byte", 0, 0x0D},
                   {"id", 2, 0x00},
                   {"unknown type", 5, 0x13},
                   {"sum", 12, 0x00},
                   {"CRC flag", 14, 0x2D}};
    for (const Case &c : refused) {
        Bytes f = volts;
        f[c.byte] = c.value;
        // Bytes 1 to 11 are the ones in the sum. The cases for the length byte, the sum itself and
        // the CRC flag lie outside and are left as spoiled.
        if (c.byte >= 1 && c.byte <= 11) {
            f[12] = 0;
            for (int i = 1; i < 12; i++)
                f[12] = static_cast<uint8_t>(f[12] + f[i]);
        }
        memset(&Telemetry, 0, sizeof(Telemetry));
        EXPECT_FALSE(HITEC_ParseTelemetry(f.data(), 15, id)) << c.what;
        EXPECT_EQ(Telemetry.updated[0], 0u) << c.what;
    }
    // The frame itself is good here; it is refused for its length of 14 alone.
    EXPECT_FALSE(HITEC_ParseTelemetry(volts.data(), 14, id)) << "short read";
}

// The expected emptiness follows the format: OPTIMA (0) has to switch to receive at least once,
// MINIMA (1) not at all. The 30 calls are ten OPTIMA rounds of three calls or fifteen MINIMA
// rounds of two.
TEST_F(AirRules, HitecMinimaNeverListens)
{
    for (int16_t format : {0, 1}) {
        Model.proto_opts[0] = format;
        BusRecorder bus;
        auto cb = start(PROTOCOL_HITEC, PROTO_CMD_INIT);
        run(cb, 30);
        EXPECT_EQ(bus.starting_with(0x34).empty(), format == 1) << "SRX strobes, format " << format;
    }
    Model.proto_opts[0] = 0;
}

TEST(Xn297Packet, FrameLengthsBitOrderScramblingAndCrc)
{
    const uint8_t addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    const uint8_t payload[9] = {0x01, 0x80, 0x0F, 0, 0, 0, 0, 0, 0xFF};
    uint8_t out[XN297_MAX_FRAME];
    ASSERT_EQ(XN297_EncodePacket(addr, 5, payload, 9, false, true, out), 16);
    EXPECT_EQ(Bytes(out, out + 5), Bytes({0x55, 0x44, 0x33, 0x22, 0x11})) << "address last byte first";
    EXPECT_EQ(Bytes(out + 5, out + 8), Bytes({0x80, 0x01, 0xF0})) << "payload bits reversed";
    // The CRC over address and payload from 0xB5D2, then the chip's mask for
    // 5 + 9 bytes without scrambling.
    uint16_t crc = 0xB5D2;
    // Recomputes the CRC from the 14 bytes actually written, with a loop of its own, so that the
    // comparison does not lean on the encoder's helper.
    for (int i = 0; i < 14; i++) {
        crc ^= static_cast<uint16_t>(out[i] << 8);
        for (int b = 0; b < 8; b++)
            crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    // Entry 5 - 3 + 9 = 11 of the plain mask table.
    crc ^= 0xAF15;
    EXPECT_EQ(out[14] << 8 | out[15], crc);

    uint8_t scrambled[XN297_MAX_FRAME];
    ASSERT_EQ(XN297_EncodePacket(addr, 3, payload, 9, true, true, scrambled), 3 + 9 + 2);
    // With a length of 3 the address sent is 0x33, 0x22, 0x11: the length decides which byte goes
    // first, and it meets scramble byte 0.
    EXPECT_EQ(scrambled[0], 0x33 ^ 0xE3);
    EXPECT_EQ(scrambled[3], 0x80 ^ 0xEA) << "payload byte 0 with scramble byte 3";
    // A length of 9 has to be cut before the address is read, as addr holds 5 bytes. Without the
    // CRC the frame is 5 + 2 bytes.
    EXPECT_EQ(XN297_EncodePacket(addr, 9, payload, 2, true, false, scrambled), 5 + 2) << "address at most 5";
}
