// The emulator host: key map, stick and switch inputs, touch, frame buffer,
// pin names and identity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/common.h"
#include "config/tx.h"
#include "emu/host.h"
#include "support/test_support.h"

#include <vector>

namespace {
// Input goes in through the emulator's key and touch calls and is read back through the
// transmitter's own calls, such as ScanButtons, CHAN_ReadInput and SPITouch_GetCoords. The fixture
// clears the two shared globals, emu and Transmitter, before each of its tests, and sets the mode
// before the sticks because their start depends on it. The plain tests after it go without that
// reset and cover pin names, identity, directory listing and readout text. The last one runs the
// emulator as a process and reads its tick counts.
class Host : public ::testing::Test {
  protected:
    void SetUp() override
    {
        memset(&emu, 0, sizeof(emu));
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.ignore_src = 0xF8000;
        Transmitter.mode = 2;
        set_stick_positions();
        // A scale of 65536 stands for 1, so touches pass through unchanged until a test calibrates
        // again.
        SPITouch_Calibrate(65536, 65536, 0, 0);
    }
    // A full tap, so no button stays held from one key to the next.
    static void key(const char *text, int code, bool shift = false)
    {
        EMU_KeyDown(text, code, shift);
        EMU_KeyUp(text, code, shift);
    }
};
}  // namespace

TEST_F(Host, ShiftLettersPressButtonsPlainLettersMoveSticks)
{
    EMU_KeyDown("q", 'q', true);
    EXPECT_EQ(ScanButtons(), 1u << 1) << "Shift+q is button 2, TRIMLV+";
    EXPECT_EQ(CHAN_ReadInput(2), -10000) << "the stick did not move";
    EMU_KeyUp("q", 'q', true);
    EXPECT_EQ(ScanButtons(), 0u);

    EMU_KeyDown("Q", 'q', false);  // Caps Lock gives an upper-case text
    // The upper-case text is enough to make this a button, although shift is false.
    EXPECT_EQ(ScanButtons(), 1u << 1);
    EMU_KeyUp("Q", 'q', false);

    key("q", 'q');
    // One step is 2000: from -10000 to -8000.
    EXPECT_EQ(CHAN_ReadInput(2), -8000) << "q moves stick 2 up one step";

    const struct {
        const char *text;
        int code;
        int bit;
    } buttons[] = {
        {"a", 'a', 0},
        {"d", 'd', 2},
        {"e", 'e', 3},
        {"s", 's', 4},
        {"w", 'w', 5},
        {"f", 'f', 6},
        {"r", 'r', 7},
        {"g", 'g', 8},
        {"t", 't', 9},
        {"h", 'h', 10},
        {"y", 'y', 11},
        {"", EMU_KEY_Left, 12},
        {"", EMU_KEY_Right, 13},
        {"", EMU_KEY_Down, 14},
        {"", EMU_KEY_Up, 15},
        {"\r", EMU_KEY_Return, 16},
        {"\x1b", EMU_KEY_Escape, 17},
    };
    for (auto &b : buttons) {
        // Bits 0 to 11 are letters and need shift; arrows, Return and Escape do not. Comparing the
        // whole word also shows that the key before was released.
        EMU_KeyDown(b.text, b.code, b.bit < 12);
        EXPECT_EQ(ScanButtons(), 1u << b.bit) << "key " << b.code;
        EMU_KeyUp(b.text, b.code, b.bit < 12);
    }
    EXPECT_EQ(ScanButtons(), 0u);
}

TEST_F(Host, SticksClampAndStartByMode)
{
    EXPECT_EQ(CHAN_ReadInput(2), -10000) << "mode 2: throttle on the left stick starts low";
    for (int n : {1, 3, 4})
        EXPECT_EQ(CHAN_ReadInput(n), 0);
    // Eight steps of 2000 would reach 16000 from the centre. The 15 steps down would go to -20000
    // from the upper end, so both ends are really passed.
    for (int i = 0; i < 8; i++)
        key("r", 'r');
    EXPECT_EQ(CHAN_ReadInput(1), 10000) << "a stick pushed past its end stays at the end";
    for (int i = 0; i < 15; i++)
        key("f", 'f');
    EXPECT_EQ(CHAN_ReadInput(1), -10000);

    Transmitter.mode = 1;
    set_stick_positions();
    EXPECT_EQ(CHAN_ReadInput(3), -10000) << "mode 1: right vertical starts low";
    EXPECT_EQ(CHAN_ReadInput(2), 0);
    // Numbers 0 and 20, on either side of the inputs tested here, read as 0.
    EXPECT_EQ(CHAN_ReadInput(0), 0);
    EXPECT_EQ(CHAN_ReadInput(20), 0);
}

