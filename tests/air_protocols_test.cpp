// The protocols of the table of further protocols, one row each (a row per
// format where the format changes the timing): the command answers, channel
// counts and option tables, the first delay and the delays of the first
// callbacks, and a headless run of the emulator whose radio trace shows the
// packets at the protocol's intervals and only the moved channel's bytes
// changing.  New protocols of the table join as rows.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "protocol/protocols.h"
#include "support/radio_bus.h"
#include "support/radio_trace.h"
#include "support/test_support.h"

namespace {
struct Row {
    const char *label;
    Protocols protocol;
    std::vector<std::pair<const char *, const char *>> opts;  // option name, value as the model file holds it
    bool bind;                                                // started with PROTO_CMD_BIND instead of PROTO_CMD_INIT
    // Answers of the handler.
    int channels, default_channels, autobind, telem_state, telem_type;
    int reset_present, reset_missing;  // PROTO_CMD_RESET with the chip there and missing
    const char *options;               // the options table, as rendered by describe()
    // Timer.
    uint16_t first_delay;
    std::vector<uint16_t> first_callbacks;  // delays returned by the first callbacks
    std::set<uint16_t> delays;              // every delay of the first 2000 callbacks
    // Headless run (started by PROTO_CMD_INIT): the intervals between
    // packets, and the packet bytes that may change when channel 1 moves at
    // move_us (the channel's field and the checks over it); microseconds
    // from the protocol's start (START_US on the trace's clock).
    std::set<uint32_t> intervals;
    unsigned packet_len;
    std::set<unsigned> field;
    uint32_t move_us, until_us;
};

// clang-format off
const Row ROWS[] = {
    {"WK2801", PROTOCOL_WK2801, {}, false, 8, 8, 1, -1, TELEM_FRSKY, 0, 0, "",
     2800, {1200, 1600, 1200, 1600}, {1200, 1600}, {2800}, 16, {0, 8, 15}, 1500000, 1530000},
    {"WK2601", PROTOCOL_WK2601, {{"Chan mode", "6+1"}}, false, 7, 6, 1, -1, TELEM_FRSKY, 0, 0,
     "Chan mode: 5+1|Heli|6+1; COL Inv: Normal|Inverted; COL Limit: -100..100",
     2800, {1200, 1600, 1200}, {1200, 1600}, {2800}, 16, {0, 8, 15}, 1500000, 1530000},
    {"WK2401", PROTOCOL_WK2401, {}, false, 4, 4, 1, -1, TELEM_FRSKY, 0, 0, "",
     2800, {1200, 1600}, {1200, 1600}, {2800}, 16, {0, 8, 15}, 1500000, 1530000},
    {"J6Pro", PROTOCOL_J6PRO, {}, false, 12, 6, 0, -1, TELEM_FRSKY, 1, -1, "",
     2400, {500, 5500, 500, 5500}, {500, 5500}, {6000}, 16, {1, 2}, 30000, 60000},
    {"J6Pro bind", PROTOCOL_J6PRO, {}, true, 12, 6, 0, -1, TELEM_FRSKY, 1, -1, "",
     2400, {500, 30000, 500, 30000}, {500, 5500, 30000}, {6000}, 16, {1, 2}, 30000, 60000},
    {"WFLY", PROTOCOL_WFLY, {}, false, 9, 9, 0, -1, TELEM_FRSKY, 1, -1, "Freq-Fine: -300..300 steps 1, 10",
     50000, {200, 700, 1000, 700, 2500, 700}, {200, 700, 1000, 2500}, {1700, 3200}, 16, {4, 5}, 70000, 100000},
    {"WFLY bind", PROTOCOL_WFLY, {}, true, 9, 9, 0, -1, TELEM_FRSKY, 1, -1, "Freq-Fine: -300..300 steps 1, 10",
     50000, {10000, 10000}, {200, 700, 1000, 2500, 10000}, {1700, 3200}, 16, {4, 5}, 70000, 100000},
    {"Joysway", PROTOCOL_JOYSWAY, {}, false, 4, 4, 1, -1, TELEM_FRSKY, 1, -1, "Freq Tune: -300..300 steps 1, 10",
     2400, {6000, 6000}, {6000}, {6000}, 16, {5, 6, 15}, 920000, 950000},
    {"Bugs3", PROTOCOL_BUGS3, {}, false, 10, 10, 0, 1, TELEM_FRSKY, 1, -1, "Freq Tune: -300..300 steps 1, 10",
     100, {1200, 3800, 1000, 1200}, {1000, 1200, 3800}, {6000}, 16, {5, 15}, 20000, 40000},
    {"Frsky-V8", PROTOCOL_FRSKY1WAY, {}, false, 8, 8, 0, -1, TELEM_FRSKY, 1, -1,
     "Freq-Fine: -127..127; Freq-Coarse: -127..127",
     10000, {9006, 9006}, {9006}, {9006}, 16, {4, 5}, 40000, 80000},
    {"Frsky-V8 bind", PROTOCOL_FRSKY1WAY, {}, true, 8, 8, 0, -1, TELEM_FRSKY, 1, -1,
     "Freq-Fine: -127..127; Freq-Coarse: -127..127",
     10000, {53460, 53460}, {9006, 53460}, {9006}, 16, {4, 5}, 40000, 80000},
    {"Skyartec", PROTOCOL_SKYARTEC, {}, false, 7, 7, 0, -1, TELEM_FRSKY, 1, -1, "",
     10000, {3000, 3000}, {3000}, {3000}, 20, {5, 6, 19}, 20000, 40000},
    {"S-FHSS", PROTOCOL_SFHSS, {}, false, 8, 8, 1, -1, TELEM_FRSKY, 1, -1,
     "Freq-Fine: -127..127; Freq-Coarse: -127..127",
     2000, {1630, 2020, 3150, 1630}, {1630, 2020, 3150}, {1630, 5170}, 13, {5, 6, 12}, 30000, 60000},
    {"Corona V1", PROTOCOL_CORONA, {{"Format", "V1"}}, false, 8, 8, 0, -1, TELEM_FRSKY, 1, -1,
     "Format: V1|V2|FDV3; Freq-Fine: -127..127",
     10, {14000, 14000}, {14000}, {14000}, 18, {5, 6, 17}, 40000, 100000},
    {"Corona V2", PROTOCOL_CORONA, {{"Format", "V2"}}, false, 8, 8, 0, -1, TELEM_FRSKY, 1, -1,
     "Format: V1|V2|FDV3; Freq-Fine: -127..127",
     10, {7000, 7000}, {7000}, {7000}, 18, {5, 6, 17}, 40000, 100000},
    {"Corona FDV3", PROTOCOL_CORONA, {{"Format", "FDV3"}}, false, 8, 8, 0, -1, TELEM_FRSKY, 1, -1,
     "Format: V1|V2|FDV3; Freq-Fine: -127..127",
     10, {4000, 4000}, {4000}, {4000}, 18, {5, 6, 17}, 40000, 100000},
    {"Hitec OPTIMA", PROTOCOL_HITEC, {{"Format", "OPTIMA"}}, false, 8, 8, 0, 1, TELEM_FRSKY, 1, -1,
     "Format: OPTIMA|MINIMA; Freq-Fine: -127..127",
     900, {3000, 4000, 15500, 3000}, {3000, 4000, 15500}, {22500}, 23, {7, 8}, 60000, 120000},
    {"Hitec MINIMA", PROTOCOL_HITEC, {{"Format", "MINIMA"}}, false, 8, 8, 0, 1, TELEM_FRSKY, 1, -1,
     "Format: OPTIMA|MINIMA; Freq-Fine: -127..127",
     900, {3000, 19500, 3000}, {3000, 19500}, {22500}, 23, {7, 8}, 60000, 120000},
    {"E010", PROTOCOL_E010, {{"Format", "Phoenix"}}, false, 8, 8, 1, -1, TELEM_FRSKY, 1, -1,
     "Format: E010|Phoenix; Freq-Fine: -127..127",
     500, {150, 150, 150}, {150}, {4050}, 24, {9, 21, 22, 23}, 1230000, 1260000},
};
// clang-format on

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.label;
}

