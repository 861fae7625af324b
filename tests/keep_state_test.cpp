// Kept positions: what a run leaves is where the next one starts, early
// enough for the throttle check of the protocol start; a damaged file is
// ignored with one line.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

#ifdef QOVI_EMU
namespace {
std::string line_of(const std::string &text, const std::string &key)
{
    const size_t at = text.find("\n" + key + " = ");
    return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(KeepState, PositionsRoundTripAndTheSafetyCheckSeesThem)
{
    const std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    // Stick mode 2 in the shipped settings: the throttle is the left vertical stick.
    TEST_WriteFile(dir + "/run.txt", "100 stick 2 10\n100 stick 4 3\n100 switch FMODE 2\n200 key o tap\n");
    std::string out;
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script run.txt --until 500 --keep-state st.ini", &out, dir), 0) << out;
    const std::string kept = TEST_ReadFile(dir + "/st.ini");
    EXPECT_EQ(line_of(kept, "stick2"), "stick2 = 10000") << kept;
    EXPECT_EQ(line_of(kept, "stick4"), "stick4 = -4000") << kept;
    EXPECT_EQ(line_of(kept, "knob1"), "knob1 = 6") << kept;
    EXPECT_EQ(line_of(kept, "FMODE"), "FMODE = 2") << kept;

    // The next run starts there: full throttle holds the protocol back, so
    // the radio stays silent; without the kept positions it sends.
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --until 3000 --keep-state st.ini --radio-log kept.txt", &out, dir), 0)
        << out;
    // Only the start-up probe of the nRF24L01 goes over the bus; the
    // model's own module (CYRF6936) stays silent.
    EXPECT_EQ(TEST_ReadFile(dir + "/kept.txt").find("CYRF6936"), std::string::npos)
        << "the safety check saw the kept throttle";
    EXPECT_EQ(TEST_ReadFile(dir + "/st.ini"), kept) << "nothing moved: the same positions kept again";
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --until 3000 --radio-log fresh.txt", &out, dir), 0) << out;
    EXPECT_NE(TEST_ReadFile(dir + "/fresh.txt").find("CYRF6936"), std::string::npos);

    // A reading between two key steps survives as it is.
    std::string analog = kept;
    analog.replace(analog.find("stick4 = -4000"), 14, "stick4 = -1234");
    TEST_WriteFile(dir + "/st.ini", analog);
    ASSERT_EQ(TEST_RunEmu("--headless --fs fs --until 300 --keep-state st.ini", &out, dir), 0) << out;
    EXPECT_EQ(line_of(TEST_ReadFile(dir + "/st.ini"), "stick4"), "stick4 = -1234");
}

TEST(KeepState, DamagedFileIsIgnoredWithOneLine)
{
    const std::string dir = TEST_TempDir();
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
    struct Case {
        const char *text, *message;
    };
    const Case cases[] = {
        {"stick2 = 99999\n", "st.ini:1: value out of range"},
        {"# kept\nstick2 = 10000\nwarp = 3\n", "st.ini:3: unknown name"},
        {"stick2 = 10000\nstick2 = 10000\n", "st.ini:2: a name given twice"},
        {"stick2 10000\n", "st.ini:1: no 'name = value'"},
        {"stick2 = 10000\n", "st.ini: positions missing"},  // cut short
        {"\x01\x02\xff garbage", "st.ini:1: no 'name = value'"},
    };
    for (const Case &c : cases) {
        TEST_WriteFile(dir + "/st.ini", c.text);
        std::string out;
        ASSERT_EQ(TEST_RunEmu("--headless --fs fs --until 300 --keep-state st.ini", &out, dir), 0) << out;
        EXPECT_NE(out.find(std::string(c.message) + ": the kept positions are not used"), std::string::npos)
            << c.text << "\n"
            << out;
        // The start positions were used (and are what is kept now).
        EXPECT_EQ(line_of(TEST_ReadFile(dir + "/st.ini"), "stick2"), "stick2 = -10000") << c.text;
    }
}
}  // namespace
#endif
