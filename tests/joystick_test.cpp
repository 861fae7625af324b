// Host joysticks through SDL's virtual devices: axes, buttons and hats move
// what the map says, at the reading's full resolution and never beyond its
// range; a 3-position switch follows one axis or two buttons; devices come
// and go while the emulator runs; a bad map line is named and skipped.
#ifdef QOVI_JOYSTICK
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/common.h"
#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/joystick.h"
#include "support/test_support.h"

namespace {
constexpr int ON = 10000, OFF = -10000;

class Joystick : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved = emu;
        memset(&emu, 0, sizeof(emu));
        for (int32_t &s : emu.sticks)
            s = 5;
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;
        CLOCK_SetMode(ClockMode::Virtual);
        VCLOCK_Reset();
        clear_model(true);
    }
    void TearDown() override
    {
        JOY_Stop();
        emu = saved;
        clear_model(true);
        MIXER_Init();
    }
    // Starts with map text as a file; what it printed goes to out.
    void start(const std::string &map, std::string *out)
    {
        dir = TEST_TempDir();
        TEST_WriteFile(dir + "/map.ini", map);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(JOY_Start((dir + "/map.ini").c_str()));
        *out = testing::internal::GetCapturedStdout();
    }
    // A virtual device, plugged in and taken by the next poll.
    SDL_Joystick *plug(SDL_JoystickType type, int axes, int buttons, int hats, std::string *out)
    {
        index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick *j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        testing::internal::CaptureStdout();
        JOY_Poll();
        *out = testing::internal::GetCapturedStdout();
        return j;
    }
    static void axis(SDL_Joystick *j, int a, int16_t v)
    {
        SDL_JoystickSetVirtualAxis(j, a, v);
        JOY_Poll();
    }
    static void button(SDL_Joystick *j, int b, bool down)
    {
        SDL_JoystickSetVirtualButton(j, b, down ? 1 : 0);
        JOY_Poll();
    }
    EmuState saved;
    std::string dir;
    int index = -1;
};

const char MAP[] =
    "# a USB RC transmitter\n"
    "[joystick]\n"
    "RIGHT_H = axis0\n"
    "LEFT_V = -axis1\n"
    "FMODE = axis2          ; three ranges\n"
    "KNOB3 = axis3\n"
    "GEAR = button0\n"
    "MIX = button1 button2\n"
    "Enter = button3\n"
    "DR = step button4\n"
    "Up = hat0up\n"
    "LEFT_H = axis9\n"  // line 12: the device has six axes
    "WARP = axis0\n"    // line 13
    "RIGHT_V = button0\n"
    "Exit = hat0sideways\n"
    "[nonsense]\n"
    "Left = button0\n";

