// The protocols on plain nRF24L01 packets: the table's answers and options,
// the timer's first delay and delays, binds and their counts, the "Re-bind"
// option, transmit power, the handlers that stop differently (ESky, CFlie),
// telemetry through a stand-in receiver (CFlie, iNAV), packet fields, and a
// headless run of the emulator per protocol whose trace is checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/protocols.h"
#include "support/protocol_answers.h"
#include "support/radio_bus.h"
#include "support/radio_trace.h"
#include "support/test_support.h"

namespace {
using Bytes = std::vector<uint8_t>;
using Opts = std::vector<std::pair<int, int16_t>>;

constexpr uint8_t W_TX_PAYLOAD = 0xA0;
constexpr uint8_t W_TX_PAYLOAD_NOACK = 0xB0;
// A register write is 0x20 plus the register number, so 0x25 writes register 5 and 0x30 register
// 0x10.
constexpr uint8_t W_CONFIG = 0x20;
constexpr uint8_t W_RF_CH = 0x25;
constexpr uint8_t W_RF_SETUP = 0x26;
constexpr uint8_t W_TX_ADDR = 0x30;

// STATUS as a stand-in chip reports it.
constexpr uint8_t ST_SENT = 0x2E;       // TX_DS, receive FIFO empty
// In STATUS 0x40 is RX_DR, 0x20 TX_DS and 0x10 MAX_RT. Bits 1 to 3 hold the pipe of the waiting
// payload, and all three set (0x0E) mean that the receive FIFO is empty; here they are 0 for pipe
// 0.
constexpr uint8_t ST_SENT_DATA = 0x60;  // TX_DS, RX_DR, a payload on pipe 0
constexpr uint8_t ST_LOST = 0x1E;       // MAX_RT: never acknowledged
constexpr uint8_t ST_BUSY = 0x0E;       // still sending

// Drops the command byte; the transaction must hold at least that one byte.
Bytes payload(const BusTransaction &t)
{
    return Bytes(t.bytes.begin() + 1, t.bytes.end());
}

bool is_packet(const BusTransaction &t)
{
    return !t.bytes.empty() && (t.bytes[0] == W_TX_PAYLOAD || t.bytes[0] == W_TX_PAYLOAD_NOACK);
}

// A stand-in nRF24L01: STATUS from `status`, acknowledgement payloads from
// a queue.  Each packet written is handed to `on_packet` when the next
// transaction starts (the acknowledgement then carries what it queued).
struct FakeNrf {
    // Asked at the start of each transaction, so a test can change the answer while the protocol
    // runs.
    std::function<uint8_t()> status = [] { return ST_SENT; };
    std::function<void(const Bytes &)> on_packet;
    // Acknowledgement payloads in the order in which they are read; the front one leaves the queue
    // when its last byte has been read.
    std::vector<Bytes> acks;
    uint8_t observe_tx = 0;
    // The packet written last, held until the next transaction hands it over; empty when there is
    // nothing to hand over.
    Bytes last_packet;

    ChipModel model()
    {
        return [this](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
            const uint8_t cmd = t.bytes[0];
            // The chip returns STATUS while the command byte is shifted in, so index 0 is answered
            // here for every command.
            if (index == 0) {
                if (!last_packet.empty()) {
                    // The packet is taken out before the callback runs, so it is delivered once,
                    // however many transactions follow.
                    Bytes p = last_packet;
                    last_packet.clear();
                    if (on_packet)
                        on_packet(p);
                }
                // Looked at after on_packet, so a reply queued there already shows in this STATUS
                // byte. A waiting payload takes the place of whatever `status` would say.
                return acks.empty() ? status() : ST_SENT_DATA;
            }
            if (is_packet(t)) {
                // Runs again for each byte of the write, so the stored packet grows and is
                // complete when the transaction ends.
                last_packet = payload(t);
                return sent;
            }
            if (cmd == 0x60)  // R_RX_PL_WID
                return acks.empty() ? 0 : static_cast<uint8_t>(acks.front().size());
            if (cmd == 0x61) {  // R_RX_PAYLOAD
                if (acks.empty())
                    return 0;
                // A copy, because the entry may be erased before its last byte is returned.
                const Bytes a = acks.front();
                // Payload bytes are read at indexes from 1 up. A payload of 3 bytes is taken off
                // the queue at index 3, while that same read still returns its third byte.
                if (index >= a.size())
                    acks.erase(acks.begin());
                return index - 1 < a.size() ? a[index - 1] : 0;
            }
            if (cmd == 0x08)  // OBSERVE_TX
                return observe_tx;
            return sent;
        };
    }
};

// Fixture that drives the handlers straight through their table entries. Channels and telemetry
// are global, so they are zeroed before each test.
class Nrf : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
        memset(&Telemetry, 0, sizeof(Telemetry));
        for (auto &c : Channels)
            c = 0;
    }
    void TearDown() override
    {
        PROTOCOL_DeInit();
        // "ESky" does not stop its timer when told to stop, so the timer is stopped here as well;
        // otherwise it would run on into the next test.
        CLOCK_StopTimer();
    }

    // Selects the protocol with these options and its default channel count.
    void select(Protocols p, const Opts &opts = {})
    {
        Model.protocol = p;
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        for (auto [i, v] : opts)
            Model.proto_opts[i] = v;
        // The options are set before loading, and the channel count is asked for after it, because
        // the answer comes from the loaded handler.
        PROTOCOL_Load();
        Model.num_channels = static_cast<uint8_t>(PROTOCOL_DefaultNumChannels());
    }
    // Bypasses PROTOCOL_Init and PROTOCOL_Bind, so neither the safety check nor dialogs can hold
    // back the command.
    intptr_t cmd(ProtoCmds c) { return PROTOCOL_Entry(Model.protocol).cmds(c); }
    void start(bool bind = false) { cmd(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT); }

    // Runs the protocol timer through n more callbacks; the delays each
    // returned.  The clock steps to each deadline (ticks on the way run).
    std::vector<uint32_t> run_callbacks(size_t n)
    {
        // A delay is measured as the distance between two successive deadlines, so the time a
        // callback itself takes does not enter into it. The result is shorter than n if the
        // protocol stops its timer, which callers that need n check for.
        std::vector<uint32_t> delays;
        while (delays.size() < n) {
            if (!CLOCK_TimerCallback())
                break;
            uint64_t deadline = CLOCK_TimerDeadline();
            // A deadline that has already passed gives an advance of 0, as the unsigned difference
            // would otherwise wrap to a huge step.
            VCLOCK_AdvanceUs(deadline > CLOCK_getus() ? deadline - CLOCK_getus() : 0);
            if (!CLOCK_TimerCallback())
                break;
            // An unchanged deadline means that the callback has not set a new one; the loop then
            // tries again without counting it.
            if (CLOCK_TimerDeadline() != deadline)
                delays.push_back(static_cast<uint32_t>(CLOCK_TimerDeadline() - deadline));
        }
        return delays;
    }
    uint32_t first_delay() { return static_cast<uint32_t>(CLOCK_TimerDeadline() - CLOCK_getus()); }
    // Runs callbacks until the bind is over (at most `limit`).
    size_t run_until_bound(size_t limit)
    {
        // Counts callbacks, not bind packets. The limit keeps a bind that does not end from
        // hanging the test, so callers check PROTOCOL_Binding() afterwards.
        size_t n = 0;
        while (PROTOCOL_Binding() && n < limit) {
            run_callbacks(1);
            n++;
        }
        return n;
    }
};

