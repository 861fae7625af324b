// The protocol framework: the table and its answers, the defaults without a
// handler, the stick order maps, the options tables, the start-up safety
// check, the bind state, module detection and the dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "protocol/protocols.h"
#include "support/protocol_answers.h"
#include "support/radio_bus.h"

namespace {
// Incremented by count_calls. It is shared by the whole program, so SetUp zeroes it before each
// test.
int timer_calls;
// Asks to be run again after a delay of 1, so a timer that was wrongly left armed would show up as
// many calls and not just one.
uint16_t count_calls()
{
    timer_calls++;
    return 1;
}

// Fixture for tests that work on the program's global radio, model and emulator state. SetUp
// brings that state to a known start, and TearDown undoes what a test may leave behind: a started
// protocol, moved sticks, absent chips or an open dialog.
class Protocol : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        PAGE_ConnectServices();
        // The mask has one bit per module number, so 1 marks module 0, which the table test below
        // expects for protocols 1 to 8. A protocol without a module must still answer that it has
        // no amplifier.
        Transmitter.has_pa = 1;
        // The sticks belong to the emulator and several tests move them, so their positions are
        // kept here for TearDown to put back.
        memcpy(saved_sticks, emu.sticks, sizeof(saved_sticks));
        for (int i = 0; i < NUM_OUT_CHANNELS; i++)
            MIXER_SetDefaultLimit(&Model.limits[i]);
        MIXER_Init();
        // Clears the protocol state, so that a test can compare PROTOCOL_GetState() with exact
        // flag values and not with leftovers of an earlier test.
        PROTOCOL_DeInit();
        timer_calls = 0;
    }
    void TearDown() override
    {
        // A protocol started by the test may still have its timer armed, so it is stopped before
        // anything else is put back.
        PROTOCOL_DeInit();
        memcpy(emu.sticks, saved_sticks, sizeof(saved_sticks));
        // ModuleDetection ends with the CYRF6936 absent and ModuleSwitchThatDoesNotAnswer with the
        // MULTIMOD absent. Without this loop the tests after them would run on a radio with
        // missing chips.
        for (int m = 0; m < TX_MODULE_LAST; m++)
            RADIO_SetChipPresent(m, true);
        // Tests of the safety check and of module detection can end with their dialog still open.
        // The check keeps DialogClose from being called on a dialog that is not up.
        if (PAGE_DialogVisible())
            DialogClose(&gui_objs.dialog, 0);
    }
    int32_t saved_sticks[EMU_NUM_STICKS];
    // Loads the protocol of the given number without starting it. Options, fixed id and module
    // settings are put in place before this call, and a test that needs the protocol running
    // starts it itself.
    void select(unsigned protocol)
    {
        Model.protocol = protocol;
        PROTOCOL_Load();
    }
};
}  // namespace

TEST_F(Protocol, NoneAnswersTheDefaults)
{
    // 0 is "None"; 59 and 200 are numbers without a protocol behind them. All three must get the
    // same defaults, so an odd number in a model cannot lead to a read through a wrong table
    // entry.
    for (unsigned protocol : {0u, 59u, 200u}) {
        select(protocol);
        EXPECT_EQ(PROTOCOL_NumChannels(), 16);
        EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 16);
        EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
        EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
        EXPECT_EQ(PROTOCOL_GetTelemetryType(), TELEM_QOVI);
        EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
        EXPECT_EQ(PROTOCOL_CurrentID(), 0u);
        EXPECT_EQ(PROTOCOL_GetModule(protocol), NO_MODULE);
        // A protocol that needs no module counts as having it; otherwise "None" would look
        // unavailable.
        EXPECT_TRUE(PROTOCOL_HasModule(protocol));
        EXPECT_FALSE(PROTOCOL_HasPowerAmp(protocol));
    }
}

TEST_F(Protocol, StartingNoneOnlyStopsTheTimer)
{
    // The delay of 5 ends well within the advance of 50, so a timer that PROTOCOL_Init left armed
    // would raise the count above 0.
    CLOCK_StartTimer(5, count_calls);
    PROTOCOL_Init(0);
    VCLOCK_Advance(50);
    EXPECT_EQ(timer_calls, 0);
    // "None" has no handler to start but still ends up loaded and running, so callers can treat it
    // like any other protocol.
    EXPECT_EQ(PROTOCOL_GetState(), STATE_LOADED | STATE_RUNNING);
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    PROTOCOL_DeInit();
    EXPECT_EQ(PROTOCOL_GetState(), 0);
}

