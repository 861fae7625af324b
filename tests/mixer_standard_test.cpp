// The standard helicopter mixer (channel assignment, switch read-back, line
// rewriting, the entry check, re-seating for the protocol's order) and the
// re-ordering of channels 1-5 when the protocol's stick order changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/datalog.h"
#include "common/mixer.h"
#include "common/mixer_standard.h"
#include "common/remap_channels.h"
#include "model_fixture.h"

namespace {
// Channel indexes in this code count from 0 and the virtual channels start at 16, so Virt3 is 16 +
// 2 = 18 and Virt10 is 16 + 9 = 25. The switch values are source numbers, one per switch position.
constexpr uint8_t DR0 = 5, DR1 = 6, GEAR0 = 7, MIX0 = 9, FMODE0 = 12, FMODE1 = 13, FMODE2 = 14;
constexpr unsigned VIRT3 = 18, VIRT10 = 25;

// Tests start under the TAERG stick order, where the throttle is channel index 0. A test that
// needs another order calls use_protocol() again.
class StdMixer : public ModelTree {
  protected:
    void SetUp() override
    {
        ModelTree::SetUp();
        use_protocol(PROTOCOL_DSMX);
    }
    // Writes the protocol number into the model and then loads it. The first step changes Model
    // itself, which matters to tests that compare the whole model byte by byte.
    static void use_protocol(unsigned protocol)
    {
        Model.protocol = protocol;
        PROTOCOL_Load();
    }
};

// The destination comes first here, then the source. Value-initialising the line leaves the curve,
// offset and mux type at zero, and a zero mux type counts as a replace line in the entry check.
Mixer line(unsigned dest, uint8_t src, uint8_t sw = 0, int8_t scalar = 100)
{
    Mixer m{};
    m.src = src;
    m.dest = static_cast<uint8_t>(dest);
    m.sw = sw;
    m.scalar = scalar;
    m.usetrim = 1;
    return m;
}

// Replaces the lines of one channel. The list must not be empty, because lines[0] is read at once,
// and the lines should share one destination, because the template is looked up for the first one
// alone.
void set_lines(std::vector<Mixer> lines)
{
    // Regrouping drops the lines of a channel whose template is None, so such a channel becomes
    // Complex first. A template the test has chosen itself is left as it is.
    if (Model.templates[lines[0].dest] == MIXERTEMPLATE_NONE)
        MIXER_SetTemplate(lines[0].dest, MIXERTEMPLATE_COMPLEX);
    ASSERT_EQ(MIXER_SetMixers(lines.data(), static_cast<unsigned>(lines.size())), 1u);
}

std::vector<Mixer> lines_of(unsigned dest)
{
    // The buffer has room for the whole list, so no line of the channel can be cut off. The result
    // is a copy: changing it does not change the model.
    Mixer buf[NUM_MIXERS];
    return std::vector<Mixer>(buf, buf + MIXER_GetMixers(dest, buf, NUM_MIXERS));
}

// Gives the switch of each line in list order; an unswitched line shows up as 0.
std::vector<uint8_t> switches_of(unsigned dest)
{
    std::vector<uint8_t> sw;
    for (const Mixer &m : lines_of(dest))
        sw.push_back(m.sw);
    return sw;
}
}  // namespace