// Writes a table as "name=value,value;name=value", for example "Re-bind=No,Yes;1Mbps=No,Yes", so
// that a whole options table can be compared as one string. The walk ends at the null that
// PROTOCOL_Option gives past the last option.
std::string options_text(const char *const *opts)
{
    std::string out;
    for (int i = 0; const char *const *o = PROTOCOL_Option(opts, i); i++) {
        out += std::string(i ? ";" : "") + o[0] + "=";
        for (int v = 0; v < PROTOCOL_OptionValueCount(o); v++)
            out += std::string(v ? "," : "") + o[1 + v];
    }
    return out;
}
}  // namespace

// ---- The table's answers ---------------------------------------------------------

TEST_F(Nrf, AnswersAndOptionTables)
{
    // The answers are those with all options at 0. -1 in `telem_state` stands for a protocol
    // without telemetry, and an empty `options` for one without an options table.
    struct Case {
        Protocols protocol;
        int channels, def, autobind, telem_state, telem_type;
        const char *options;
    } cases[] = {
        {PROTOCOL_V202, 12, 6, 0, -1, 0, "Format=V202,JXD-506;Re-bind=No,Yes;250kbps=No,Yes"},
        {PROTOCOL_SLT, 13, 13, 1, -1, 0, "Format=V1,V2,Q100,Q200,MR100"},
        {PROTOCOL_HISKY, 7, 6, 0, -1, 0, "Format=Default,HK310 3Ch"},
        {PROTOCOL_YD717, 9, 5, 1, -1, 0, "Format=YD717,Sky Wlkr,XinXun,Ni Hui,SymaX4;USE A.ACK=Yes,No"},
        {PROTOCOL_SYMAX, 9, 6, 1, -1, 0, "SymaX5C=Off,On"},
        {PROTOCOL_CFLIE, 5, 5, 0, 0, TELEM_DSM, "Telemetry=Off,ACKPKT,CRTPLOG;CRTP Mode=RPYT,CPPM"},
        {PROTOCOL_H377, 6, 6, 0, -1, 0, ""},
        {PROTOCOL_HM830, 5, 5, 1, -1, 0, ""},
        {PROTOCOL_KN, 11, 11, 0, -1, 0, "Re-bind=No,Yes;1Mbps=No,Yes;Format=WLToys,Feilun;DynTrim=Off,On"},
        {PROTOCOL_ESKY150, 7, 4, 0, -1, 0, "Re-bind=No,Yes"},
        {PROTOCOL_ESKY, 6, 6, 0, -1, 0, ""},
        {PROTOCOL_BLUEFLY, 6, 6, 0, -1, 0, ""},
        {PROTOCOL_FY326, 11, 11, 1, -1, 0, "Format=FY326,FY319;Expert=On,Off"},
        {PROTOCOL_ASSAN, 8, 8, 0, -1, 0, ""},
        {PROTOCOL_FQ777, 10, 10, 1, -1, 0, "Format=124 SSV"},
        {PROTOCOL_INAV, 16, 16, 1, 1, TELEM_DSM, "Telemetry=On,Off;RxTx Addr1=-32768,32767;RxTx Addr2=-32768,32767"},
    };
    for (const Case &c : cases) {
        select(c.protocol);
        const char *name = ProtocolNames[c.protocol];
        expect_table_answers(name, c.channels, c.def, c.autobind, c.telem_state, c.telem_type);
        const char *const *opts = PROTOCOL_GetOptions();
        // A protocol without options returns null, which is compared as an empty string, since
        // options_text expects a table.
        EXPECT_EQ(opts ? options_text(opts) : "", c.options) << name;
    }
    // The answers that follow options.
    select(PROTOCOL_CFLIE, {{0, 1}, {1, 1}});  // "ACKPKT", "CPPM"
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 1);
    select(PROTOCOL_INAV, {{0, 1}});  // telemetry "Off"
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), 0);
}

TEST_F(Nrf, StopAndResetAnswers)
{
    for (Protocols p : {PROTOCOL_V202, PROTOCOL_SLT, PROTOCOL_HISKY, PROTOCOL_YD717, PROTOCOL_SYMAX, PROTOCOL_CFLIE,
                        PROTOCOL_H377, PROTOCOL_HM830, PROTOCOL_KN, PROTOCOL_ESKY150, PROTOCOL_ESKY, PROTOCOL_BLUEFLY,
                        PROTOCOL_FY326, PROTOCOL_ASSAN, PROTOCOL_FQ777, PROTOCOL_INAV}) {
        const char *name = ProtocolNames[p];
        // "ESky" answers neither command (its timer runs on), "CFlie" powers
        // its chip down and answers 0; the others reset the chip, which is
        // always found.
        const bool esky = p == PROTOCOL_ESKY, cflie = p == PROTOCOL_CFLIE;
        // Each command gets a freshly started protocol, because the first one would leave nothing
        // running for the second to stop.
        for (ProtoCmds c : {PROTO_CMD_DEINIT, PROTO_CMD_RESET}) {
            select(p);
            start();
            ASSERT_NE(CLOCK_TimerCallback(), nullptr) << name;
            // Created after the start, so it records just the traffic of the stop or reset
            // command.
            BusRecorder bus;
            EXPECT_EQ(cmd(c), esky || cflie ? 0 : 1) << name << " command " << int(c);
            EXPECT_EQ(CLOCK_TimerCallback() != nullptr, esky) << name;
            auto config = bus.starting_with(W_CONFIG);
            if (esky) {
                EXPECT_TRUE(bus.all().empty()) << name;
            } else {
                ASSERT_FALSE(config.empty()) << name;
                // Bit 0x02 of CONFIG is PWR_UP. Only the last write counts, as a handler may write
                // the register more than once on its way down.
                EXPECT_EQ(config.back().bytes[1] & 0x02, 0) << name << ": left powered up";
            }
            if (cflie) {
                EXPECT_FALSE(bus.starting_with(0xE1).empty()) << "transmit FIFO emptied";
                EXPECT_FALSE(bus.starting_with(0xE2).empty()) << "receive FIFO emptied";
            }
            // Needed for "ESky", whose timer is still armed at this point.
            CLOCK_StopTimer();
        }
    }
}

// ---- Timer ---------------------------------------------------------------------------