TEST_F(Protocol, TableNamesMapsAndModules)
{
    EXPECT_STREQ(ProtocolNames[PROTOCOL_NONE], "None");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_DSMX], "DSMX");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_AFHDS2A], "AFHDS-2A");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_H8_3D], "H8-3D");
    EXPECT_STREQ(ProtocolNames[PROTOCOL_USBHID], "USBHID");
    // A set drops duplicates, so its size equals PROTOCOL_COUNT only if each name in the table is
    // different.
    std::set<std::string> names(ProtocolNames.begin(), ProtocolNames.end());
    EXPECT_EQ(names.size(), static_cast<size_t>(PROTOCOL_COUNT));

    // Goes two numbers past the end of the table on purpose: PROTOCOL_GetModule must answer these
    // as well.
    for (unsigned p = 0; p < PROTOCOL_COUNT + 2; p++) {
        // Protocols 1 to 8 sit on module 0, 9 to 13 on 1, 14 to 21 on 2 and 22 to 56 on 3.
        // Everything else, such as 0 or 57, gives 5, the value of NO_MODULE. A protocol inserted
        // into the table shifts these ranges.
        int want = p >= 1 && p <= 8 ? 0 : p >= 9 && p <= 13 ? 1 : p >= 14 && p <= 21 ? 2 : p >= 22 && p <= 56 ? 3 : 5;
        EXPECT_EQ(PROTOCOL_GetModule(p), want) << p;
        // Past the table only the module may be asked for; the map below is indexed directly and
        // would be read out of bounds.
        if (p >= PROTOCOL_COUNT)
            continue;
        const uint8_t *map = ProtocolChannelMap[p];
        // These three have no stick order of their own, so their map is null and code that uses a
        // map has to allow for that.
        if (p == PROTOCOL_NONE || p == PROTOCOL_PPM || p == PROTOCOL_USBHID) {
            EXPECT_EQ(map, nullptr) << p;
            continue;
        }
        ASSERT_NE(map, nullptr) << p;
        // The first three entries may come in any order but must be 1, 2 and 3, each once. Only
        // this order tells one map from another, as the fourth and fifth entries are fixed at 4
        // and 8.
        EXPECT_EQ(std::set<int>(map, map + 3), (std::set<int>{1, 2, 3})) << p;
        EXPECT_EQ(map[3], 4);
        EXPECT_EQ(map[4], 8);
    }
    // These compare pointers, so the table must refer to the shared arrays themselves and not to
    // copies with equal contents.
    EXPECT_EQ(ProtocolChannelMap[PROTOCOL_DSM2], TAERG);
    EXPECT_EQ(ProtocolChannelMap[PROTOCOL_QOVI], EATRG);
    EXPECT_EQ(ProtocolChannelMap[PROTOCOL_HM830], TAERG);
    EXPECT_EQ(ProtocolChannelMap[PROTOCOL_FRSKYX], AETRG);
}

TEST_F(Protocol, MapChannel)
{
    // The wanted value is 19 plus the zero-based place of the input in the protocol's map. Input 3
    // stands first in TAERG and gives 19, third in AETRG and gives 21; input 8 stands fifth and
    // gives 23. An input that the map lacks, such as 5, and a protocol without a map or beyond the
    // table return `def` unchanged.
    struct Case {
        unsigned protocol;
        int input, def, want;
    } cases[] = {
        {PROTOCOL_NONE, 3, 21, 21}, {PROTOCOL_DSM2, 3, 21, 19}, {PROTOCOL_FRSKYX, 3, 21, 21},
        {PROTOCOL_QOVI, 3, 21, 21}, {PROTOCOL_QOVI, 2, 7, 19},  {PROTOCOL_DSMX, 8, 0, 23},
        {PROTOCOL_DSMX, 5, 7, 7},   {PROTOCOL_PPM, 1, 4, 4},    {300, 3, 21, 21},
    };
    for (const Case &c : cases) {
        // The protocol is set but not loaded: the mapping must work from the table alone.
        Model.protocol = c.protocol;
        EXPECT_EQ(PROTOCOL_MapChannel(c.input, c.def), c.want) << c.protocol << " input " << c.input;
    }
}

