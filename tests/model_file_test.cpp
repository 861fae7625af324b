// The model file: loading, the handler's conversions and name rules, the
// writer's exact output, templates, layouts, icons, change detection, and
// the shipped files (which must load without a rejected line and come back
// byte for byte when saved).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/datalog.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/ini.h"
#include "model_fixture.h"
#include "pages/page_list.h"

namespace {
using ModelFile = ModelTree;

// Collects the mixer lines that lead to one output. Outputs count from zero, so lines_of(0) gives
// the lines of Ch1. Returning a vector lets a test check the number of lines first and then index
// them.
std::vector<Mixer> lines_of(unsigned dest)
{
    // As large as the whole mixer table, so the lines fit even when one output owns all of them.
    Mixer buf[NUM_MIXERS];
    const unsigned n = MIXER_GetMixers(dest, buf, NUM_MIXERS);
    return std::vector<Mixer>(buf, buf + n);
}

// Counts the occupied slots of the mixer table. The mask drops the inversion bit, so a slot counts
// by its source number alone. The scan covers the whole table instead of stopping at the first
// empty slot, so a line left behind a gap would be counted too.
unsigned used_lines()
{
    unsigned n = 0;
    for (const Mixer &m : Model.mixers)
        n += (m.src & 0x7F) != 0;
    return n;
}

// Lists the file names in one directory of the source tree. Tests write and delete files through
// relative paths such as template/ instead, so the result stands for what is shipped, not for what
// a test has added.
std::vector<std::string> shipped(const char *sub)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6/" + sub))
        names.push_back(e.path().filename().string());
    // directory_iterator promises no order; sorting makes the runs and their traces repeatable.
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

// ---- Loading ----------------------------------------------------------------

TEST_F(ModelFile, RadioOnlyFileTakesProtocolDefaultLayoutAndName)
{
    // DSMX runs on the CYRF6936, which has an amplifier (tx power as read);
    // FrskyX on the CC2500, which has none (tx power forced to 150mW).
    struct Case {
        const char *protocol;
        uint32_t tx_power;
    } cases[] = {{"DSMX", TXPOWER_100uW}, {"FrskyX", TXPOWER_150mW}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        // load() gives 0 when no line was rejected, otherwise the number of the first rejected
        // line, counted from 1.
        EXPECT_EQ(load(3, std::string("[radio]\nprotocol=") + c.protocol + "\n"), 0);
        EXPECT_STREQ(ProtocolNames[Model.protocol], c.protocol);
        EXPECT_EQ(Model.tx_power, c.tx_power);
        EXPECT_STREQ(Model.name, "Model3");
        EXPECT_EQ(Transmitter.current_model, 3);
        // layout/default.ini starts with the first timer in a big box.
        EXPECT_EQ(Model.layout.elem[0].type, ELEM_BIGBOX);
        EXPECT_EQ(Model.layout.elem[0].x, 24u);
        EXPECT_EQ(Model.layout.elem[0].src, 1);
        EXPECT_EQ(Model.layout.quickpage[0], PAGEID_CHANMON);
        // The file has no name line, so the name is made up once the loaded state has been
        // recorded. The model therefore counts as changed, and the next save puts the name into
        // the file.
        EXPECT_TRUE(CONFIG_IsModelChanged()) << "the name is given after the fingerprint";
    }
}

TEST_F(ModelFile, MissingFileGivesDefaultsAndNoError)
{
    CONFIG_ReadModel(9);
    // A missing file has a code of its own, apart from 0 for a file that loaded cleanly and from
    // the positive line numbers of rejected lines.
    EXPECT_EQ(CONFIG_ModelLoadError(), -1);
    EXPECT_STREQ(Model.name, "Model9");
    EXPECT_EQ(Model.protocol, 0u);
    EXPECT_EQ(Model.limits[0].max, 150);
    EXPECT_EQ(Model.ppmin_centerpw, 1500);
    // An x of 0 marks an unused layout slot, so a nonzero x shows that the default layout was
    // filled in although there was no model file.
    EXPECT_NE(Model.layout.elem[0].x, 0u);
}

TEST_F(ModelFile, RejectedLinesAreSkippedAndTheRestApplied)
{
    const char *text =
        "name=Test\n"        // 1
        "colour=red\n"       // 2: unknown top-level key
        "type=boat\n"        // 3: unknown model type
        "[radio]\n"          // 4
        "protocol=NoSuch\n"  // 5: unknown protocol, accepted
        "tx_power=3mW\n"     // 6
        "power=1\n"          // 7: unknown key
        "[nosuchsection]\n"  // 8
        "a=b\n"              // 9: its keys are rejected
        "[channel0]\n"       // 10
        "max=10\n"           // 11: channel 0 does not exist
        "[channel17]\n"      // 12
        "max=10\n"           // 13: beyond 16: accepted, ignored
        "[channel2]\n"       // 14
        "max=120\n"          // 15
        "[telemalarm1]\n"    // 16
        "source=NoSuch\n"    // 17: unknown telemetry value
        "[safety]\n"         // 18
        "!THR=min\n"         // 19: inverted safety source
        "THR=high\n"         // 20: unknown safety value
        "Auto=zero\n";       // 21
    EXPECT_EQ(load(2, text), 2);
    EXPECT_STREQ(Model.name, "Test");
    // An unknown type reads as the helicopter type; the line is rejected, but the model still has
    // a valid type.
    EXPECT_EQ(Model.type, MODELTYPE_HELI);
    EXPECT_EQ(Model.protocol, 0u);
    // Sections count channels from 1 and the array from 0, so [channel2] fills limits[1]. Neither
    // channel0 nor channel17 may spill into a neighbour, which is why limits[0] must still hold
    // its default of 150.
    EXPECT_EQ(Model.limits[1].max, 120);
    EXPECT_EQ(Model.limits[0].max, 150);
    EXPECT_EQ(Model.telem_alarm_src[0], 0);
    EXPECT_EQ(Model.safety[INP_THROTTLE], SAFE_NONE);
    // Index 0 of the safety table belongs to the key "Auto"; the other indices are input numbers.
    EXPECT_EQ(Model.safety[0], SAFE_ZERO);
}

TEST_F(ModelFile, ChannelValueConversions)
{
    // min is stored with its sign turned round in an unsigned byte: -120 becomes 120, while +120
    // becomes -120, which is 256 - 120 = 136. The failsafe value and its enable flag are separate,
    // so OFF clears the flag and leaves the -5 behind, and failsafe=0 still sets the flag.
    struct Case {
        const char *lines;
        uint8_t flags, min;
        int8_t failsafe;
    } cases[] = {
        {"min=-120\n", 0, 120, 0},
        {"min=120\n", 0, 136, 0},  // the 8-bit two's complement of -120
        {"failsafe=-5\n", CH_FAILSAFE_EN, 150, -5},
        {"failsafe=-5\nfailsafe=OFF\n", 0, 150, -5},
        {"reverse=1\nfailsafe=0\n", CH_REVERSE | CH_FAILSAFE_EN, 150, 0},
        {"reverse=1\nreverse=0\n", 0, 150, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(load(1, std::string("[channel4]\n") + c.lines), 0);
        EXPECT_EQ(Model.limits[3].flags, c.flags);
        EXPECT_EQ(Model.limits[3].min, c.min);
        EXPECT_EQ(Model.limits[3].failsafe, c.failsafe);
    }
}

// The meaning of a map entry depends on the mode known when its line is read, so the order of
// lines in the section matters. In channel mode an entry is an output index, in stick mode a
// source number.
TEST_F(ModelFile, PpmInMapFollowsTheModeReadSoFar)
{
    // map1 stands before the mode line on purpose. map9 and map0 name no entry: they are accepted
    // without an error, and the loop below checks that the remaining entries keep -1, the mark for
    // unmapped.
    EXPECT_EQ(load(1, "[ppm-in]\nmap1=Ch3\nmode=channel\nmap2=Ch3\nmap3=AIL\nmap4=!Ch3\nmap9=Ch1\nmap0=Ch1\n"), 0);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_TRAIN1);
    EXPECT_EQ(Model.ppmin_map[0], 22) << "before the mode line: the source number";
    EXPECT_EQ(Model.ppmin_map[1], 2) << "after it: the output index";
    EXPECT_EQ(Model.ppmin_map[2], -1) << "an input is no output";
    EXPECT_EQ(Model.ppmin_map[3], -1) << "an inverted channel reads as a negative entry";
    for (int k = 4; k < MAX_PPM_IN_CHANNELS; k++)
        EXPECT_EQ(Model.ppmin_map[k], -1);
    EXPECT_EQ(load(1, "[ppm-in]\nmode=stick\nnum_channels=70\nmap1=!ELE\n"), 0);
    EXPECT_EQ(Model.ppmin_mode, PPM_IN_TRAIN2) << "six bits of channel count keep the mode";
    // 70 is 64 + 6, so the six bits keep 6. The excess bit must be lost and not run over into the
    // mode.
    EXPECT_EQ(Model.ppmin_num_channels, 70 & 0x3F);
    // Stick mode keeps the inversion: elevator is source 2, and the inversion bit 0x80 makes it
    // 0x82. The field is signed, hence the cast before comparing.
    EXPECT_EQ(static_cast<uint8_t>(Model.ppmin_map[0]), 0x82);
}

TEST_F(ModelFile, MixLinesAssembleFromTheKeysAfterEachSrc)
{
    // The template line has to be there, since mixer lines to a channel without a template are
    // dropped at load. Each later block tries one rule: keys before a src, loose spelling of
    // names, an unknown source, and stick labels with out-of-range points.
    const char *text =
        "[channel1]\ntemplate=complex\n"
        "[mixer]\nswitch=DR1\n"  // no line yet: ignored
        "[mixer]\nsrc=!AIL\ndest=Ch1\nswitch=sw_a1\nscalar=-50\noffset=10\nusetrim=0\nmuxtype=add\n"
        "curvetype=3point\npoints=1,2, 3\nsmooth=1\n"
        "[mixer]\nsrc=nosuch\nscalar=7\n"  // not a source: no line, its keys ignored
        "[mixer]\nsrc=right_h\ndest=ch1\nswitch=RUD DR\npoints=200,-300\n";
    // Unknown sources and keys without a line are skipped quietly, so they do not count as
    // rejected.
    EXPECT_EQ(load(1, text), 0);
    auto lines = lines_of(0);
    ASSERT_EQ(lines.size(), 2u);
    const Mixer &a = lines[0];
    EXPECT_EQ(a.src, INP_AILERON | SRC_INV);
    EXPECT_EQ(a.sw, 16) << "loose match: underscore for space, any letter case";
    // Still -50: the scalar=7 after the unknown source must not fall back onto the line before it.
    EXPECT_EQ(a.scalar, -50);
    EXPECT_EQ(a.offset, 10);
    EXPECT_EQ(a.usetrim, 0);
    EXPECT_EQ(a.muxtype, MUX_ADD);
    EXPECT_EQ(a.curve.type, CURVE_3POINT);
    EXPECT_EQ(a.curve.points[0], 1);
    EXPECT_EQ(a.curve.points[1], 2);
    EXPECT_EQ(a.curve.points[2], 0) << "the space ends the list";
    EXPECT_EQ(a.curve.smooth, 1);
    const Mixer &b = lines[1];
    EXPECT_EQ(b.src, INP_AILERON) << "stick labels name inputs 1-4";
    EXPECT_EQ(b.sw, 6) << "alias of DR1";
    // The second line gives no scalar and gets the default of 100, not the -50 of the line before.
    EXPECT_EQ(b.scalar, 100);
    EXPECT_EQ(b.curve.points[0], 127) << "s8 lists are clamped";
    EXPECT_EQ(b.curve.points[1], -127);

    // The writer puts names into their standard spelling: sw_a1 comes back as "SW A1". The third
    // point was never read because of the space before it, so it is written as 0.
    ASSERT_TRUE(CONFIG_WriteModel(1));
    const std::string out = model_file(1);
    EXPECT_NE(out.find("[mixer]\nsrc=!AIL\ndest=Ch1\nswitch=SW A1\nscalar=-50\noffset=10\nusetrim=0\nmuxtype=add\n"
                       "curvetype=3point\npoints=1,2,0\nsmooth=1\n"),
              std::string::npos)
        << out;
}

TEST_F(ModelFile, LineWithoutAChannelDestinationIsDroppedAtLoad)
{
    // A line must lead to Ch1-Ch16 or Virt1-Virt10; "AIL", "PPM1" and an
    // unknown name do not.  The slot is freed and the next line takes it
    // with its own defaults.
    const char *text =
        "[channel1]\ntemplate=complex\n"
        "[mixer]\nsrc=AIL\ndest=AIL\nscalar=20\n"
        "[mixer]\nsrc=ELE\ndest=PPM1\n"
        "[mixer]\nsrc=ELE\ndest=nowhere\n"
        "[mixer]\nsrc=THR\ndest=Ch1\n";
    EXPECT_EQ(load(1, text), 5) << "the first bad destination is reported";
    EXPECT_EQ(used_lines(), 1u);
    auto lines = lines_of(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].src, INP_THROTTLE);
    // The first dropped line had set scalar=20 in the slot that this line reuses. A value of 100
    // shows that the slot was set back to the defaults when it was taken again.
    EXPECT_EQ(lines[0].scalar, 100);
}