TEST_F(Nrf, FirstDelayAndDelays)
{
    enum Chip { LOOPBACK, BUSY, LOST };
    struct Case {
        const char *what;
        Protocols protocol;
        Opts opts;
        bool bind;
        Chip chip;
        uint32_t first;
        std::vector<uint32_t> head;    // the first delays
        std::vector<uint32_t> steady;  // the pattern they settle into
        std::set<uint32_t> table;      // every delay the table allows
        // Must be long enough to get past the bind, since the test expects it to be over at the
        // end. HiSky, for example, sends 1000 bind packets from a 100-us timer with a packet at
        // every tenth callback, hence more than 10000 callbacks.
        size_t run;                    // callbacks to run
    } cases[] = {
        {"V202", PROTOCOL_V202, {}, false, LOOPBACK, 50000, {150, 4000, 4000}, {4000}, {100, 150, 4000}, 50},
        {"V202 bind", PROTOCOL_V202, {}, true, LOOPBACK, 50000, {150, 4000}, {4000}, {100, 150, 4000}, 1100},
        // A packet still in the chip: ten polls, then the next goes anyway.
        {"V202 busy chip",
         PROTOCOL_V202,
         {},
         false,
         BUSY,
         50000,
         {150, 4000, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 4000},
         {},
         {100, 150, 4000},
         30},
        {"SLT V1",
         PROTOCOL_SLT,
         {},
         false,
         LOOPBACK,
         50000,
         {1000, 1000, 1000, 6507, 2112, 12730},
         {1000, 1000, 1000, 19000},
         {1000, 2042, 2112, 6507, 12730, 19000},
         800},
        {"SLT V2",
         PROTOCOL_SLT,
         {{0, 1}},
         false,
         LOOPBACK,
         50000,
         {1000, 2042, 2042, 6507, 2112, 12730},
         {1000, 2042, 2042, 12730},
         {1000, 2042, 2112, 6507, 12730, 19000},
         800},
        // An option value beyond the list is held at its last value (MR100).
        {"SLT format 9",
         PROTOCOL_SLT,
         {{0, 9}},
         false,
         LOOPBACK,
         50000,
         {1000, 2042},
         {1000, 2042, 2042, 12730},
         {1000, 2042, 2112, 6507, 12730, 19000},
         800},
        {"HiSky", PROTOCOL_HISKY, {}, false, LOOPBACK, 1000, {100, 100}, {100}, {100}, 50},
        {"HiSky bind", PROTOCOL_HISKY, {}, true, LOOPBACK, 1000, {100}, {100}, {100}, 10100},
        {"YD717", PROTOCOL_YD717, {}, false, LOOPBACK, 500, {500, 500}, {1000}, {500, 1000}, 2100},
        {"SymaX", PROTOCOL_SYMAX, {}, false, LOOPBACK, 500, {4000}, {4000}, {4000}, 400},
        {"SymaX X5C", PROTOCOL_SYMAX, {{0, 1}}, false, LOOPBACK, 500, {4000}, {4000}, {4000}, 400},
        {"CFlie", PROTOCOL_CFLIE, {}, false, LOOPBACK, 1500, {10000, 10000}, {10000}, {10000}, 20},
        {"CFlie search", PROTOCOL_CFLIE, {}, true, LOST, 1500, {500, 500}, {10000}, {500, 10000}, 2100},
        {"H377", PROTOCOL_H377, {}, false, LOOPBACK, 1000, {100}, {100}, {100}, 50},
        {"HM830", PROTOCOL_HM830, {}, false, LOOPBACK, 50000, {2000, 8000}, {2000, 8000}, {2000, 8000}, 500},
        // Lost packets are sent again at once (on the next channel).
        {"HM830 lost", PROTOCOL_HM830, {}, false, LOST, 50000, {2000, 2000, 2000}, {2000}, {2000, 8000}, 300},
        {"KN", PROTOCOL_KN, {}, false, LOOPBACK, 10000, {1000}, {1000}, {1000}, 50},
        {"KN re-bind", PROTOCOL_KN, {{0, 1}}, false, LOOPBACK, 10000, {1000}, {1000}, {1000}, 1100},
        {"ESky150", PROTOCOL_ESKY150, {}, false, LOOPBACK, 10000, {4800}, {4800}, {2000, 4800}, 50},
        {"ESky150 bind", PROTOCOL_ESKY150, {}, true, LOOPBACK, 10000, {2000, 2000}, {4800}, {2000, 4800}, 1100},
        {"ESky", PROTOCOL_ESKY, {}, false, LOOPBACK, 50000, {150, 3333, 3333}, {3333}, {100, 150, 3333}, 50},
        {"ESky busy chip", PROTOCOL_ESKY, {}, false, BUSY, 50000, {150, 3333, 100, 100}, {}, {100, 150, 3333}, 30},
        {"BlueFly", PROTOCOL_BLUEFLY, {}, false, LOOPBACK, 1000, {100}, {100}, {100}, 50},
        {"FY326", PROTOCOL_FY326, {}, false, LOOPBACK, 500, {300, 1500, 300, 1500}, {1500}, {300, 1500}, 700},
        {"ASSAN",
         PROTOCOL_ASSAN,
         {},
         false,
         LOOPBACK,
         50000,
         {2000, 22520, 2000, 22520},
         {2000, 22520},
         {1000, 2000, 5000, 10000, 22520},
         20},
        // Nobody takes the bind: 200 tries, then data.
        {"ASSAN bind",
         PROTOCOL_ASSAN,
         {},
         true,
         LOOPBACK,
         50000,
         {1000, 10000, 1000, 10000},
         {2000, 22520},
         {1000, 2000, 5000, 10000, 22520},
         420},
        {"FQ777", PROTOCOL_FQ777, {}, false, LOOPBACK, 500, {2000}, {2000}, {2000}, 1100},
        {"iNAV", PROTOCOL_INAV, {}, false, LOOPBACK, 500, {4000}, {4000}, {4000}, 600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share the global radio state, so each starts from a reset, and the module has
        // to be entered again after it.
        TEST_ResetRadio();
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
        // Declared before the recorder, whose model points into it, so that it is destroyed after
        // the recorder.
        FakeNrf chip;
        chip.status = [&c] { return c.chip == BUSY ? ST_BUSY : ST_LOST; };
        std::unique_ptr<BusRecorder> bus;
        if (c.chip != LOOPBACK)
            bus = std::make_unique<BusRecorder>(chip.model());
        select(c.protocol, c.opts);
        start(c.bind);
        EXPECT_EQ(first_delay(), c.first);
        std::vector<uint32_t> delays = run_callbacks(c.run);
        // run_callbacks returns early when the timer stops, so a full count also proves that the
        // protocol kept its timer running.
        ASSERT_EQ(delays.size(), c.run);
        ASSERT_GE(delays.size(), c.head.size());
        EXPECT_EQ(std::vector<uint32_t>(delays.begin(), delays.begin() + c.head.size()), c.head);
        for (uint32_t d : delays)
            EXPECT_TRUE(c.table.count(d)) << "delay " << d << " is not one of the table's";
        // Rows with an empty `steady` have no repeating end to compare and rely on `head` and
        // `table` alone.
        if (!c.steady.empty()) {
            // The last callbacks repeat the steady pattern (in some phase).
            std::vector<uint32_t> tail(delays.end() - 2 * c.steady.size(), delays.end());
            bool found = false;
            // The run may end anywhere within the pattern, so each starting place is tried. With a
            // pattern of 2000, 8000 a tail of 8000, 2000, 8000, 2000 matches at phase 1.
            for (size_t phase = 0; phase < c.steady.size() && !found; phase++) {
                bool all = true;
                for (size_t i = 0; i < tail.size(); i++)
                    all = all && tail[i] == c.steady[(i + phase) % c.steady.size()];
                found = all;
            }
            EXPECT_TRUE(found) << "the run does not end in the steady pattern";
        }
        EXPECT_EQ(PROTOCOL_Binding(), 0) << "the bind is over by the end of the run";
        CLOCK_StopTimer();
    }
}

// ---- Binds ---------------------------------------------------------------------------

// Binds send a fixed count of bind packets on the bind address (V202: with
// the bind flag on its one address), announce the bind and end it with the
// last one; the data packets then go to the transmitter's own address.
TEST_F(Nrf, BindCountsAndRebindOption)
{
    // `bind` chooses the command that starts the protocol. Rows that bind with it false do so by
    // themselves or because of the "Re-bind" option in `opts`.
    struct Case {
        const char *what;
        Protocols protocol;
        Opts opts;
        bool bind;
        Bytes bind_address;  // empty: a bind packet has 0xC0 in byte 14 (V202)
        int count;           // 0: no bind at all
    } cases[] = {
        {"V202 bind", PROTOCOL_V202, {}, true, {}, 1000},
        {"V202 re-bind", PROTOCOL_V202, {{1, 1}}, false, {}, 1000},
        {"V202 start", PROTOCOL_V202, {}, false, {}, 0},
        {"SLT", PROTOCOL_SLT, {}, false, {0xC3, 0xC3, 0xAA, 0x55}, 200},
        {"HiSky bind", PROTOCOL_HISKY, {}, true, {0x12, 0x23, 0x23, 0x45, 0x78}, 1000},
        {"HiSky start", PROTOCOL_HISKY, {}, false, {0x12, 0x23, 0x23, 0x45, 0x78}, 0},
        {"YD717", PROTOCOL_YD717, {}, false, {0x65, 0x65, 0x65, 0x65, 0x65}, 1000},
        {"SymaX", PROTOCOL_SYMAX, {}, false, {0xAB, 0xAC, 0xAD, 0xAE, 0xAF}, 345},
        {"H377 bind", PROTOCOL_H377, {}, true, {0x32, 0x99, 0x5A, 0x11, 0x0E}, 1000},
        {"HM830", PROTOCOL_HM830, {}, false, {0xC2, 0xC2, 0xC2, 0xC2, 0xC2}, 200},
        {"KN bind", PROTOCOL_KN, {}, true, {'K', 'N', 'D', 'Z', 'K'}, 1000},
        {"KN re-bind", PROTOCOL_KN, {{0, 1}}, false, {'K', 'N', 'D', 'Z', 'K'}, 1000},
        {"KN start", PROTOCOL_KN, {}, false, {'K', 'N', 'D', 'Z', 'K'}, 0},
        {"ESky150 re-bind", PROTOCOL_ESKY150, {{0, 1}}, false, {0x73, 0x73, 0x74, 0x63}, 1000},
        {"ESky150 start", PROTOCOL_ESKY150, {}, false, {0x73, 0x73, 0x74, 0x63}, 0},
        {"ESky bind", PROTOCOL_ESKY, {}, true, {0x00, 0x00, 0x00}, 1000},
        {"ESky start", PROTOCOL_ESKY, {}, false, {0x00, 0x00, 0x00}, 0},
        {"BlueFly bind", PROTOCOL_BLUEFLY, {}, true, {0x41, 0x42, 0x46, 0x4C, 0x59}, 1000},
        {"FY326", PROTOCOL_FY326, {}, false, {0x15, 0x59, 0x23, 0xC6, 0x29}, 300},
        {"ASSAN bind", PROTOCOL_ASSAN, {}, true, {0x80, 0x80, 0x80, 0xB8}, 200},
        {"ASSAN start", PROTOCOL_ASSAN, {}, false, {0x80, 0x80, 0x80, 0xB8}, 0},
        {"FQ777", PROTOCOL_FQ777, {}, false, {0xE7, 0xE7, 0xE7, 0xE7, 0x67}, 1000},
        {"iNAV", PROTOCOL_INAV, {}, false, {0x4B, 0x5C, 0x6D, 0x7E, 0x8F}, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TEST_ResetRadio();
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
        // In place before the protocol starts, so that the count includes the first bind packet
        // and the first address write is seen.
        BusRecorder bus;
        select(c.protocol, c.opts);
        start(c.bind);
        // A start without a bind must not announce one either, so rows with a count of 0 expect a
        // bind state of 0 at once.
        EXPECT_EQ(PROTOCOL_Binding() != 0, c.count > 0);
        run_until_bound(200000);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        // Marks the end of the bind in the recording: transactions before this index belong to the
        // bind, those from it on to the data.
        const size_t bound_at = bus.all().size();
        // HiSky and H377 have a 100-us timer and send a packet every 1000 us, so ten callbacks
        // bring them about one packet. The longer run makes sure that data shows up.
        run_callbacks(c.protocol == PROTOCOL_HISKY || c.protocol == PROTOCOL_H377 ? 100 : 10);
        // Packets by the address they went to.
        Bytes address;
        int bind_packets = 0, data_after = 0, bind_after = 0;
        for (size_t i = 0; i < bus.all().size(); i++) {
            const BusTransaction &t = bus.all()[i];
            // The chip sends to the address written last, so the address is carried along and
            // applies to the packets that follow it.
            if (!t.bytes.empty() && t.bytes[0] == W_TX_ADDR)
                address = payload(t);
            if (!is_packet(t))
                continue;
            const Bytes p = payload(t);
            // V202 keeps one address throughout, so its bind packets are told apart by the flag in
            // byte 14; for the others the address decides.
            const bool bind = c.bind_address.empty() ? p.size() == 16 && p[14] == 0xC0 : address == c.bind_address;
            if (i < bound_at)
                bind_packets += bind;
            else
                (bind ? bind_after : data_after)++;
        }
        // An exact count: one bind packet too many or too few fails, as does one sent to the bind
        // address after the bind.
        EXPECT_EQ(bind_packets, c.count);
        EXPECT_EQ(bind_after, 0);
        EXPECT_GT(data_after, 0);
        CLOCK_StopTimer();
    }
}

// HM830 stays on its channel while the receiver answers and moves through
// its five channels, one per lost packet, when it does not.
TEST_F(Nrf, Hm830MovesOnOnlyWhenPacketsAreLost)
{
    // The same run twice, with each packet either acknowledged or lost, so a difference in tuning
    // can only come from the STATUS the chip reports.
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "lost");
        TEST_ResetRadio();
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
        FakeNrf chip;
        chip.status = [answered] { return answered ? ST_SENT : ST_LOST; };
        BusRecorder bus(chip.model());
        select(PROTOCOL_HM830);
        start();
        run_until_bound(10000);
        // Drops the traffic of the bind, which may tune the chip for reasons of its own.
        bus.clear();
        run_callbacks(20);
        std::vector<uint8_t> tuned;
        for (const auto &t : bus.starting_with(W_RF_CH))
            tuned.push_back(t.bytes[1]);
        if (answered) {
            // One write is allowed, since the chip may still have to be tuned once after the bind.
            EXPECT_LE(tuned.size(), 1u);
        } else {
            ASSERT_GE(tuned.size(), 15u);
            // Five different channels, each equal to the one five places earlier, make a fixed
            // cycle of length five. The last loop adds that each step really moves on.
            EXPECT_EQ(std::set<uint8_t>(tuned.begin(), tuned.end()).size(), 5u);
            for (size_t i = 5; i < tuned.size(); i++)
                EXPECT_EQ(tuned[i], tuned[i - 5]);
            for (size_t i = 1; i < tuned.size(); i++)
                EXPECT_NE(tuned[i], tuned[i - 1]);
        }
        CLOCK_StopTimer();
    }
}

