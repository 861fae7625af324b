// The command-line tools: --help, bad command lines and run-time failures
// give the exit statuses 0, 2 and 1 alike; model_check names the rejected
// line of a file and warns about what the reader cuts without a word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/version.h"
#include "support/test_support.h"

#ifdef QOVI_BINARY_DIR
namespace {
// A program lies either directly in tools/ or in a subdirectory of its own name. The test for a
// regular file tells the two apart, since a directory called name exists in the second case.
std::string tool(const std::string &name)
{
    const std::string dir = std::string(QOVI_BINARY_DIR) + "/tools/";
    return std::filesystem::is_regular_file(dir + name) ? dir + name : dir + name + "/" + name;
}

// Runs a tool from dir; standard output and error in out.
int run(const std::string &dir, const std::string &name, const std::string &args, std::string *out)
{
    // The cd comes first, so relative names in args refer to dir, and the tool's own path must not
    // depend on the working directory. args stays unquoted for the shell to split: "a b" becomes
    // two arguments and "" none.
    return TEST_RunCommand("cd '" + dir + "' && '" + tool(name) + "' " + args + " 2>&1", out);
}
}  // namespace

// Status 2 means the command line itself is wrong, such as an unknown option, a missing value or a
// wrong number of names; status 1 means a valid command line whose work failed. In the lang_check
// case with status 1, the standard command false stands in for xgettext and always fails.
TEST(Tools, HelpUsageErrorsAndFailuresGiveTheirExitStatus)
{
    const std::string dir = TEST_TempDir();
    struct Case {
        const char *tool;
        std::string args;
        int rc;
    } cases[] = {
        {"model_check", "--help", 0},
        {"model_check", "", 2},
        {"model_check", "--frob fs", 2},
        {"model_check", "a b", 2},
        {"model_check", "no-such-tree", 1},
        {"lcdpreview", "--help", 0},
        {"lcdpreview", "-C", 2},
        {"lcdpreview", "--frob out.png", 2},
        {"lcdpreview", "out.png sparkle", 2},
        {"lcdpreview", "-C no-such-dir out.png", 1},
        {"lcdpreview", "no/such/dir/out.png", 1},
        {"qovi-datalog", "--help", 0},
        {"qovi-datalog", "-o", 2},
        {"qovi-datalog", "log.bin --telemetry", 2},
        {"qovi-datalog", "--frob log.bin", 2},
        {"qovi-datalog", "no-such.bin", 1},
        {"qovi-datalog", "-o no/such/dir/out.csv log.bin", 1},
        {"lang_check", "--help", 0},
        {"lang_check", "", 2},
        {"lang_check", "--xgettext", 2},
        {"lang_check", "--frob src", 2},
        {"lang_check", "--xgettext false src lang_x.txt", 1},
        {"png2bmp", "--help", 0},
        {"png2bmp", "--matte", 2},
        {"png2bmp", "--frob in.png out.bmp", 2},
        {"png2bmp", "in.png", 2},
        {"png2bmp", "no-such.png out.bmp", 1},
        {"fontconv", "--help", 0},
        {"fontconv", "--ttf", 2},
        {"fontconv", "--frob", 2},
        {"fontconv", "--ttf no-such.ttf --height 10 --ppem 10 --out x.fon", 1},
        {"textfit", "--help", 0},
        {"textfit", "--frob", 2},
        {"textfit", "-C no-such-dir", 1},
        {"gui_gallery", "--help", 0},
        {"gui_gallery", "", 2},
        {"gui_gallery", "-C", 2},
        {"gui_gallery", "--frob out.png", 2},
        {"gui_gallery", "a.png b.png", 2},
        {"gui_gallery", "-C no-such-dir out.png", 1},
    };
    // The log must exist so that the case writing to no/such/dir fails because of its output path
    // and not because of its input.
    TEST_WriteFile(dir + "/log.bin", std::string(64, '\0'));  // an empty log: free space only
    // Gives lang_check a real source directory, so its failing case does not fail merely because
    // src is missing.
    std::filesystem::create_directory(dir + "/src");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.args);
        std::string out;
        EXPECT_EQ(run(dir, c.tool, c.args, &out), c.rc) << out;
        // Leaving out the first letter accepts both "Usage: " and "usage: ".
        if (c.rc == 0)
            EXPECT_NE(out.find("sage: "), std::string::npos) << out;
        else
            EXPECT_FALSE(out.empty()) << "every failure says why";
    }
    // A tool that took its first argument for the output name would create a file called --help or
    // --frob. Every command ran in dir, so such a file would be found here.
    EXPECT_FALSE(std::filesystem::exists(dir + "/--help")) << "--help writes no picture";
    EXPECT_FALSE(std::filesystem::exists(dir + "/--frob")) << "nor does an unknown option";
}

