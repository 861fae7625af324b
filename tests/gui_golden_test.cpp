// Drawings that are the behaviour, compared pixel for pixel with pictures
// kept in tests/golden: a text selector in its three touch states, a bar
// graph of each direction, a dialog and the keyboard, in the shipped theme.
// After an intended change of the look, QOVI_UPDATE_GOLDEN=1 rewrites them
// (look at them before committing); a mismatch leaves the drawing in
// <build>/golden-actual for comparison.
#include "gui_fixture.h"
#include "support/golden.h"

namespace {
class GuiGolden : public GuiTest {
  protected:
    // Appends a rectangle of the screen below the picture built so far.
    void grab(int x, int y, int w, int h)
    {
        shot.grab([this](int sx, int sy, int sw, int sh) { return screen(sx, sy, sw, sh); }, x, y, w, h);
    }
    void expect_golden(const std::string &name) { shot.expect(name); }
    golden::Shot shot;
};

const char *value_text(GuiObject *, int8_t, void *)
{
    return "42";
}

TEST_F(GuiGolden, TextSelectorIdleLeftHeldRightHeld)
{
    static GuiTextSelect sel;
    GUI_CreateTextSelect(&sel, 40, 60, TEXTSELECT_128, nullptr, value_text, nullptr);
    GUI_RefreshScreen();
    grab(40, 60, 128, 16);
    touch(44, 68);
    GUI_RefreshScreen();
    grab(40, 60, 128, 16);
    release_touch();
    touch(164, 68);
    GUI_RefreshScreen();
    grab(40, 60, 128, 16);
    release_touch();
    expect_golden("textsel_states");
}

int32_t fixed_value(void *data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

TEST_F(GuiGolden, BarGraphOfEachDirection)
{
    static GuiBarGraph bars[5];
    const struct {
        int x, y, w, h;
        BarGraphDirection dir;
        int value;
    } graphs[] = {
        {10, 40, 100, 12, BAR_HORIZONTAL, 40},     {10, 60, 100, 12, TRIM_HORIZONTAL, 30},
        {10, 80, 100, 12, TRIM_INVHORIZONTAL, 30}, {130, 40, 12, 60, BAR_VERTICAL, -50},
        {150, 40, 12, 60, TRIM_VERTICAL, -60},
    };
    for (int i = 0; i < 5; i++)
        GUI_CreateBarGraph(&bars[i], graphs[i].x, graphs[i].y, graphs[i].w, graphs[i].h, -100, 100, graphs[i].dir,
                           fixed_value, reinterpret_cast<void *>(static_cast<intptr_t>(graphs[i].value)));
    GUI_RefreshScreen();
    grab(10, 40, 152, 60);
    expect_golden("bargraphs");
}

TEST_F(GuiGolden, OkCancelDialogOverAPage)
{
    static GuiLabel title;
    static GuiDialog dialog;
    GUI_CreateLabel(&title, 40, 10, nullptr, &TITLE_FONT, "Model setup");
    GUI_CreateDialog(&dialog, 10, 42, 300, 188, "Standard Mixer", nullptr, nullptr, DIALOG_OKCANCEL,
                     const_cast<char *>("Model needs to be reset\nin order to switch to the standard mixer"));
    GUI_RefreshScreen();
    grab(0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
    expect_golden("dialog");
}

TEST_F(GuiGolden, KeyboardLettersWithTheSecondKeyHighlighted)
{
    static char text[16] = "Cessna";
    static GuiKeyboard kb;
    GUI_CreateKeyboard(&kb, KEYBOARD_ALPHA, text, 15, nullptr, nullptr);
    GUI_RefreshScreen();
    key(BUT_RIGHT);
    GUI_RefreshScreen();
    grab(0, 0, LCD_SCREEN_WIDTH, LCD_SCREEN_HEIGHT);
    expect_golden("keyboard");
}
}  // namespace