TEST_F(Nrf, TransmitPowerFollowsTheModel)
{
    for (Protocols p : {PROTOCOL_V202, PROTOCOL_SLT, PROTOCOL_HISKY, PROTOCOL_YD717, PROTOCOL_SYMAX, PROTOCOL_CFLIE,
                        PROTOCOL_H377, PROTOCOL_HM830, PROTOCOL_KN, PROTOCOL_ESKY150, PROTOCOL_ESKY, PROTOCOL_BLUEFLY,
                        PROTOCOL_FY326, PROTOCOL_ASSAN, PROTOCOL_FQ777, PROTOCOL_INAV}) {
        SCOPED_TRACE(ProtocolNames[p]);
        TEST_ResetRadio();
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
        select(p);
        // Set before the start, so the protocol's own setup must already apply it.
        Model.tx_power = 0;
        BusRecorder bus;
        start();
        ASSERT_FALSE(bus.starting_with(W_RF_SETUP).empty());
        // Bits 1 and 2 of RF_SETUP hold the output power; the other bits, such as the data rate,
        // differ between protocols and are masked out.
        EXPECT_EQ(bus.starting_with(W_RF_SETUP).back().bytes[1] & 0x06, 0x00);  // -18 dBm
        // Runs past the bind and a few packets beyond, so that any further write of the power
        // setting comes before the recording is cleared.
        run_until_bound(200000);
        run_callbacks(40);
        bus.clear();
        Model.tx_power = 7;
        // Forty callbacks give even a protocol that sends at every tenth one several packets, in
        // which a repeated write of the register would show.
        run_callbacks(40);
        auto writes = bus.starting_with(W_RF_SETUP);
        ASSERT_EQ(writes.size(), 1u) << "applied once, when it changed";
        EXPECT_EQ(writes[0].bytes[1] & 0x06, 0x06);  // 0 dBm
        CLOCK_StopTimer();
    }
}

