// Saves and outputs that fail end the emulator with exit status 1 and a
// message that names the file, even when standard output is a pipe: a
// read-only tree at power-off or on closing with save, a full disk under the
// radio trace or the input log.  The failures are real ones, made in a
// private mount namespace (a read-only bind mount, a tiny tmpfs), so that
// they hold for root too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/test_support.h"

#ifdef QOVI_EMU
namespace {
class ExitStatus : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir = TEST_TempDir();
        TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
        if (TEST_RunCommand("unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs " + dir + "' 2>&1") != 0)
            namespaces = false;
    }
    // Runs the emulator after the mount commands (each applied in a mount
    // namespace of its own, so nothing outside sees them).
    int run(const std::string &mount, const std::string &args, std::string *out)
    {
        const std::string emu = std::string("'") + QOVI_EMU + "' " + args + " 2>&1";
        return TEST_RunCommand("cd '" + dir + "' && unshare -m sh -c \"" + mount + " && exec " + emu + "\"", out);
    }

    std::string dir;
    bool namespaces = true;
};
}  // namespace

TEST_F(ExitStatus, SaveOntoAReadOnlyTreeFails)
{
    if (!namespaces)
        GTEST_SKIP() << "no mount namespaces here";
    const std::string read_only = "mount --bind -o ro fs fs";
    // The data log cannot be opened for writing there either: that alone
    // fails a run that saves nothing.
    struct Case {
        const char *end;
        bool saves;
    } cases[] = {{"1000 power-off\n", true}, {"1000 close save\n", true}, {"1000 close nosave\n", false}};
    const std::string model1 = TEST_ReadFile(dir + "/fs/models/model1.ini");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end);
        // Shift+q trims the throttle: the model changed and wants saving.
        TEST_WriteFile(dir + "/s.txt", std::string("500 key Q tap\n") + c.end);
        std::string out;
        EXPECT_EQ(run(read_only, "--headless --fs fs --script s.txt --until 5000", &out), 1) << out;
        EXPECT_EQ(out.find("models/model1.ini: cannot write: Read-only file system") != std::string::npos, c.saves)
            << out;
        EXPECT_NE(out.find("datalog.bin: cannot open for writing (Read-only file system)"), std::string::npos) << out;
        EXPECT_EQ(TEST_ReadFile(dir + "/fs/models/model1.ini"), model1);
    }
}

TEST_F(ExitStatus, OutputsCutByAFullDiskFail)
{
    if (!namespaces)
        GTEST_SKIP() << "no mount namespaces here";
    const std::string full_soon = "mkdir -p out && mount -t tmpfs -o size=4k tmpfs out";
    std::string out;
    // A second of DSMX is some 80 KiB of trace.
    EXPECT_EQ(run(full_soon, "--headless --fs fs --until 1000 --radio-log out/radio.txt", &out), 1) << out;
    EXPECT_NE(out.find("out/radio.txt: write failed, old file kept: No space left on device"), std::string::npos)
        << out;

    std::string script;
    for (int i = 1; i <= 400; i++)
        script += std::to_string(10 * i) + " stick 1 " + std::to_string(i % 11) + "\n";
    TEST_WriteFile(dir + "/s.txt", script);
    EXPECT_EQ(run(full_soon, "--headless --fs fs --script s.txt --until 5000 --input-log out/in.log", &out), 1) << out;
    EXPECT_NE(out.find("qovi-emu: 'out/in.log' is incomplete: No space left on device"), std::string::npos) << out;

    // The same outputs with room to spare.
    const std::string roomy = "mkdir -p out && mount -t tmpfs -o size=1m tmpfs out";
    EXPECT_EQ(run(roomy, "--headless --fs fs --script s.txt --until 5000 --input-log out/in.log", &out), 0) << out;
}
#endif