TEST(Tools, EveryProgramTellsItsVersion)
{
    const std::string dir = TEST_TempDir();
    for (const char *name : {"model_check", "lcdpreview", "qovi-datalog", "lang_check", "png2bmp", "fontconv",
                             "gui_gallery", "emu_docs", "textfit"}) {
        SCOPED_TRACE(name);
        std::string out;
        EXPECT_EQ(run(dir, name, "--version", &out), 0) << out;
        // The comparison is exact and out holds standard error too, so a stray warning fails the
        // test as well. The version is a string literal that the compiler joins with the space and
        // the newline around it.
        EXPECT_EQ(out, std::string(name) + " " QOVI_VERSION "\n");
    }
    // The directory was new and each program ran inside it, so anything left here was written by
    // one of them.
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "--version writes nothing";
}

TEST(Tools, ManPageAndCompletionListEveryOptionOfTheHelp)
{
    std::string help;
    ASSERT_EQ(TEST_RunCommand("'" QOVI_BINARY_DIR "/qovi-emu' --help", &help), 0);
    const std::string man = TEST_ReadFile(QOVI_BINARY_DIR "/qovi-emu.1");
    const std::string completion = TEST_ReadFile(QOVI_BINARY_DIR "/qovi-emu.bash");
    // Every option --help lists ("  --name") is in the man page (roff escapes
    // its dashes) and offered by the completion.
    size_t options = 0;
    // Each match begins at a newline, and at + 3 skips it and the two spaces to reach the first
    // dash. The name ends at the next space or newline; if neither follows, the count passed to
    // substr is huge and is cut at the end of the text. Only lines whose option begins with two
    // dashes after exactly two spaces are counted.
    for (size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
        const size_t start = at + 3;
        const std::string name = help.substr(start, help.find_first_of(" \n", start) - start);
        std::string roff;
        // "--name" becomes "\-\-name", the form in which the man page source holds it.
        for (char c : name)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(roff), std::string::npos) << name;
        // The character after the name matters: without it, an option whose name begins another,
        // longer one would pass although the completion lacks it. A space separates entries and
        // the quote closes the list.
        EXPECT_TRUE(completion.find(name + " ") != std::string::npos ||
                    completion.find(name + "'") != std::string::npos)
            << name;
        options++;
    }
    // Without a lower bound, a change in the layout of the help text could leave the loop with no
    // matches and the test would pass without checking anything.
    EXPECT_GE(options, 14u);
    EXPECT_NE(man.find(".SH SCRIPT"), std::string::npos);
}