TEST_F(Joystick, AxesButtonsAndHatsMoveWhatTheMapSays)
{
    std::string out;
    start(MAP, &out);
    const std::string map = dir + "/map.ini";
    EXPECT_NE(out.find(map + ":13: unknown name 'WARP', entry ignored"), std::string::npos) << out;
    EXPECT_NE(out.find(map + ":14: 'RIGHT_V' needs an axis, entry ignored"), std::string::npos) << out;
    EXPECT_NE(out.find(map + ":15: unknown source 'hat0sideways', entry ignored"), std::string::npos) << out;
    EXPECT_NE(out.find(map + ":16: unknown section [nonsense], its entries ignored"), std::string::npos) << out;
    EXPECT_EQ(out.find(":17:"), std::string::npos) << "one line for the section, none for its entries\n" << out;

    SDL_Joystick *j = plug(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 5, 1, &out);
    EXPECT_NE(out.find(map + ":12: axis 9 is beyond the 6 axes of"), std::string::npos) << out;
    EXPECT_NE(out.find("qovi-emu: joystick '"), std::string::npos) << out;
    EXPECT_NE(out.find("' connected (6 axes, 5 buttons, 1 hats)"), std::string::npos) << out;
    ASSERT_EQ(JOY_Count(), 1);

    // The full resolution of the reading, and what the mixer makes of it.
    Model.mixers[0].src = INP_AILERON;  // input 1 in mode 1
    Model.mixers[0].dest = 0;
    Model.mixers[0].scalar = 100;
    MIXER_Init();
    struct AxisCase {
        int16_t raw;
        int32_t reading;
    };
    for (AxisCase c : {AxisCase{1234, 376}, AxisCase{-16384, -5000}, AxisCase{32767, ON}, AxisCase{-32768, OFF}}) {
        axis(j, 0, c.raw);
        EXPECT_EQ(CHAN_ReadInput(1), c.reading) << c.raw;
        MIXER_CalcChannels();
        EXPECT_EQ(Channels[0], c.reading) << c.raw;
    }
    axis(j, 1, -32768);  // the far end of a turned-round axis stays at the end of the range
    EXPECT_EQ(CHAN_ReadInput(2), ON);
    axis(j, 1, 32767);
    EXPECT_EQ(CHAN_ReadInput(2), OFF);

    // A 3-position switch from one axis: three ranges.
    struct Range {
        int16_t raw;
        int input_on;
    };
    for (Range r : {Range{-32768, 12}, Range{-11000, 12}, Range{0, 13}, Range{11000, 14}, Range{32767, 14}}) {
        axis(j, 2, r.raw);
        for (int in = 12; in <= 14; in++)
            EXPECT_EQ(CHAN_ReadInput(in), in == r.input_on ? ON : OFF) << "axis " << r.raw << " input " << in;
    }
    axis(j, 3, 32767);
    EXPECT_EQ(emu.knobs[2], 10);

    // Buttons: held positions, two buttons for three positions, a step.
    JOY_Poll();
    EXPECT_EQ(CHAN_ReadInput(10), ON) << "neither MIX button: the middle";
    button(j, 1, true);
    EXPECT_EQ(CHAN_ReadInput(9), ON);
    button(j, 1, false);
    button(j, 2, true);
    EXPECT_EQ(CHAN_ReadInput(11), ON);
    EXPECT_EQ(CHAN_ReadInput(7), ON) << "GEAR0 while button 0 is up";
    button(j, 0, true);
    EXPECT_EQ(CHAN_ReadInput(8), ON);
    for (int press = 1; press <= 3; press++) {
        button(j, 4, true);
        button(j, 4, false);
        EXPECT_EQ(CHAN_ReadInput(5 + press % 2), ON) << "press " << press;
    }
    button(j, 3, true);
    EXPECT_EQ(ScanButtons(), 1u << 16) << "Enter";
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_UP | SDL_HAT_LEFT);
    JOY_Poll();
    EXPECT_EQ(ScanButtons(), 1u << 16 | 1u << 15) << "Enter and Up";

    // Keys still work: a step from the nearest step, kept while the axis rests.
    axis(j, 0, 1234);
    EMU_KeyDown("r", 'r', false);
    EXPECT_EQ(CHAN_ReadInput(1), 2000);
    JOY_Poll();
    EXPECT_EQ(CHAN_ReadInput(1), 2000);
    axis(j, 0, 0);
    EXPECT_EQ(CHAN_ReadInput(1), 0);

    // Unplugged while Enter is held: the device is dropped, its buttons let go.
    testing::internal::CaptureStdout();
    SDL_JoystickClose(j);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    JOY_Poll();
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("' disconnected"), std::string::npos) << out;
    EXPECT_EQ(JOY_Count(), 0);
    EXPECT_EQ(ScanButtons(), 0u);
    EXPECT_EQ(CHAN_ReadInput(12), OFF) << "switches stay where they were";
    EXPECT_EQ(CHAN_ReadInput(14), ON);

    // And plugged in again: taken as before.
    j = plug(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 5, 1, &out);
    EXPECT_EQ(JOY_Count(), 1);
    axis(j, 0, -32768);
    EXPECT_EQ(CHAN_ReadInput(1), OFF);
    SDL_JoystickClose(j);
}

TEST_F(Joystick, GameControllerTakesTheDefaultMap)
{
    std::string out;
    dir = TEST_TempDir();
    const std::string home = dir + "/home";
    // No map in the user's configuration directory: the built-in one.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(JOY_Start(nullptr));
    out = testing::internal::GetCapturedStdout();
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(out, "") << "the default map has no faults";

    SDL_Joystick *j =
        plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0, &out);
    ASSERT_NE(j, nullptr);
    EXPECT_NE(out.find("qovi-emu: game controller '"), std::string::npos) << out;
    SDL_GameController *pad = SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(j));
    ASSERT_NE(pad, nullptr);
    auto pad_axis = [&](SDL_GameControllerAxis a, int16_t v) {
        // The virtual controller's axes are its joystick axes in order.
        SDL_JoystickSetVirtualAxis(j, a, v);
        JOY_Poll();
    };
    pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    EXPECT_EQ(CHAN_ReadInput(2), ON) << "LEFT_V = -lefty";
    pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 8000);
    EXPECT_EQ(CHAN_ReadInput(1), 8000 * 10000 / 32767);
    pad_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_EQ(emu.knobs[0], 10) << "a trigger pulled all the way";
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_B, 1);
    JOY_Poll();
    EXPECT_EQ(CHAN_ReadInput(8), ON) << "B steps GEAR";
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, 1);
    JOY_Poll();
    EXPECT_EQ(ScanButtons(), 1u << 16) << "Start is Enter";
    SDL_JoystickClose(j);
}

TEST_F(Joystick, ListingShowsDevicesAndWhatMoves)
{
    testing::internal::CaptureStdout();
    JOY_ListPass();  // starts the subsystem
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 3, 1);
    JOY_ListPass();
    SDL_Joystick *j = SDL_JoystickOpen(index);
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 1, 20000);
    SDL_JoystickSetVirtualAxis(j, 0, 100);  // jitter: no line
    SDL_JoystickSetVirtualButton(j, 2, 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_DOWN);
    JOY_ListPass();
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
    JOY_ListPass();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(": a joystick ([joystick]), 2 axes (axis0-axis1), 3 buttons (button0-button2), 1 hats"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("': axis1 20000\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("': axis0"), std::string::npos) << "no line for a small move\n" << out;
    EXPECT_NE(out.find("': button2 down\n"), std::string::npos) << out;
    EXPECT_NE(out.find("': hat0 down\n"), std::string::npos) << out;
    EXPECT_NE(out.find("': unplugged\n"), std::string::npos) << out;
}
}  // namespace
#endif