TEST_F(Protocol, HandlerAnswersFromTheTable)
{
    // `opts` holds pairs of option index and value; options not listed stay 0. A `telem_state` of
    // -1 means the protocol has no telemetry, 0 that it is switched off and 1 that it is on.
    struct Case {
        unsigned protocol;
        uint32_t fixed_id;
        std::initializer_list<std::pair<int, int16_t>> opts;
        int channels, def, autobind, telem_state, telem_type;
    } cases[] = {
        {PROTOCOL_QOVI, 0, {}, 12, 8, 1, 1, TELEM_QOVI},
        {PROTOCOL_QOVI, 1234, {{0, 2}}, 12, 8, 0, 0, TELEM_QOVI},  // "Off"
        {PROTOCOL_QOVI, 0, {{0, 1}}, 12, 8, 1, 1, TELEM_QOVI},     // "X350" still on
        {PROTOCOL_WK2801, 7, {}, 8, 8, 0, -1, 0},
        {PROTOCOL_WK2601, 7, {}, 7, 6, 1, -1, 0},
        {PROTOCOL_DSM2, 0, {}, 12, 7, 0, 0, TELEM_DSM},
        {PROTOCOL_DSMX, 0, {{0, 1}}, 12, 7, 0, 1, TELEM_DSM},
        {PROTOCOL_HUBSAN, 0, {}, 13, 13, 1, 1, TELEM_QOVI},  // "H107", telemetry "On"
        {PROTOCOL_HUBSAN, 0, {{0, 1}, {2, 1}}, 13, 13, 0, 0, TELEM_QOVI},
        {PROTOCOL_FRSKY2WAY, 0, {}, 8, 8, 0, 1, TELEM_FRSKY},
        {PROTOCOL_FRSKY2WAY, 0, {{0, 1}}, 8, 8, 0, 0, TELEM_FRSKY},
        {PROTOCOL_FRSKYX, 0, {}, 16, 8, 0, 1, TELEM_FRSKY},
        {PROTOCOL_CFLIE, 0, {}, 5, 5, 0, 0, TELEM_DSM},
        {PROTOCOL_CFLIE, 0, {{0, 2}, {1, 1}}, 12, 5, 0, 1, TELEM_DSM},
        {PROTOCOL_BAYANG, 0, {{0, 1}}, 14, 14, 1, 1, TELEM_DSM},
        {PROTOCOL_INAV, 0, {{0, 1}}, 16, 16, 1, 0, TELEM_DSM},
        {PROTOCOL_YD717, 0, {}, 9, 5, 1, -1, 0},
        {PROTOCOL_USBHID, 0, {}, 12, 6, 1, -1, 0},
    };
    // Without these entries the protocols on the three modules would count as unavailable and
    // answer with the defaults, as MissingModuleLeavesOnlyTheDefaults shows.
    Transmitter.module_enable[A7105] = {0xAAAAAAAA, 1};
    Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 2};
    Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
    for (const Case &c : cases) {
        // Options are global model data, so each row starts from zeros; otherwise the values of
        // the row before would change its answers.
        memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
        for (auto [i, v] : c.opts)
            Model.proto_opts[i] = v;
        Model.fixed_id = c.fixed_id;
        select(c.protocol);
        const char *name = ProtocolNames[c.protocol];
        expect_table_answers(name, c.channels, c.def, c.autobind, c.telem_state, c.telem_type);
        if (c.protocol != PROTOCOL_QOVI) {  // QOVI answers the id of its last start (qovi_test)
            EXPECT_EQ(PROTOCOL_CurrentID(),
                      c.protocol == PROTOCOL_HUBSAN || c.protocol == PROTOCOL_USBHID ? 0 : c.fixed_id)
                << name;
        }
    }
}

TEST_F(Protocol, MissingModuleLeavesOnlyTheDefaults)
{
    select(PROTOCOL_FRSKYX);  // no CC2500 in this transmitter
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_FRSKYX));
    EXPECT_EQ(PROTOCOL_NumChannels(), 16);
    EXPECT_EQ(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(PROTOCOL_GetTelemetryState(), -1);
    // Starting such a protocol does not fail: it ends in the same state as "None", loaded and
    // running.
    PROTOCOL_Init(1);
    EXPECT_EQ(PROTOCOL_GetState(), STATE_LOADED | STATE_RUNNING);
}

TEST_F(Protocol, OptionsRepairedWhenAskedFor)
{
    Transmitter.module_enable[A7105] = {0xAAAAAAAA, 1};
    Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 2};
    select(PROTOCOL_PPM);
    // With the options still at zero the handler gives a fixed count of 10. Asking for the options
    // table then writes the defaults into the model, and the same question gives 11.
    EXPECT_EQ(PROTOCOL_NumChannels(), 10) << "a fresh model";
    ASSERT_NE(PROTOCOL_GetOptions(), nullptr);
    EXPECT_EQ(Model.proto_opts[0], 1100);
    EXPECT_EQ(Model.proto_opts[1], 400);
    EXPECT_EQ(Model.proto_opts[2], 400);
    EXPECT_EQ(Model.proto_opts[3], 22500);
    EXPECT_EQ(PROTOCOL_NumChannels(), 11);
    Model.proto_opts[0] = 1000, Model.proto_opts[1] = 100, Model.proto_opts[2] = 100, Model.proto_opts[3] = 30000;
    EXPECT_EQ(PROTOCOL_NumChannels(), 16) << "24 pulses fit, capped at 16";
    // The first three options now add up to 0 (1000 - 1100 + 100), so a frame length divided by
    // their sum would be a division by zero. The answer must fall back to 1 channel.
    Model.proto_opts[1] = -1100;
    EXPECT_EQ(PROTOCOL_NumChannels(), 1) << "nonsense from a file gives no division by zero";

    // Zeros mark options that were not set, which is what makes the next PROTOCOL_GetOptions fill
    // in the new protocol's defaults in place of PPM's values.
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    select(PROTOCOL_FRSKYX);
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[1], 100);
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    select(PROTOCOL_AFHDS2A);
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[1], 50);
    // A value that was set must survive: asking again may replace the unset 0 by 50 but has to
    // leave 400 alone.
    Model.proto_opts[1] = 400;
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[1], 400);
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    select(PROTOCOL_HUBSAN);
    PROTOCOL_GetOptions();
    EXPECT_EQ(Model.proto_opts[1], 5885);
}