// ---- Packets -------------------------------------------------------------------------

TEST_F(Nrf, AuxiliaryChannelsAreFlagsAboveZero)
{
    // V202 byte 14: lights (ch 5) 0x10; SymaX byte 5: rate (ch 5) 0x80.
    struct Case {
        Protocols protocol;
        size_t byte;
        uint8_t mask;
    } cases[] = {{PROTOCOL_V202, 14, 0x10}, {PROTOCOL_SYMAX, 5, 0x80}, {PROTOCOL_FQ777, 6, 0x80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(ProtocolNames[c.protocol]);
        // 0 and 1 are the two sides of the limit: 0 must leave the flag clear, and the smallest
        // positive value must set it.
        for (int32_t value : {-10000, 0, 1, 10000}) {
            TEST_ResetRadio();
            Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
            select(c.protocol);
            Model.num_channels = 9;
            // Index 4 is channel 5, the first one after the four sticks.
            Channels[4] = value;
            BusRecorder bus;
            start();
            run_until_bound(200000);
            // Bind packets can have another layout, so only packets sent after the bind are looked
            // at.
            bus.clear();
            run_callbacks(3);
            std::vector<BusTransaction> packets;
            for (const auto &t : bus.all())
                if (is_packet(t))
                    packets.push_back(t);
            ASSERT_FALSE(packets.empty());
            EXPECT_EQ((payload(packets.back())[c.byte] & c.mask) != 0, value > 0) << value;
            // The channels are global, so the value is taken back before the next row selects its
            // protocol.
            Channels[4] = 0;
            CLOCK_StopTimer();
        }
    }
}

TEST_F(Nrf, CflieSetpointsAreFloatsAndPulseWidths)
{
    select(PROTOCOL_CFLIE);
    // A channel of 10000 is 100 %. Full roll or pitch is 30 degrees, so -3330 gives -9.99. Half
    // yaw gives 100 degrees per second.
    Channels[0] = 10000;   // roll: +30 degrees
    Channels[1] = -3330;   // pitch: -9.99
    Channels[2] = -10000;  // thrust 0
    Channels[3] = 5000;    // yaw rate: +100 degrees/s
    BusRecorder bus;
    start();
    run_callbacks(2);
    auto packets = bus.starting_with(W_TX_PAYLOAD);
    ASSERT_FALSE(packets.empty());
    Bytes p = payload(packets.back());
    // One header byte, three floats of 4 bytes for roll, pitch and yaw rate, and 2 bytes of thrust
    // make 15.
    ASSERT_EQ(p.size(), 15u);
    EXPECT_EQ(p[0], 0x3C);  // port 3, channel 0
    // The floats start at odd offsets, so they are copied out and not read through a cast pointer.
    auto f = [&p](int at) {
        float v;
        memcpy(&v, p.data() + at, 4);
        return v;
    };
    EXPECT_FLOAT_EQ(f(1), 30.0f);
    EXPECT_NEAR(f(5), -9.99f, 1e-4);
    EXPECT_FLOAT_EQ(f(9), 100.0f);
    EXPECT_EQ(p[13] | p[14] << 8, 0);
    CLOCK_StopTimer();

    // CPPM: roll, pitch, yaw, thrust, then the others; 1000..2000 us.
    select(PROTOCOL_CFLIE, {{1, 1}});
    // More than the protocol's default of 5, to get channels beyond the first four into the
    // packet.
    Model.num_channels = 7;
    Channels[4] = 10000;
    bus.clear();
    start();
    run_callbacks(2);
    packets = bus.starting_with(W_TX_PAYLOAD);
    ASSERT_FALSE(packets.empty());
    p = payload(packets.back());
    // Three header bytes, then two bytes for each of the seven channels.
    ASSERT_EQ(p.size(), 3u + 2 * 7);
    EXPECT_EQ(p[0], 0x7C);
    EXPECT_EQ(p[1], 3);
    EXPECT_EQ(p[2], 3);  // channels after the fourth
    // Pulse widths are sent low byte first.
    auto u16 = [&p](int at) { return p[at] | p[at + 1] << 8; };
    EXPECT_EQ(u16(3), 2000);   // roll
    // (-3330 + 10000) * 1000 / 20000 + 1000 is 1333.5, which is cut to 1333.
    EXPECT_EQ(u16(5), 1333);   // pitch
    EXPECT_EQ(u16(7), 1750);   // yaw
    EXPECT_EQ(u16(9), 1000);   // thrust
    EXPECT_EQ(u16(11), 2000);  // channel 5
    // Channel 6 was left at 0, which is the middle of the range.
    EXPECT_EQ(u16(13), 1500);
}

TEST_F(Nrf, CflieSearchEndsWhenTheCopterAnswers)
{
    FakeNrf chip;
    // Packets sent before the current callback. The status function reads it by reference, so the
    // chip begins to acknowledge once six packets are out.
    int packets = 0;
    chip.status = [&packets] { return packets > 5 ? ST_SENT : ST_LOST; };
    BusRecorder bus(chip.model());
    select(PROTOCOL_CFLIE);
    start(true);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    std::vector<uint32_t> delays;
    for (int i = 0; i < 12; i++) {
        // Updated between callbacks and not inside the chip, so the STATUS stays the same for the
        // whole of one callback.
        packets = static_cast<int>(bus.starting_with(W_TX_PAYLOAD).size());
        auto d = run_callbacks(1);
        delays.insert(delays.end(), d.begin(), d.end());
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // The first six callbacks see lost packets and retry after 500 us. The seventh sees the
    // answer, ends the search and goes over to the data rate of one packet per 10 ms.
    EXPECT_EQ(delays, (std::vector<uint32_t>{500, 500, 500, 500, 500, 500, 10000, 10000, 10000, 10000, 10000, 10000}));
    // Empty packets while searching, setpoints after.
    auto sent = bus.starting_with(W_TX_PAYLOAD);
    EXPECT_EQ(payload(sent[0]), Bytes{0xFF});
    EXPECT_EQ(payload(sent.back())[0], 0x3C);
}

// ---- Telemetry -----------------------------------------------------------------------

TEST_F(Nrf, CflieLogBlockBringsTheBatteryVoltage)
{
    // A copter whose log table holds radio.rssi (id 0) and pm.vbat (id 1):
    // it answers each request in the acknowledgement of a later packet.
    FakeNrf chip;
    // Every packet sent, setpoints as well as log requests, so that the end of the test can count
    // both kinds.
    std::vector<Bytes> requests;
    // Set when the start of the log block has been answered; before that the copter sends no log
    // data.
    bool block_running = false;
    // Each request gets the reply that a log table of two entries would give. The protocol must
    // ask for the table's size, then for entry after entry, then create the block and start it, as
    // block_running stays false without the last step.
    chip.on_packet = [&](const Bytes &p) {
        requests.push_back(p);
        auto reply = [&](Bytes r) { chip.acks.push_back(r); };
        if (p == Bytes{0x5C, 0x01})
            reply({0x5C, 0x01, 2, 0x11, 0x22, 0x33, 0x44, 4, 16});
        else if (p == Bytes{0x5C, 0x00, 0x00})
            reply({0x5C, 0x00, 0x00, 0x01, 'r', 'a', 'd', 'i', 'o', 0, 'r', 's', 's', 'i', 0});
        else if (p == Bytes{0x5C, 0x00, 0x01})
            reply({0x5C, 0x00, 0x01, 0x07, 'p', 'm', 0, 'v', 'b', 'a', 't', 0});
        else if (p.size() == 5 && p[0] == 0x5D && p[1] == 0x00)
            reply({0x5D, 0x00, p[2], 0});
        else if (p.size() == 4 && p[0] == 0x5D && p[1] == 0x03) {
            // The reply repeats the command and the block number from the request, followed by 0
            // for success.
            reply({0x5D, 0x03, p[2], 0});
            block_running = true;
        } else if (block_running && p[0] == 0x3C && chip.acks.empty()) {
            const float volts = 3.71f;
            // The header byte, the block number and three bytes of time stamp come first, so the
            // float with the voltage starts at byte 5.
            Bytes d = {0x5E, 1, 0x10, 0x20, 0x30, 0, 0, 0, 0};
            memcpy(d.data() + 5, &volts, 4);
            reply(d);
        }
    };
    BusRecorder bus(chip.model());
    select(PROTOCOL_CFLIE, {{0, 2}});  // "CRTPLOG"
    start();
    run_callbacks(30);
    ASSERT_TRUE(block_running) << "the log block was set up";
    EXPECT_EQ(std::count(requests.begin(), requests.end(), Bytes{0x5D, 0x00, 0x01, 0x77, 0x01}), 1)
        << "block 1 with pm.vbat (id 1) as a float";
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DSM_VOLT1));
    // The voltage is stored in hundredths of a volt, so 3.71 becomes 371.
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1], 371);
    // Setpoints kept flowing in between.
    EXPECT_GE(std::count_if(requests.begin(), requests.end(), [](const Bytes &p) { return p[0] == 0x3C; }), 14);
}