TEST_F(Host, SwitchKeysStepCountersReadModuloPositions)
{
    EXPECT_EQ(CHAN_ReadInput(5), 10000);
    EXPECT_EQ(CHAN_ReadInput(6), -10000);
    key("v", 'v');
    EXPECT_EQ(CHAN_ReadInput(5), -10000);
    EXPECT_EQ(CHAN_ReadInput(6), 10000);

    for (int i = 0; i < 2; i++)
        key("b", 'b');
    EXPECT_EQ(CHAN_ReadInput(9), -10000);
    EXPECT_EQ(CHAN_ReadInput(11), 10000) << "MIX position 2";
    // The third press makes the counter 3, which is position 0 again with three positions. Three
    // more would make it 6, where it wraps to 0.
    key("b", 'b');
    EXPECT_EQ(CHAN_ReadInput(9), 10000);
    for (int i = 0; i < 3; i++)
        key("b", 'b');
    EXPECT_EQ(emu.switches[SW_MIX], 0) << "counters cycle 0-5";

    // Without extra switches, c changes nothing any input shows.
    int32_t before[20];
    for (int n = 0; n < 20; n++)
        before[n] = CHAN_ReadInput(n);
    key("c", 'c');
    for (int n = 0; n < 20; n++)
        EXPECT_EQ(CHAN_ReadInput(n), before[n]) << "input " << n;

    // The mask decides how a counter is read. With bit 17 set, counter 2 is position 0 of two, so
    // inputs 15 and 18 are high. With bit 17 clear it is position 2 of three, so 17 is high and 18
    // and 19 are both low.
    struct {
        uint32_t ignore;
        int counter;
        int32_t in15, in16, in17, in18, in19;
    } extra[] = {
        {0x20000, 1, -10000, 10000, -10000, -10000, 10000},  {0x20000, 2, 10000, -10000, -10000, 10000, -10000},
        {0xC0000, 2, -10000, -10000, 10000, -10000, -10000}, {0x00000, 1, -10000, 10000, -10000, -10000, 10000},
        {0x00000, 2, -10000, -10000, 10000, -10000, -10000},
    };
    for (auto &e : extra) {
        Transmitter.ignore_src = e.ignore;
        // The counters are set directly, so the reading is tested apart from the keys.
        emu.switches[SW_A] = e.counter;
        emu.switches[SW_B] = e.counter;
        EXPECT_EQ(CHAN_ReadInput(15), e.in15) << std::hex << e.ignore << " counter " << e.counter;
        EXPECT_EQ(CHAN_ReadInput(16), e.in16) << std::hex << e.ignore;
        EXPECT_EQ(CHAN_ReadInput(17), e.in17) << std::hex << e.ignore;
        EXPECT_EQ(CHAN_ReadInput(18), e.in18) << std::hex << e.ignore;
        EXPECT_EQ(CHAN_ReadInput(19), e.in19) << std::hex << e.ignore;
    }
}

TEST_F(Host, PowerKeys)
{
    EMU_KeyDown("\\", '\\', false);
    EXPECT_EQ(emu.powerdown, 1);
    // Cleared so that the second key has to set it again.
    emu.powerdown = 0;
    EMU_KeyDown("", '\'', false);
    EXPECT_EQ(emu.powerdown, 1) << "the key code alone works too";
}

TEST_F(Host, TouchClampsAndCalibrates)
{
    EMU_TouchAt(100, 10);
    EXPECT_EQ(SPITouch_IRQ(), 1);
    struct touch t = SPITouch_GetCoords();
    EXPECT_EQ(t.x, 100);
    EXPECT_EQ(t.y, 0) << "above the LCD is row 0";
    EMU_TouchAt(700, 400);
    t = SPITouch_GetCoords();
    EXPECT_EQ(t.x, 319);
    EXPECT_EQ(t.y, 239);
    EMU_TouchRelease();
    EXPECT_EQ(SPITouch_IRQ(), 0);

    // The LCD starts 27 rows down in touch coordinates. Here x is halved and moved by 5, 101 to
    // 55, and y is doubled and moved by -3, 50 to 97.
    SPITouch_Calibrate(32768, 131072, 5, -3);
    EMU_TouchAt(101, 27 + 50);
    t = SPITouch_GetCoords();
    EXPECT_EQ(t.x, 101 / 2 + 5);
    EXPECT_EQ(t.y, 100 - 3);
}

