// The nRF24L01 toy protocols (XN297, HS6200 and plain packets on the shared
// layer): command answers, channel counts and options tables; the timer's
// first delay, bind and data rhythms, bind counts, bit rates and hop
// channels; the stick and flag fields of the packets; two-way binds, the
// stored receiver id and the telemetry frames with a stand-in chip; and a
// headless run of every protocol whose radio trace is decoded.  Packets are
// decoded by a receiver's view of the XN297 and HS6200 air formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "protocol/protocols.h"
#include "support/air_formats.h"
#include "support/protocol_answers.h"
#include "support/radio_bus.h"
#include "support/radio_trace.h"
#include "support/test_support.h"

namespace {
using Bytes = std::vector<uint8_t>;

// ---- The air formats, seen from the receiver ----------------------------------------
using air::HS6200_WHITENING;
using air::XN297_WHITENING;

enum class Fmt { Nrf, Xn, XnPlain, XnEnhanced, Hs };
struct Link {
    Fmt fmt;
    int addr_len;
    int len;
};

uint8_t mirror(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        r = static_cast<uint8_t>(r | ((b >> i) & 1) << (7 - i));
    return r;
}

uint8_t white(const Link &l, int i)
{
    return l.fmt == Fmt::XnPlain ? 0 : XN297_WHITENING[i];
}

int header(const Link &l)
{
    return l.addr_len + (l.addr_len == 3 ? 1 : 0);
}

// The payload carried by the bytes written to the FIFO (command byte gone).
Bytes decode(const Link &l, const Bytes &air)
{
    Bytes p(l.len);
    const int h = header(l), a = l.addr_len;
    switch (l.fmt) {
        case Fmt::Nrf: std::copy(air.begin(), air.begin() + l.len, p.begin()); break;
        case Fmt::Xn:
        case Fmt::XnPlain:
            for (int i = 0; i < l.len; i++)
                p[i] = mirror(air[h + i] ^ white(l, a + i));
            break;
        case Fmt::XnEnhanced:  // a 9-bit control field moves the payload by two bits
            for (int i = 0; i < l.len; i++) {
                uint8_t hi = air[h + 1 + i] ^ white(l, a + 1 + i), lo = air[h + 2 + i] ^ white(l, a + 2 + i);
                p[i] = mirror(static_cast<uint8_t>(hi << 2 | lo >> 6));
            }
            break;
        case Fmt::Hs: {  // address, two address bytes, control byte, then the payload moved by one bit
            const int m = a + 2;
            for (int i = 0; i < l.len; i++)
                p[i] = static_cast<uint8_t>((air[m + 1 + i] << 1 | air[m + 2 + i] >> 7) ^ HS6200_WHITENING[i]);
            break;
        }
    }
    return p;
}

// The XN297 address a packet was sent to (first byte first).
Bytes address_of(const Link &l, const Bytes &air)
{
    Bytes addr(l.addr_len);
    const int h = header(l), a = l.addr_len;
    for (int i = 0; i < a; i++)
        addr[a - 1 - i] = air[h - a + i] ^ white(l, i);
    return addr;
}

// What the nRF24L01 clocks out of its receive FIFO for a packet of the
// link's format carrying payload.
Bytes encode_received(const Link &l, const Bytes &payload)
{
    const int a = l.addr_len, n = l.len;
    Bytes raw;
    switch (l.fmt) {
        case Fmt::Nrf: raw = payload; break;
        case Fmt::Xn:
        case Fmt::XnPlain:
            for (int i = 0; i < n; i++)
                raw.push_back(mirror(payload[i]) ^ white(l, a + i));
            break;
        case Fmt::XnEnhanced: {
            Bytes u;
            u.push_back(static_cast<uint8_t>(n << 1));
            u.push_back(static_cast<uint8_t>(0x40 | mirror(payload[0]) >> 2));
            for (int i = 0; i + 1 < n; i++)
                u.push_back(static_cast<uint8_t>(mirror(payload[i]) << 6 | mirror(payload[i + 1]) >> 2));
            u.push_back(static_cast<uint8_t>(mirror(payload[n - 1]) << 6));
            for (size_t k = 0; k < u.size(); k++)
                raw.push_back(u[k] ^ white(l, a + static_cast<int>(k)));
            break;
        }
        case Fmt::Hs: break;  // the HS6200 protocols only transmit
    }
    return raw;
}

// Bytes written to the FIFO for one packet: the emulated address, control
// field and CRC come on top of the payload.
size_t air_size(const Link &l)
{
    switch (l.fmt) {
        case Fmt::Nrf: return l.len;
        case Fmt::XnEnhanced: return header(l) + l.len + 4;
        case Fmt::Hs: return l.addr_len + l.len + 6;
        default: return header(l) + l.len + 2;
    }
}

uint8_t sum(const Bytes &p, int n)
{
    uint8_t s = 0;
    for (int i = 0; i < n; i++)
        s = static_cast<uint8_t>(s + p[i]);
    return s;
}

// A 16-byte telemetry frame: kind, two id bytes, the values from byte 3 on,
// the 8-bit sum of bytes 0..14 last.
Bytes telemetry_frame(uint8_t kind, uint8_t id0, uint8_t id1, std::initializer_list<uint8_t> values)
{
    Bytes f(16, 0);
    f[0] = kind, f[1] = id0, f[2] = id1;
    std::copy(values.begin(), values.end(), f.begin() + 3);
    f[15] = sum(f, 15);
    return f;
}

// ---- The protocols ---------------------------------------------------------------------
using Steps = std::vector<int>;

struct Case {
    const char *label;
    Protocols protocol;
    int16_t format;  // option 0
    Link link;
    uint8_t rf_setup;  // bit rate with power 150mW
    bool autobind;
    Steps bind_steps;              // timer delays while binding, from the first callback
    int bind_packets;              // payload writes while binding
    int bind_hops;                 // bind channels
    Steps data_steps;              // timer delays from the first data packet
    int data_hops;                 // data channels
    std::set<int> aileron, check;  // payload bytes of channel 1 and the check bytes
    int content_cycle;             // data packets after which the payload repeats itself
};

constexpr uint8_t R1M = 0x07, R250K = 0x27;
constexpr Link XN5(int len)
{
    return {Fmt::Xn, 5, len};
}

// clang-format off
const Case CASES[] = {
    {"CX10 Green", PROTOCOL_CX10, 0, XN5(15), R1M, true, {1316}, 1000, 1, {1316}, 4, {5, 6}, {}, 1},
    {"CX10 Blue-A", PROTOCOL_CX10, 1, XN5(19), R1M, true, {6000}, 150, 1, {6000}, 4, {9, 10}, {}, 1},
    {"CX10 Q242", PROTOCOL_CX10, 7, XN5(15), R1M, true, {1316}, 1000, 1, {1316}, 4, {5, 6}, {}, 1},
    {"CG023", PROTOCOL_CG023, 0, XN5(15), R1M, true, {8200}, 250, 1, {8200}, 1, {8}, {}, 1},
    {"CG023 YD-829", PROTOCOL_CG023, 1, XN5(15), R1M, true, {4100}, 250, 1, {4100}, 1, {8}, {}, 1},
    {"CG023 format past the list", PROTOCOL_CG023, 9, XN5(15), R1M, true, {4100}, 250, 1, {4100}, 1, {8}, {}, 1},
    {"HonTai", PROTOCOL_HONTAI, 0, XN5(12), R1M, true, {13500}, 150, 3, {13500}, 3, {5}, {10, 11}, 1},
    {"HonTai JJRCX1", PROTOCOL_HONTAI, 1, XN5(12), R1M, true, {8000}, 150, 3, {8000}, 3, {5}, {10, 11}, 1},
    {"HonTai FQ777-951", PROTOCOL_HONTAI, 2, XN5(12), R1M, true, {10000}, 150, 3, {10000}, 3, {5}, {10, 11}, 1},
    {"H8-3D", PROTOCOL_H8_3D, 0, XN5(20), R1M, true, {3000}, 600, 4, {3000}, 4, {12}, {19}, 1},
    {"H8-3D H20H", PROTOCOL_H8_3D, 1, XN5(20), R1M, true, {9340}, 192, 4, {9340}, 4, {12}, {19}, 1},
    {"MJXq WLH08", PROTOCOL_MJXQ, 0, {Fmt::Nrf, 5, 16}, R1M, true, {150}, 300, 4, {150}, 4, {3}, {15}, 1},
    {"MJXq X600", PROTOCOL_MJXQ, 1, XN5(16), R1M, true, {150}, 300, 4, {150}, 4, {3}, {15}, 1},
    {"MJXq H26D", PROTOCOL_MJXQ, 3, XN5(16), R250K, true, {150}, 300, 4, {150}, 4, {3}, {15}, 1},
    {"MT99XX", PROTOCOL_MT99XX, 0, XN5(9), R1M, true, {2625}, 495, 16, {2625}, 16, {2}, {8}, 1},
    {"MT99XX YZ i6S", PROTOCOL_MT99XX, 2, XN5(9), R1M, true, {3125}, 416, 16, {3125}, 16, {2}, {8}, 1},
    {"MT99XX FY805", PROTOCOL_MT99XX, 4, XN5(9), R1M, true, {2460}, 528, 16, {2460}, 16, {2}, {8}, 1},
    {"Q303", PROTOCOL_Q303, 0, {Fmt::Xn, 4, 10}, R250K, true, {1500}, 1000, 1, {1500}, 4, {1}, {9}, 1},
    {"Q303 CX35", PROTOCOL_Q303, 1, XN5(10), R1M, true, {3000}, 500, 1, {3000}, 4, {1}, {9}, 1},
    {"GW008", PROTOCOL_GW008, 0, {Fmt::XnEnhanced, 5, 15}, R1M, true, {300, 5000}, 200, 1, {2400}, 4, {4}, {14}, 1},
    {"DM002", PROTOCOL_DM002, 0, XN5(12), R1M, true, {6100}, 250, 1, {6100}, 4, {4}, {11}, 1},
    {"Bugs3Mini", PROTOCOL_BUGS3MINI, 0, XN5(16), R1M, false, {2000, 4840}, 300, 1, {2000, 4840, 6840, 6840, 6840}, 4,
     {3, 4}, {15}, 4},
    {"E012", PROTOCOL_E012, 0, {Fmt::Hs, 5, 15}, R1M, true, {4525}, 300, 1, {4525}, 4, {3}, {14}, 1},
    {"E015", PROTOCOL_E015, 0, {Fmt::Hs, 5, 10}, R1M, true, {4500}, 300, 1, {4500}, 1, {4}, {9}, 1},
    {"NCC1701", PROTOCOL_NCC1701, 0, {Fmt::Nrf, 5, 16}, R1M, true, {2000}, 500, 1, {1000, 10333}, 4, {3, 4}, {15}, 1},
    {"V911S", PROTOCOL_V911S, 0, XN5(16), R250K, false, {1000, 4100}, 400, 1, {1000, 4100}, 8, {5, 6}, {15}, 1},
    {"GD00X", PROTOCOL_GD00X, 0, {Fmt::XnPlain, 5, 14}, R250K, true, {1200, 3800}, 400, 1, {1200, 3800}, 4, {5, 6},
     {}, 1},
    {"LOLI", PROTOCOL_LOLI, 0, {Fmt::Nrf, 5, 16}, R250K, false, {2000}, 400, 1, {1000, 9000}, 4, {1, 2}, {15}, 1},
    {"E016H", PROTOCOL_E016H, 0, XN5(10), R1M, true, {4080}, 350, 1, {4080}, 4, {4}, {9}, 1},
    {"V761", PROTOCOL_V761, 0, XN5(8), R1M, true, {7060, 7060, 15730}, 150, 1, {7060, 7060, 15730}, 3, {3}, {7}, 1},
};
// clang-format on

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.label;
}