std::string row_name(const ::testing::TestParamInfo<Row> &info)
{
    std::string name;
    for (const char *c = info.param.label; *c; c++)
        if (isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

// An options table as "name: v1|v2; name: min..max" ("steps s, l" where the
// steps are not 1).
std::string describe(const char *const *opts)
{
    std::string out;
    for (int i = 0; opts && i < PROTOCOL_OptionCount(opts); i++) {
        const char *const *opt = PROTOCOL_Option(opts, i);
        out += (i ? "; " : "") + std::string(opt[0]) + ": ";
        ProtoOptionRange r;
        if (PROTOCOL_OptionNumeric(opt, &r)) {
            out += std::to_string(r.min) + ".." + std::to_string(r.max);
            if (r.small_step != 1 || r.large_step != 1)
                out += " steps " + std::to_string(r.small_step) + ", " + std::to_string(r.large_step);
        } else {
            for (int v = 0; v < PROTOCOL_OptionValueCount(opt); v++)
                out += (v ? "|" : "") + std::string(opt[1 + v]);
        }
    }
    return out;
}

// Sets the row's option values (names and values as the model file has them).
void set_options(const Row &row)
{
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    const char *const *opts = PROTOCOL_Entry(row.protocol).options;
    for (auto [name, value] : row.opts)
        for (int i = 0; i < PROTOCOL_OptionCount(opts); i++) {
            const char *const *opt = PROTOCOL_Option(opts, i);
            if (strcmp(opt[0], name) == 0)
                Model.proto_opts[i] = static_cast<int16_t>(PROTOCOL_OptionValueIndex(opt, value));
        }
}

class AirProtocol : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        Transmitter.module_enable[A7105] = {0xAAAAAAAA, 1 << 13};
        Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 1 << 14};
        Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 1 << 15};
        MIXER_Init();
        Model.protocol = GetParam().protocol;
        Model.num_channels = static_cast<uint8_t>(GetParam().default_channels);
        set_options(GetParam());
        PROTOCOL_Load();
    }
    void TearDown() override
    {
        PROTOCOL_DeInit();
        for (int m = 0; m < TX_MODULE_LAST; m++)
            RADIO_SetChipPresent(m, true);
    }
};
}  // namespace

