// The on-screen keyboard as a user types on it: touches on the keys and the
// navigation buttons, the limits, capitals, layouts, and the end of editing.
#include <gtest/gtest.h>

#include <cstring>

#include "common/music.h"
#include "gui_fixture.h"

namespace {
std::vector<uint16_t> sounds;

class GuiKeyboardTest : public GuiTest {
  protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        calls().clear();
        sounds.clear();
        MUSIC_SetObserver([](uint16_t music) { sounds.push_back(music); });
        memset(text, 0, sizeof(text));
        result = -1;
    }
    void TearDown() override
    {
        MUSIC_SetObserver(nullptr);
        GuiTest::TearDown();
    }
    void open(KeyboardLayout layout, uint32_t max, const char *start = "")
    {
        strcpy(text, start);
        GUI_CreateKeyboard(
            &kb, layout, text, max,
            [](GuiObject *obj, void *data) {
                calls().push_back("done " + std::to_string(*static_cast<int *>(data)));
                GUI_RemoveObj(obj);
            },
            &result);
        GUI_RefreshScreen();
    }
    // Taps the key of a letter layout in row r at index j (its centre).
    static void tap_printable(int row, int index, int first, int count)
    {
        tap((index - first) * 32 + (10 - count) * 32 / 2 + 16, row * 52 + 30 + 26);
    }
    static void tap_letter(char c)
    {
        const char *rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        for (int r = 0; r < 3; r++)
            if (const char *p = strchr(rows[r], c))
                tap_printable(r, static_cast<int>(p - rows[r]) + (r == 2), r == 2, static_cast<int>(strlen(rows[r])));
    }
    static void tap_digit(char d)
    {
        if (d == '0') {
            tap(144 + 16, 3 * 52 + 30 + 26);
            return;
        }
        const int n = d - '1';
        tap_printable(n / 3, n % 3, 0, 3);
    }
    static void tap_del() { tap(275 + 22, 134 + 26); }
    static void tap_done() { tap(269 + 25, 186 + 26); }
    static void tap_caps() { tap(22, 134 + 26); }

    GuiKeyboard kb;
    char text[8 + 4];  // the test's limits leave 4 canary bytes
    int result;
};

TEST_F(GuiKeyboardTest, TheNumberPadStaysWithinItsMaximum)
{
    open(KEYBOARD_NUM, 100);
    tap_digit('1');
    tap_digit('2');
    tap_digit('3');
    EXPECT_STREQ(text, "12") << "123 is above 100";
    tap_del();
    EXPECT_STREQ(text, "1");
    tap_digit('0');
    tap_digit('0');
    EXPECT_STREQ(text, "100");
}

TEST_F(GuiKeyboardTest, LettersStopAtTheLengthWithASound)
{
    open(KEYBOARD_ALPHA, 4);
    for (char c : std::string("QWERT"))
        tap_letter(c);
    EXPECT_STREQ(text, "qwer") << "capitals are off: small letters";
    EXPECT_EQ(sounds, std::vector<uint16_t>{MUSIC_MAXLEN});
    tap_caps();
    tap_del();
    tap_letter('Z');
    EXPECT_STREQ(text, "qweZ");
}

// The buttons move a highlight over the keys (wrapping in a row and between
// rows) and Enter types the highlighted key.
TEST_F(GuiKeyboardTest, TheButtonsTypeTheHighlightedKey)
{
    open(KEYBOARD_ALPHA, 8);
    key(BUT_ENTER);
    key(BUT_LEFT);  // from Q to P
    key(BUT_ENTER);
    key(BUT_DOWN);  // L: row 1 is shorter
    key(BUT_ENTER);
    EXPECT_STREQ(text, "qpl");
    EXPECT_EQ(sounds, std::vector<uint16_t>(2, MUSIC_KEY_PRESSING));
    // Up from row 0 wraps to row 3, whose first key switches to the digits;
    // the switch key of the new layout keeps the highlight.
    key(BUT_RIGHT);  // the row's last key wraps to its first, A
    key(BUT_UP);
    key(BUT_UP);
    key(BUT_ENTER);
    GUI_RefreshScreen();
    key(BUT_UP);  // row 2 of the digits: "."
    key(BUT_ENTER);
    key(BUT_UP);  // row 1: "-"
    key(BUT_ENTER);
    EXPECT_STREQ(text, "qpl.-");
    // Holding Enter on DEL clears the whole text.
    key(BUT_DOWN);
    key(BUT_LEFT);  // the last key of row 2 is DEL
    key(BUT_ENTER, 600);
    EXPECT_STREQ(text, "");
}