const Case &case_of(Protocols p)
{
    for (const Case &c : CASES)
        if (c.protocol == p)
            return c;
    throw std::logic_error("no case");
}

struct Sent {
    uint64_t us;
    uint8_t channel;
    Bytes air;      // bytes written to the FIFO
    Bytes payload;  // decoded
};

// The radio's story of one run: callback times and the packets.
struct Story {
    uint64_t t0 = 0;        // the start
    uint64_t bind_end = 0;  // the deadline of the callback that ended the bind (t0: no bind)
    std::vector<uint64_t> calls;
    std::vector<Sent> packets;
    uint8_t rf_setup = 0;   // last RF_SETUP written at the start
    size_t first_data = 0;  // index of the first data packet

    void read(const std::vector<BusTransaction> &log, const Link &link)
    {
        uint8_t channel = 0;
        for (const auto &t : log) {
            if (t.module != NRF24L01 || t.bytes.empty())
                continue;
            if (t.us <= t0 && t.bytes[0] == 0x26 && t.bytes.size() == 2)
                rf_setup = t.bytes[1];
            if (t.us > t0 && (calls.empty() || calls.back() != t.us))
                calls.push_back(t.us);
            if (t.bytes[0] == 0x25 && t.bytes.size() == 2)
                channel = t.bytes[1];
            if (t.bytes[0] == 0xA0) {
                Bytes air(t.bytes.begin() + 1, t.bytes.end());
                packets.push_back({t.us, channel, air, decode(link, air)});
            }
        }
        first_data = 0;
        while (first_data < packets.size() && packets[first_data].us < bind_end)
            first_data++;
    }
};