TEST_F(Nrf, CflieLinkCountsAndMalformedAnswers)
{
    FakeNrf chip;
    // Counts packets. The status follows it, so packets with an odd number are reported lost and
    // those with an even number sent.
    int n = 0;
    chip.status = [&n] { return n % 2 ? ST_LOST : ST_SENT; };
    chip.observe_tx = 0x02;  // two retransmits each time
    chip.on_packet = [&](const Bytes &) {
        n++;
        if (n == 2)
            chip.acks.push_back(Bytes{0x5E, 1, 0, 0, 0});  // log data too short
        if (n == 4)
            chip.acks.push_back(Bytes{0x5E, 1, 0, 0, 0, 0x00, 0x00, 0x80, 0x7F});  // infinity
    };
    BusRecorder bus(chip.model());
    select(PROTOCOL_CFLIE, {{0, 2}});
    start();
    // The result of a packet is read at the next one, so nine callbacks account for eight packets.
    // The following counts build on that.
    run_callbacks(9);
    // Eight packets with two retransmits each make 16. Of these eight, numbers 1, 3, 5 and 7 were
    // lost, which gives the 4 below.
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FADESA], 2 * 8);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_LOSS], 4);
    // Neither the short packet nor the infinite value may reach the voltage, or a corrupt answer
    // would be shown as a battery reading.
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DSM_VOLT1));
    // Telemetry "Off": nothing stored.
    CLOCK_StopTimer();
    // Cleared so that values and update marks from the first part cannot pass for new ones.
    memset(&Telemetry, 0, sizeof(Telemetry));
    select(PROTOCOL_CFLIE);
    start();
    run_callbacks(5);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_ANY_UPDATED));
}