// Fills the mixer table to its last slot and then adds one more section. The running number in
// scalar marks each line, so the final loop can tell that no slot was overwritten or moved.
TEST_F(ModelFile, The105thMixerSectionIsIgnored)
{
    std::string text = "[channel1]\ntemplate=complex\n";
    for (int i = 0; i < NUM_MIXERS; i++)
        text += "[mixer]\nsrc=AIL\ndest=Ch1\nscalar=" + std::to_string(i) + "\n";
    // nosuchkey would normally be a rejected line. Here there is no slot for the section, so its
    // keys are not looked at and the template still counts as read without error.
    text += "[mixer]\nsrc=ELE\ndest=Ch2\nscalar=-99\nnosuchkey=1\n";
    write("template/full.ini", text);
    EXPECT_TRUE(CONFIG_ReadTemplate("full.ini")) << "its keys are ignored, not rejected";
    EXPECT_EQ(used_lines(), static_cast<unsigned>(NUM_MIXERS));
    for (int i = 0; i < NUM_MIXERS; i++) {
        EXPECT_EQ(Model.mixers[i].src, INP_AILERON);
        EXPECT_EQ(Model.mixers[i].scalar, i);
    }
}

TEST_F(ModelFile, ProtocolOptionsByNameAfterTheProtocol)
{
    // Option names belong to the chosen protocol, so the protocol line has to come before
    // [protocol_opts]. Named values are stored as their position in the option's list (RX gives 2,
    // lastchan gives 1), numeric ones as the number itself.
    EXPECT_EQ(load(1,
                   "[radio]\nprotocol=FrskyX\n[protocol_opts]\nfailsafe=RX\nAD2GAIN=1500\nfreq-fine=-5\n"
                   "Format=nosuch\nRSSIChan=lastchan\n"),
              0);
    EXPECT_EQ(Model.proto_opts[0], 2);
    EXPECT_EQ(Model.proto_opts[1], 1500);
    EXPECT_EQ(Model.proto_opts[2], -5);
    EXPECT_EQ(Model.proto_opts[3], 0) << "an unknown value changes nothing";
    EXPECT_EQ(Model.proto_opts[4], 1);
    EXPECT_EQ(load(1, "[radio]\nprotocol=FrskyX\n[protocol_opts]\nNoSuchOption=1\n"), 4);
    EXPECT_EQ(load(1, "[radio]\nprotocol=None\n[protocol_opts]\nAnything=1\n"), 0) << "no option list: ignored";
}