// Walks each options table through the same access functions that its users call, so a missing
// terminator or a reversed range in any table is caught here by protocol and option name.
TEST_F(Protocol, OptionsTablesAreWellFormed)
{
    for (unsigned p = 0; p < PROTOCOL_COUNT; p++) {
        const char *const *opts = PROTOCOL_Entry(p).options;
        if (!opts)
            continue;
        int n = PROTOCOL_OptionCount(opts);
        EXPECT_GE(n, 1) << ProtocolNames[p];
        // Each option stores its value in the slot of Model.proto_opts with its own index, so a
        // longer table would run past that array.
        EXPECT_LE(n, NUM_PROTO_OPTS) << ProtocolNames[p];
        for (int i = 0; i < n; i++) {
            const char *const *opt = PROTOCOL_Option(opts, i);
            ASSERT_NE(opt, nullptr);
            EXPECT_GE(PROTOCOL_OptionValueCount(opt), 1) << ProtocolNames[p] << " " << opt[0];
            ProtoOptionRange r;
            if (PROTOCOL_OptionNumeric(opt, &r)) {
                EXPECT_LT(r.min, r.max) << ProtocolNames[p] << " " << opt[0];
            }
        }
        // The index just past the last option must give null, as loops over a table end on it.
        EXPECT_EQ(PROTOCOL_Option(opts, n), nullptr);
    }
    EXPECT_EQ(PROTOCOL_OptionCount(PROTOCOL_Entry(PROTOCOL_LOLI).options), 8);
    EXPECT_EQ(PROTOCOL_OptionCount(PROTOCOL_Entry(PROTOCOL_AFHDS2A).options), 6);
    EXPECT_EQ(PROTOCOL_OptionValueCount(PROTOCOL_Option(PROTOCOL_Entry(PROTOCOL_AFHDS2A).options, 2)), 11);
}

TEST_F(Protocol, NumericOptions)
{
    // An option is a name, a minimum, a maximum and perhaps a step number. The low 16 bits of that
    // number are the small step and the bits above the large one: 3276810 is 50 * 65536 + 10, so
    // 10 and 50. A missing step gives 1 and 1, a missing large step equals the small one, and a
    // small step of 0 beside a large one counts as 1.
    struct Case {
        std::vector<const char *> option;
        bool numeric;
        ProtoOptionRange range;
    } cases[] = {
        {{"Freq Tune", "-300", "300", "655361"}, true, {-300, 300, 1, 10}},
        {{"Center PW", "1000", "1800", "3276810"}, true, {1000, 1800, 10, 50}},
        {{"Frame Size", "10000", "30000", "32768100"}, true, {10000, 30000, 100, 500}},
        {{"Freq-Fine", "-127", "127"}, true, {-127, 127, 1, 1}},
        {{"Servo Hz", "50", "400", "5"}, true, {50, 400, 5, 5}},
        {{"Big", "0", "9", "65536"}, true, {0, 9, 1, 1}},
        {{"Signed", "+1", "9"}, true, {1, 9, 1, 1}},
        {{"Zeros", "0", "0"}, false, {}},
        {{"NoStep", "1", "9", "0"}, false, {}},
        {{"Text", "Off", "On"}, false, {}},
        {{"Half", "1", "On"}, false, {}},
        {{"Space", " 1", "9"}, false, {}},
        {{"Four", "1", "2", "3", "4"}, false, {}},
        {{"One", "124 SSV"}, false, {}},
    };
    for (Case &c : cases) {
        // The option functions find the end of the list by its null entry, so it is added before
        // the data is passed on.
        c.option.push_back(nullptr);
        ProtoOptionRange r{};
        EXPECT_EQ(PROTOCOL_OptionNumeric(c.option.data(), &r), c.numeric) << c.option[0];
        if (!c.numeric)
            continue;
        EXPECT_EQ(r.min, c.range.min) << c.option[0];
        EXPECT_EQ(r.max, c.range.max) << c.option[0];
        EXPECT_EQ(r.small_step, c.range.small_step) << c.option[0];
        EXPECT_EQ(r.large_step, c.range.large_step) << c.option[0];
    }
    const char *const *dsm = PROTOCOL_Entry(PROTOCOL_DSM2).options;
    EXPECT_STREQ(PROTOCOL_Option(dsm, 3)[0], "F.Log filter");
    // The index counts values only, not the option's name, so "Off" is 0 and "On" is 1. Text that
    // is not in the list gives -1.
    EXPECT_EQ(PROTOCOL_OptionValueIndex(PROTOCOL_Option(dsm, 2), "On"), 1);
    EXPECT_EQ(PROTOCOL_OptionValueIndex(PROTOCOL_Option(dsm, 2), "Maybe"), -1);
}