class Xn297Protocols : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        // As with a radio: received telemetry only (the recorded frames of
        // hosts without one have a test of their own).
        RADIO_SetTelemetryStandIn(false);
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
        Model.tx_power = TXPOWER_150mW;
        memset(&Telemetry, 0, sizeof(Telemetry));
        for (auto &c : Channels)
            c = 0;
    }
    void TearDown() override
    {
        PROTOCOL_DeInit();
        memset(&Model, 0, sizeof(Model));
    }

    void start(const Case &c, bool bind)
    {
        Model.protocol = c.protocol;
        Model.num_channels = static_cast<uint8_t>(PROTOCOL_Entry(c.protocol).max_channels);
        Model.proto_opts[0] = c.format;
        PROTOCOL_Init(1);
        if (bind)
            PROTOCOL_Bind();
    }

    // Starts the protocol (a bind on request for those that do not bind by
    // themselves), runs the bind out and then at least `data_packets` more
    // packets.
    Story run(const Case &c, bool bind, int data_packets, const ChipModel &chip = nullptr)
    {
        BusRecorder bus(chip);
        Story s;
        start(c, bind);
        // The start may wait for the chip (a waiting main loop lets virtual
        // time pass); the timer counts from its end.
        s.t0 = CLOCK_getus();
        const uint64_t limit = s.t0 + 5000000;
        while (PROTOCOL_Binding() && CLOCK_getus() < limit) {
            // To the next callback's deadline, so that the bind ends on it.
            const uint64_t next = CLOCK_TimerCallback() ? CLOCK_TimerDeadline() : CLOCK_getus() + 1000;
            VCLOCK_AdvanceUs(next > CLOCK_getus() ? next - CLOCK_getus() : 0);
        }
        s.bind_end = CLOCK_getus();
        // Then data_packets data packets.
        auto sent_since_bind = [&] {
            int n = 0;
            for (const auto &t : bus.all())
                n += t.us >= s.bind_end && !t.bytes.empty() && t.bytes[0] == 0xA0;
            return n;
        };
        while (sent_since_bind() < data_packets && CLOCK_getus() < limit)
            VCLOCK_AdvanceUs(20000);
        s.read(bus.all(), c.link);
        return s;
    }
};

// Output channels as the mixer hands them over, in percent.
void set_channels(std::initializer_list<std::pair<int, int>> values)
{
    for (auto &c : Channels)
        c = 0;
    for (auto [ch, percent] : values)
        Channels[ch] = percent * 100;
}

bool updated(int id)
{
    return Telemetry.updated[id / 32] & (1u << (id % 32));
}

bool any_updated()
{
    for (uint32_t w : Telemetry.updated)
        if (w)
            return true;
    return false;
}

// A stand-in nRF24L01 that has `raw` in its receive FIFO whenever `pending`:
// STATUS (NOP) then shows RX_DR, and a payload read clocks out raw.
struct StandIn {
    Bytes raw;
    bool pending = false;
    ChipModel model()
    {
        return [this](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
            if (index == 0)
                return t.bytes[0] == 0xFF && pending ? 0x4E : 0x0E;
            if (t.bytes[0] == 0x61)
                return index - 1 < raw.size() ? raw[index - 1] : 0;
            return sent;
        };
    }
    void put(const Link &l, const Bytes &payload)
    {
        raw = encode_received(l, payload);
        pending = true;
    }
};

// Payload writes since `from` (an index into the bus log), decoded.
std::vector<Sent> sent_since(const BusRecorder &bus, size_t from, const Link &l)
{
    std::vector<Sent> out;
    const auto &log = bus.all();
    uint8_t channel = 0;
    for (size_t i = 0; i < log.size(); i++) {
        const auto &t = log[i];
        if (t.bytes.size() == 2 && t.bytes[0] == 0x25)
            channel = t.bytes[1];
        if (i >= from && !t.bytes.empty() && t.bytes[0] == 0xA0) {
            Bytes air(t.bytes.begin() + 1, t.bytes.end());
            out.push_back({t.us, channel, air, decode(l, air)});
        }
    }
    return out;
}

std::string option_text(const char *const *opts)
{
    std::string out;
    for (int i = 0; opts && opts[0]; i++) {
        out += std::string(i ? "; " : "") + opts[0] + ":";
        for (opts++; *opts; opts++)
            out += std::string(" ") + *opts;
        opts++;
    }
    return out;
}
}  // namespace