TEST_F(Host, FrameBufferWindowsAndColours)
{
    // The window is 3 by 2, so six pixels fill it and the sixth lands at (12, 21). The cursor then
    // stands at the left edge one row below, (10, 22), and does not return to the top.
    LCD_DrawStart(10, 20, 12, 21, 0);
    for (int i = 0; i < 6; i++)
        LCD_DrawPixel(0xF800 + i);
    LCD_DrawStop();
    EXPECT_EQ(EMU_PixelRGB565(10, 20), 0xF800);
    EXPECT_EQ(EMU_PixelRGB565(12, 21), 0xF805 & 0xFFFF);
    EXPECT_EQ(emu.x, 10);
    EXPECT_EQ(emu.y, 22);

    // Bottom-up window.
    LCD_DrawStart(0, 0, 0, 1, 1);
    // The first pixel goes to the bottom row, y = 1, and the next one above it.
    LCD_DrawPixel(0x001F);
    LCD_DrawPixel(0x07E0);
    EXPECT_EQ(EMU_PixelRGB565(0, 1), 0x001F);
    EXPECT_EQ(EMU_PixelRGB565(0, 0), 0x07E0);

    // Each field moves to the top of its byte.
    LCD_DrawPixelXY(5, 5, 0xFFFF);
    const uint8_t *p = &emu.image[(5 * LCD_WIDTH + 5) * 3];
    // Five bits of ones shifted up by 3 give 0xF8 and six bits shifted by 2 give 0xFC. The low
    // bits stay zero, so full white is not 0xFF.
    EXPECT_EQ(p[0], 0xF8);
    EXPECT_EQ(p[1], 0xFC);
    EXPECT_EQ(p[2], 0xF8);

    // Off-screen pixels are dropped but the cursor still advances and wraps.
    uint8_t before[sizeof(emu.image)];
    memcpy(before, emu.image, sizeof(before));
    // The window is two columns wide: the first pixel moves the cursor to 401, the second wraps it
    // to 400 on row 8.
    LCD_DrawStart(400, 7, 401, 9, 0);
    LCD_DrawPixel(0xFFFF);
    EXPECT_EQ(emu.x, 401);
    LCD_DrawPixel(0xFFFF);
    EXPECT_EQ(emu.x, 400);
    EXPECT_EQ(emu.y, 8);
    EXPECT_EQ(memcmp(before, emu.image, sizeof(before)), 0);
    LCD_DrawPixelXY(0xFFFF, 3, 0xFFFF);  // x = -1 as 16 bits
    EXPECT_EQ(memcmp(before, emu.image, sizeof(before)), 0);
}

TEST_F(Host, WindowStartingOffScreenShowsItsVisiblePart)
{
    // x = -5 and y = -2 as 16-bit values: the window still wraps at its own
    // right edge, so columns 0-14 of rows 0-2 are drawn.
    LCD_DrawStart(static_cast<uint16_t>(-5), static_cast<uint16_t>(-2), 14, 2, 0);
    // Columns -5 to 14 and rows -2 to 2 make 20 by 5 pixels; the hidden ones must be sent too, or
    // the visible ones would shift.
    for (int i = 0; i < 20 * 5; i++)
        LCD_DrawPixel(0x07E0);
    LCD_DrawStop();
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(EMU_PixelRGB565(x, y), x < 15 && y < 3 ? 0x07E0 : 0) << x << "," << y;
}

TEST(Pins, ParseAndName)
{
    // Names need not survive the round trip: the digits of "f10" are read as hexadecimal, 0x10,
    // which is bit 4 and so is named F4. For "S3" the number itself is stored, not a bit, and the
    // name is None.
    struct {
        const char *text;
        int result;
        uint32_t port, pin;
        const char *name;
    } cases[] = {
        {"B12", 1, 0xBBBBBBBB, 1u << 12, "B12"},
        {"a4", 1, 0xAAAAAAAA, 16, "A4"},
        {"E0", 1, 0xEEEEEEEE, 1, "E0"},
        {"G15", 1, 0xABCDEFAB, 1u << 15, "G15"},
        {"S3", 1, 0xFFFFFFFF, 3, "None"},
        {"f10", 1, 0xFFFFFFFF, 0x10, "F4"},
        {"none", 1, 0, 0, "None"},
        {"NONE", 1, 0, 0, "None"},
    };
    for (auto &c : cases) {
        mcu_pin *pin = &Transmitter.module_enable[1];
        *pin = {7, 7};
        EXPECT_EQ(MCU_SetPin(pin, c.text), c.result) << c.text;
        EXPECT_EQ(pin->port, c.port) << c.text;
        EXPECT_EQ(pin->pin, c.pin) << c.text;
        char name[8];
        EXPECT_STREQ(MCU_GetPinName(name, pin), c.name) << c.text;
    }
    for (const char *bad : {"B16", "Z1", "B", "Bx", "Nonsense", ""}) {
        mcu_pin *pin = &Transmitter.module_enable[0];
        *pin = {7, 7};
        EXPECT_EQ(MCU_SetPin(pin, bad), 0) << bad;
        EXPECT_EQ(pin->port, 7u) << "an invalid text leaves the pin as it was: " << bad;
    }
    mcu_pin other{};
    // The result 0 does not by itself mean a refused text: here the pin is still stored, 1 << 3 =
    // 8.
    EXPECT_EQ(MCU_SetPin(&other, "B3"), 0) << "only the first four modules' pins answer 1";
    EXPECT_EQ(other.pin, 8u);
    EXPECT_EQ(MCU_SetPin(&Transmitter.module_enable[MULTIMOD], "C1"), 0);
}

