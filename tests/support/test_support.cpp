// Shared helpers of the tests.
#include "support/test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {
// Every directory handed out is removed when the test process ends, so that
// runs leave nothing behind in the temporary directory.
std::vector<std::string> &made_dirs()
{
    static std::vector<std::string> dirs;
    return dirs;
}

void remove_made_dirs()
{
    // Errors are swallowed because this runs at exit; a directory that its TEST_ScratchDir already
    // removed counts as nothing to do.
    std::error_code ec;
    for (const std::string &d : made_dirs())
        std::filesystem::remove_all(d, ec);
}
}  // namespace

std::string TEST_TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qovi-test-XXXXXX").string();
    // mkdtemp creates the directory and overwrites the six X's in place, so tmpl then holds the
    // real path.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    // The empty() call constructs the static vector before atexit registers the handler, so at
    // exit the handler runs before the vector is destroyed. Later calls find an entry and don't
    // register again.
    if (made_dirs().empty())
        atexit(remove_made_dirs);
    made_dirs().push_back(tmpl);
    return tmpl;
}

std::string TEST_ReadFile(const std::string &path)
{
    // A file that can't be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void TEST_WriteFile(const std::string &path, const std::string &text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void TEST_CopyTree(const std::string &src, const std::string &dst)
{
    // Merges into dst if it exists, as it does when TEST_ScratchDir copies into its new directory.
    std::filesystem::copy(src, dst,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

int TEST_RunCommand(const std::string &cmd, std::string *out)
{
    if (out)
        out->clear();
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    // Reads to the end even when out is null, so the command never blocks on a full pipe.
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        if (out)
            out->append(buf, n);
    const int status = pclose(p);
    // An exit status of 3 returns 3; death by a signal returns -1, like a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int TEST_RunEmu(const std::string &args, std::string *out, const std::string &cwd)
{
#ifdef QOVI_EMU
    std::string cmd;
    if (!cwd.empty())
        cmd = "cd '" + cwd + "' && ";
    // args stays unquoted so that the shell splits it into separate options.
    cmd += std::string("'") + QOVI_EMU + "' " + args + " 2>&1";
    return TEST_RunCommand(cmd, out);
#else
    (void)args;
    (void)out;
    (void)cwd;
    return -1;
#endif
}

TEST_ScratchDir::TEST_ScratchDir(const char *copy_from, bool enter) : path(TEST_TempDir())
{
    if (copy_from)
        TEST_CopyTree(copy_from, path);
    if (!enter)
        return;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd)) || chdir(path.c_str()) != 0)
        throw std::runtime_error("cannot enter " + path);
    // Set only once chdir has succeeded; while it is empty, the destructor leaves the working
    // directory alone.
    old_cwd = cwd;
}

TEST_ScratchDir::~TEST_ScratchDir()
{
    // Goes back before the removal, so the process isn't left standing in a deleted directory.
    if (!old_cwd.empty() && chdir(old_cwd.c_str()) != 0)
        perror(old_cwd.c_str());
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// Holding a descriptor instead of a path lets fchdir return even if the old directory is renamed
// meanwhile.
TEST_InDir::TEST_InDir(const std::string &dir) : old_fd(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    entered = old_fd >= 0 && chdir(dir.c_str()) == 0;
}

TEST_InDir::~TEST_InDir()
{
    if (old_fd < 0)
        return;
    if (entered && fchdir(old_fd) != 0)
        perror("fchdir");
    close(old_fd);
}

double TEST_CommandSeconds(const std::string &cmd)
{
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (rc != 0) {
        // rc is the raw wait status, so on Linux an exit code of 1 prints as 256.
        printf("command failed (%d): %s\n", rc, cmd.c_str());
        return -1;
    }
    return s;
}