TEST_F(Xn297Protocols, CommandAnswersChannelCountsAndOptions)
{
    struct Answers {
        Protocols protocol;
        int max, def, autobind, telem_state, telem_type;
        const char *options;
    } cases[] = {
        {PROTOCOL_CX10, 12, 5, 1, -1, 0, "Format: Green Blue-A DM007 Q282 JC3015-1 JC3015-2 MK33041 Q242"},
        {PROTOCOL_CG023, 9, 9, 1, -1, 0, "Format: CG023 YD-829; Dyn Trims: Off On"},
        {PROTOCOL_HONTAI, 11, 11, 1, -1, 0, "Format: Hontai JJRCX1 FQ777-951"},
        {PROTOCOL_H8_3D, 11, 11, 1, -1, 0, "Format: H8 3D H20H H20 Mini H30 Mini"},
        {PROTOCOL_MJXQ, 12, 12, 1, -1, 0, "Format: WLH08 X600 X800 H26D H26WH E010 Phoenix"},
        {PROTOCOL_MT99XX, 9, 9, 1, -1, 0, "Format: MT9916 H7 YZ i6S LS114 FY805"},
        {PROTOCOL_Q303, 11, 11, 1, -1, 0, "Format: Q303 CX35 CX10D CX10WD"},
        {PROTOCOL_GW008, 6, 6, 1, -1, 0, ""},
        {PROTOCOL_DM002, 10, 10, 1, -1, 0, ""},
        {PROTOCOL_BUGS3MINI, 10, 10, 0, 1, TELEM_FRSKY, "Format: Bugs3 Mini Bugs 3H; RX Id: -32768 32767 1"},
        {PROTOCOL_E012, 10, 10, 1, -1, 0, ""},
        {PROTOCOL_E015, 10, 10, 1, -1, 0, ""},
        {PROTOCOL_NCC1701, 5, 5, 1, 1, TELEM_FRSKY, ""},
        {PROTOCOL_V911S, 5, 5, 0, -1, 0, ""},
        {PROTOCOL_GD00X, 5, 5, 1, -1, 0, ""},
        {PROTOCOL_LOLI, 8, 8, 0, 1, TELEM_FRSKY,
         "Chan 1: Servo SW PWM PPM; Chan 2: Servo SW PWM; Chan 3: Servo SW; Chan 4: Servo SW; "
         "Chan 5: Servo SW SBUS; Chan 6: Servo SW; Chan 7: Servo SW PWM; Chan 8: Servo SW"},
        {PROTOCOL_E016H, 8, 8, 1, -1, 0, ""},
        {PROTOCOL_V761, 5, 5, 1, -1, 0, ""},
    };
    for (const Answers &a : cases) {
        const char *name = ProtocolNames[a.protocol];
        Model.protocol = a.protocol;
        Model.fixed_id = 4321;
        PROTOCOL_Load();
        expect_table_answers(name, a.max, a.def, a.autobind, a.telem_state, a.telem_type);
        EXPECT_EQ(PROTOCOL_CurrentID(), 4321u) << name;
        EXPECT_EQ(option_text(PROTOCOL_GetOptions()), a.options) << name;

        // Stopping and the module check: the timer stops, the chip is reset
        // (it always counts as present).
        PROTOCOL_Init(1);
        VCLOCK_AdvanceUs(600);
        BusRecorder bus;
        EXPECT_EQ(PROTOCOL_Entry(a.protocol).cmds(PROTO_CMD_RESET), 1) << name;
        ASSERT_FALSE(bus.starting_with(0xE1).empty()) << name << ": flushes the FIFOs";
        bus.clear();
        VCLOCK_AdvanceUs(20000);
        EXPECT_TRUE(bus.all().empty()) << name << ": nothing is sent after the reset";
        PROTOCOL_Init(1);
        PROTOCOL_DeInit();
        bus.clear();
        VCLOCK_AdvanceUs(20000);
        EXPECT_TRUE(bus.all().empty()) << name << ": nothing is sent after the stop";
    }
}

// Without the nRF24L01 fitted no handler is loaded: nothing is sent.
TEST_F(Xn297Protocols, MissingChipSendsNothing)
{
    Transmitter.module_enable[NRF24L01] = {};
    for (const Case &c : CASES) {
        BusRecorder bus;
        start(c, !c.autobind);
        EXPECT_TRUE(bus.starting_with(0xA0).empty()) << c.label;
        bus.clear();
        VCLOCK_AdvanceUs(20000);
        EXPECT_TRUE(bus.all().empty()) << c.label;
        EXPECT_EQ(PROTOCOL_NumChannels(), 16) << c.label << ": the answers without a handler";
    }
}

TEST_F(Xn297Protocols, TimerRhythmsBindCountsRatesAndHops)
{
    for (const Case &c : CASES) {
        for (bool requested : {true, false}) {
            if (c.autobind && !requested)
                continue;  // a start binds anyway
            SCOPED_TRACE(std::string(c.label) + (requested ? "" : ", started without bind"));
            const bool binds = c.autobind || requested;
            Story s = run(c, !c.autobind && requested, 40);
            ASSERT_GT(s.calls.size(), 20u);
            EXPECT_EQ(s.calls[0] - s.t0, 500u) << "first delay";
            EXPECT_EQ(s.rf_setup, c.rf_setup) << "bit rate and power";
            if (binds) {
                EXPECT_GT(s.bind_end, s.t0) << "the bind ends by itself";
            } else {
                EXPECT_EQ(s.bind_end, s.t0);
            }

            size_t first_data_call = 0;
            while (first_data_call < s.calls.size() && s.calls[first_data_call] < s.bind_end)
                first_data_call++;
            int wrong = 0;
            for (size_t i = 0; i + 1 < s.calls.size() && wrong < 3; i++) {
                const uint32_t delay = static_cast<uint32_t>(s.calls[i + 1] - s.calls[i]);
                const bool bind_call = i < first_data_call;
                const Steps &steps = bind_call ? c.bind_steps : c.data_steps;
                const size_t k = bind_call ? i : i - first_data_call;
                if (delay != static_cast<uint32_t>(steps[k % steps.size()])) {
                    ADD_FAILURE() << (bind_call ? "bind" : "data") << " callback " << k << " returned " << delay
                                  << ", expected " << steps[k % steps.size()];
                    wrong++;
                }
            }

            EXPECT_EQ(static_cast<int>(s.first_data), binds ? c.bind_packets : 0) << "bind packets";
            std::set<uint8_t> bind_channels, data_channels;
            for (size_t i = 0; i < s.packets.size(); i++)
                (i < s.first_data ? bind_channels : data_channels).insert(s.packets[i].channel);
            if (binds) {
                EXPECT_EQ(static_cast<int>(bind_channels.size()), c.bind_hops);
            }
            EXPECT_EQ(static_cast<int>(data_channels.size()), c.data_hops);
            for (uint8_t ch : data_channels)
                EXPECT_LT(ch, 126) << "within the 2.4 GHz band";
            for (const Sent &p : s.packets)
                ASSERT_EQ(p.air.size(), air_size(c.link)) << "packet length";
            PROTOCOL_DeInit();
        }
    }
}