TEST_F(Nrf, InavBindAnswerAndTelemetry)
{
    // A receiver with ten channels: it acknowledges the bind packet (with
    // the 16 zero bytes it keeps ready), answers with its hop count and
    // payload size in the acknowledgement of the first data packet, then
    // sends its battery and its position.
    FakeNrf chip;
    // The address for the data packets, taken by the receiver from the bind packet; the answer
    // below repeats it, and the end of the test compares it with the address in use.
    Bytes address;
    int data_packets = 0;
    bool acked_bind = false;
    chip.on_packet = [&](const Bytes &p) {
        if (p.size() == 16 && p[0] == 0xAE && p[1] == 0xC9) {
            if (!acked_bind)
                chip.acks.push_back(Bytes(16, 0));
            acked_bind = true;
            // Bytes 2 to 6 of the bind packet carry the five address bytes.
            address = Bytes(p.begin() + 2, p.begin() + 7);
        } else if (p.size() == 16 && p[0] == 0 && p[1] == 0) {
            data_packets++;
            if (data_packets == 1) {
                // Two identifying bytes, the five address bytes and nine more fill the 16 bytes of
                // a packet. The 10 among them is what PROTOCOL_NumChannels() reports later.
                Bytes answer = {0x83, 0xA5};
                answer.insert(answer.end(), address.begin(), address.end());
                answer.insert(answer.end(), {4, 10, 0, 0, 0, 0, 0, 0, 0});
                chip.acks.push_back(answer);
            }
            if (data_packets == 2)
                chip.acks.push_back({0x40, 0x72, 0x06});  // 16.50 V
            if (data_packets == 4) {
                // Values are packed without gaps from byte 1 on, most of them at odd offsets, so
                // they are copied in byte by byte.
                Bytes gps(16, 0);
                gps[0] = 0x41;
                auto put32 = [&gps](int at, int32_t v) { memcpy(gps.data() + at, &v, 4); };
                put32(1, 475000000);    // 47.5 N
                put32(5, -1225000000);  // 122.5 W
                int16_t alt = 120;
                uint16_t speed = 250, heading = 1805;
                memcpy(gps.data() + 9, &alt, 2);
                memcpy(gps.data() + 11, &speed, 2);
                memcpy(gps.data() + 13, &heading, 2);
                gps[15] = 9;
                chip.acks.push_back(gps);
            }
            if (data_packets == 6)
                chip.acks.push_back({0x41, 0x01});  // too short: dropped
        }
    };
    BusRecorder bus(chip.model());
    select(PROTOCOL_INAV);
    EXPECT_EQ(PROTOCOL_NumChannels(), 16) << "until a receiver reports its count";
    start();
    // Twelve callbacks with at least ten data packets leave room for no more than two before the
    // data starts. Without an answer the bind would go on for 500 packets.
    run_callbacks(12);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "the acknowledged bind packet ends the bind at once";
    EXPECT_GE(data_packets, 10);
    EXPECT_EQ(PROTOCOL_NumChannels(), 10);
    // The bytes 0x72 and 0x06, low byte first, are 0x0672 = 1650 hundredths of a volt.
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT2], 1650);
    // Positions arrive in units of 1e-7 degree and are stored in thousandths of an arc second,
    // 3600000 to a degree: 47.5 degrees are 47 * 3600000 + 1800000. West is negative.
    EXPECT_EQ(Telemetry.gps.latitude, 47 * 3600000 + 1800000);
    EXPECT_EQ(Telemetry.gps.longitude, -(122 * 3600000 + 1800000));
    // The receiver's 120 becomes 120000 and its speed of 250 becomes 2500, while the heading is
    // stored as it came.
    EXPECT_EQ(Telemetry.gps.altitude, 120000);
    EXPECT_EQ(Telemetry.gps.velocity, 2500);
    EXPECT_EQ(Telemetry.gps.heading, 1805);
    // Still 9: the short packet with the same type byte that came later must not have overwritten
    // any of these fields.
    EXPECT_EQ(Telemetry.gps.satcount, 9);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_GPS_SATCOUNT));
    // The data packets went to the bound address.
    ASSERT_FALSE(bus.starting_with(W_TX_ADDR).empty());
    EXPECT_EQ(payload(bus.starting_with(W_TX_ADDR).back()), address);
}

TEST_F(Nrf, InavAddressFromOptionsAndSixteenChannels)
{
    // Each of the two options supplies two address bytes, low byte first: 0x1234 gives 0x34, 0x12,
    // and -2, which is 0xFFFE in 16 bits, gives 0xFE, 0xFF.
    select(PROTOCOL_INAV, {{1, 0x1234}, {2, -2}});
    Model.num_channels = 16;
    for (int i = 0; i < 16; i++)
        Channels[i] = 10000;
    BusRecorder bus;
    start();
    // No receiver answers here, so the bind runs through all its packets before the data address
    // is set.
    run_until_bound(1000);
    run_callbacks(2);
    EXPECT_EQ(payload(bus.starting_with(W_TX_ADDR).back()), (Bytes{0x34, 0x12, 0xFE, 0xFF, 0xD2}));
    Bytes p = payload(bus.starting_with(W_TX_PAYLOAD).back());
    // +100 % is 1000 of 10 bits: 0xFA with low bits 0; the flags all set;
    // channels 15 and 16 as 250.
    EXPECT_EQ(p, (Bytes{0, 0, 0xFA, 0xFA, 0xFA, 0xFA, 0x00, 2, 0x1F, 0xFA, 0xFA, 0xFA, 0xFA, 0x00, 0xFA, 0xFA}));
}

// ---- Headless runs -------------------------------------------------------------------

