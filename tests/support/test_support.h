// Shared helpers of the tests: temporary directories, files, and running the
// emulator binary as a subprocess.
#pragma once

#include <string>

// A fresh empty directory under the system's temporary directory.
std::string TEST_TempDir();
std::string TEST_ReadFile(const std::string &path);
void TEST_WriteFile(const std::string &path, const std::string &text);
// Copies a directory tree (e.g. the shipped file system) into dst.
void TEST_CopyTree(const std::string &src, const std::string &dst);
// Runs the emulator with the given arguments (shell words) from the
// directory cwd; returns its exit status (or -1), its standard output in out.
int TEST_RunEmu(const std::string &args, std::string *out = nullptr, const std::string &cwd = "");