TEST_F(StdMixer, PresetTakesTheThrottleChannelFromTheStickOrder)
{
    // The expected throttle index is the position of T in the order string, counted from 0: EATRG
    // gives 2 and TAERG gives 0.
    struct Case {
        unsigned protocol;
        uint8_t throttle;
    } cases[] = {
        {PROTOCOL_QOVI, 2},    // EATRG
        {PROTOCOL_DSMX, 0},    // TAERG
        {PROTOCOL_FRSKYX, 2},  // AETRG
        {PROTOCOL_PPM, 2},     // no order of its own: EATRG
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        use_protocol(c.protocol);
        // Cleared for each case, so that the values checked below come from this preset and not
        // from the previous protocol.
        mapped_std_channels = {};
        Model.mixer_mode = MIXER_STANDARD;
        STDMIXER_Preset();
        const StdChannels &s = mapped_std_channels;
        EXPECT_EQ(s.throttle, c.throttle);
        EXPECT_EQ(s.aile, 16);
        EXPECT_EQ(s.elev, 17);
        EXPECT_EQ(s.pitch, 18);
        EXPECT_EQ(s.rudder, 3);
        EXPECT_EQ(s.gear, 4);
        EXPECT_EQ(s.aux2, 6);
        const uint8_t want[] = {FMODE0, GEAR0, MIX0, DR0, DR0, FMODE0};
        EXPECT_EQ(memcmp(s.switches, want, sizeof(want)), 0);
    }
    // The preset writes 18 to pitch in Standard mode. Starting from zero makes a 0 afterwards
    // proof that nothing was written.
    mapped_std_channels = {};
    Model.mixer_mode = MIXER_ADVANCED;
    STDMIXER_Preset();
    EXPECT_EQ(mapped_std_channels.pitch, 0) << "nothing happens in Advanced mode";
}

TEST_F(StdMixer, SwitchesAreReadBackFromTheLines)
{
    Model.mixer_mode = MIXER_STANDARD;
    Model.limits[0].safetysw = DR0 | SRC_INV;                             // hold on DR under TAERG's throttle channel 0
    set_lines({line(4, INP_AILERON), line(4, INP_AILERON, FMODE1)});      // gyro (gear)
    set_lines({line(16, INP_AILERON), line(16, INP_AILERON, MIX0 + 1)});  // aileron D/R
    set_lines({line(VIRT3, INP_THROTTLE), line(VIRT3, INP_THROTTLE, DR1)});  // pitch: fly mode
    STDMIXER_Preset();
    const uint8_t *sw = mapped_std_channels.switches;
    // The limit holds DR0 with the inversion bit, while the assignment holds plain DR0: the bit is
    // removed when the switch is read back.
    EXPECT_EQ(sw[SWITCHFUNC_HOLD], DR0);
    EXPECT_EQ(sw[SWITCHFUNC_GYROSENSE], FMODE1);
    EXPECT_EQ(sw[SWITCHFUNC_DREXP_AIL], MIX0 + 1);
    EXPECT_EQ(sw[SWITCHFUNC_FLYMODE], DR1);
    EXPECT_EQ(sw[SWITCHFUNC_DREXP_ELE], DR0) << "no line names it: the default stays";
    // Rewritten for those switches: a three-position gyro switch, two-position fly mode.
    EXPECT_EQ(switches_of(4), (std::vector<uint8_t>{0, FMODE1, FMODE2}));
    EXPECT_EQ(switches_of(16), (std::vector<uint8_t>{0, MIX0 + 1, MIX0 + 2}));
    // DR has two positions, so the first line covers one and a single switched line covers the
    // other. FMODE and MIX have three and need two switched lines.
    EXPECT_EQ(switches_of(VIRT3), (std::vector<uint8_t>{0, DR1}));
}

TEST_F(StdMixer, PitchLinesWithAHoldLineComeOutUnchanged)
{
    // Fly mode on the two-position DR switch, hold on GEAR.
    Model.mixer_mode = MIXER_STANDARD;
    Model.limits[0].safetysw = GEAR0 | SRC_INV;
    // The scalars 10, 20 and 30 tell the lines apart, so that a swapped or duplicated line would
    // show in the comparison.
    set_lines({line(VIRT3, INP_THROTTLE, 0, 10), line(VIRT3, INP_THROTTLE, DR1, 20),
               line(VIRT3, INP_THROTTLE, GEAR0 | SRC_INV, 30)});
    // Read back from the list instead of taken from the lines given, so that anything
    // MIXER_SetMixers() changes while storing is not blamed on the preset.
    const std::vector<Mixer> before = lines_of(VIRT3);
    STDMIXER_Preset();
    const std::vector<Mixer> after = lines_of(VIRT3);
    // Must stop the test on a mismatch, because the comparison below reads three whole records
    // from the vector.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(memcmp(after.data(), before.data(), 3 * sizeof(Mixer)), 0);
}