TEST_F(GuiKeyboardTest, HoldingDelClearsAndTouchAndButtonsMix)
{
    open(KEYBOARD_ALPHA, 8, "abc");
    touch(275 + 22, 134 + 26);
    run(600);
    release_touch();
    EXPECT_STREQ(text, "");
    tap_letter('A');
    key(BUT_RIGHT);  // back to the buttons: from the first key, one right
    key(BUT_ENTER);
    EXPECT_STREQ(text, "aw");
}

// Exit ends with the flag at 0, "DONE" with it at 1 unless it was positive;
// both by touch and by Enter.
TEST_F(GuiKeyboardTest, TheResultFlagTellsDoneFromExit)
{
    struct Case {
        int start;
        bool done;
        bool by_touch;
        int want;
    };
    for (const Case c :
         {Case{-1, true, false, 1}, Case{0, true, true, 1}, Case{5, true, false, 5}, Case{1, false, false, 0}}) {
        calls().clear();
        open(KEYBOARD_ALPHA, 8);
        result = c.start;
        if (!c.done) {
            key(BUT_EXIT);
        } else if (c.by_touch) {
            tap_done();
        } else {
            key(BUT_DOWN);
            key(BUT_DOWN);
            key(BUT_DOWN);
            key(BUT_LEFT);  // DONE, the last key of row 3
            key(BUT_ENTER);
        }
        EXPECT_EQ(calls(), std::vector<std::string>{"done " + std::to_string(c.want)})
            << c.start << (c.done ? " done" : " exit") << (c.by_touch ? " by touch" : "");
        EXPECT_TRUE(GUI_IsEmpty());
    }
}

// Typing far past the limit never writes beyond the caller's buffer, in
// either kind of layout.
TEST_F(GuiKeyboardTest, TheTextNeverOverrunsItsBuffer)
{
    memset(text, 'X', sizeof(text));
    text[0] = '\0';
    open(KEYBOARD_SPECIAL, 8);
    for (int i = 0; i < 12; i++)
        key(BUT_ENTER);
    EXPECT_STREQ(text, "11111111");
    EXPECT_EQ(std::string(text + 9, 3), "XXX");
    key(BUT_EXIT);
    memset(text, 'X', sizeof(text));
    text[0] = '\0';
    open(KEYBOARD_NUM, 99999999);
    for (int i = 0; i < 12; i++)
        tap_digit('9');
    EXPECT_STREQ(text, "99999999");
    EXPECT_EQ(std::string(text + 9, 3), "XXX");
}
// Every character on the keys is a glyph of the keyboard font, not the
// stand-in for characters the font lacks.
TEST_F(GuiKeyboardTest, TheKeyboardFontHoldsEveryKeysCharacter)
{
    LCD_SetFont(Display.keyboard.font ? Display.keyboard.font : DEFAULT_FONT.font);
    LCD_SetFontColor(0xFFFF);
    auto glyph = [this](uint32_t c) {
        fill_backdrop();
        LCD_PrintCharXY(0, 0, c);
        return screen(0, 0, 20, 16);
    };
    const auto missing = glyph(0xFFFF);
    for (const char *keys :
         {"QWERTYUIOPASDFGHJKLZXCVBNM", "qwertyuiopasdfghjklzxcvbnm", "1234567890", "-/:#()$&@\"", ".,?!'"})
        for (const char *k = keys; *k; k++)
            EXPECT_NE(glyph(static_cast<unsigned char>(*k)), missing) << *k;
}
}  // namespace