// The throttle-safety check reads channel 1 through a mix line: a centred
// stick plus the line's offset gives exact percentages.
TEST_F(Protocol, SafetyThresholds)
{
    // The limits lie one percent from the exact position: SAFE_MIN accepts -99 and below,
    // SAFE_ZERO -1 to 1, SAFE_MAX 99 and above. SAFE_NONE accepts anything.
    struct Case {
        uint8_t safe;
        int8_t percent;
        bool violated;
    } cases[] = {
        {SAFE_MIN, -98, true}, {SAFE_MIN, -99, false}, {SAFE_MIN, -100, false}, {SAFE_MIN, 0, true},
        {SAFE_ZERO, -2, true}, {SAFE_ZERO, -1, false}, {SAFE_ZERO, 0, false},   {SAFE_ZERO, 1, false},
        {SAFE_ZERO, 2, true},  {SAFE_MAX, 98, true},   {SAFE_MAX, 99, false},   {SAFE_MAX, 100, false},
        {SAFE_NONE, 0, false},
    };
    emu.sticks[0] = 5;  // aileron centred
    for (const Case &c : cases) {
        MIXER_InitMixer(&Model.mixers[0], 0);
        Model.mixers[0].src = INP_AILERON;
        Model.mixers[0].offset = c.percent;
        // Only the entry under test may be set, or another entry could add its own bit to the
        // result compared below.
        memset(Model.safety, 0, sizeof(Model.safety));
        Model.safety[INP_CH1] = c.safe;  // entry 20: source "Ch1"
        MIXER_CalcChannels();
        // The result is a mask with one bit per source number. The shift is done in 64 bits
        // because the sources do not all have to fit into 32.
        EXPECT_EQ(PROTOCOL_CheckSafe(), c.violated ? 1ULL << INP_CH1 : 0) << int(c.safe) << " at " << int(c.percent);
    }
}

TEST_F(Protocol, SafetyEntryZeroIsTheProtocolsThrottle)
{
    emu.sticks[0] = 5;
    MIXER_InitMixer(&Model.mixers[0], 0);
    Model.mixers[0].src = INP_AILERON;
    Model.mixers[0].offset = -100;  // channel 1 at -100 %, the others at 0
    // Entry 0 is no source of its own: it follows the channel that carries the current protocol's
    // throttle, and a violation is reported as bit 0.
    Model.safety[0] = SAFE_MIN;
    MIXER_CalcChannels();
    Model.protocol = PROTOCOL_DSM2;  // throttle on channel 1
    // The channels are computed once above; from here on just the protocol number changes, so a
    // different answer can only come from the throttle's place.
    EXPECT_EQ(PROTOCOL_CheckSafe(), 0u);
    Model.protocol = PROTOCOL_FRSKYX;  // throttle on channel 3
    EXPECT_EQ(PROTOCOL_CheckSafe(), 1u);
    Model.protocol = PROTOCOL_NONE;  // no map: channel 3
    EXPECT_EQ(PROTOCOL_CheckSafe(), 1u);
}

TEST_F(Protocol, SafetyOfInputsAndTrainerSources)
{
    emu.sticks[2] = 0;  // throttle stick low
    Model.safety[INP_THROTTLE] = SAFE_MIN;
    Model.safety[INP_PPM1 + 7] = SAFE_ZERO;  // the last trainer input reads 0
    Model.safety[INP_VIRT1] = SAFE_MAX;      // virtual channel 1 is 0
    MIXER_CalcChannels();
    EXPECT_EQ(PROTOCOL_CheckSafe(), 1ULL << INP_VIRT1);
    // The centred stick reads 0 %, which breaks SAFE_MIN. The violations are collected together,
    // so the bit of the virtual channel stays set beside the new one.
    emu.sticks[2] = 5;
    MIXER_CalcChannels();
    EXPECT_EQ(PROTOCOL_CheckSafe(), 1ULL << INP_THROTTLE | 1ULL << INP_VIRT1);
}

TEST_F(Protocol, UnsafeStartWaitsUntilForced)
{
    emu.sticks[2] = 10;  // full throttle
    Model.safety[INP_THROTTLE] = SAFE_MIN;
    MIXER_CalcChannels();
    Model.protocol = PROTOCOL_DSMX;
    Model.num_channels = 7;
    // The argument 0 lets the safety check hold the start back: the protocol is loaded but not
    // running.
    PROTOCOL_Init(0);
    EXPECT_EQ(PROTOCOL_GetState(), STATE_LOADED);
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ(PROTOCOL_Bind(), 0) << "no bind while the safety check holds the protocol";
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    PROTOCOL_CheckDialogs();  // raises the safety dialog; still waiting
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());

    // The stick is still at full throttle, so this start succeeds because the argument 1 passes
    // over the check, not because the input became safe.
    PROTOCOL_Init(1);  // the dialog satisfied or overridden
    EXPECT_EQ(PROTOCOL_GetState(), STATE_LOADED | STATE_RUNNING);
    EXPECT_EQ(PROTOCOL_Bind(), 1);
    EXPECT_EQ(PROTOCOL_Binding(), 7000);
    emu.sticks[2] = 0;
}