#ifdef QOVI_EMU
namespace {
// One run of the emulator: the model to write, when to begin looking at the trace, and what the
// packets in it may look like. Byte numbers count from the first byte after the command.
struct RunCase {
    const char *protocol;
    const char *options;   // lines of [protocol_opts]
    bool taerg;            // throttle on channel 1
    // The test adds this to trace times in microseconds, so 60000 means 60 ms after the protocol's
    // start.
    uint32_t steady_from;  // ms: the bind is over and data flows
    // The gaps allowed between one packet and the next, in microseconds; a protocol that sends in
    // bursts has more than one.
    std::set<uint32_t> intervals;
    std::vector<size_t> field;   // bytes of the aileron's channel
    std::vector<size_t> others;  // bytes that may change with it or by themselves
    uint8_t command = W_TX_PAYLOAD;
};

// Makes googletest print the protocol's name for a failing case in place of the raw bytes of the
// struct.
std::ostream &operator<<(std::ostream &os, const RunCase &c)
{
    return os << c.protocol;
}

// Builds a model file in which each of the four channels takes one stick directly, so a stick
// movement reaches a single channel. The order of the sticks follows the protocol's, which puts
// the throttle on channel 1 when `taerg` is set.
std::string model_file(const RunCase &c)
{
    static const char *const AETR[] = {"AIL", "ELE", "THR", "RUD"};
    static const char *const TAER[] = {"THR", "AIL", "ELE", "RUD"};
    std::ostringstream m;
    m << "name=" << c.protocol << "\nmixermode=Advanced\n[radio]\nprotocol=" << c.protocol
      << "\nnum_channels=4\nfixed_id=4711\n";
    // The section is left out entirely when there are no options, and the protocol then starts
    // from its defaults.
    if (c.options[0])
        m << "[protocol_opts]\n" << c.options;
    for (int i = 0; i < 4; i++)
        m << "[channel" << i + 1 << "]\ntemplate=simple\n[mixer]\nsrc=" << (c.taerg ? TAER : AETR)[i] << "\ndest=Ch"
          << i + 1 << "\n";
    return m.str();
}

struct TracedPacket {
    uint64_t us;
    Bytes bytes;
};

// Picks the packets out of a trace, whose lines hold a time stamp, a module name and the bytes in
// hexadecimal. The first byte is compared with the command and left out of the result.
std::vector<TracedPacket> traced_packets(const std::string &trace, uint8_t command)
{
    std::vector<TracedPacket> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string stamp, module;
        unsigned first;
        // Also skips lines that are too short or do not have a number in third place.
        if (!(words >> stamp >> module >> std::hex >> first) || first != command)
            continue;
        Bytes b;
        unsigned v;
        // std::hex from the first read stays in effect on the stream, so these bytes are read as
        // hexadecimal as well. The loop ends at the first word that is not a number.
        while (words >> v)
            b.push_back(static_cast<uint8_t>(v));
        out.push_back({trace_stamp_us(stamp), b});
    }
    return out;
}

class NrfHeadless : public ::testing::TestWithParam<RunCase> {};

// The aileron stick goes to its minimum at `move`: the packets run at the table's
// intervals before and after, and only the aileron's field (and what the
// layout lets change with it) differs.
TEST_P(NrfHeadless, TraceShowsPacketsAndTheStick)
{
    const RunCase &c = GetParam();
    std::string dir = TEST_TempDir();
    // The run works on a copy, so neither the model written below nor anything the emulator stores
    // changes the source tree.
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    TEST_WriteFile(dir + "/fs/models/model1.ini", model_file(c));
    // The script counts milliseconds, the trace microseconds; the protocol
    // starts after the first 100-ms tick.
    const uint64_t steady_from = 100000 + c.steady_from;
    // 200 ms of steady data before the movement and 200 ms after it. At the longest usual interval
    // of 10 ms this gives about 40 packets, well over the 20 required below.
    const uint64_t move = steady_from + 200000;
    const uint64_t until = move + 200000;
    // The script counts sticks from 1, so stick 1 is the aileron, and position 0 is its minimum.
    TEST_WriteFile(dir + "/script.txt", std::to_string(move / 1000) + " stick 1 0\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script script.txt --until " + std::to_string(until / 1000) +
                              " --radio-log radio.txt",
                          &out, dir),
              0)
        << out;
    // Packets of the bind are still in this list; those before `steady_from` are dropped next, as
    // they may have other intervals and layouts.
    std::vector<TracedPacket> all = traced_packets(TEST_ReadFile(dir + "/radio.txt"), c.command);
    std::vector<TracedPacket> packets;
    for (const TracedPacket &p : all)
        if (p.us >= steady_from)
            packets.push_back(p);
    ASSERT_GT(packets.size(), 20u);
    // Checks the whole steady stretch, including the moment of the movement, so a stick change
    // must not disturb the timing.
    for (size_t i = 1; i < packets.size(); i++)
        ASSERT_TRUE(c.intervals.count(packets[i].us - packets[i - 1].us))
            << "packets at " << packets[i - 1].us << " and " << packets[i].us;
    const TracedPacket *before = nullptr, *after = nullptr;
    // Ends with the last packet before the movement and the first one at least 10 ms after it.
    // Packets in between are passed over, as they may carry either position.
    for (const TracedPacket &p : packets) {
        if (p.us < move)
            before = &p;
        else if (!after && p.us >= move + 10000)  // the mixer has run
            after = &p;
    }
    ASSERT_TRUE(before && after);
    // The loop below indexes both packets with the same number, so they must be equally long.
    ASSERT_EQ(before->bytes.size(), after->bytes.size());
    std::set<size_t> changed;
    for (size_t i = 0; i < before->bytes.size(); i++)
        if (before->bytes[i] != after->bytes[i])
            changed.insert(i);
    // Every byte of the field has to change, so the stick's full travel must show in the low bits
    // as well as in the high ones.
    for (size_t i : c.field)
        EXPECT_TRUE(changed.count(i)) << "byte " << i << " of the aileron's field";
    // The reverse check: a changed byte outside the two lists would mean that the stick leaked
    // into another channel. Bytes such as counters and checksums belong in `others`.
    for (size_t i : changed) {
        bool allowed = std::count(c.field.begin(), c.field.end(), i) || std::count(c.others.begin(), c.others.end(), i);
        EXPECT_TRUE(allowed) << "byte " << i << " changed too";
    }
}

// Data flows from these times on (us after the protocol's start): the binds
// of the auto-binding protocols last a second or two.
const RunCase RUNS[] = {
    {"V202", "", false, 60000, {4000}, {3}, {15}},
    {"SLT", "", false, 2600000, {1000, 20000}, {0, 4}, {}},
    {"HiSky", "", false, 10000, {1000}, {0, 8}, {}},
    {"YD717", "", false, 1100000, {1000}, {3}, {}},
    {"SymaX", "", false, 1500000, {4000}, {3}, {9}},
    {"CFlie", "", false, 10000, {10000}, {3, 4}, {1, 2}},  // 0.0 to -30.0
    {"H377", "", false, 10000, {1000}, {0, 6}, {9}},
    {"HM830", "", true, 2100000, {10000}, {1}, {7}},
    {"KN", "", true, 20000, {1000}, {2, 3}, {12}},
    {"ESky150", "", true, 20000, {4800}, {2, 3}, {14}},
    {"ESky", "", false, 60000, {3333}, {0, 1}, {12}},
    {"BlueFly", "", false, 10000, {1000}, {0, 6}, {8, 9}},
    {"FY326", "", false, 600000, {1500}, {1}, {14}},
    {"ASSAN", "", false, 60000, {2000, 22520}, {4, 5}, {}, W_TX_PAYLOAD_NOACK},
    {"FQ777", "", false, 2100000, {2000}, {3}, {7}},
    {"iNAV", "", false, 2100000, {4000}, {2}, {6}},
};
// The protocol's name becomes the name of the test, so it has to be unique in the list and made of
// letters and digits, which googletest requires of such names.
INSTANTIATE_TEST_SUITE_P(Protocols, NrfHeadless, ::testing::ValuesIn(RUNS),
                         [](const auto &run) { return std::string(run.param.protocol); });
}  // namespace
#endif