TEST_P(AirProtocol, AnswersChannelsAndOptions)
{
    const Row &row = GetParam();
    const ProtocolEntry &entry = PROTOCOL_Entry(row.protocol);
    ASSERT_NE(entry.cmds, nullptr);
    EXPECT_EQ(PROTOCOL_NumChannels(), row.channels);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), row.default_channels);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), row.autobind);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), row.telem_state);
    EXPECT_EQ(PROTOCOL_GetTelemetryType(), row.telem_type);
    Model.fixed_id = 123456;
    EXPECT_EQ(PROTOCOL_CurrentID(), 123456u);
    EXPECT_EQ(describe(PROTOCOL_GetOptions()), row.options);

    EXPECT_EQ(entry.cmds(PROTO_CMD_RESET), row.reset_present);
    RADIO_SetChipPresent(entry.module, false);
    EXPECT_EQ(entry.cmds(PROTO_CMD_RESET), row.reset_missing);
    // A missing chip found at start-up: the protocol answers from the table
    // and sends nothing.
    PROTOCOL_InitModules();
    EXPECT_EQ(PROTOCOL_NumChannels(), 16);
    BusRecorder bus;
    PROTOCOL_Init(1);
    VCLOCK_AdvanceUs(60000);
    EXPECT_TRUE(bus.all().empty()) << bus.all().size() << " transactions";
}