TEST_F(StdMixer, OneLineBecomesOneLinePerSwitchPosition)
{
    Model.mixer_mode = MIXER_STANDARD;
    // Set before set_lines(), which would otherwise turn a channel without a template into a
    // Complex one.
    MIXER_SetTemplate(3, MIXERTEMPLATE_EXPO_DR);
    set_lines({line(3, INP_RUDDER, 0, 77)});  // rudder D/R follows FMODE by default
    STDMIXER_Preset();
    const std::vector<Mixer> lines = lines_of(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(switches_of(3), (std::vector<uint8_t>{0, FMODE1, FMODE2}));
    // The added lines are copies of the one line and differ in their switch: source and scalar 77
    // appear in all three.
    for (const Mixer &m : lines) {
        EXPECT_EQ(m.src, INP_RUDDER);
        EXPECT_EQ(m.scalar, 77);
    }
}

TEST_F(StdMixer, ThreeLinesWithDifferentSwitchesAndHoldBecomeFour)
{
    Model.mixer_mode = MIXER_STANDARD;
    Model.limits[0].safetysw = GEAR0 | SRC_INV;
    // The lines fill the three FMODE positions and none of them carries the hold switch. The
    // scalars go in as 10, 20, 30, and the last two lines come out with 30 each.
    set_lines({line(VIRT3, INP_THROTTLE, 0, 10), line(VIRT3, INP_THROTTLE, FMODE1, 20),
               line(VIRT3, INP_THROTTLE, FMODE2, 30)});
    STDMIXER_Preset();
    const std::vector<Mixer> lines = lines_of(VIRT3);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(switches_of(VIRT3), (std::vector<uint8_t>{0, FMODE1, FMODE2, GEAR0 | SRC_INV}));
    EXPECT_EQ(lines[2].scalar, 30);
    EXPECT_EQ(lines[3].scalar, 30) << "the old third line is also taken as the hold line";
}

TEST_F(StdMixer, WithoutASwitchOnlyTheFirstLineAndTheHoldLineStay)
{
    Model.mixer_mode = MIXER_STANDARD;
    // The middle line has a stick where a switch belongs. With no positions to spread over, that
    // line is dropped, while the first line and the one on the inverted hold switch remain.
    set_lines({line(VIRT3, INP_THROTTLE, 0, 10), line(VIRT3, INP_THROTTLE, INP_AILERON, 20),
               line(VIRT3, INP_THROTTLE, GEAR0 | SRC_INV, 30)});
    STDMIXER_Preset();  // the fly-mode "switch" read back is the aileron stick: no positions
    EXPECT_EQ(switches_of(VIRT3), (std::vector<uint8_t>{0, GEAR0 | SRC_INV}));
}

TEST_F(StdMixer, FreshHelicopterPassesTheCheckWhateverWasLoadedBefore)
{
    // What the reset dialog does: no lines, no limits, then the template.
    memset(Model.mixers, 0, sizeof(Model.mixers));
    memset(Model.limits, 0, sizeof(Model.limits));
    ASSERT_TRUE(CONFIG_ReadTemplate("heli_std.ini"));
    EXPECT_EQ(Model.mixer_mode, MIXER_STANDARD);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX) << "throttle on channel 1 under TAERG";
    EXPECT_EQ(Model.limits[0].safetysw, GEAR0 | SRC_INV) << "throttle hold moved with it";
    EXPECT_EQ(Model.limits[2].safetysw, 0);
    // Back in Advanced mode after a power cycle (assignment all zeros), the
    // model may enter Standard mode again.
    Model.mixer_mode = MIXER_ADVANCED;
    mapped_std_channels = {};
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1);
    EXPECT_EQ(mapped_std_channels.throttle, 0);

    // Any replace line to Virt10 fails it.
    unsigned used = 0;
    // The first line without a source ends the list, so the count is also the index of the first
    // free slot.
    while (Model.mixers[used].src)
        used++;
    // Written straight into the free slot, past MIXER_SetMixers(), so that neither the other lines
    // nor the template of Virt10 change and the check reacts to this line alone.
    Model.mixers[used] = line(VIRT10, INP_AILERON);
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 0);
    Model.mixers[used].muxtype = MUX_ADD;
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1) << "only replace lines count";

    CONFIG_ReadModel(1);  // the plane
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 0);
    CONFIG_ReadModel(2);  // the shipped standard helicopter, switched to Advanced and back
    // The model is loaded in Standard mode, so the mode is set back to test entering it again from
    // Advanced.
    Model.mixer_mode = MIXER_ADVANCED;
    EXPECT_EQ(STDMIXER_ValidateTraditionModel(), 1);
}

