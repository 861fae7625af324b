// Shared helpers of the tests and benchmarks: temporary directories, files,
// and running commands and the emulator binary as subprocesses.
#pragma once

#include <string>

// A fresh empty directory under the system's temporary directory, removed
// with all it holds when the process ends.
std::string TEST_TempDir();
std::string TEST_ReadFile(const std::string &path);
void TEST_WriteFile(const std::string &path, const std::string &text);
// Copies a directory tree (e.g. the shipped file system) into dst.
void TEST_CopyTree(const std::string &src, const std::string &dst);
// Runs a shell command; returns its exit status (or -1), its standard output
// in out.
int TEST_RunCommand(const std::string &cmd, std::string *out = nullptr);
// The wall time of a shell command in seconds, or -1 (with one line) when it
// fails.  For the benchmarks.
double TEST_CommandSeconds(const std::string &cmd);
// Runs the emulator with the given arguments (shell words) from the
// directory cwd; returns its exit status (or -1), its standard output in out.
int TEST_RunEmu(const std::string &args, std::string *out = nullptr, const std::string &cwd = "");

// A fresh temporary directory for the life of the object, holding a copy of
// the tree copy_from if given and made the current directory if enter is set.
// The destructor changes back to the previous directory and removes it.
struct TEST_ScratchDir {
    explicit TEST_ScratchDir(const char *copy_from = nullptr, bool enter = true);
    ~TEST_ScratchDir();
    TEST_ScratchDir(const TEST_ScratchDir &) = delete;
    TEST_ScratchDir &operator=(const TEST_ScratchDir &) = delete;

    std::string path;

  private:
    std::string old_cwd;  // empty when not entered
};

// Makes dir the current directory for the life of the object and then goes
// back (by a handle on the old one, which needs no path).  For code that
// reads relative to the current directory inside a caller, such as a fuzzing
// engine, that keeps its own relative paths.
struct TEST_InDir {
    explicit TEST_InDir(const std::string &dir);
    ~TEST_InDir();
    TEST_InDir(const TEST_InDir &) = delete;
    TEST_InDir &operator=(const TEST_InDir &) = delete;

    bool entered = false;

  private:
    int old_fd = -1;
};