TEST_P(AirProtocol, FirstDelayAndCallbackDelays)
{
    const Row &row = GetParam();
    const ProtocolEntry &entry = PROTOCOL_Entry(row.protocol);
    entry.cmds(row.bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
    ProtocolTimerCallback cb = CLOCK_TimerCallback();
    ASSERT_NE(cb, nullptr) << "no timer armed";
    EXPECT_EQ(CLOCK_TimerDeadline() - CLOCK_getus(), row.first_delay);
    std::vector<uint16_t> first;
    std::set<uint16_t> all;
    for (int i = 0; i < 2000; i++) {
        uint16_t d = VCLOCK_RunAsTick(cb);
        if (first.size() < row.first_callbacks.size())
            first.push_back(d);
        all.insert(d);
    }
    EXPECT_EQ(first, row.first_callbacks);
    EXPECT_EQ(all, row.delays);
    entry.cmds(PROTO_CMD_DEINIT);
    EXPECT_EQ(CLOCK_TimerCallback(), nullptr);
}

TEST_P(AirProtocol, PowerFollowsTheModel)
{
    // The power register's write command and its values for levels 7 and 3.
    struct Power {
        uint8_t command, level7, level3;
    };
    const Power CHIP[] = {{0x80 | 0x03, 0x28 | 7, 3}, {0x28, 0x1F, 0x04}, {0x3E, 0xFF, 0x57}};
    const Row &row = GetParam();
    const ProtocolEntry &entry = PROTOCOL_Entry(row.protocol);
    ASSERT_LT(entry.module, std::size(CHIP)) << "the chip's power register is not listed here yet";
    const Power &power = CHIP[entry.module];
    auto written = [&power](const BusRecorder &bus) {
        std::vector<uint8_t> out;
        for (const auto &t : bus.starting_with(power.command))
            if (t.bytes.size() == 2)
                out.push_back(t.bytes[1]);
        return out;
    };
    Model.tx_power = 7;
    BusRecorder bus;
    entry.cmds(row.bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
    ProtocolTimerCallback cb = CLOCK_TimerCallback();
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(written(bus), std::vector<uint8_t>{power.level7}) << "at the start";
    bus.clear();
    for (int i = 0; i < 100; i++)
        VCLOCK_RunAsTick(cb);
    EXPECT_TRUE(written(bus).empty()) << "nothing while the level stays";
    Model.tx_power = 3;
    for (int i = 0; i < 2000; i++)
        VCLOCK_RunAsTick(cb);
    EXPECT_EQ(written(bus), std::vector<uint8_t>{power.level3}) << "once, after the change";
}

#ifdef QOVI_EMU
namespace {
struct TracePacket {
    uint64_t us;
    std::vector<uint8_t> bytes;
};

// The packets of a radio trace: CYRF6936 transmit-buffer loads (A0), A7105
// FIFO loads (E0 05), CC2500 transmit-FIFO bursts (7F) and nRF24L01 payload
// writes (A0), without those leading bytes.
std::vector<TracePacket> trace_packets(const std::string &trace)
{
    std::vector<TracePacket> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        TracePacket p;
        std::string stamp, module, hex;
        words >> stamp >> module;
        p.us = trace_stamp_us(stamp);
        std::vector<uint8_t> bytes;
        while (words >> hex)
            bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        size_t skip = 0;
        if (module == "CYRF6936" && !bytes.empty() && bytes[0] == 0xA0)
            skip = 1;
        else if (module == "A7105" && bytes.size() > 1 && bytes[0] == 0xE0 && bytes[1] == 0x05)
            skip = 2;
        else if (module == "CC2500" && !bytes.empty() && bytes[0] == 0x7F)
            skip = 1;
        else if (module == "NRF24l01" && !bytes.empty() && bytes[0] == 0xA0)
            skip = 1;
        if (!skip)
            continue;
        p.bytes.assign(bytes.begin() + static_cast<long>(skip), bytes.end());
        out.push_back(p);
    }
    return out;
}

// The model's protocol starts after the first 100-ms tick.
constexpr uint32_t START_US = 100000;

class AirProtocolTrace : public ::testing::TestWithParam<Row> {
  protected:
    // Runs the emulator on a model of the row's protocol whose channel 1 is
    // the aileron stick; the script moves it.  Returns the trace's packets.
    std::vector<TracePacket> run(const std::string &script)
    {
        const Row &row = GetParam();
        TEST_ScratchDir dir(QOVI_SOURCE_DIR "/filesystem/qovi6");
        std::string model = "name=Trace\n[radio]\nprotocol=" + std::string(ProtocolNames[row.protocol]) +
                            "\nnum_channels=" + std::to_string(row.default_channels) + "\n";
        if (!row.opts.empty()) {
            model += "[protocol_opts]\n";
            for (auto [name, value] : row.opts)
                model += std::string(name) + "=" + value + "\n";
        }
        model += "\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n";
        TEST_WriteFile(dir.path + "/models/model1.ini", model);
        TEST_WriteFile(dir.path + "/script.txt", script);
        std::string out;
        EXPECT_EQ(TEST_RunEmu("--headless --fs . --script script.txt --until " +
                                  std::to_string((START_US + row.until_us) / 1000) + " --radio-log radio.txt",
                              &out, dir.path),
                  0)
            << out;
        return trace_packets(TEST_ReadFile(dir.path + "/radio.txt"));
    }
};
}  // namespace

TEST_P(AirProtocolTrace, PacketsAtTheirIntervalsAndOnlyTheMovedChannelChanges)
{
    const Row &row = GetParam();
    auto still = run("");
    auto moved = run(std::to_string((START_US + row.move_us) / 1000) + " stick 1 10\n");
    ASSERT_GE(still.size(), 4u);
    ASSERT_EQ(still.size(), moved.size());
    for (size_t i = 1; i < still.size(); i++)
        EXPECT_TRUE(row.intervals.count(still[i].us - still[i - 1].us))
            << "packet " << i << " at " << still[i].us << " after " << still[i - 1].us;
    int changed = 0;
    for (size_t i = 0; i < still.size(); i++) {
        ASSERT_EQ(still[i].us, moved[i].us);
        ASSERT_EQ(still[i].bytes.size(), row.packet_len) << "packet " << i;
        ASSERT_EQ(moved[i].bytes.size(), row.packet_len) << "packet " << i;
        for (unsigned b = 0; b < row.packet_len; b++) {
            if (still[i].bytes[b] == moved[i].bytes[b])
                continue;
            changed++;
            EXPECT_GE(still[i].us, START_US + row.move_us) << "packet " << i << " byte " << b << " before the move";
            EXPECT_TRUE(row.field.count(b)) << "packet " << i << " byte " << b << " is not channel 1's";
        }
    }
    EXPECT_GT(changed, 0) << "the stick moved no byte";
}

// A run starts the protocol as loading the model does: the rows of a bind
// would repeat their protocol's run.
std::vector<Row> started_rows()
{
    std::vector<Row> rows;
    for (const Row &row : ROWS)
        if (!row.bind)
            rows.push_back(row);
    return rows;
}
INSTANTIATE_TEST_SUITE_P(Rows, AirProtocolTrace, ::testing::ValuesIn(started_rows()), row_name);
#endif

INSTANTIATE_TEST_SUITE_P(Rows, AirProtocol, ::testing::ValuesIn(ROWS), row_name);