TEST(Identity, SerialNumberAndName)
{
    uint32_t saved = Transmitter.txid;
    uint8_t a[12], b[12], c[12];
    Transmitter.txid = 0;
    MCU_SerialNumber(a, 12);
    Transmitter.txid = 0x01020304;
    MCU_SerialNumber(b, 12);
    MCU_SerialNumber(c, 12);
    EXPECT_NE(memcmp(a, b, 12), 0) << "a hardware txid changes the serial number";
    EXPECT_EQ(memcmp(b, c, 12), 0) << "and keeps it stable";
    // The fifth byte is a guard that shows a length of 4 writes no further.
    uint8_t shortbuf[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    MCU_SerialNumber(shortbuf, 4);
    EXPECT_EQ(memcmp(shortbuf, b, 4), 0);
    EXPECT_EQ(shortbuf[4], 0xEE);
    Transmitter.txid = saved;

    char name[16];
    TxName(reinterpret_cast<uint8_t *>(name), sizeof(name));
    EXPECT_STREQ(name, "QOVI-06-Emu");
    // The size counts the terminator, so 5 leaves room for four letters.
    TxName(reinterpret_cast<uint8_t *>(name), 5);
    EXPECT_STREQ(name, "QOVI");
}

TEST(FileSystem, ListingIsSortedAndNamesAreCut)
{
    std::string dir = TEST_TempDir();
    for (const char *name : {"lang_fr.txt", "b", "lang_de.txt", "a_very_long_file_name.ini"})
        TEST_WriteFile(dir + "/" + name, "");
    ASSERT_EQ(FS_OpenDir(dir.c_str()), 1);
    std::vector<std::string> names;
    // Twelve characters and the terminator, which is why the long name comes back as
    // "a_very_long_".
    char buf[13];
    while (FS_ReadDir(buf))
        names.push_back(buf);
    FS_CloseDir();
    std::vector<std::string> want = {".", "..", "a_very_long_", "b", "lang_de.txt", "lang_fr.txt"};
    EXPECT_EQ(names, want);
    EXPECT_EQ(FS_ReadDir(buf), 0) << "nothing after the listing is closed";
    EXPECT_EQ(FS_OpenDir((dir + "/missing").c_str()), 0);
}

TEST(Readouts, IntegerTextMatchesThePercentFormat)
{
    // A failed ASSERT leaves just this lambda, so the loops go on to the next value. The reference
    // treats 10000 as 100 %: 1234 gives " 12.34%", padded to six places before the sign.
    auto check = [](int32_t v) {
        char want[32], got[EMU_READOUT_TEXT];
        snprintf(want, sizeof(want), "%6.2f%%", v * 100.0 / 10000.0);
        EMU_FormatReadout(got, v);
        ASSERT_STREQ(got, want) << v;
    };
    for (int32_t v = -120000; v <= 120000; v++)
        check(v);
    // The extremes matter for integer code, since INT32_MIN has no positive counterpart in 32
    // bits.
    for (int32_t v : {INT32_MIN, INT32_MIN + 1, -999999999, 999999999, INT32_MAX})
        check(v);
}

// The tick's counts at exit: on the virtual clock one tick per millisecond,
// and nothing late, lost or caught up by construction.
TEST(Stats, HeadlessRunPrintsTheTickCounts)
{
    const TEST_ScratchDir dir(QOVI_SOURCE_DIR "/filesystem/qovi6", false);
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --stats --fs " + dir.path + " --until 2000", &out), 0) << out;
    // The last three start at 1, so the zeros expected below must come from the printed line.
    unsigned long long ticks = 0, late = 1, lost = 1, catchup = 1;
    const char *line = strstr(out.c_str(), "stats: ");
    ASSERT_TRUE(line) << out;
    ASSERT_EQ(
        sscanf(line, "stats: ticks %llu, late %llu, lost %llu, catch-up runs %llu", &ticks, &late, &lost, &catchup), 4)
        << line;
    // Two ticks of slack allow for the edges of the run.
    EXPECT_NEAR(static_cast<double>(ticks), 2000.0, 2.0);
    EXPECT_EQ(late, 0u);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(catchup, 0u);
}