TEST_F(Protocol, BindCountsDownThenHoldsAtOne)
{
    // The bind state is a time that runs down with the clock: 5000 less 1200 leaves 3800.
    PROTOCOL_SetBindState(5000);
    EXPECT_EQ(PROTOCOL_Binding(), 5000);
    VCLOCK_Advance(1200);
    EXPECT_EQ(PROTOCOL_Binding(), 3800);
    VCLOCK_Advance(3800);
    // The time is used up, yet the answer stays at 1 because 0 would say that the bind has ended.
    EXPECT_EQ(PROTOCOL_Binding(), 1);
    VCLOCK_Advance(60000);
    EXPECT_EQ(PROTOCOL_Binding(), 1) << "only the protocol ends a bind";
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);

    // A negative state is a bind without a time limit, so no amount of elapsed time changes it.
    PROTOCOL_SetBindState(-1);
    VCLOCK_Advance(100000);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    PROTOCOL_SetBindState(0);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(Protocol, BindDialogOpensWhileBindingAndClosesAfter)
{
    PROTOCOL_Init(1);
    PROTOCOL_SetBindState(3000);
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_BIND_DIALOG);
    // A second check during the bind must leave the dialog open, as these checks are repeated
    // while the program runs.
    PROTOCOL_CheckDialogs();
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_BIND_DIALOG);
    PROTOCOL_SetBindState(0);
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_BIND_DIALOG) << "closed by the next dialog check";
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_BIND_DIALOG);
    EXPECT_EQ(PROTOCOL_GetState(), STATE_LOADED | STATE_RUNNING);
}

TEST_F(Protocol, SticksMovedCountsBothSticksTogether)
{
    emu.sticks[0] = 5, emu.sticks[1] = 5;
    // The argument true stores the present positions as the reference; the calls with false
    // compare against it and leave it as it is.
    EXPECT_FALSE(PROTOCOL_SticksMoved(true));
    emu.sticks[1] = 6;  // elevator by 2000
    EXPECT_FALSE(PROTOCOL_SticksMoved(false));
    emu.sticks[0] = 4;  // and aileron by 2000
    EXPECT_TRUE(PROTOCOL_SticksMoved(false));
    // The aileron is still 2000 away from its reference. The elevator back at 5 leaves that 2000,
    // which is too little; at 3 it adds 4000, and the sum of 6000 counts as moved.
    emu.sticks[1] = 5;
    EXPECT_FALSE(PROTOCOL_SticksMoved(false));
    emu.sticks[1] = 3;
    EXPECT_TRUE(PROTOCOL_SticksMoved(false));
    // The stick mode decides which stick is the elevator.
    Transmitter.mode = 2;
    emu.sticks[0] = 5, emu.sticks[1] = 5, emu.sticks[2] = 5;
    // Takes a new reference for mode 2; the answer of this call does not matter.
    PROTOCOL_SticksMoved(true);
    emu.sticks[1] = 10;  // the throttle stick in mode 2
    EXPECT_FALSE(PROTOCOL_SticksMoved(false));
    emu.sticks[2] = 10;
    EXPECT_TRUE(PROTOCOL_SticksMoved(false));
    emu.sticks[0] = emu.sticks[1] = emu.sticks[2] = 0;
}

TEST_F(Protocol, ResetAnswers)
{
    Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
    // The answer is 1 when the chip was found, -1 when it was not, and 0 from handlers that do not
    // report on their chip whether it is there or not.
    struct Case {
        unsigned protocol;
        bool chip;
        int answer;
    } cases[] = {
        {PROTOCOL_QOVI, true, 1},   {PROTOCOL_QOVI, false, -1}, {PROTOCOL_WK2801, false, 0},
        {PROTOCOL_WK2401, true, 0}, {PROTOCOL_DSMX, false, -1}, {PROTOCOL_DSM2, true, 1},
        {PROTOCOL_ESKY, true, 0},   {PROTOCOL_CFLIE, true, 0},  {PROTOCOL_V202, true, 1},
    };
    for (const Case &c : cases) {
        RADIO_SetChipPresent(PROTOCOL_GetModule(c.protocol), c.chip);
        select(c.protocol);
        EXPECT_EQ(PROTOCOL_Entry(c.protocol).cmds(PROTO_CMD_RESET), c.answer) << ProtocolNames[c.protocol];
        // The chip is put back at once, so that the next row does not inherit an absent one.
        RADIO_SetChipPresent(PROTOCOL_GetModule(c.protocol), true);
    }
}