TEST_F(ModelFile, TrimsTimersAlarmsDatalogAndSwash)
{
    // Covers several small sections in one load. The unknown names in it (neg=Nonsense,
    // source=nosuch, foo=bar) are accepted without effect, so the load still returns 0.
    const char *text =
        "[radio]\nprotocol=DSMX\n"
        "[trim2]\nsrc=LEFT_H\npos=trimlh+\nneg=Nonsense\nstep=191\nswitch=fmode\nvalue=1,-2,300\n"
        "[timer3]\ntype=cntdn-prop\nsrc=THR\nresetsrc=!GEAR1\ntime=90\n"
        "[telemalarm2]\nsource=RxV\nabove=1\nvalue=460\n"
        "[datalog]\nswitch=DR1\nrate=30_sec\nsource=Ch1\nsource=rxv\nsource=nosuch\nfoo=bar\n"
        "[swash]\ntype=140\nail_inv=1\ncol_inv=1\nele_inv=0\nail_mix=40\n";
    EXPECT_EQ(load(1, text), 0);
    const Trim &t = Model.trims[1];
    EXPECT_EQ(t.src, INP_RUDDER);
    EXPECT_EQ(t.pos, 6);
    EXPECT_EQ(t.neg, 0);
    EXPECT_EQ(t.step, 191);
    EXPECT_EQ(t.sw, 12) << "the switch's first position";
    EXPECT_EQ(t.value[0], 1);
    EXPECT_EQ(t.value[1], -2);
    // Trim values are signed bytes: the 300 in the file is clamped to 127 and does not wrap round.
    EXPECT_EQ(t.value[2], 127);
    const Timer &tm = Model.timers[2];
    EXPECT_EQ(tm.type, TIMER_COUNTDOWN_PROP);
    EXPECT_EQ(tm.src, INP_THROTTLE);
    EXPECT_EQ(tm.resetsrc, 8 | SRC_INV);
    EXPECT_EQ(tm.timer, 90);
    EXPECT_EQ(Model.telem_alarm_src[1], TELEM_DSM_VOLT1);
    // One bit per alarm: the second alarm is bit 1, which has the value 2. The first alarm's bit
    // stays clear.
    EXPECT_EQ(Model.telem_alarm_above, 2);
    EXPECT_EQ(Model.telem_alarm_value[1], 460);
    EXPECT_EQ(Model.datalog.sw, 6);
    EXPECT_EQ(Model.datalog.rate, 3);
    // Input numbers start at 1 while the log's input items start at DLOG_INPUTS, hence the -1.
    // Telemetry items are offset in the same way below.
    EXPECT_TRUE(DATALOG_IsSelected(Model.datalog.source, DLOG_INPUTS + INP_CH1 - 1));
    EXPECT_FALSE(DATALOG_IsSelected(Model.datalog.source, DLOG_TELEMETRY + TELEM_DSM_VOLT1 - 1))
        << "data-log items go by their long names";
    EXPECT_EQ(Model.swash_type, SWASH_TYPE_140);
    // The inversions share one bit field. Aileron and collective take the bits worth 2 and 4,
    // giving 6, and the elevator's bit, worth 1, stays clear because of ele_inv=0.
    EXPECT_EQ(Model.swash_inv, 6);
    EXPECT_EQ(Model.ail_mix, 40);
}

TEST_F(ModelFile, IconIsAFileNameInsideTheIconDirectory)
{
    EXPECT_EQ(load(1, "icon=plane.bmp\n"), 0);
    EXPECT_STREQ(Model.icon, "modelico/plane.bmp");
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/plane.bmp");
    for (const char *bad : {"../tx.ini", "sub/plane.bmp", "..\\hardware.ini", "/etc/passwd", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(load(1, std::string("icon=") + bad + "\n"), 1);
        EXPECT_STREQ(Model.icon, "");
    }
    // Loading does not ask whether the icon file exists. That is checked when the icon is wanted,
    // and the "no icon" picture stands in for a missing one.
    EXPECT_EQ(load(1, "icon=gone.bmp\n"), 0);
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "media/noicon.bmp");
    // With no icon line, the model type picks the picture.
    EXPECT_EQ(load(1, "type=multi\n"), 0);
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/multi.bmp");
    EXPECT_EQ(load(1, "icon=a_very_long_icon_file_name.bmp\n"), 0);
    // The 23 characters include the 9 of "modelico/", so 14 characters of the file name are left,
    // followed by the closing zero.
    EXPECT_EQ(strlen(Model.icon), 23u) << "cut to the field";
    EXPECT_EQ(CONFIG_ParseModelType("PLANE"), MODELTYPE_PLANE);
    EXPECT_EQ(CONFIG_ParseModelType("boat"), MODELTYPE_HELI);
}

