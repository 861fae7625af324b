// A test fixture that runs each test inside a fresh temporary directory, the
// way the transmitter runs inside its file-system root, and clears the
// transmitter record around it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/tx.h"
#include "support/test_support.h"

class InTempDir : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
        dir = TEST_TempDir();
        ASSERT_EQ(chdir(dir.c_str()), 0);
        memset(&Transmitter, 0, sizeof(Transmitter));
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(old_cwd), 0);
        std::filesystem::remove_all(dir);
        memset(&Transmitter, 0, sizeof(Transmitter));
    }
    // Writes a file relative to the test's directory.
    void write(const std::string &name, const std::string &text) { TEST_WriteFile(dir + "/" + name, text); }
    static bool exists(const char *name) { return std::filesystem::exists(name); }

    std::string dir;
    char old_cwd[PATH_MAX];
};