// The fields of channel 1 at the ends and the middle of its range, and the
// auxiliary channels as flag bits (on above 0, off beyond the model's
// channel count).
TEST_F(Xn297Protocols, StickAndFlagFields)
{
    struct Row {
        Protocols protocol;
        uint8_t channel;
        int percent;
        int byte;
        uint8_t mask, expected;
    } rows[] = {
        {PROTOCOL_CX10, 0, -100, 5, 0xFF, 0xD0},
        {PROTOCOL_CX10, 0, -100, 6, 0xFF, 0x07},  // 2000: aileron runs the other way
        {PROTOCOL_CX10, 0, 0, 5, 0xFF, 0xDC},
        {PROTOCOL_CX10, 0, 0, 6, 0xFF, 0x05},  // 1500
        {PROTOCOL_CX10, 0, 100, 5, 0xFF, 0xE8},
        {PROTOCOL_CX10, 0, 100, 6, 0xFF, 0x03},  // 1000
        {PROTOCOL_CX10, 2, 100, 9, 0xFF, 0xD0},  // throttle 2000
        {PROTOCOL_CG023, 0, -100, 8, 0xFF, 0xBF},
        {PROTOCOL_CG023, 0, 0, 8, 0xFF, 0x00},
        {PROTOCOL_CG023, 0, 100, 8, 0xFF, 0x3F},
        {PROTOCOL_CG023, 2, 100, 5, 0xFF, 0xFF},  // throttle
        {PROTOCOL_H8_3D, 0, -100, 12, 0xFF, 0xBB},
        {PROTOCOL_H8_3D, 0, 100, 12, 0xFF, 0x43},
        {PROTOCOL_MJXQ, 3, -100, 1, 0xFF, 0xFF},
        {PROTOCOL_MJXQ, 2, -100, 0, 0xFF, 0x00},
        {PROTOCOL_MT99XX, 0, -100, 2, 0xFF, 0xE1},
        {PROTOCOL_MT99XX, 0, 0, 2, 0xFF, 0x71},  // reversed
        {PROTOCOL_MT99XX, 0, 100, 2, 0xFF, 0x00},
        {PROTOCOL_MT99XX, 2, 100, 0, 0xFF, 0xE1},
        {PROTOCOL_E012, 0, 100, 3, 0xFF, 200},
        {PROTOCOL_E012, 0, 0, 3, 0xFF, 100},
        {PROTOCOL_LOLI, 0, -100, 1, 0xFF, 0x00},
        {PROTOCOL_LOLI, 0, 100, 1, 0xFF, 0xFF},  // 11 bits
        {PROTOCOL_LOLI, 0, 100, 2, 0x07, 0x07},
        {PROTOCOL_LOLI, 1, 100, 2, 0xF8, 0xF8},
        // flags
        {PROTOCOL_CX10, 4, 1, 13, 0x03, 0x02},
        {PROTOCOL_CX10, 4, 0, 13, 0x03, 0x00},
        {PROTOCOL_CX10, 6, 50, 14, 0x04, 0x04},
        {PROTOCOL_H8_3D, 8, 50, 17, 0x10, 0x10},
        {PROTOCOL_MJXQ, 11, 50, 10, 0x80, 0x80},
        {PROTOCOL_GW008, 5, 50, 5, 0x02, 0x02},
        {PROTOCOL_V761, 4, 50, 4, 0x01, 0x01},
        {PROTOCOL_V761, 4, -50, 4, 0x01, 0x00},
    };
    for (const Row &r : rows) {
        const Case &c = case_of(r.protocol);
        SCOPED_TRACE(std::string(c.label) + " channel " + std::to_string(r.channel + 1) + " at " +
                     std::to_string(r.percent) + " %");
        set_channels({{r.channel, r.percent}});
        // LOLI's first five data-phase packets set up the receiver.
        const size_t setup = r.protocol == PROTOCOL_LOLI ? 5 : 0;
        Story s = run(c, !c.autobind, 1 + static_cast<int>(setup));
        ASSERT_LT(s.first_data + setup, s.packets.size());
        EXPECT_EQ(s.packets[s.first_data + setup].payload[r.byte] & r.mask, r.expected);
        if (r.channel >= 4 && r.expected) {
            // The same channel beyond the model's channel count is off.
            PROTOCOL_DeInit();
            Model.num_channels = r.channel;
            Model.protocol = c.protocol;
            Model.proto_opts[0] = c.format;
            BusRecorder bus;
            PROTOCOL_Init(1);
            if (!c.autobind)
                PROTOCOL_Bind();
            while (PROTOCOL_Binding())
                VCLOCK_Step();
            VCLOCK_AdvanceUs(80000);
            auto sent = sent_since(bus, 0, c.link);
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back().payload[r.byte] & r.mask, 0) << "beyond the channel count";
        }
        PROTOCOL_DeInit();
    }
    set_channels({});
}

// The transmitter id follows the model's fixed id, or the transmitter's
// serial number where the model has none: a model with a fixed id keeps its
// receiver on another transmitter.
TEST_F(Xn297Protocols, IdentityFollowsFixedIdElseSerialNumber)
{
    const Case &c = case_of(PROTOCOL_DM002);
    auto bind_packet = [&](uint32_t fixed_id, uint32_t txid) {
        Model.fixed_id = fixed_id;
        Transmitter.txid = txid;
        BusRecorder bus;
        start(c, false);
        VCLOCK_AdvanceUs(501);
        PROTOCOL_DeInit();
        auto sent = sent_since(bus, 0, c.link);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? Bytes{} : Bytes(sent[0].payload.begin() + 1, sent[0].payload.begin() + 10);
    };
    const Bytes plain = bind_packet(0, 0);
    EXPECT_EQ(bind_packet(0, 0), plain);
    const Bytes with_id = bind_packet(123456, 0);
    EXPECT_NE(with_id, plain);
    EXPECT_EQ(bind_packet(123456, 0), with_id);
    EXPECT_NE(bind_packet(123457, 0), with_id);
    EXPECT_EQ(bind_packet(123456, 0x1A2B), with_id) << "another transmitter, the same fixed id";
    EXPECT_NE(bind_packet(0, 0x1A2B), plain) << "another transmitter without fixed id";
    Transmitter.txid = 0;
}

