// Input sources: names, switch positions with the optional switches,
// stepping through present sources, aliases, stick mode and the movement
// watcher; and the selector stepping rule the source selectors use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/inputs.h"
#include "config/hardware.h"
#include "config/tx.h"
#include "emu/host.h"
#include "gui/gui.h"

namespace {
// Exercises the input code through the globals it reads: Model for channel names, Transmitter for
// the stick mode, emu for stick and switch positions, and the switch configuration. SetUp puts
// these in a known state, and each test then changes what it needs before calling the INPUT_ or
// MIXER_ functions. Most expectations are tables in which one row holds a source and the wanted
// results. The selector test at the end uses no fixture, because its results follow from its
// arguments alone.
class Inputs : public ::testing::Test {
  protected:
    void SetUp() override
    {
        clear_model(true);
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;
        // Tests change this configuration and TearDown does not put it back, so it is set anew
        // here.
        CHAN_SetSwitchCfg("");
        memset(&emu.switches, 0, sizeof(emu.switches));
        for (int32_t &s : emu.sticks)
            s = 5;  // centre
    }
    void TearDown() override { memset(&Transmitter, 0, sizeof(Transmitter)); }

    // Returns a std::string so that EXPECT_EQ compares text, not pointers, and so that the text is
    // copied before buf goes out of scope.
    static std::string name(char *(*fn)(char *, unsigned), unsigned src)
    {
        char buf[SOURCE_NAME_SIZE];
        return fn(buf, src);
    }
};

TEST_F(Inputs, SourceNames)
{
    strcpy(Model.virtname[1], "Pitch");
    memcpy(Model.virtname[2], "TenLetters", VIRT_NAME_LEN);  // fills the field, no terminator
    // Bit 0x80 inverts a source and shows as "!": 0x84 is 0x80 plus 4, "!RUD", while 0x80 alone is
    // still "None". The real name ignores Model.virtname, so 0x25 gives "Virt2" instead of
    // "Pitch". The abbreviated name drops the position digit of a switch ("DR0" becomes "DR") but
    // keeps channel numbers.
    struct {
        unsigned src;
        const char *full, *real, *abbrev;
    } const cases[] = {
        {0x00, "None", "None", "None"},       {0x80, "None", "None", "None"},
        {0x01, "AIL", "AIL", "AIL"},          {0x84, "!RUD", "!RUD", "!RUD"},
        {0x85, "!DR0", "!DR0", "!DR"},        {0x0B, "MIX2", "MIX2", "MIX"},
        {0x0F, "SW A0", "SW A0", "SW A"},     {0x13, "SW B1", "SW B1", "SW B"},
        {0x98, "!Ch5", "!Ch5", "!Ch5"},       {0x23, "Ch16", "Ch16", "Ch16"},
        {0x24, "Virt1", "Virt1", "Virt1"},    {0x25, "Pitch", "Virt2", "Pitch"},
        {0xA5, "!Pitch", "!Virt2", "!Pitch"}, {0x26, "TenLetters", "Virt3", "TenLetters"},
        {0x2D, "Virt10", "Virt10", "Virt10"}, {0x2E, "PPM1", "PPM1", "PPM1"},
        {0x35, "PPM8", "PPM8", "PPM8"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(name(INPUT_SourceName, c.src), c.full) << c.src;
        EXPECT_EQ(name(INPUT_SourceNameReal, c.src), c.real) << c.src;
        EXPECT_EQ(name(INPUT_SourceNameAbbrevSwitch, c.src), c.abbrev) << c.src;
    }
    EXPECT_EQ(name(INPUT_SourceNameAbbrevSwitchReal, 0x25), "Virt2");
    EXPECT_EQ(name(INPUT_SourceNameAbbrevSwitchReal, 0x0D), "FMODE");
}

TEST_F(Inputs, ButtonNamesAndAliases)
{
    EXPECT_STREQ(INPUT_ButtonName(0), "None");
    EXPECT_STREQ(INPUT_ButtonName(1), "TRIMLV-");
    EXPECT_STREQ(INPUT_ButtonName(12), "TRIM_R+");
    EXPECT_STREQ(INPUT_ButtonName(18), "Exit");
    EXPECT_STREQ(INPUT_ButtonName(19), "");
    std::vector<std::pair<std::string, unsigned>> aliases;
    unsigned src = 0;
    // The list ends at the first null name; src is filled in by each call.
    for (unsigned i = 0; const char *a = INPUT_MapSourceName(i, &src); i++)
        aliases.emplace_back(a, src);
    // Stops the test here if the count is wrong, because the lines below index up to aliases[10].
    ASSERT_EQ(aliases.size(), 11u);
    EXPECT_EQ(aliases[0], std::make_pair(std::string("DR"), 6u));
    EXPECT_EQ(aliases[4], std::make_pair(std::string("GEAR"), 8u));
    EXPECT_EQ(aliases[5], std::make_pair(std::string("RUD DR0"), 5u));
    EXPECT_EQ(aliases[10], std::make_pair(std::string("AIL DR1"), 6u));
    EXPECT_STREQ(tx_stick_names[0], "RIGHT_H");
    EXPECT_STREQ(tx_stick_names[3], "LEFT_H");
}

TEST_F(Inputs, SwitchPositionsFollowTheExtraSwitches)
{
    // pos counts from 0 within the switch, so first + pos gives src back: 11 is 9 + 2. A source
    // that is no switch, such as 3 or 20, has position -1, count 0 and itself as first. Under
    // "2x2" the second switch starts at 18, not 17.
    struct {
        const char *cfg;
        unsigned src;
        int pos, count;
        unsigned first;
    } const cases[] = {
        {"", 3, -1, 0, 3},     {"", 5, 0, 2, 5},      {"", 6, 1, 2, 5},      {"", 11, 2, 3, 9},
        {"", 12, 0, 3, 12},    {"", 14, 2, 3, 12},    {"", 20, -1, 0, 20},   {"2x2", 15, 0, 2, 15},
        {"2x2", 16, 1, 2, 15}, {"2x2", 18, 0, 2, 18}, {"3x1", 15, 0, 3, 15}, {"3x1", 17, 2, 3, 15},
    };
    for (const auto &c : cases) {
        CHAN_SetSwitchCfg(c.cfg);
        EXPECT_EQ(INPUT_SwitchPos(c.src), c.pos) << c.cfg << " " << c.src;
        EXPECT_EQ(INPUT_NumSwitchPos(c.src), c.count) << c.cfg << " " << c.src;
        EXPECT_EQ(INPUT_GetFirstSwitch(c.src), c.first) << c.cfg << " " << c.src;
    }
}

TEST_F(Inputs, SteppingSkipsAbsentSources)
{
    uint8_t changed = 0;
    EXPECT_EQ(INPUT_SelectSource(14, 1, &changed), 20u);
    EXPECT_TRUE(changed);
    EXPECT_EQ(INPUT_SelectSource(20, -1, &changed), 14u);
    EXPECT_EQ(INPUT_SelectSource(0x80 | 14, 1, &changed), 0x80u | 20);  // the inversion stays
    // 53 is the last source and 0 the first. Stepping past either end returns the same source and
    // clears changed, which the earlier steps had left set.
    EXPECT_EQ(INPUT_SelectSource(53, 1, &changed), 53u);
    EXPECT_FALSE(changed);
    EXPECT_EQ(INPUT_SelectSource(0, -1, &changed), 0u);
    EXPECT_FALSE(changed);
    EXPECT_EQ(INPUT_SelectSource(4, 1, &changed), 5u);

    CHAN_SetSwitchCfg("2x2");
    EXPECT_EQ(INPUT_SelectSource(16, 1, &changed), 18u);  // SW A2 is absent
    EXPECT_EQ(INPUT_SelectSource(18, -1, &changed), 16u);

    // The new input is given without the inversion bit, which is taken over from the old source:
    // 0x85 with 7 gives 0x87.
    EXPECT_EQ(INPUT_SelectInput(0x85, 7, &changed), 0x87u);
    EXPECT_TRUE(changed);
    EXPECT_EQ(INPUT_SelectInput(0x85, 5, &changed), 0x85u);
    EXPECT_FALSE(changed);
}

TEST_F(Inputs, AbbreviatedSteppingCountsWholeSwitches)
{
    char buf[SOURCE_NAME_SIZE];
    // Feeds each result into the next step and collects the abbreviated names, so a switch visited
    // once per position would show up as a repeated name.
    auto walk = [&](unsigned from, int dir, int steps) {
        std::string out;
        unsigned s = from;
        for (int i = 0; i < steps; i++) {
            s = INPUT_SelectAbbrevSource(s, dir);
            out += std::string(INPUT_SourceNameAbbrevSwitch(buf, s)) + " ";
        }
        return out;
    };
    CHAN_SetSwitchCfg("2x2");
    EXPECT_EQ(walk(4, 1, 8), "DR GEAR MIX FMODE SW A SW B Ch1 Ch2 ");
    EXPECT_EQ(walk(21, -1, 8), "Ch1 SW B SW A FMODE MIX GEAR DR RUD ");
    CHAN_SetSwitchCfg("");
    EXPECT_EQ(walk(9, 1, 3), "FMODE Ch1 Ch2 ");
    EXPECT_EQ(walk(20, -1, 2), "FMODE MIX ");
    CHAN_SetSwitchCfg("3x1");
    // 12 is the first FMODE position; one step leaves the whole switch and the next passes all
    // three positions of SW A.
    EXPECT_EQ(walk(12, 1, 2), "SW A Ch1 ");
}

TEST_F(Inputs, StickModeMapping)
{
    // Mode 2 swaps inputs 2 and 3, mode 3 swaps 1 and 4, and mode 4 does both. Inputs above 4 pass
    // through unchanged, and the out-of-range mode 7 maps like mode 1.
    struct {
        uint32_t mode;
        int map[6];  // inputs 1-5, then 20
    } const cases[] = {
        {1, {1, 2, 3, 4, 5, 20}}, {2, {1, 3, 2, 4, 5, 20}}, {3, {4, 2, 3, 1, 5, 20}},
        {4, {4, 3, 2, 1, 5, 20}}, {7, {1, 2, 3, 4, 5, 20}},
    };
    for (const auto &c : cases) {
        Transmitter.mode = c.mode;
        const int in[6] = {1, 2, 3, 4, 5, 20};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(MIXER_MapChannel(in[i]), c.map[i]) << "mode " << c.mode << " input " << in[i];
    }
}

TEST_F(Inputs, WatcherReportsTheFirstMovedInput)
{
    int32_t value = 0;
    // Fresh watcher state would report the throttle at its low end; settle first.
    while (INPUT_FindChange(&value)) {
    }
    EXPECT_EQ(INPUT_FindChange(&value), 0);

    // Stick steps run from 0 to 10 with 5 as centre, 2000 per step: (10 - 5) * 2000 = 10000.
    emu.sticks[0] = 10;  // aileron full right
    EXPECT_EQ(INPUT_FindChange(&value), 1);
    EXPECT_EQ(value, 10000);
    EXPECT_EQ(INPUT_FindChange(&value), 0);

    emu.sticks[0] = 5;
    emu.sticks[3] = 0;  // two sticks moved: the first is reported, the second on the next pass
    EXPECT_EQ(INPUT_FindChange(&value), 1);
    EXPECT_EQ(INPUT_FindChange(&value), 4);
    EXPECT_EQ(value, -10000);

    // A small move (2000 >> 7 = 15 steps) is not reported.
    emu.sticks[1] = 6;
    EXPECT_EQ(INPUT_FindChange(&value), 0);

    // The mode change also puts stick 1, still at 6, on input 3. That reading moves by only 2000,
    // so it is not reported.
    Transmitter.mode = 2;
    emu.sticks[2] = 10;  // right vertical is the elevator in mode 2
    EXPECT_EQ(INPUT_FindChange(&value), 2);

    // A switch position reports when it turns on, not when it turns off.
    emu.switches[SW_GEAR] = 1;  // GEAR0 off, GEAR1 on
    EXPECT_EQ(INPUT_FindChange(&value), 8);
    EXPECT_EQ(value, 10000);
    emu.switches[SW_GEAR] = 0;
    EXPECT_EQ(INPUT_FindChange(&value), 7);
    EXPECT_EQ(INPUT_FindChange(&value), 0);
}

TEST(TextSelectHelper, StepsClampsAndRounds)
{
    // A dir of 1 or -1 moves by step, 2 or -2 by big, and 0 only clamps and rounds. Rounding goes
    // to the nearest multiple of step: -7 - 5 = -12 becomes -10.
    struct {
        int32_t value, min, max;
        int dir, step, big;
        int32_t want;
        bool changed;
    } const cases[] = {
        {95, 0, 100, 1, 10, 50, 100, true},                                            // 105 clamped
        {7, 0, 100, 1, 5, 10, 10, true},                                               // 12 rounded to the step
        {0, 0, 100, -1, 1, 10, 0, false},        {50, 0, 100, 2, 1, 10, 60, true},     // big step
        {50, 0, 100, -2, 1, 10, 40, true},       {100, 0, 100, 1, 1, 10, 100, false},  // at max: no step
        {150, 0, 100, 0, 1, 10, 100, true},                                            // out of range values are held
        {-3, -100, 100, 0, 5, 10, -5, true},  // negative values round on the same grid
        {-2, -100, 100, 0, 5, 10, 0, true},      {-7, -100, 100, -1, 5, 10, -10, true},
        {-100, -100, 100, 1, 10, 50, -90, true},
    };
    for (const auto &c : cases) {
        uint8_t changed = 0;
        EXPECT_EQ(GUI_TextSelectHelper(c.value, c.min, c.max, c.dir, c.step, c.big, &changed), c.want)
            << c.value << " dir " << c.dir << " step " << c.step;
        EXPECT_EQ(changed != 0, c.changed) << c.value;
    }
    // The changed pointer may be null when the caller does not need it.
    EXPECT_EQ(GUI_TextSelectHelper(5, 0, 10, 1, 1, 1, nullptr), 6);
}
}  // namespace