TEST_F(ModelFile, LayoutElementsAndQuickPages)
{
    // Lines that are skipped (unknown type, too many or too few numbers) must leave no empty slot,
    // so the numbers in the remarks are the places in the resulting list. A known element whose
    // source is unusable keeps its place and gets source 0.
    const char *text =
        "[radio]\nprotocol=DSMX\n"
        "[gui-128x64]\nBig-box=1,2,Timer1\n"  // another display: ignored
        "[gui-320x240]\n"
        "small-BOX=10,40,timer2\n"     // 1: timer 2
        "Big-box=10,80,Volt1\n"        // 2: telemetry id 7 (DSM)
        "Small-box=10,120,Virt2\n"     // 3: channel box
        "Small-box=10,140,SW B1\n"     // 4: a switch shows nothing
        "Small-box=10,160,1,Timer1\n"  // too many numbers: skipped
        "Toggle=200,40,1,3,9,FMODE\n"  // 5
        "Toggle=200,80,1,3,GEAR\n"     // too few numbers: skipped
        "Bargraph=250,40,Ch2\n"        // 6
        "Bargraph=262,40,PPM1\n"       // 7: no channel
        "V-trim=300,40,2,5,6\n"        // 8
        "H-trim=20,225,99\n"           // 9: no such trim
        "Model=112,86,4\n"             // 10
        "Nothing=1,1\n"                // unknown type: skipped
        "quickpage2=telemetry_monitor\n"
        "quickpage5=Timers\n"
        "quickpage1=no such page\n";
    EXPECT_EQ(load(1, text), 0);
    const LayoutElement *e = Model.layout.elem;
    // What src means depends on the element type. For boxes, timers are their number, telemetry is
    // 4 plus its id, and outputs are 63 plus the index from zero: Virt2 follows 16 channels, so it
    // has index 17 and src 80. Bars use the channel number from 1, and a toggle uses the input
    // number of the switch's first position, 12 for FMODE.
    struct Want {
        unsigned type, x, y, src, e0, e1, e2;
    } want[] = {
        {ELEM_SMALLBOX, 10, 40, 2, 0, 0, 0},
        {ELEM_BIGBOX, 10, 80, 4 + TELEM_DSM_VOLT1, 0, 0, 0},
        {ELEM_SMALLBOX, 10, 120, 63 + 17, 0, 0, 0},
        {ELEM_SMALLBOX, 10, 140, 0, 0, 0, 0},
        {ELEM_TOGGLE, 200, 40, 12, 1, 3, 9},
        {ELEM_BAR, 250, 40, 2, 0, 0, 0},
        {ELEM_BAR, 262, 40, 0, 0, 0, 0},
        {ELEM_VTRIM, 300, 40, 2, 0, 5, 6},
        {ELEM_HTRIM, 20, 225, 0, 0, 0, 0},
        {ELEM_MODELICO, 112, 86, 0, 4, 0, 0},
    };
    for (size_t i = 0; i < std::size(want); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].type, want[i].type);
        EXPECT_EQ(e[i].x, want[i].x);
        EXPECT_EQ(e[i].y, want[i].y);
        EXPECT_EQ(e[i].src, want[i].src);
        EXPECT_EQ(e[i].extra[0], want[i].e0);
        EXPECT_EQ(e[i].extra[1], want[i].e1);
        EXPECT_EQ(e[i].extra[2], want[i].e2);
    }
    // The slot after the last accepted element is still unused, so none of the skipped lines was
    // added at the end.
    EXPECT_EQ(e[std::size(want)].x, 0u);
    // An unknown page name leaves its quick page at 0 without disturbing the others.
    EXPECT_EQ(Model.layout.quickpage[0], 0);
    EXPECT_EQ(Model.layout.quickpage[1], PAGEID_TELEMMON);
}

TEST_F(ModelFile, LayoutFromAnotherModelTakesOnlyItsLayout)
{
    CONFIG_ReadModel(1);
    // The variable Model hides the type of the same name, so the type has to be written as "struct
    // Model". This is a full copy taken before the change, to compare against afterwards.
    const struct Model before = Model;
    ASSERT_TRUE(CONFIG_ReadLayout("models/model4.ini"));
    EXPECT_STREQ(Model.name, before.name);
    EXPECT_EQ(Model.protocol, before.protocol);
    EXPECT_EQ(memcmp(Model.mixers, before.mixers, sizeof(Model.mixers)), 0);
    EXPECT_EQ(Model.layout.quickpage[2], PAGEID_DATALOG) << "model 4 has three quick pages, model 1 two";
    EXPECT_EQ(Model.layout.elem[3].type, ELEM_SMALLBOX);
    EXPECT_NE(memcmp(&Model.layout, &before.layout, sizeof(Model.layout)), 0);
    EXPECT_FALSE(CONFIG_ReadLayout("layout/nosuch.ini"));
    // The old layout is cleared before the file is opened, so a failed read leaves an empty layout
    // and not the previous one. A caller that wants the old one back has to keep a copy.
    EXPECT_EQ(Model.layout.elem[0].x, 0u) << "cleared even when the file is missing";
}

// ---- Writing ------------------------------------------------------------------

TEST_F(ModelFile, FreshModelOutput)
{
    // Without the default model and with a tiny layout of its own, the expected text depends on
    // the built-in defaults and not on the shipped files.
    std::filesystem::remove("models/default.ini");
    write("layout/default.ini", "[gui-320x240]\nBig-box=24,40,Timer1\nModel=112,86\nquickpage1=Timers\n");
    Transmitter.current_model = 5;
    CONFIG_ResetModel();
    // The reset must keep the number of the current model; otherwise a later save would go to
    // another model's file.
    EXPECT_EQ(Transmitter.current_model, 5);
    ASSERT_TRUE(CONFIG_WriteModel(5));
    // Compares the whole file, so any section or key written for a default value makes this fail.
    // No channel, mixer, trim or timer section appears, while the [datalog] and [safety] headings
    // are written even here.
    EXPECT_EQ(model_file(5),
              "name=Model5\n"
              "mixermode=Advanced\n"
              "[radio]\n"
              "protocol=None\n"
              "tx_power=150mW\n"
              "\n"
              "[datalog]\n"
              "switch=None\n"
              "rate=1 sec\n"
              "[safety]\n"
              "[gui-320x240]\n"
              "Big-box=24,40,Timer1\n"
              "Model=112,86\n"
              "quickpage1=Timers\n");
}

