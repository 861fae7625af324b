// Trim buttons through the button chain on the virtual clock: steps, the
// stop at the centre and at the ends, acceleration while held, switch
// behaviours and the tones.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/buttons.h"
#include "common/common.h"
#include "common/mixer.h"
#include "config/tx.h"
#include "emu/host.h"

namespace {
// Frequencies in the order played; SetUp empties it, so a test sees only its own tones.
std::vector<unsigned> tones;
// Checks volume and length on each tone, so the tests themselves compare only frequencies.
void record_tone(unsigned frequency, unsigned volume, unsigned msec)
{
    EXPECT_EQ(volume, 50u);
    EXPECT_EQ(msec, 100u);
    tones.push_back(frequency);
}

constexpr uint32_t UP = BUTTON_Mask(BUT_TRIM_LV_POS);
constexpr uint32_t DOWN = BUTTON_Mask(BUT_TRIM_LV_NEG);

class Trims : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        VCLOCK_Advance(1000);  // well past the last tone time of earlier tests
        BUTTON_Reset();
        // Clearing comes before set_trim, which would otherwise be wiped, and registration comes
        // last because it works from the buttons the trims name. A test that only changes step or
        // value need not register again.
        clear_model(true);
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;
        Transmitter.volume = 5;
        MIXER_Init();
        emu.buttons = 0;
        set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, 10);
        MIXER_RegisterTrimButtons();
        tones.clear();
        MIXER_ToneObserver = record_tone;
    }
    void TearDown() override
    {
        // The observer is a global pointer, so it is taken out before other tests run.
        MIXER_ToneObserver = nullptr;
        emu.buttons = 0;
        BUTTON_Reset();
        clear_model(true);
    }
    // Writes only value[0], the one value() reads. The int8_t cast holds the whole trim range of
    // -100 to 100, and the uint8_t step also carries the switch behaviours, 191 and up here.
    static void set_trim(int t, unsigned pos, unsigned neg, unsigned step, int value = 0)
    {
        Model.trims[t].src = INP_THROTTLE;
        Model.trims[t].pos = static_cast<uint8_t>(pos);
        Model.trims[t].neg = static_cast<uint8_t>(neg);
        Model.trims[t].step = static_cast<uint8_t>(step);
        Model.trims[t].value[0] = static_cast<int8_t>(value);
    }
    // Steps one millisecond at a time so that the handler runs at each tick; a single large
    // advance would give it one call for the whole hold.
    static void poll(uint32_t ms)
    {
        for (uint32_t i = 0; i < ms; i++) {
            VCLOCK_Advance(1);
            BUTTON_Handler();
        }
    }
    // Presses the buttons, holds them for ms, releases them.
    static void press(uint32_t buttons, uint32_t ms = 50)
    {
        emu.buttons = buttons;
        poll(ms);
        emu.buttons = 0;
        // One more poll lets the handler see the release, so the next press counts as a new one.
        poll(1);
    }
    static int value(int t = 0) { return Model.trims[t].value[0]; }
};

TEST_F(Trims, FineStepStopsAtTheEnd)
{
    Model.trims[0].value[0] = 99;
    press(UP);
    EXPECT_EQ(value(), 100);
    EXPECT_EQ(tones, std::vector<unsigned>{1300});
    // Gets past the 150 ms silence, so the press at the end stop is heard although the value stays
    // at 100.
    poll(200);
    press(UP);
    EXPECT_EQ(value(), 100);
    EXPECT_EQ(tones, (std::vector<unsigned>{1300, 1300}));
    press(UP);  // within 150 ms of the last tone: silent
    EXPECT_EQ(tones.size(), 2u);
    poll(200);
    press(DOWN);
    EXPECT_EQ(value(), 99);
    EXPECT_EQ(tones.back(), 1000u) << "toward the centre";
}

TEST_F(Trims, HeldButtonStopsAtTheCentre)
{
    Model.trims[0].value[0] = 3;
    emu.buttons = DOWN;
    poll(1);
    EXPECT_EQ(value(), 2);
    poll(510);  // the first long press would give -7
    EXPECT_EQ(value(), 0);
    EXPECT_EQ(tones.back(), 3951u);
    poll(500);
    EXPECT_EQ(value(), 0) << "the repeats stopped";
    emu.buttons = 0;
    poll(1);
    press(DOWN);  // a new press goes past the centre
    EXPECT_EQ(value(), -1);
}