TEST_F(Xn297Protocols, ChangedPowerIsAppliedAtTheNextCallback)
{
    const Case &c = case_of(PROTOCOL_E016H);
    start(c, false);
    VCLOCK_AdvanceUs(501);
    BusRecorder bus;
    Model.tx_power = TXPOWER_1mW;
    VCLOCK_AdvanceUs(4080);
    auto w = bus.starting_with(0x26);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].bytes[1], 0x01) << "1 Mbit/s, lowest chip power";
    bus.clear();
    VCLOCK_AdvanceUs(4080);
    EXPECT_TRUE(bus.starting_with(0x26).empty()) << "applied once";
}

// Receivers that answer the bind: the answer ends the bind packets and its
// id goes into the data packets; an answer for another transmitter does not.
TEST_F(Xn297Protocols, TwoWayBindsTakeTheReceiversAnswer)
{
    struct Answer {
        Protocols protocol;
        std::function<Bytes(const Bytes &bind, bool right)> answer;
        std::function<Bytes(const Bytes &data)> rxid_in_data;
    } cases[] = {
        {PROTOCOL_CX10,
         [](const Bytes &b, bool right) {
             Bytes a(19, 0);
             a[0] = 0xAA;
             std::copy(b.begin() + 1, b.begin() + 5, a.begin() + 1);
             a[1] ^= right ? 0 : 1;
             a[5] = 0x11, a[6] = 0x22, a[7] = 0x33, a[8] = 0x44;
             return a;
         },
         [](const Bytes &d) { return Bytes(d.begin() + 5, d.begin() + 9); }},
        {PROTOCOL_GW008,
         [](const Bytes &b, bool right) {
             Bytes a(15, 0);
             a[0] = 0xAA;
             std::copy(b.begin() + 1, b.begin() + 5, a.begin() + 1);
             a[4] ^= right ? 0 : 1;
             a[5] = 0x11, a[6] = 0x22, a[7] = 0x33, a[8] = 0x44;
             a[14] = sum(a, 14);
             return a;
         },
         [](const Bytes &d) { return Bytes(d.begin() + 6, d.begin() + 10); }},
        {PROTOCOL_BUGS3MINI,
         [](const Bytes &b, bool right) {
             Bytes a(16, 0);
             a[0] = 0xB2;
             std::copy(b.begin() + 1, b.begin() + 5, a.begin() + 1);
             a[2] ^= right ? 0 : 1;
             a[5] = 0x11, a[6] = 0x22;
             a[15] = sum(a, 15);
             return a;
         },
         [](const Bytes &d) { return Bytes(d.begin() + 1, d.begin() + 3); }},
    };
    for (const Answer &a : cases) {
        const Case &c = a.protocol == PROTOCOL_CX10 ? CASES[1] : case_of(a.protocol);
        SCOPED_TRACE(c.label);
        StandIn chip;
        BusRecorder bus(chip.model());
        start(c, !c.autobind);
        VCLOCK_AdvanceUs(501);
        auto sent = sent_since(bus, 0, c.link);
        ASSERT_EQ(sent.size(), 1u);
        const Bytes bind = sent[0].payload;
        chip.put(c.link, a.answer(bind, false));
        for (int i = 0; i < 4; i++)
            VCLOCK_AdvanceUs(static_cast<uint32_t>(c.bind_steps[0] + c.bind_steps.back()));
        EXPECT_NE(PROTOCOL_Binding(), 0) << "an answer for another transmitter";
        chip.put(c.link, a.answer(bind, true));
        size_t from = bus.all().size();
        for (int i = 0; i < 3 && PROTOCOL_Binding(); i++)
            VCLOCK_AdvanceUs(static_cast<uint32_t>(c.bind_steps[0] + c.bind_steps.back()));
        EXPECT_EQ(PROTOCOL_Binding(), 0) << "the answer ends the bind";
        chip.pending = false;
        VCLOCK_AdvanceUs(static_cast<uint32_t>(c.data_steps[0] * 4));
        sent = sent_since(bus, from, c.link);
        ASSERT_FALSE(sent.empty());
        const Sent &data = sent.back();
        EXPECT_NE(data.payload[0], bind[0]) << "data packets now";
        const Bytes expected = a.protocol == PROTOCOL_BUGS3MINI ? Bytes{0x11, 0x22} : Bytes{0x11, 0x22, 0x33, 0x44};
        EXPECT_EQ(a.rxid_in_data(data.payload), expected);
        if (a.protocol == PROTOCOL_BUGS3MINI) {
            EXPECT_EQ(Model.proto_opts[1], 0x2211) << "\"RX Id\" stored";
            EXPECT_EQ(address_of(c.link, data.air), (Bytes{bind[1], bind[2], bind[3], 0x11, 0x22}));
        }
        PROTOCOL_DeInit();
    }
}

// Bugs3Mini binds only on request; a normal start talks to the stored
// receiver at once.
TEST_F(Xn297Protocols, Bugs3MiniStartsWithTheStoredReceiver)
{
    const Case &c = case_of(PROTOCOL_BUGS3MINI);
    Model.proto_opts[1] = -2;  // receiver id 0xFFFE
    BusRecorder bus;
    start(c, false);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    VCLOCK_AdvanceUs(501);
    auto sent = sent_since(bus, 0, c.link);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload[0], 0xB3) << "a data packet";
    EXPECT_EQ(sent[0].payload[1], 0xFE);
    EXPECT_EQ(sent[0].payload[2], 0xFF);
    EXPECT_EQ(address_of(c.link, sent[0].air)[3], 0xFE);
    // A bind without answer keeps the stored id.
    PROTOCOL_Bind();
    while (PROTOCOL_Binding())
        VCLOCK_Step();
    EXPECT_EQ(Model.proto_opts[1], -2);
}