TEST(Tools, ModelCheckNamesTheLineAndWarnsAboutWhatTheReaderCuts)
{
    const std::string dir = TEST_TempDir();
    const std::string fs = dir + "/fs";
    // The test overwrites model5.ini again and again, so it works on a copy of the tree in the
    // source directory.
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", fs);
    std::string out;
    ASSERT_EQ(run(dir, "model_check", "fs", &out), 0) << out;
    EXPECT_EQ(out, "model_check: fs: 0 files with errors, 0 warnings\n") << "the shipped tree is clean";

    // Errors give status 1, warnings alone 0. The long line looks like an exception: it has 205
    // characters, so the last 6 are read as a line of their own, which has no separator and is an
    // error. The NUL case passes its length, 9, because the string would otherwise end at the NUL.
    // The control bytes must come out as \x1B and \x07, so that a file cannot send commands to the
    // terminal.
    struct Case {
        const char *what;
        std::string file;
        std::string want;  // the line model_check prints
        int rc;
    } cases[] = {
        {"a rejected key", "name=A\n[radio]\nprotocol=DSMX\nbogus=1\n",
         "models/model5.ini:4: key 'bogus' in [radio] not understood; the rest of the file is applied", 1},
        {"a line without a separator", "name=A\njust words\n",
         "models/model5.ini:2: neither '=' nor ':' on the line; the rest of the file is applied", 1},
        {"a number too large for its field", "[channel1]\nmax=300\n",
         "models/model5.ini:2: warning: number '300' does not fit its field (0 to 255): it is cut", 0},
        {"a long line", "name=" + std::string(200, 'x') + "\n",
         "models/model5.ini:1: warning: line longer than 199 characters: the rest is read as the next line", 1},
        {"a NUL byte", std::string("name=A\0B\n", 9),
         "models/model5.ini:1: warning: NUL byte: the rest of the line is dropped", 0},
        {"a clamped curve point",
         "[channel1]\ntemplate=complex\n[mixer]\nsrc=AIL\ndest=Ch1\ncurvetype=expo\npoints=50,-200\n",
         "models/model5.ini:7: warning: list value outside -127 to 127: it is clamped", 0},
        {"a mix line of a channel without a template", "[channel1]\nreverse=1\n[mixer]\nsrc=AIL\ndest=Ch1\n",
         "models/model5.ini:4: warning: mix line of Ch1, which has no template: dropped", 0},
        {"a control byte in a key", "name=A\n\x1b]0;title\x07=1\n",
         "models/model5.ini:2: key '\\x1B]0;title\\x07' not understood; the rest of the file is applied", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TEST_WriteFile(fs + "/models/model5.ini", c.file);
        EXPECT_EQ(run(dir, "model_check", "fs", &out), c.rc) << out;
        // The text is searched for anywhere in the output, but the added newline fixes its end, so
        // a message that goes on after the expected words does not match.
        EXPECT_NE(out.find(c.want + "\n"), std::string::npos) << out;
    }

    // --rewrite saves a file only when the stored form keeps every line.
    const std::string dropping = "name=A\n[channel1]\nreverse=1\n[mixer]\nsrc=AIL\ndest=Ch1\n";
    TEST_WriteFile(fs + "/models/model5.ini", dropping);
    EXPECT_EQ(run(dir, "model_check", "--rewrite fs", &out), 0) << out;
    EXPECT_NE(out.find("models/model5.ini: not rewritten"), std::string::npos) << out;
    EXPECT_EQ(TEST_ReadFile(fs + "/models/model5.ini"), dropping);
    // The same model without the mix line loses nothing. The input has no [radio] section, so
    // finding one afterwards proves that the file was written anew.
    TEST_WriteFile(fs + "/models/model5.ini", "name=A\n[channel1]\nreverse=1\n");
    EXPECT_EQ(run(dir, "model_check", "--rewrite fs", &out), 0) << out;
    const std::string stored = TEST_ReadFile(fs + "/models/model5.ini");
    EXPECT_NE(stored.find("[radio]\n"), std::string::npos) << "a clean file is rewritten in the stored form\n"
                                                           << stored;
    EXPECT_NE(stored.find("[channel1]\nreverse=1\n"), std::string::npos) << stored;

    std::string many = "[channel1]\ntemplate=complex\n";
    for (int i = 0; i < 106; i++)
        many += "[mixer]\nsrc=AIL\ndest=Ch1\n";
    TEST_WriteFile(fs + "/models/model5.ini", many);
    EXPECT_EQ(run(dir, "model_check", "fs", &out), 0) << out;
    EXPECT_NE(out.find("models/model5.ini:316: warning: mix line beyond the 104th: dropped\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("models/model5.ini:319: warning: mix line beyond the 104th: dropped\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("2 warnings"), std::string::npos) << out;
}
#endif
