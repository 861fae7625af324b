// Atomic saves: the temporary file is created exclusively and never through
// a link planted in its place, the replaced file keeps its permission bits,
// and outputs that are no regular files are written in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/atomic_file.h"
#include "config/config.h"
#include "model_fixture.h"

namespace {
namespace fs = std::filesystem;
using AtomicSave = ModelTree;

// Uses lstat, not stat, so a symbolic link reports its own type instead of its target's. A path
// that can't be read gives 0, which fails S_ISREG.
mode_t mode_of(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0 ? st.st_mode : 0;
}
}  // namespace

TEST_F(AtomicSave, PlantedTemporaryLinkIsNotFollowed)
{
    CONFIG_LoadTx();
    CONFIG_ReadModel(1);
    // Taken before any save, as the reference for the comparison after the loop.
    const std::string model1 = model_file(1);
    struct Case {
        const char *file;
        bool (*save)();
    } cases[] = {
        {"tx.ini", [] { return CONFIG_WriteTx(); }},
        {"models/model1.ini", [] { return CONFIG_WriteModel(1); }},
    };
    fs::create_directory("outside");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string tmp = std::string(c.file) + ".tmp";
        // A link to a file outside the tree, and one to a file that is not
        // there yet: neither target may be written or created.
        for (const char *target : {"outside/victim", "outside/absent"}) {
            SCOPED_TRACE(target);
            write("outside/victim", "keep me\n");
            fs::remove(tmp);
            // The target is prefixed with dir because a relative one would resolve against the
            // link's own directory, which is models/ in the second case.
            fs::create_symlink(dir + "/" + target, tmp);
            ASSERT_TRUE(c.save());
            EXPECT_EQ(TEST_ReadFile("outside/victim"), "keep me\n");
            EXPECT_FALSE(exists("outside/absent"));
            EXPECT_TRUE(S_ISREG(mode_of(c.file))) << "the saved file is a file, not a link";
            // is_symlink looks at the link itself, so a leftover link counts even when its target,
            // such as outside/absent, does not exist.
            EXPECT_FALSE(fs::is_symlink(tmp) || exists(tmp.c_str()));
        }
    }
    EXPECT_EQ(model_file(1), model1) << "the model was saved unchanged, in the tree";
    EXPECT_NE(TEST_ReadFile("tx.ini").find("current_model="), std::string::npos);
}

TEST_F(AtomicSave, StaleTemporaryFileIsReplacedAndADirectoryThereFails)
{
    CONFIG_LoadTx();
    // Exclusive creation fails on a name already taken, so the save succeeds only if this leftover
    // is cleared first.
    write("tx.ini.tmp", "half a file from a crash");
    EXPECT_TRUE(CONFIG_WriteTx());
    EXPECT_FALSE(exists("tx.ini.tmp"));
    EXPECT_NE(TEST_ReadFile("tx.ini").find("current_model="), std::string::npos);

    fs::create_directory("tx.ini.tmp");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CONFIG_WriteTx());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("tx.ini: cannot write"), std::string::npos) << out;
    EXPECT_TRUE(ATOMIC_AnyFailed());
}

TEST_F(AtomicSave, ReplacedFileKeepsItsPermissionBits)
{
    CONFIG_LoadTx();
    // The umask is process-wide: it is pinned so the expected modes don't depend on the caller's
    // environment, and put back at the end.
    const mode_t old_umask = umask(022);
    // A file newly made under this umask would get 0644, so 0600 shows that access isn't widened
    // and 0755 that execute bits survive.
    for (mode_t perm : {0600, 0640, 0604, 0755}) {
        SCOPED_TRACE(perm);
        write("tx.ini", "mode=2\n");
        ASSERT_EQ(chmod("tx.ini", perm), 0);
        ASSERT_TRUE(CONFIG_WriteTx());
        // The mask drops the file type bits that lstat returns along with the permissions.
        EXPECT_EQ(mode_of("tx.ini") & 07777, perm);
    }
    // With no old file there are no bits to carry over: 0666 less the umask 022 gives 0644.
    fs::remove("tx.ini");
    ASSERT_TRUE(CONFIG_WriteTx());
    EXPECT_EQ(mode_of("tx.ini") & 07777, 0644u) << "a new file as the umask makes it";
    umask(old_umask);
}

TEST_F(AtomicSave, OutputsThatAreNoRegularFilesAreWrittenInPlace)
{
    write("real.csv", "old\n");
    fs::create_symlink("real.csv", "link.csv");
    struct Case {
        const char *path;
        bool in_place;
    } cases[] = {{"new.csv", false}, {"real.csv", false}, {"link.csv", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        AtomicFile af;
        ASSERT_NE(ATOMIC_OpenOutput(&af, c.path, "w"), nullptr);
        EXPECT_EQ(af.in_place, c.in_place);
        fputs(c.path, af.fh);
        ASSERT_TRUE(ATOMIC_Commit(&af));
        EXPECT_EQ(TEST_ReadFile(c.path), c.path);
    }
    EXPECT_TRUE(fs::is_symlink("link.csv")) << "the link stays a link; its file got the text";
    EXPECT_EQ(TEST_ReadFile("real.csv"), "link.csv");
}