// No protocol of the table is silent: every radio protocol has a handler of
// its own (only the WK variants share one, and DSM2 with DSMX), answers a
// reset with its chip's answer (0 from the WK variants, "ESky" and "CFlie"),
// and once started sends packets on its own module.
TEST_F(Protocol, EveryRadioProtocolSendsPacketsOnItsModule)
{
    Transmitter.module_enable[A7105] = {0xAAAAAAAA, 1 << 13};
    Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 1 << 14};
    Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 1 << 15};
    // The first byte of a packet write: CYRF6936 transmit buffer, A7105 FIFO
    // (strobe E0, then register 05), CC2500 transmit FIFO burst, nRF24L01
    // payload (with or without acknowledgement).
    auto is_packet = [](const BusTransaction &t) {
        const std::vector<uint8_t> &b = t.bytes;
        switch (t.module) {
            case CYRF6936: return !b.empty() && b[0] == 0xA0;
            case A7105: return b.size() > 1 && b[0] == 0xE0 && b[1] == 0x05;
            case CC2500: return !b.empty() && b[0] == 0x7F;
            case NRF24L01: return !b.empty() && (b[0] == 0xA0 || b[0] == 0xB0);
            default: return false;
        }
    };
    // Collects the protocols that use each handler, for the check on shared handlers after the
    // loop.
    std::map<ProtoCmdHandler, std::set<unsigned>> users;
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
        const int module = PROTOCOL_GetModule(p);
        if (module == NO_MODULE)
            continue;
        const char *name = ProtocolNames[p];
        const ProtocolEntry &entry = PROTOCOL_Entry(p);
        ASSERT_NE(entry.cmds, nullptr) << name;
        users[entry.cmds].insert(p);
        select(p);
        Model.num_channels = static_cast<uint8_t>(PROTOCOL_DefaultNumChannels());
        const bool unknown =
            (p >= PROTOCOL_WK2801 && p <= PROTOCOL_WK2401) || p == PROTOCOL_ESKY || p == PROTOCOL_CFLIE;
        EXPECT_EQ(entry.cmds(PROTO_CMD_RESET), unknown ? 0 : 1) << name;

        // Recording begins after the reset, so the module check below judges just the traffic of
        // the start and of the timer callbacks.
        BusRecorder bus;
        entry.cmds(PROTO_CMD_INIT);
        bool sent = false;
        // The callbacks are run directly, one after another, without waiting for their delays. The
        // limit of 5000 ends the loop for a protocol that sends nothing.
        for (int i = 0; i < 5000 && !sent; i++) {
            ProtocolTimerCallback cb = CLOCK_TimerCallback();
            ASSERT_NE(cb, nullptr) << name << ": the timer stopped after " << i << " callbacks";
            VCLOCK_RunAsTick(cb);
            for (const BusTransaction &t : bus.all())
                sent = sent || is_packet(t);
        }
        EXPECT_TRUE(sent) << name << " sent no packet";
        for (const BusTransaction &t : bus.all())
            EXPECT_EQ(t.module, module) << name << " used another module's bus";
        PROTOCOL_DeInit();
    }
    // The sets are sorted, so the first element is the lowest protocol number and identifies the
    // group.
    for (const auto &[handler, protocols] : users) {
        const unsigned first = *protocols.begin();
        if (first == PROTOCOL_WK2801)
            EXPECT_EQ(protocols, (std::set<unsigned>{PROTOCOL_WK2801, PROTOCOL_WK2601, PROTOCOL_WK2401}));
        else if (first == PROTOCOL_DSM2)
            EXPECT_EQ(protocols, (std::set<unsigned>{PROTOCOL_DSM2, PROTOCOL_DSMX}));
        else
            EXPECT_EQ(protocols.size(), 1u) << ProtocolNames[first] << " shares its handler";
    }
}