TEST_F(StdMixer, ChannelOrderMovesThrottleHoldTemplatesLinesAndTimers)
{
    // Set up for the EATRG order (throttle on channel 3), now under TAERG.
    Model.mixer_mode = MIXER_STANDARD;
    // Two channels have a safety switch here. Index 2 comes after index 1, so channel index 0 must
    // end up with GEAR0 and -300, not with DR1 and 5, and both old entries are cleared.
    Model.limits[1].safetysw = DR1;  // the last held channel wins
    Model.limits[1].safetyval = 5;
    Model.limits[2].safetysw = GEAR0 | SRC_INV;
    Model.limits[2].safetyval = -300;
    Model.templates[2] = MIXERTEMPLATE_COMPLEX;
    Model.templates[VIRT10] = MIXERTEMPLATE_COMPLEX;
    // The move looks for the exact throttle source. With the inversion bit the value differs, so
    // the second line stays on index 2 even though that channel gets the template Cyc2.
    set_lines({line(2, INP_THROTTLE), line(2, INP_THROTTLE | SRC_INV, FMODE1)});
    set_lines({line(VIRT10, INP_AILERON)});
    Model.templates[VIRT3] = MIXERTEMPLATE_COMPLEX;
    set_lines({line(VIRT3, INP_THROTTLE)});
    // A timer on the throttle stick is switched to the throttle's output, which is INP_CH1 under
    // TAERG. A timer without a source stays without one.
    Model.timers[0].src = INP_THROTTLE;
    Model.timers[1].src = 0;
    STDMIXER_SetChannelOrderByProtocol();
    EXPECT_EQ(mapped_std_channels.throttle, 0);
    EXPECT_EQ(Model.limits[0].safetysw, GEAR0 | SRC_INV);
    EXPECT_EQ(Model.limits[0].safetyval, -300);
    EXPECT_EQ(Model.limits[1].safetysw, 0);
    EXPECT_EQ(Model.limits[2].safetysw, 0);
    EXPECT_EQ(Model.limits[2].safetyval, 0);
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_CYC1);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_CYC2);
    EXPECT_EQ(Model.templates[VIRT10], MIXERTEMPLATE_NONE);
    ASSERT_EQ(lines_of(0).size(), 1u) << "the plain throttle line moves";
    EXPECT_EQ(lines_of(2).size(), 1u) << "the inverted one stays";
    EXPECT_TRUE(lines_of(VIRT10).empty());
    EXPECT_EQ(lines_of(VIRT3).size(), 1u);
    unsigned used = 0;
    // Four lines were set and the Virt10 line is removed. The count stops at the first empty slot,
    // so it reaches 3 only if the remaining lines are adjacent.
    while (Model.mixers[used].src)
        used++;
    EXPECT_EQ(used, 3u) << "no empty slot before the last line";
    EXPECT_EQ(Model.timers[0].src, INP_CH1);
    EXPECT_EQ(Model.timers[1].src, 0);
    EXPECT_EQ(mapped_std_channels.aile, 16);
    EXPECT_EQ(mapped_std_channels.elev, 17);
}