TEST_F(ModelFile, ChannelWithOnlyATemplateGetsJustTheTemplateLine)
{
    EXPECT_EQ(load(1,
                   "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n"
                   "[channel4]\nmax=150\n[mixer]\nsrc=RUD\ndest=Ch4\n"),
              0);
    ASSERT_TRUE(CONFIG_WriteModel(1));
    const std::string out = model_file(1);
    // The text is pinned from the blank line before [channel3] to [datalog], so a stray limit line
    // or a section for channel 4 would break the match.
    EXPECT_NE(out.find("\n\n[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n\n[datalog]"), std::string::npos)
        << "channel 4 has no template, so its line was dropped, and its limit is the default: nothing written\n"
        << out;
}

TEST_F(ModelFile, FailedWriteReportsFalseAndKeepsTheOldFile)
{
    CONFIG_ReadModel(1);
    const std::string before = model_file(1);
    // Moving the directory away makes the write fail because its target path is gone. It is moved
    // back afterwards so the old file can be compared.
    std::filesystem::rename("models", "moved");
    EXPECT_FALSE(CONFIG_WriteModel(1));
    std::filesystem::rename("moved", "models");
    EXPECT_EQ(model_file(1), before);
}

TEST_F(ModelFile, AFileThatGaveNothingIsKeptUntilThePilotChangesTheModel)
{
    // A missing file is a new model: its defaults are saved.  A file that is
    // there but gave nothing (text in UTF-16, bytes of no text) is kept as
    // it is until the model is changed.
    std::filesystem::remove("models/model9.ini");
    CONFIG_ReadModel(9);
    EXPECT_EQ(CONFIG_ModelLoadError(), INI_MISSING);
    EXPECT_TRUE(CONFIG_IsModelChanged()) << "named Model9 after loading";
    // The length is given because the bytes contain zeros, at which a plain C string would end. 14
    // is the two-byte mark plus the six characters of name=X at two bytes each, so the text stops
    // before the line end.
    const std::string kinds[] = {std::string("\xFF\xFEn\0a\0m\0e\0=\0X\0\n\0", 14),
                                 std::string("\x01\x02garbage\x1b\nmore=junk\n")};
    for (const std::string &bytes : kinds) {
        write_model(1, bytes);
        // Holds back what the load prints, so that odd bytes do not end up in the test log. The
        // capture must be closed before the next round starts another.
        testing::internal::CaptureStdout();
        CONFIG_ReadModel(1);
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(Model.name, "Model1");
        // Unlike a missing file, the made-up name does not count as a change here; if it did, the
        // next save would overwrite the user's bytes.
        EXPECT_FALSE(CONFIG_IsModelChanged());
        // True also means that there was nothing to save; the next check shows that the file was
        // not touched.
        EXPECT_TRUE(CONFIG_SaveModelIfNeeded());
        EXPECT_EQ(model_file(1), bytes);
        Model.trims[0].value[0] = 3;
        EXPECT_TRUE(CONFIG_SaveModelIfNeeded());
        EXPECT_NE(model_file(1).find("name=Model1\n"), std::string::npos) << "the pilot's change is saved";
    }
}

TEST_F(ModelFile, SaveIfNeededWritesOnlyAChangedModel)
{
    CONFIG_ReadModel(1);
    EXPECT_FALSE(CONFIG_IsModelChanged());
    // With the file deleted, a write can be seen directly: the file comes back if the save wrote
    // something and stays away if it did not.
    std::filesystem::remove("models/model1.ini");
    CONFIG_SaveModelIfNeeded();
    EXPECT_FALSE(exists("models/model1.ini"));
    Model.trims[0].value[0] = 3;
    EXPECT_TRUE(CONFIG_IsModelChanged());
    CONFIG_SaveModelIfNeeded();
    EXPECT_NE(model_file(1).find("[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\nvalue=3,0,0,0,0,0\n"),
              std::string::npos);
    EXPECT_FALSE(CONFIG_IsModelChanged()) << "the file holds the record now";
    std::filesystem::remove("models/model1.ini");
    CONFIG_SaveModelIfNeeded();
    EXPECT_FALSE(exists("models/model1.ini")) << "nothing changed since the save";

    // A save that fails leaves the model changed, to be saved later.
    Model.trims[0].value[0] = 4;
    std::filesystem::rename("models", "moved");
    // The state used for the comparison may move on only after a successful write. If it moved on
    // a failure, the second save below would find nothing to do and the value 4 would be lost.
    EXPECT_FALSE(CONFIG_SaveModelIfNeeded());
    EXPECT_TRUE(CONFIG_IsModelChanged());
    std::filesystem::rename("moved", "models");
    EXPECT_TRUE(CONFIG_SaveModelIfNeeded());
    EXPECT_NE(model_file(1).find("value=4,0,0,0,0,0\n"), std::string::npos);
}