TEST_F(Trims, AccelerationWhileHeld)
{
    // press is the change at once, held the further change at the first long press. Step 25 goes
    // from -100 to -98, then to -76. Starting at -100 leaves the first four cases room below the
    // centre, where a held button would stop.
    struct {
        unsigned step;
        int press, held;
    } const cases[] = {{1, 1, 9}, {10, 1, 9}, {25, 2, 22}, {99, 9, 89}, {150, 60, 40}};  // 150: -40 + 60 stops at 0
    for (const auto &c : cases) {
        set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, c.step, -100);
        emu.buttons = UP;
        poll(1);
        EXPECT_EQ(value(), -100 + c.press) << "step " << c.step;
        // With the poll before it the button is down for 502 ms: long enough for the first long
        // press, too short for a repeat.
        poll(501);  // first long press
        EXPECT_EQ(value(), -100 + c.press + c.held) << "step " << c.step;
        emu.buttons = 0;
        poll(1);
    }
    set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, 150, 0);
    press(UP);
    EXPECT_EQ(value(), 60);
    // 60 + 60 is cut to 100.
    press(UP);
    EXPECT_EQ(value(), 100);
}

TEST_F(Trims, LargeStepToneRisesWithTheValue)
{
    set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, 120);  // 30 per press
    press(UP);
    // Without the wait the second tone would fall within the silence. The values 30 and 60 give
    // 1300 and 1600.
    poll(200);
    press(UP);
    EXPECT_EQ(tones, (std::vector<unsigned>{1300, 1600}));
}

TEST_F(Trims, SwitchBehaviours)
{
    set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, 193, -100);  // Momentary
    // Held past the long press time, which must not disturb the value.
    emu.buttons = UP;
    poll(700);
    EXPECT_EQ(value(), 100);
    emu.buttons = 0;
    poll(1);
    EXPECT_EQ(value(), -100);

    set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, 194);  // 3 Pos
    emu.buttons = UP;
    poll(10);
    EXPECT_EQ(value(), 100);
    emu.buttons = 0;
    poll(1);
    EXPECT_EQ(value(), 0);
    emu.buttons = DOWN;
    poll(10);
    EXPECT_EQ(value(), -100);
    emu.buttons = 0;
    poll(1);
    EXPECT_EQ(value(), 0);

    set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, 191);  // On/Off
    press(UP, 700);
    EXPECT_EQ(value(), 100);
    press(DOWN);
    EXPECT_EQ(value(), -100);
    press(DOWN);
    EXPECT_EQ(value(), -100);

    // Starts at 40, which is neither end: the first press goes to -100, and later ones alternate
    // between the ends.
    set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, 192, 40);  // Toggle
    press(UP);
    EXPECT_EQ(value(), -100);
    press(UP);
    EXPECT_EQ(value(), 100);
    press(UP, 700);
    EXPECT_EQ(value(), -100) << "long presses do not toggle again";
    // Toggle and Momentary have no lower button: it changes nothing.
    for (unsigned step : {192u, 193u, 200u}) {
        set_trim(0, BUT_TRIM_LV_POS, BUT_TRIM_LV_NEG, step, -100);
        press(DOWN);
        EXPECT_EQ(value(), -100) << step;
        // Checked while still held as well, because a value changed only for the time of the press
        // would be back at -100 after the release.
        emu.buttons = DOWN;
        poll(700);
        EXPECT_EQ(value(), -100) << step;
        emu.buttons = 0;
        poll(1);
    }
    EXPECT_TRUE(tones.empty()) << "switch behaviours play no tone";
}

TEST_F(Trims, SharedButtonsAndTheActiveValue)
{
    // Trim 1 shares its upper button with trim 0 but has a lower button of its own, so the buttons
    // are registered again.
    set_trim(1, BUT_TRIM_LV_POS, BUT_TRIM_RV_NEG, 10, 5);
    MIXER_RegisterTrimButtons();
    press(UP);
    EXPECT_EQ(value(0), 1);
    EXPECT_EQ(value(1), 6);

    // A trim with a switch moves the value the switch selects.
    Model.trims[1].sw = INP_SWITCH_FIRST;  // DR0, DR1
    emu.switches[SW_DR] = 1;               // DR1 on
    MIXER_CalcChannels();
    // The selected value[1] goes from 0 to -1, while value[0] keeps the 6 from the shared press.
    press(BUTTON_Mask(BUT_TRIM_RV_NEG));
    EXPECT_EQ(Model.trims[1].value[1], -1);
    EXPECT_EQ(value(1), 6);
    // Neither SetUp nor TearDown resets the switches, so the test puts this one back itself.
    emu.switches[SW_DR] = 0;
}

TEST_F(Trims, TheHandlerTakesOnlyTrimButtons)
{
    buttonAction other{};
    int others = 0;
    // Accepts every button but is registered after the trim handler, so it counts just the presses
    // that handler passes on: none for UP, one for Enter.
    BUTTON_RegisterCallback(
        &other, 0xFFFFFFFF, BUTTON_PRESS,
        [](uint32_t, uint8_t, void *data) {
            ++*static_cast<int *>(data);
            return 1;
        },
        &others);
    press(UP);
    press(BUTTON_Mask(BUT_ENTER));
    EXPECT_EQ(value(), 1);
    EXPECT_EQ(others, 1) << "the trim handler takes its own buttons, and only those";
}
}  // namespace