// ---- Channel re-ordering ---------------------------------------------------------

class Remap : public StdMixer {};

TEST_F(Remap, EatrgToAetrgSwapsChannelsOneAndTwoEverywhere)
{
    // The loaded protocol supplies the new order; the argument of RemapChannelsForProtocol() is
    // the old one.
    use_protocol(PROTOCOL_FRSKYX);  // AETRG
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    Model.templates[1] = MIXERTEMPLATE_EXPO_DR;
    Model.templates[2] = MIXERTEMPLATE_COMPLEX;
    set_lines({line(0, INP_ELEVATOR)});
    // Two lines on this channel against one on the other make the swap visible in the line counts
    // as well as in the sources.
    set_lines({line(1, INP_AILERON), line(1, INP_AILERON, DR1, 70)});
    set_lines({line(2, INP_THROTTLE)});
    Model.limits[0].subtrim = 10;
    Model.limits[1].subtrim = 20;
    Model.safety[INP_CH1] = SAFE_MIN;
    Model.safety[INP_CH1 + 1] = SAFE_MAX;
    // Inputs count from 1 and the log items from 0, hence the - 1.
    const int dlog_ch1 = DLOG_INPUTS + INP_CH1 - 1;
    DATALOG_ApplyMask(dlog_ch1, true);
    Model.trims[0].src = INP_CH1;
    Model.trims[0].sw = INP_CH1 + 1;
    Model.timers[0].src = INP_CH1;
    Model.timers[0].resetsrc = INP_CH1 + 1;
    // Points into the model, so the checks after the remap see the changed elements without
    // fetching them again.
    LayoutElement *e = Model.layout.elem;
    // The element types name a channel in different ways: the toggle by its input number, the bar
    // by the plain channel number from 1. All three must move one up, the box from 63 to 64.
    e[0].type = ELEM_SMALLBOX, e[0].src = 63;
    e[1].type = ELEM_TOGGLE, e[1].src = INP_CH1;
    e[2].type = ELEM_BAR, e[2].src = 1;
    e[3].type = ELEM_VTRIM, e[3].src = 1;

    RemapChannelsForProtocol(EATRG);
    EXPECT_EQ(lines_of(0).size(), 2u);
    EXPECT_EQ(lines_of(0)[0].src, INP_AILERON);
    EXPECT_EQ(lines_of(1)[0].src, INP_ELEVATOR);
    EXPECT_EQ(lines_of(2)[0].src, INP_THROTTLE);
    // Swapping the destinations alone would leave the order 1, 0, 0, 2. The list is grouped again
    // to 0, 0, 1, 2.
    EXPECT_EQ(Model.mixers[0].dest, 0) << "regrouped by destination";
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.templates[1], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(Model.limits[0].subtrim, 20);
    EXPECT_EQ(Model.limits[1].subtrim, 10);
    EXPECT_EQ(Model.safety[INP_CH1], SAFE_MAX);
    EXPECT_EQ(Model.safety[INP_CH1 + 1], SAFE_MIN);
    EXPECT_FALSE(DATALOG_IsSelected(Model.datalog.source, dlog_ch1));
    EXPECT_TRUE(DATALOG_IsSelected(Model.datalog.source, dlog_ch1 + 1));
    EXPECT_EQ(Model.trims[0].src, INP_CH1 + 1);
    EXPECT_EQ(Model.trims[0].sw, INP_CH1);
    EXPECT_EQ(Model.timers[0].src, INP_CH1 + 1);
    EXPECT_EQ(Model.timers[0].resetsrc, INP_CH1);
    EXPECT_EQ(e[0].src, 64);
    EXPECT_EQ(e[1].src, INP_CH1 + 1);
    EXPECT_EQ(e[2].src, 2);
    EXPECT_EQ(e[3].src, 1) << "trim elements name trims, not channels";
}