// Every field away from its default, in a form the file can hold (unused
// curve points, trim-element extras and beep latches are not stored).
void fill_every_field()
{
    // Starts from a cleared record, so whatever is not set below holds a known value and the later
    // byte comparison is meaningful.
    clear_model(true);
    Model.protocol = PROTOCOL_FRSKYX;
    PROTOCOL_Load();
    strcpy(Model.name, "Every Field Model");
    strcpy(Model.icon, "modelico/multi.bmp");
    strcpy(Model.virtname[3], "Nine9Char");
    Model.fixed_id = 0x89ABCDEF;
    Model.type = MODELTYPE_MULTI;
    const int16_t opts[] = {2, 1500, -5, 1, 1};
    memcpy(Model.proto_opts, opts, sizeof(opts));
    Model.num_channels = 12;
    Model.ground_level = -250;
    Model.permanent_timer = 12345;
    Model.tx_power = TXPOWER_150mW;
    Model.mixer_mode = MIXER_STANDARD;  // no lines at the standard places, so the preset keeps them
    Model.ppmin_mode = PPM_IN_TRAIN2;
    Model.ppmin_num_channels = 6;
    Model.ppmin_centerpw = 1520;
    Model.ppmin_deltapw = 380;
    Model.ppmin_sw = 6 | SRC_INV;
    Model.ppmin_map[0] = INP_AILERON;
    // The inversion bit is the sign bit of this signed entry, so the value needs the cast.
    Model.ppmin_map[1] = static_cast<int8_t>(INP_ELEVATOR | SRC_INV);
    Model.swash_type = SWASH_TYPE_140;
    Model.swash_inv = 5;
    Model.ail_mix = 50;
    Model.ele_mix = 55;
    Model.col_mix = 65;
    Model.templates[0] = MIXERTEMPLATE_SIMPLE;
    Model.templates[1] = MIXERTEMPLATE_EXPO_DR;
    Model.templates[5] = MIXERTEMPLATE_CYC1;
    Model.templates[7] = MIXERTEMPLATE_COMPLEX;
    // Index 19 is the fourth virtual channel, 16 channels plus index 3, the same one that got a
    // name in virtname[3]. Outputs 0, 1, 7 and 19 receive mixer lines below, and each needs a
    // template or its lines would be dropped at load.
    Model.templates[19] = MIXERTEMPLATE_COMPLEX;
    Model.safety[0] = SAFE_MIN;
    Model.safety[5] = SAFE_MAX;
    Model.safety[20] = SAFE_ZERO;
    Model.telem_alarm_src[0] = TELEM_FRSKY_RSSI;
    Model.telem_alarm_value[0] = 40;
    Model.telem_alarm_src[5] = TELEM_FRSKY_VOLT2;
    Model.telem_alarm_value[5] = -5;
    // Bit 0 only: the first alarm triggers above its value, the sixth below.
    Model.telem_alarm_above = 1;
    Trim &t0 = Model.trims[0];
    t0 = {INP_ELEVATOR, 2, 1, 20, 5, {1, -2, 3, 0, 0, -100}};
    Model.trims[9] = {INP_CH1, 14, 13, 191, 0, {0, 0, 0, 0, 0, 1}};
    Limit &l = Model.limits[0];
    l = {CH_REVERSE | CH_FAILSAFE_EN, 7 | SRC_INV, -110, 120, 136, 90, 80, -50, 30, -25};
    Model.limits[15].subtrim = 1;
    Model.timers[0] = {INP_THROTTLE, 8, 300, 0, TIMER_COUNTDOWN};
    // 99999 does not fit in 16 bits, so a narrower conversion on the way to the file or back would
    // show.
    Model.timers[1] = {0, 0, 0, 99999, TIMER_PERMANENT};
    Model.timers[2] = {INP_THROTTLE | SRC_INV, 0, 60, 0, TIMER_COUNTDOWN_PROP};
    Model.timers[3] = {INP_CH1 + 2, 0, 0, 0, TIMER_STOPWATCH_PROP};
    // Makes a line with the defaults the loader gives: 100 % and the trim in use. The code below
    // then changes just the fields it wants to test.
    auto line = [](unsigned dest, uint8_t src) {
        Mixer m{};
        m.src = src;
        m.dest = static_cast<uint8_t>(dest);
        m.scalar = 100;
        m.usetrim = 1;
        return m;
    };
    // The pointer moves through the table slot by slot, leaving no gap and going up in output
    // number.
    Mixer *m = Model.mixers;
    *m++ = line(0, INP_THROTTLE);
    *m = line(1, INP_ELEVATOR);
    m->curve.type = CURVE_EXPO;
    m->curve.points[0] = 20;
    m->curve.points[1] = -30;
    m++;
    *m = line(1, INP_ELEVATOR);
    m->sw = 6;
    m->scalar = 70;
    m++;
    // Complex lines: every mux type, point curves with and without smoothing.
    for (unsigned mux = 0; mux < MUX_LAST; mux++) {
        *m = line(7, static_cast<uint8_t>(INP_CH1 + mux));
        m->muxtype = static_cast<uint8_t>(mux);
        // The curve types after CURVE_FIXED are taken in step with the mux types, so one loop
        // covers both. The other fields vary with mux too, so that two lines mixed up would not
        // compare equal.
        m->curve.type = CURVE_FIXED + mux;
        m->curve.points[0] = static_cast<int8_t>(-10 * static_cast<int>(mux));
        // The first line has no switch; after that the switches go round 10, 11, 9, 10 and so on.
        m->sw = static_cast<uint8_t>(mux ? 9 + mux % 3 : 0);
        m->scalar = static_cast<int8_t>(-100 + static_cast<int>(mux));
        m->offset = static_cast<int8_t>(mux);
        m->usetrim = mux & 1;
        m++;
    }
    *m = line(7, INP_RUDDER | SRC_INV);
    m->curve.type = CURVE_13POINT;
    m->curve.smooth = 1;
    // The points rise in steps of 10 from -60, so a lost or shifted point changes the stored
    // curve.
    for (int i = 0; i < MAX_POINTS; i++)
        m->curve.points[i] = static_cast<int8_t>(i * 10 - 60);
    m++;
    *m = line(19, INP_CH1 + 7);
    m->curve.type = CURVE_DEADBAND;
    m->curve.points[0] = 5;
    m->curve.points[1] = 10;
    LayoutElement *e = Model.layout.elem;
    // Captures the pointer by reference, so each call fills one slot and moves on to the next. x
    // must not be 0, since that would mark the slot as unused.
    auto put = [&e](unsigned type, unsigned x, unsigned y, uint8_t src, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0) {
        *e = {};
        e->x = x;
        e->y = y;
        e->type = type;
        e->src = src;
        e->extra[0] = a;
        e->extra[1] = b;
        e->extra[2] = c;
        e++;
    };
    put(ELEM_SMALLBOX, 10, 40, 3);
    put(ELEM_BIGBOX, 10, 70, 4 + TELEM_FRSKY_VOLT1);
    // 63 plus output index 20, which is the fifth virtual channel.
    put(ELEM_SMALLBOX, 10, 120, 63 + 20);
    put(ELEM_SMALLBOX, 10, 150, 0);
    put(ELEM_TOGGLE, 200, 40, 12, 134, 135, 136);
    put(ELEM_TOGGLE, 200, 80, 7, 1, 3);
    put(ELEM_TOGGLE, 200, 120, INP_THROTTLE, 5, 4);
    put(ELEM_BAR, 250, 40, 17);
    put(ELEM_BAR, 262, 40, 0);
    put(ELEM_VTRIM, 300, 40, 2);
    put(ELEM_HTRIM, 20, 225, 10);
    put(ELEM_MODELICO, 112, 86, 0);
    put(ELEM_BATTERY, 40, 200, 0);
    // 500 is unchanged by the mask, and 511 is the largest nine-bit value, so this element tries
    // positions near the upper end.
    put(ELEM_TXPOWER, 500 & 0x1FF, 511, 0);
    // The third quick page is left at 0 between two used ones: the gap must survive, and the
    // fourth page must not move up.
    const uint8_t quick[] = {PAGEID_TIMER, PAGEID_TELEMMON, 0, PAGEID_SWITCHASSIGN};
    memcpy(Model.layout.quickpage, quick, sizeof(quick));
    Model.datalog.sw = 8 | SRC_INV;
    Model.datalog.rate = 3;
    for (int item : {0, 3, DLOG_TELEMETRY, DLOG_INPUTS + INP_CH1 - 1, DLOG_INPUTS + 45, DLOG_GPSLOC, DLOG_GPSTIME})
        DATALOG_ApplyMask(item, true);
    MIXER_SetMixers(nullptr, 0);  // the list as the loader leaves it
}

