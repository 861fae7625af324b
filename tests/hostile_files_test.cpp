// Hostile files in the transmitter's tree, as the pilot meets them: a model
// that exists but cannot be read keeps its bytes through power-off and is
// named in one line; pipes and endless devices never hold up start-up;
// planted links never lead a write out of the root; refused command lines
// and scripts leave the outputs they name as they were.  The emulator runs
// headless as a separate process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

#ifdef QOVI_EMU
namespace {
namespace fsys = std::filesystem;

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

int count_lines_with(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

// Every name in a directory tree, links not followed.
std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : fsys::recursive_directory_iterator(dir))
        names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

class HostileFiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir = TEST_TempDir();
        TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
        model1 = dir + "/fs/models/model1.ini";
        cessna = TEST_ReadFile(model1);
    }
    // A headless run from dir: the script, then --until.  `prefix` goes before
    // the emulator (another user, say); each run is bounded in wall time, so a
    // start-up that hangs fails instead of holding the suite.
    int run(const std::string &script, std::string *out, const std::string &extra = "", const std::string &prefix = "")
    {
        TEST_WriteFile(dir + "/s.txt", script);
        const std::string cmd = "cd '" + dir + "' && " + prefix + " timeout 60 '" + QOVI_EMU +
                                "' --headless --fs fs --script s.txt --until 20000 " + extra + " 2>&1";
        return TEST_RunCommand(cmd, out);
    }

    std::string dir;
    std::string model1;
    std::string cessna;  // the shipped model 1, as the pilot keeps it
};

constexpr char AS_NOBODY[] = "setpriv --reuid=65534 --regid=65534 --clear-groups";

// Whether user nobody reaches dir and the emulator (a temporary directory
// under a private home would keep it out).
bool nobody_can_run_in(const std::string &dir)
{
    return TEST_RunCommand(std::string(AS_NOBODY) + " sh -c \"cd '" + dir + "' && test -x '" + QOVI_EMU +
                           "'\" >/dev/null 2>&1") == 0;
}

bool mem_read_fails_with_eio()
{
    const int fd = open("/proc/self/mem", O_RDONLY);
    if (fd < 0)
        return false;
    char c;
    const bool eio = read(fd, &c, 1) < 0 && errno == EIO;
    close(fd);
    return eio;
}

constexpr char POWER_OFF[] = "1000 power-off\n";
// Shift+q moves a trim of the shipped model 1: a change the pilot made.
constexpr char TRIM_THEN_POWER_OFF[] = "500 key Q tap\n1000 power-off\n";

std::string utf16le(const std::string &text)
{
    std::string out = "\xFF\xFE";
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}
}  // namespace