TEST_F(Remap, AetrgToTaergRotatesTheFirstThreeChannels)
{
    use_protocol(PROTOCOL_DSMX);  // TAERG
    for (unsigned ch = 0; ch < 3; ch++) {
        // Each channel gets a template and a maximum of its own, so the checks can tell where a
        // record came from. A rotation also shows a mapping used in the wrong direction, which a
        // swap of two channels cannot.
        Model.templates[ch] = static_cast<uint8_t>(MIXERTEMPLATE_SIMPLE + ch);
        Model.limits[ch].max = static_cast<uint8_t>(100 + ch);
    }
    set_lines({line(0, INP_AILERON)});
    set_lines({line(1, INP_ELEVATOR)});
    set_lines({line(2, INP_THROTTLE)});
    RemapChannelsForProtocol(AETRG);
    // 1 -> 2, 2 -> 3, 3 -> 1, each with its template and limits.
    const uint8_t src[] = {INP_THROTTLE, INP_AILERON, INP_ELEVATOR};
    // from[ch] is the old index of what now sits on ch: old 2 lands on 0, old 0 on 1 and old 1 on
    // 2.
    const unsigned from[] = {2, 0, 1};
    for (unsigned ch = 0; ch < 3; ch++) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(lines_of(ch).size(), 1u);
        EXPECT_EQ(lines_of(ch)[0].src, src[ch]);
        EXPECT_EQ(Model.templates[ch], MIXERTEMPLATE_SIMPLE + from[ch]);
        EXPECT_EQ(Model.limits[ch].max, 100 + from[ch]);
    }
}

TEST_F(Remap, InvertedReferencesAndLineSourcesStay)
{
    use_protocol(PROTOCOL_FRSKYX);
    // The same channel is named once with the inversion bit and once without. The plain reference
    // moves to channel 2; the inverted one keeps its value.
    Model.trims[1].sw = INP_CH1 | SRC_INV;
    Model.trims[2].sw = INP_CH1;
    Model.timers[1].src = (INP_CH1 + 1) | SRC_INV;
    Model.templates[3] = MIXERTEMPLATE_COMPLEX;
    // Channel index 3 is rudder in both orders, so the line itself stays put and its source can be
    // checked alone.
    set_lines({line(3, INP_CH1)});
    RemapChannelsForProtocol(EATRG);
    EXPECT_EQ(Model.trims[1].sw, INP_CH1 | SRC_INV);
    EXPECT_EQ(Model.trims[2].sw, INP_CH1 + 1);
    EXPECT_EQ(Model.timers[1].src, (INP_CH1 + 1) | SRC_INV);
    ASSERT_EQ(lines_of(3).size(), 1u);
    EXPECT_EQ(lines_of(3)[0].src, INP_CH1) << "a line reading channel 1 keeps its source";
}

TEST_F(Remap, SameOrderOrNoOrderChangesNothing)
{
    use_protocol(PROTOCOL_DSMX);
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    // Written directly into the slots, because MIXER_SetMixers() would compact the list and remove
    // the gap this test needs.
    Model.mixers[0] = line(0, INP_THROTTLE);
    Model.mixers[2] = line(1, INP_AILERON);  // a gap: compaction would close it
    Model.limits[0].subtrim = 4;
    // The word struct is needed because the variable Model hides the type of the same name.
    const struct Model before = Model;
    RemapChannelsForProtocol(TAERG);
    EXPECT_EQ(memcmp(&Model, &before, sizeof(Model)), 0) << "same order";
    RemapChannelsForProtocol(nullptr);
    EXPECT_EQ(memcmp(&Model, &before, sizeof(Model)), 0) << "no old order";
    use_protocol(PROTOCOL_PPM);
    // A new copy is needed, since use_protocol() has just changed the protocol number inside the
    // model.
    const struct Model ppm = Model;
    RemapChannelsForProtocol(EATRG);
    EXPECT_EQ(memcmp(&Model, &ppm, sizeof(Model)), 0) << "a protocol without an order";
}