TEST_F(Protocol, ModuleDetection)
{
    Model.protocol = PROTOCOL_DSMX;
    // Detection goes through the protocols' handlers, so it has to load the model's own protocol
    // again at the end.
    PROTOCOL_InitModules();
    EXPECT_EQ(Model.protocol, PROTOCOL_DSMX);
    EXPECT_EQ(PROTOCOL_GetState(), STATE_LOADED | STATE_RUNNING);
    EXPECT_EQ(PROTOCOL_NumChannels(), 12) << "the model's handler, not the last one tried";

    // A CYRF6936 that does not answer: listed, and its protocols unavailable.
    PROTOCOL_DeInit();
    RADIO_SetChipPresent(CYRF6936, false);
    PROTOCOL_InitModules();
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_MODULE_DIALOG);
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_RUNNING);
    EXPECT_FALSE(PROTOCOL_HasModule(PROTOCOL_DSMX));
    EXPECT_EQ(PROTOCOL_NumChannels(), 16);
    PROTOCOL_Init(0);
    EXPECT_EQ(PROTOCOL_GetState(), STATE_MODULE_DIALOG) << "nothing starts while the dialog is up";
    // The "Module Error" warning names the module and holds the protocol
    // back until the user closes it.
    ASSERT_TRUE(PAGE_DialogVisible());
    EXPECT_STREQ(gui_objs.dialog.title, "Module Error");
    EXPECT_STREQ(static_cast<const char *>(gui_objs.dialog.data), "Missing Modules:\nCYRF6936\n");
    PROTOCOL_CheckDialogs();
    EXPECT_EQ(PROTOCOL_GetState(), STATE_MODULE_DIALOG);
    // Closing the dialog does not start anything by itself; the next PROTOCOL_CheckDialogs notices
    // it, clears the flag and starts the protocol.
    DialogClose(&gui_objs.dialog, 1);
    PROTOCOL_CheckDialogs();
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_MODULE_DIALOG);
    EXPECT_EQ(PROTOCOL_GetState(), STATE_LOADED | STATE_RUNNING);

    // With "force" the module is listed but its protocols stay selectable.
    PROTOCOL_DeInit();
    Transmitter.module_enable[CYRF6936] = {0xBBBBBBBB, 1 << 12};
    Transmitter.extra_hardware = FORCE_MODULES;
    // The CYRF6936 is still absent from the part above, so the dialog comes up again although its
    // protocols now count as available.
    PROTOCOL_InitModules();
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_MODULE_DIALOG);
    EXPECT_TRUE(PROTOCOL_HasModule(PROTOCOL_DSMX));
}

TEST_F(Protocol, ModuleSwitchThatDoesNotAnswer)
{
    Transmitter.module_enable[MULTIMOD] = {0xAAAAAAAA, 8};
    PROTOCOL_InitModules();
    EXPECT_FALSE(PROTOCOL_GetState() & STATE_MODULE_DIALOG);
    PROTOCOL_DeInit();
    RADIO_SetChipPresent(MULTIMOD, false);
    PROTOCOL_InitModules();
    EXPECT_TRUE(PROTOCOL_GetState() & STATE_MODULE_DIALOG);
    // The switch is configured but does not answer, so there is no route to set and the answer is
    // 0, the same as without any switch.
    EXPECT_EQ(PROTOCOL_SetSwitch(CYRF6936), 0);
    Transmitter.module_enable[MULTIMOD] = {};
    EXPECT_EQ(PROTOCOL_SetSwitch(CYRF6936), 0) << "no switch: nothing to route";
}

TEST_F(Protocol, LoadClearsTelemetryOnlyForProtocolsWithTelemetry)
{
    // Two marks that loading must either leave alone or wipe, which shows whether it cleared the
    // telemetry.
    Telemetry.value[3] = 77;
    Telemetry.updated[0] = 0xFF;
    select(PROTOCOL_WK2801);
    EXPECT_EQ(Telemetry.value[3], 77);
    select(PROTOCOL_DSM2);  // telemetry "Off" is still supported
    EXPECT_EQ(Telemetry.value[3], 0);
    EXPECT_EQ(Telemetry.updated[0], 0u);
    EXPECT_EQ(TELEMETRY_Type(), TELEM_DSM);
}

TEST_F(Protocol, PowerAmplifierByModule)
{
    Transmitter.has_pa = 1 << CC2500;
    EXPECT_FALSE(PROTOCOL_HasPowerAmp(PROTOCOL_DSMX));
    EXPECT_TRUE(PROTOCOL_HasPowerAmp(PROTOCOL_FRSKYX));
    EXPECT_FALSE(PROTOCOL_HasPowerAmp(PROTOCOL_PPM));
}

TEST_F(Protocol, ScaleChannelIsLinearAndLimited)
{
    // -10000 maps to `low` and 10000 to `high`, and values beyond are held at the ends. The result
    // is cut to a whole number: 5000 onto 0..255 is 15000 * 255 / 20000 = 191.25, so 191. A `low`
    // above `high` reverses the direction.
    struct Case {
        int32_t value, low, high, want;
    } cases[] = {
        {-10000, 1000, 2000, 1000}, {0, 1000, 2000, 1500},      {10000, 1000, 2000, 2000},
        {15000, 1000, 2000, 2000},  {-15000, 1000, 2000, 1000}, {5000, 0, 255, 191},
        {10000, 255, 0, 0},         {-10000, 255, 0, 255},      {1, 0, 1023, 511},
    };
    int32_t saved = Channels[3];
    for (const Case &c : cases) {
        Channels[3] = c.value;
        EXPECT_EQ(scale_channel(3, c.low, c.high), c.want) << c.value << " onto " << c.low << ".." << c.high;
    }
    Channels[3] = saved;
}