TEST_F(HostileFiles, AModelThatCannotBeReadKeepsItsBytesThroughPowerOff)
{
    // Root passes permission bits: the run is then made as user nobody.
    const bool as_root = geteuid() == 0;
    struct Case {
        const char *what;
        std::string line;  // printed at start-up
    } cases[] = {
        {"permission", "models/model1.ini: cannot be read: Permission denied"},
        {"read error", "models/model1.ini: cannot be read: Input/output error"},
        {"UTF-16", "models/model1.ini: cannot be read: UTF-16 text"},
        {"garbage", "models/model1.ini: not one line understood; the file is kept until the model is changed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fsys::remove(model1);
        std::string prefix;
        std::string before;
        const std::string what = c.what;
        if (what == "permission") {
            TEST_WriteFile(model1, cessna);
            chmod(model1.c_str(), 0);
            if (as_root) {
                ASSERT_EQ(TEST_RunCommand("chmod -R a+rwX '" + dir + "/fs' && chmod a+rwx '" + dir + "'"), 0);
                chmod(model1.c_str(), 0);
                if (!nobody_can_run_in(dir)) {
                    printf("note: user nobody cannot reach %s: the permission case is not run\n", dir.c_str());
                    continue;
                }
                prefix = AS_NOBODY;
            }
            before = cessna;
        } else if (what == "read error") {
            // A stand-in for a failing disk: reading the first page of a
            // process's memory fails with EIO.
            if (!mem_read_fails_with_eio()) {
                printf("note: /proc/self/mem gives no read error here: the read-error case is not run\n");
                continue;
            }
            fsys::create_symlink("/proc/self/mem", model1);
        } else if (what == "UTF-16") {
            before = utf16le(cessna);
            TEST_WriteFile(model1, before);
        } else {
            // Bytes of no text before the first line; one of them a terminal
            // escape that the message shows escaped.
            before = std::string("\x1b[2J\x07\x01\x02=\xfe\xff\x00garbage\r", 19);
            for (int i = 0; i < 200; i++)
                before += static_cast<char>((i * 37) & 0x7F) == '\n' ? ' ' : static_cast<char>((i * 37) & 0x7F);
            TEST_WriteFile(model1, before);
        }
        std::string out;
        EXPECT_EQ(run(POWER_OFF, &out, "", prefix), 0) << out;
        EXPECT_EQ(count_lines_with(out, c.line), 1) << out;
        EXPECT_FALSE(contains(out, "\x1b")) << "no raw escape reaches the terminal: " << out;
        if (what == "read error") {
            EXPECT_TRUE(fsys::is_symlink(model1));
            EXPECT_EQ(fsys::read_symlink(model1), "/proc/self/mem");
        } else {
            chmod(model1.c_str(), 0644);
            EXPECT_EQ(TEST_ReadFile(model1), before) << "byte for byte";
        }
        EXPECT_FALSE(fsys::exists(model1 + ".tmp"));
    }
    // The garbage's escape byte is named as it is.
    fsys::remove(model1);
    TEST_WriteFile(model1, "\x1b[31mred=1\n");
    std::string out;
    run(POWER_OFF, &out);
    EXPECT_TRUE(contains(out, "models/model1.ini:1: key '\\x1B[31mred' not understood")) << out;
}

TEST_F(HostileFiles, SettingsAndALanguageThatCannotBeReadAreKept)
{
    const std::string settings = utf16le("current_model=2\n");
    TEST_WriteFile(dir + "/fs/tx.ini", settings);
    std::string out;
    EXPECT_EQ(run(POWER_OFF, &out), 0) << out;
    EXPECT_EQ(count_lines_with(out, "tx.ini: cannot be read: UTF-16 text"), 1) << out;
    EXPECT_EQ(TEST_ReadFile(dir + "/fs/tx.ini"), settings);

    const std::string tx = "current_model=1\nlanguage=1\n";
    TEST_WriteFile(dir + "/fs/tx.ini", tx);
    const std::string lang = dir + "/fs/language/lang_de.txt";
    TEST_WriteFile(lang, utf16le(TEST_ReadFile(lang)));
    EXPECT_EQ(run(POWER_OFF, &out), 0) << out;
    EXPECT_EQ(count_lines_with(out, "language/lang_de.txt: cannot be read: UTF-16 text"), 1) << out;
    const std::string saved = TEST_ReadFile(dir + "/fs/tx.ini");
    EXPECT_TRUE(saved == tx || contains(saved, "language=1\n")) << saved;
    EXPECT_EQ(TEST_ReadFile(model1), cessna);
}

TEST_F(HostileFiles, PipesAndEndlessDevicesDoNotHoldUpStartUp)
{
    struct Case {
        const char *file;   // in the tree
        const char *kind;   // fifo, or the device a link points to
        const char *extra;  // tx.ini text to reach the file
    } cases[] = {
        {"models/model1.ini", "fifo", ""},
        {"models/model1.ini", "/dev/zero", ""},
        {"language/lang_de.txt", "fifo", "language=1\n"},
        {"language/lang_de.txt", "/dev/zero", "language=1\n"},
        {"tx.ini", "/dev/urandom", nullptr},
        {"media/config.ini", "fifo", nullptr},  // the theme
        {"media/bold.fon", "fifo", nullptr},
        {"media/bold.fon", "/dev/zero", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.kind);
        TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
        const std::string path = dir + "/fs/" + c.file;
        if (c.extra)
            TEST_WriteFile(dir + "/fs/tx.ini", c.extra);
        fsys::remove(path);
        if (std::string(c.kind) == "fifo")
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        else
            fsys::create_symlink(c.kind, path);
        std::string out;
        EXPECT_EQ(run("3000 screenshot shot.png\n", &out), 0) << out;
        EXPECT_EQ(count_lines_with(out, std::string(c.file) + ": cannot be read: not a regular file"), 1) << out;
        EXPECT_TRUE(fsys::exists(dir + "/shot.png")) << "start-up finished and the run went on";
        fsys::remove(dir + "/shot.png");
        fsys::remove(path);
    }
}

TEST_F(HostileFiles, PlantedLinksLeadNoWriteOutOfTheRoot)
{
    const std::string outside = dir + "/outside";
    fsys::create_directories(outside);
    // The data log: its link is refused, its target (which Reset would have
    // zeroed, and logging filled) keeps its bytes.
    const std::string victim = outside + "/victim.bin";
    TEST_WriteFile(victim, std::string(4096, 'V'));
    fsys::remove(dir + "/fs/datalog.bin");
    fsys::create_symlink(victim, dir + "/fs/datalog.bin");
    // Model 2 is a link out of the root: a save replaces the link, never
    // writes through it.
    const std::string model2 = dir + "/fs/models/model2.ini";
    const std::string glider = TEST_ReadFile(model2);
    fsys::rename(model2, outside + "/model2.ini");
    fsys::create_symlink(outside + "/model2.ini", model2);
    TEST_WriteFile(dir + "/fs/tx.ini", "current_model=2\n");
    std::string out;
    EXPECT_EQ(run(TRIM_THEN_POWER_OFF, &out), 1) << out;  // the data log
    EXPECT_EQ(TEST_ReadFile(outside + "/model2.ini"), glider);
    EXPECT_FALSE(fsys::is_symlink(model2));
    EXPECT_NE(TEST_ReadFile(model2), glider) << "the trim went into a file of its own";
    fsys::remove(dir + "/fs/tx.ini");
    // The models directory links out of the root: read through, never written.
    fsys::rename(dir + "/fs/models", outside + "/models");
    fsys::create_directory_symlink(outside + "/models", dir + "/fs/models");
    const std::vector<std::string> names_before = names_in(outside);

    EXPECT_EQ(run(TRIM_THEN_POWER_OFF, &out), 1) << out;
    EXPECT_EQ(count_lines_with(out, "datalog.bin: cannot open for writing (a symbolic link"), 1) << out;
    EXPECT_EQ(count_lines_with(out, "models/model1.ini: cannot write: a directory on the way is a link"), 1) << out;
    EXPECT_EQ(TEST_ReadFile(victim), std::string(4096, 'V'));
    EXPECT_EQ(TEST_ReadFile(outside + "/models/model1.ini"), cessna);
    EXPECT_EQ(names_in(outside), names_before) << "no file was made out there";
    EXPECT_TRUE(fsys::is_symlink(dir + "/fs/models"));
}

TEST_F(HostileFiles, ARootThatCannotBeEnteredIsNamedLikeAMissingOne)
{
    fsys::create_directory(dir + "/locked");
    chmod((dir + "/locked").c_str(), 0);
    std::string prefix;
    if (geteuid() == 0) {  // root enters anything: the run is made as nobody
        chmod(dir.c_str(), 0777);
        if (!nobody_can_run_in(dir))
            GTEST_SKIP() << "user nobody cannot reach " << dir;
        prefix = AS_NOBODY;
    }
    std::string out;
    EXPECT_EQ(run(POWER_OFF, &out, "--fs locked", prefix), 0) << out;
    EXPECT_EQ(count_lines_with(out,
                               "qovi-emu: file-system root 'locked': Permission denied; the transmitter starts "
                               "on its USB screen"),
              1)
        << out;
}

TEST_F(HostileFiles, RefusedRunsLeaveTheOutputsTheyNameAsTheyWere)
{
    const std::vector<std::string> outputs = {"radio.txt", "input.txt", "ch.csv", "buzz.wav"};
    for (const std::string &o : outputs)
        TEST_WriteFile(dir + "/" + o, "kept " + o + "\n");
    const std::string all = "--radio-log radio.txt --input-log input.txt --channels-csv ch.csv --wav buzz.wav";
    struct Case {
        const char *what;
        std::string script;  // written to s.txt
        std::string args;
        std::string line;
    } cases[] = {
        {"unknown command", "100 key Q tap\n200 jump\n", all, "s.txt:2: unknown command 'jump'"},
        {"a tap the clock cannot end", "4294967250 key Q tap\n", all, "s.txt:1: a tap at 4294967250"},
        {"a script that is a directory", "", all + " --script sdir", "qovi-emu: cannot read script 'sdir'"},
        {"an empty csv name", "", "--channels-csv ''", "qovi-emu: option '--channels-csv' needs a value"},
        {"an empty wav name", "", "--wav '' " + all, "qovi-emu: option '--wav' needs a value"},
    };
    fsys::create_directory(dir + "/sdir");
    TEST_WriteFile(dir + "/s.txt", "");
    const std::vector<std::string> names_before = names_in(dir);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(run(c.script, &out, c.args), 2) << out;
        EXPECT_EQ(count_lines_with(out, c.line), 1) << out;
        for (const std::string &o : outputs)
            EXPECT_EQ(TEST_ReadFile(dir + "/" + o), "kept " + o + "\n") << o;
        EXPECT_EQ(names_in(dir), names_before) << "no temporary file is left";
    }
    // A tap that ends on the clock's last millisecond is taken.
    std::string out;
    EXPECT_EQ(run("4294967245 key Q tap\n", &out, "", ""), 0) << out;
}
#endif