TEST_F(ModelFile, EveryFieldSurvivesSaveAndLoad)
{
    fill_every_field();
    // Copied after the fill and before the write, so it would also show a writer that alters the
    // model.
    const struct Model want = Model;
    ASSERT_TRUE(CONFIG_WriteModel(7));
    const std::string first = model_file(7);
    CONFIG_ReadModel(7);
    ASSERT_EQ(CONFIG_ModelLoadError(), 0) << first;
    // The file holds a name, so nothing is made up after loading and the model counts as
    // unchanged.
    EXPECT_FALSE(CONFIG_IsModelChanged());
    // Compare by part, so that a failure says where.
#define SAME(field) EXPECT_EQ(memcmp(&Model.field, &want.field, sizeof(Model.field)), 0) << #field
    SAME(fixed_id);
    SAME(type);
    SAME(protocol);
    SAME(proto_opts);
    SAME(num_channels);
    SAME(ppmin_centerpw);
    SAME(ppmin_deltapw);
    SAME(ppmin_sw);
    SAME(tx_power);
    SAME(swash_type);
    SAME(swash_inv);
    SAME(name);
    SAME(icon);
    SAME(virtname);
    SAME(templates);
    SAME(safety);
    SAME(telem_alarm_src);
    SAME(telem_alarm_value);
    SAME(telem_alarm_above);
    SAME(mixer_mode);
    SAME(ppmin_map);
    SAME(permanent_timer);
    SAME(trims);
    SAME(mixers);
    SAME(limits);
    SAME(timers);
    SAME(layout);
    SAME(datalog);
    SAME(ground_level);
#undef SAME
    // The comparison of the whole record also covers fields missing from the list above, such as
    // ail_mix and ppmin_mode. If this fails alone, look at those first.
    EXPECT_EQ(memcmp(&Model, &want, sizeof(Model)), 0);
    // A second write must give the same bytes, so saving again and again does not make the file
    // drift.
    ASSERT_TRUE(CONFIG_WriteModel(7));
    EXPECT_EQ(model_file(7), first);
}