// Telemetry frames are stored under the FrSky value numbers; frames with a
// wrong kind, id or check byte, and the all-ones bytes of a bus without a
// chip, change nothing.
TEST_F(Xn297Protocols, TelemetryFramesAreDecodedAndMalformedOnesDropped)
{
    struct Frame {
        Protocols protocol;
        std::function<Bytes(const Bytes &data)> frame;
        std::vector<std::pair<int, int32_t>> values;
        int id_byte;
    } cases[] = {
        {PROTOCOL_BUGS3MINI,
         [](const Bytes &d) {
             return telemetry_frame(0xB4, d[1], d[2], {0x56, 0x04, 77});
         },
         {{TELEM_FRSKY_VOLT1, 1110}, {TELEM_FRSKY_RSSI, 77}},
         1},
        {PROTOCOL_NCC1701,
         [](const Bytes &d) {
             return telemetry_frame(0xEE, d[1], d[2], {0x2C, 0x01, 200});
         },
         {{TELEM_FRSKY_VOLT1, 300}, {TELEM_FRSKY_RSSI, 200}},
         2},
        {PROTOCOL_LOLI,
         [](const Bytes &d) {
             return telemetry_frame(0x10, d[13], d[14], {0xF4, 0x01, 0xB0, 0x04, 90});
         },
         {{TELEM_FRSKY_VOLT1, 500}, {TELEM_FRSKY_VOLT2, 1200}, {TELEM_FRSKY_RSSI, 90}},
         1},
    };
    for (const Frame &f : cases) {
        const Case &c = case_of(f.protocol);
        SCOPED_TRACE(c.label);
        const uint32_t frame_ms = static_cast<uint32_t>(c.data_steps[0] + c.data_steps[1]) * 4;
        {
            // Without a chip every read gives all ones.
            Story s = run(c, false, 12);
            EXPECT_FALSE(any_updated()) << "loop-back bytes taken for a frame";
            PROTOCOL_DeInit();
        }
        StandIn chip;
        BusRecorder bus(chip.model());
        start(c, false);
        while (PROTOCOL_Binding())
            VCLOCK_Step();
        VCLOCK_AdvanceUs(frame_ms);
        auto sent = sent_since(bus, 0, c.link);
        ASSERT_FALSE(sent.empty());
        const Bytes good = f.frame(sent.back().payload);

        Bytes wrong_kind = good, wrong_id = good, wrong_check = good;
        wrong_kind[0] ^= 0xFF;
        wrong_kind[15] = sum(wrong_kind, 15);
        wrong_id[f.id_byte] ^= 0x01;
        wrong_id[15] = sum(wrong_id, 15);
        wrong_check[15] ^= 0x01;
        for (const Bytes &bad : {wrong_kind, wrong_id, wrong_check}) {
            memset(&Telemetry, 0, sizeof(Telemetry));
            chip.put(c.link, bad);
            VCLOCK_AdvanceUs(frame_ms);
            EXPECT_FALSE(any_updated()) << "malformed frame taken";
        }
        chip.put(c.link, good);
        VCLOCK_AdvanceUs(frame_ms);
        for (auto [id, value] : f.values) {
            EXPECT_EQ(Telemetry.value[id], value) << "value " << id;
            EXPECT_TRUE(updated(id)) << "value " << id;
        }
        PROTOCOL_DeInit();
    }
}

// Where no receiver can answer, the telemetry protocols play recorded frames
// of their models through their own decoders after each window.
TEST_F(Xn297Protocols, HostsWithoutRadioPlayRecordedTelemetry)
{
    RADIO_SetTelemetryStandIn(true);
    for (Protocols p : {PROTOCOL_BUGS3MINI, PROTOCOL_NCC1701, PROTOCOL_LOLI}) {
        const Case &c = case_of(p);
        SCOPED_TRACE(c.label);
        memset(&Telemetry, 0, sizeof(Telemetry));
        start(c, false);
        while (PROTOCOL_Binding())
            VCLOCK_Step();
        std::set<int32_t> volts;
        for (int frame = 0; frame < 6; frame++) {
            VCLOCK_AdvanceUs(static_cast<uint32_t>(c.data_steps[0] + c.data_steps[1]) * 5);
            EXPECT_TRUE(updated(TELEM_FRSKY_VOLT1));
            EXPECT_TRUE(updated(TELEM_FRSKY_RSSI));
            volts.insert(Telemetry.value[TELEM_FRSKY_VOLT1]);
            EXPECT_GT(Telemetry.value[TELEM_FRSKY_VOLT1], 300) << "a battery of a few volts";
            EXPECT_LT(Telemetry.value[TELEM_FRSKY_VOLT1], 1300);
            memset(Telemetry.updated, 0, sizeof(Telemetry.updated));
        }
        EXPECT_GT(volts.size(), 1u) << "the frames change";
        PROTOCOL_DeInit();
    }
}

// LOLI tells the receiver the outputs' modes after a start and after every
// change of the options; "SW" outputs are sent as off or on.
TEST_F(Xn297Protocols, LoliSendsOutputModesAndSwitches)
{
    const Case &c = case_of(PROTOCOL_LOLI);
    Model.proto_opts[0] = 1;  // "Chan 1": "SW"
    Model.proto_opts[4] = 2;  // "Chan 5": "SBUS"
    Model.proto_opts[2] = 7;  // "Chan 3" past its list: its last value, "SW"
    set_channels({{0, 30}, {1, 100}});
    BusRecorder bus;
    Model.protocol = c.protocol;
    Model.num_channels = 8;
    PROTOCOL_Init(1);
    VCLOCK_AdvanceUs(501 + 10000 * 5);
    auto sent = sent_since(bus, 0, c.link);
    ASSERT_EQ(sent.size(), 6u);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(sent[i].payload[0], 0x02) << "set-up packet " << i;
        EXPECT_EQ(Bytes(sent[i].payload.begin() + 1, sent[i].payload.begin() + 9), (Bytes{1, 0, 1, 0, 2, 0, 0, 0}));
    }
    const Bytes &data = sent[5].payload;
    ASSERT_EQ(data[0], 0x01);
    EXPECT_EQ(data[1] | (data[2] & 0x07) << 8, 2047) << "channel 1 on";
    EXPECT_EQ((data[2] >> 3 | (data[3] & 0x3F) << 5), 2047) << "channel 2 at full throw";
    EXPECT_EQ((data[3] >> 6 | data[4] << 2 | (data[5] & 0x01) << 10), 0) << "channel 3 off: 0 is not above 0";
    EXPECT_EQ((data[5] >> 1 | (data[6] & 0x0F) << 7), 1023) << "channel 4 a servo in the middle";
    set_channels({{0, -30}});
    bus.clear();
    VCLOCK_AdvanceUs(10000);
    sent = sent_since(bus, 0, c.link);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload[1] | (sent[0].payload[2] & 0x07) << 8, 0) << "channel 1 off";

    Model.proto_opts[1] = 2;  // "Chan 2": "PWM"
    PROTOCOL_SetOptions();
    bus.clear();
    VCLOCK_AdvanceUs(10000 * 6);
    sent = sent_since(bus, 0, c.link);
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].payload[0], 0x02);
    EXPECT_EQ(sent[0].payload[2], 2) << "output 2 now PWM";
    EXPECT_EQ(sent[4].payload[0], 0x02);
    EXPECT_EQ(sent[5].payload[0], 0x01);
    set_channels({});
}

#ifdef QOVI_EMU
// A headless run of the emulator for each protocol: the model's protocol set
// in its file, the aileron stick moved well after the bind.  The radio
// trace shows the set-up, the first callback 500 after it, callbacks only
// at the protocol's steps, and packets whose only changed bytes after the
// stick move are the aileron field (and the check bytes).
class Xn297Headless : public ::testing::TestWithParam<Case> {};

TEST_P(Xn297Headless, TraceShowsTheRhythmAndTheAileronField)
{
    const Case &c = GetParam();
    const char *const *format = PROTOCOL_Option(PROTOCOL_Entry(c.protocol).options, 0);
    // Milliseconds of the script (the protocol starts at 100); the trace
    // counts microseconds.
    constexpr uint32_t MOVE = 2300, UNTIL = 2500;

    std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    std::string model = TEST_ReadFile(dir + "/fs/models/default.ini");
    auto replace = [&](const std::string &from, const std::string &to) {
        size_t at = model.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        model.replace(at, from.size(), to);
    };
    replace("protocol=DSMX", std::string("protocol=") + ProtocolNames[c.protocol]);
    replace("num_channels=7", "num_channels=" + std::to_string(PROTOCOL_Entry(c.protocol).default_channels));
    if (c.format)
        replace("tx_power=150mW\n",
                std::string("tx_power=150mW\n\n[protocol_opts]\n") + format[0] + "=" + format[1 + c.format] + "\n");
    TEST_WriteFile(dir + "/fs/models/model1.ini", model);
    TEST_WriteFile(dir + "/script.txt", std::to_string(MOVE) + " stick 1 10\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu(
                  "--headless --fs fs --script script.txt --until " + std::to_string(UNTIL) + " --radio-log radio.txt",
                  &out, dir),
              0)
        << out;

    std::istringstream in(TEST_ReadFile(dir + "/radio.txt"));
    std::string line;
    std::vector<uint64_t> times;  // distinct times of the chip's transactions
    std::vector<Sent> packets;
    uint8_t channel = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string stamp, module;
        ASSERT_TRUE(words >> stamp >> module) << line;
        uint64_t us = trace_stamp_us(stamp);
        if (module != "NRF24l01")
            continue;
        Bytes bytes;
        for (std::string hex; words >> hex;)
            bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        ASSERT_FALSE(bytes.empty()) << line;
        if (times.empty() || times.back() != us)
            times.push_back(us);
        if (bytes[0] == 0x25 && bytes.size() == 2)
            channel = bytes[1];
        if (bytes[0] == 0xA0) {
            Bytes air(bytes.begin() + 1, bytes.end());
            ASSERT_EQ(air.size(), air_size(c.link)) << line;
            packets.push_back({us, channel, air, decode(c.link, air)});
        }
    }
    ASSERT_GT(times.size(), 10u);
    // The set-up takes a few milliseconds (the chip's settling waits); the
    // first callback follows its end by 500.
    size_t first = 1;
    while (first < times.size() && times[first] - times[first - 1] < 300)  // settling waits: 130
        first++;
    ASSERT_LT(first, times.size());
    EXPECT_EQ(times[first] - times[first - 1], 500u);
    std::set<int> steps(c.bind_steps.begin(), c.bind_steps.end());
    steps.insert(c.data_steps.begin(), c.data_steps.end());
    for (size_t i = first + 1; i < times.size(); i++)
        ASSERT_TRUE(steps.count(static_cast<int>(times[i] - times[i - 1])))
            << "a step of " << times[i] - times[i - 1] << " at " << times[i];

    // The last packet before the move and the first one after it at the
    // same place of the content cycle.
    size_t before = 0;
    while (before + 1 < packets.size() && packets[before + 1].us < MOVE * 1000)
        before++;
    ASSERT_GT(before, static_cast<size_t>(c.autobind ? c.bind_packets : 0) + 5) << "data before the move";
    size_t after = before + 1;
    while (after < packets.size() && (packets[after].us < MOVE * 1000 + 10000 || (after - before) % c.content_cycle))
        after++;
    ASSERT_LT(after, packets.size());
    std::set<int> changed;
    for (int i = 0; i < c.link.len; i++)
        if (packets[before].payload[i] != packets[after].payload[i])
            changed.insert(i);
    std::set<int> allowed = c.aileron;
    allowed.insert(c.check.begin(), c.check.end());
    EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), changed.begin(), changed.end()))
        << "only the aileron field and the check bytes change";
    std::set<int> in_field;
    std::set_intersection(changed.begin(), changed.end(), c.aileron.begin(), c.aileron.end(),
                          std::inserter(in_field, in_field.begin()));
    EXPECT_FALSE(in_field.empty()) << "the aileron field changes";
    for (int b : c.check)
        EXPECT_TRUE(changed.count(b)) << "check byte " << b;
}

std::string case_name(const ::testing::TestParamInfo<Case> &info)
{
    std::string name;
    for (const char *p = info.param.label; *p; p++)
        if (isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

// A model file holds only the listed formats.
std::vector<Case> file_cases()
{
    std::vector<Case> out;
    for (const Case &c : CASES) {
        const char *const *format = PROTOCOL_Option(PROTOCOL_Entry(c.protocol).options, 0);
        if (!c.format || PROTOCOL_OptionValueCount(format) > c.format)
            out.push_back(c);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Protocols, Xn297Headless, ::testing::ValuesIn(file_cases()), case_name);
#endif