TEST_F(ModelFile, SaveThenLoadGivesBackWhatTheDefaultsWouldNot)
{
    // The functions take no arguments and capture nothing, which lets them be stored as plain
    // pointers. Each one sets values that a writer could wrongly leave out because the feature
    // they belong to is off or looks unused.
    struct Case {
        const char *what;
        void (*set)();
    } cases[] = {
        {"a stopwatch with only a reset switch", [] { Model.timers[1].resetsrc = 8 | SRC_INV; }},
        {"a stopwatch keeping a countdown's time", [] { Model.timers[0].timer = 120; }},
        {"swash amounts and inversions without a swash type",
         [] {
             Model.ail_mix = 45;
             Model.col_mix = 0;
             Model.swash_inv = 2;
         }},
        {"PPM-in pulse widths of 0",
         [] {
             // Zero is not the default here (the centre is 1500), so it has to be written out and
             // not taken for "not set".
             Model.ppmin_mode = PPM_IN_TRAIN1;
             Model.ppmin_centerpw = 0;
             Model.ppmin_deltapw = 0;
         }},
        {"PPM-in settings kept while it is off",
         [] {
             Model.ppmin_centerpw = 1450;
             Model.ppmin_map[0] = INP_THROTTLE;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a clean model, so settings of the case before cannot hide a loss.
        clear_model(true);
        strcpy(Model.name, "Round Trip");
        c.set();
        const struct Model want = Model;
        ASSERT_TRUE(CONFIG_WriteModel(5));
        CONFIG_ReadModel(5);
        ASSERT_EQ(CONFIG_ModelLoadError(), 0) << model_file(5);
#define SAME(field) \
    EXPECT_EQ(memcmp(&Model.field, &want.field, sizeof(Model.field)), 0) << #field << "\n" << model_file(5)
        SAME(timers);
        SAME(swash_type);
        SAME(swash_inv);
        SAME(ail_mix);
        SAME(ele_mix);
        SAME(col_mix);
        SAME(ppmin_centerpw);
        SAME(ppmin_deltapw);
        SAME(ppmin_map);
        SAME(ppmin_sw);
        EXPECT_EQ(Model.ppmin_mode, want.ppmin_mode);
#undef SAME
    }
    // A fresh model still writes none of these sections.
    clear_model(true);
    ASSERT_TRUE(CONFIG_WriteModel(5));
    // "[timer" has no closing bracket, so it matches a timer section of any number.
    for (const char *section : {"[timer", "[swash]", "[ppm-in]"})
        EXPECT_EQ(model_file(5).find(section), std::string::npos) << section;
}

TEST_F(ModelFile, ModelZeroIsReadButNeverSaved)
{
    const std::string defaults = model_file(0);
    CONFIG_ReadModel(0);  // as the reset does, but without giving a number back
    Model.trims[0].value[0] = 5;
    // A direct write of model 0 is refused and reports false, while the conditional save below
    // reports true, because a false there would mean that a change of the user's could not be
    // stored.
    EXPECT_FALSE(CONFIG_WriteModel(0));
    EXPECT_TRUE(CONFIG_SaveModelIfNeeded()) << "there is nothing of the user's to save";
    EXPECT_EQ(model_file(0), defaults);
    // The refusal must not leave a half-done temporary file beside the defaults.
    EXPECT_FALSE(exists("models/default.ini.tmp"));
}

// ---- Shipped files ----------------------------------------------------------------

TEST_F(ModelFile, ShippedFilesLoadWithoutARejectedLine)
{
    for (const std::string &name : shipped("models")) {
        SCOPED_TRACE(name);
        // Skips the five letters of "model", so "model12.ini" gives 12. atoi gives 0 for a name
        // without digits there, and the assertion below then stops the test instead of loading the
        // defaults by mistake.
        const int n = name == "default.ini" ? 0 : atoi(name.c_str() + 5);
        ASSERT_TRUE(n > 0 || name == "default.ini");
        CONFIG_ReadModel(static_cast<uint8_t>(n));
        EXPECT_EQ(CONFIG_ModelLoadError(), 0);
    }
    for (const std::string &name : shipped("template")) {
        SCOPED_TRACE(name);
        // Reloaded for each template, so one template's mixing does not carry over to the next.
        CONFIG_ReadModel(1);
        EXPECT_TRUE(CONFIG_ReadTemplate(name.c_str()));
    }
    for (const std::string &name : shipped("layout")) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(CONFIG_ReadLayout(("layout/" + name).c_str()));
        EXPECT_NE(Model.layout.elem[0].x, 0u);
    }
}

TEST_F(ModelFile, ShippedModelsAreStoredAsTheyAreSaved)
{
    for (const std::string &name : shipped("models")) {
        SCOPED_TRACE(name);
        const int n = name == "default.ini" ? 0 : atoi(name.c_str() + 5);
        const std::string original = model_file(n);
        CONFIG_ReadModel(static_cast<uint8_t>(n));
        // The default model is excused because its number gets no say in this check; the numbered
        // ones bring their own name and so must match what was recorded at load.
        EXPECT_FALSE(CONFIG_IsModelChanged() && n > 0) << "a shipped model with a name is unchanged after loading";
        if (n == 0) {
            EXPECT_FALSE(CONFIG_WriteModel(0)) << "the reset defaults are never written";
            EXPECT_EQ(model_file(0), original);
            continue;
        }
        ASSERT_TRUE(CONFIG_WriteModel(static_cast<uint8_t>(n)));
        const std::string saved = model_file(n);
        if (n > 0) {
            EXPECT_EQ(saved, original) << "model files are shipped in the saved form";
        }
        // The second round starts from the file just written, so it shows that the loader reads
        // the writer's output without any loss that a further save would reveal.
        CONFIG_ReadModel(static_cast<uint8_t>(n));
        ASSERT_TRUE(CONFIG_WriteModel(static_cast<uint8_t>(n)));
        EXPECT_EQ(model_file(n), saved) << "save, load, save gives the same bytes";
    }
}

// ---- Templates --------------------------------------------------------------------

TEST_F(ModelFile, TemplateReplacesOnlyTheMixingPart)
{
    CONFIG_ReadModel(4);  // Frsky (AETRG) with timers, alarms and a layout
    // Settings the template does not touch stay on their channels, though
    // the template's own channels are moved from the EATRG order.
    Model.limits[0].subtrim = 33;
    Model.safety[INP_CH1] = SAFE_MIN;
    Model.timers[2].src = INP_CH1 + 1;
    DATALOG_ApplyMask(DLOG_INPUTS + INP_CH1 - 1, true);
    // Taken after the extra settings above, so the comparisons below include them.
    const struct Model before = Model;
    ASSERT_TRUE(CONFIG_ReadTemplate("plane.ini"));
    EXPECT_STREQ(Model.name, "Easy Glider");
    EXPECT_EQ(Model.protocol, before.protocol);
    EXPECT_EQ(memcmp(Model.timers, before.timers, sizeof(Model.timers)), 0);
    EXPECT_EQ(memcmp(&Model.layout, &before.layout, sizeof(Model.layout)), 0);
    EXPECT_EQ(Model.limits[2].safetysw, before.limits[2].safetysw) << "limits keep their non-default fields";
    // The subtrim belongs to output 1 of the model. The template's aileron moves onto that output,
    // but the value neither goes away nor moves to output 2.
    EXPECT_EQ(Model.limits[0].subtrim, 33);
    EXPECT_EQ(Model.limits[1].subtrim, 0);
    EXPECT_EQ(memcmp(Model.safety, before.safety, sizeof(Model.safety)), 0);
    EXPECT_EQ(memcmp(&Model.datalog, &before.datalog, sizeof(Model.datalog)), 0);
    // Written elevator, aileron, throttle, rudder, gear; automap puts them
    // in the AETRG order: aileron on channel 1, elevator on 2.
    ASSERT_EQ(lines_of(0).size(), 2u);
    EXPECT_EQ(lines_of(0)[0].src, INP_AILERON);
    EXPECT_EQ(lines_of(1)[0].src, INP_ELEVATOR);
    EXPECT_EQ(lines_of(2)[0].src, INP_THROTTLE);
    // The template kinds move together with their lines, so channel 1 carries the kind that fits
    // the aileron lines.
    EXPECT_EQ(Model.templates[0], MIXERTEMPLATE_EXPO_DR);
    EXPECT_EQ(Model.templates[2], MIXERTEMPLATE_SIMPLE);
    EXPECT_EQ(Model.trims[0].src, INP_ELEVATOR) << "trims come from the template";

    write("template/bad.ini", "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n[nosuch]\nx=1\n");
    EXPECT_FALSE(CONFIG_ReadTemplate("bad.ini"));
    // Channel 1 had two lines from plane.ini and now has one: the old mixing was replaced before
    // the bad section was met, and a false result does not bring it back.
    EXPECT_EQ(lines_of(0).size(), 1u) << "what was read stays";
    EXPECT_FALSE(CONFIG_ReadTemplate("missing.ini"));
}

TEST_F(ModelFile, AutomappedTemplateLinesKeepTheirDefaultsInEveryOrder)
{
    // Models on TAERG (DSMX), AETRG (Frsky) and EATRG (None) orders: lines that
    // state no scalar or trim get 100 % and the trim, whatever the order.
    for (int n : {1, 4, 0}) {
        SCOPED_TRACE(n);
        CONFIG_ReadModel(static_cast<uint8_t>(n));
        ASSERT_TRUE(CONFIG_ReadTemplate("plane.ini"));
        int lines = 0, full_scale = 0;
        // The lines are stored without gaps, so the first empty source ends the list.
        for (const Mixer &m : Model.mixers) {
            if (!m.src)
                break;
            lines++;
            full_scale += m.scalar == 100;
            // Complex lines may switch the trim off themselves, so they are excused. The plus sign
            // in the message turns the byte into an int, which prints as a number and not as a
            // character.
            EXPECT_TRUE(m.usetrim || Model.templates[m.dest] == MIXERTEMPLATE_COMPLEX) << "line to " << +m.dest;
        }
        // Keeps the test from passing on an almost empty list, for which the checks in the loop
        // would prove little.
        EXPECT_GT(lines, 5);
        EXPECT_EQ(full_scale, lines - 3) << "only the three lines with a scalar of their own differ";
    }
}

TEST_F(ModelFile, TemplateByIndexCountsIniFilesOnly)
{
    // A file of another kind in the directory must not take an index, or the last index below
    // would shift by one.
    write("template/readme.txt", "not a template\n");
    const unsigned count = static_cast<unsigned>(shipped("template").size());
    for (unsigned i = 1; i <= count; i++) {
        CONFIG_ReadModel(1);
        EXPECT_TRUE(CONFIG_ReadTemplateByIndex(i)) << i;
    }
    // Indices run from 1 to count, so both neighbours of that range must fail.
    EXPECT_FALSE(CONFIG_ReadTemplateByIndex(count + 1));
    EXPECT_FALSE(CONFIG_ReadTemplateByIndex(0));
    // A directory that is gone altogether must give a plain false as well.
    std::filesystem::remove_all("template");
    EXPECT_FALSE(CONFIG_ReadTemplateByIndex(1));
}
