// A pilot's session in the emulator binary: a scratch copy of the shipped
// file system (with its own transmitter settings), a headless script of
// touches, keys, sticks and switches, and what the run leaves behind read
// back: screenshots as pixels, the channel trace as numbers, saved files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/test_support.h"

class PilotRun {
  public:
    // tx_ini: the transmitter settings the run starts with ("" keeps none).
    explicit PilotRun(const std::string &tx_ini = "splash_delay=0\n") : dir(nullptr, false), fs(dir.path + "/fs")
    {
        TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", fs);
        if (!tx_ini.empty())
            TEST_WriteFile(fs + "/tx.ini", tx_ini);
    }
    // A file of the transmitter's tree, relative to its root.
    void write(const std::string &path, const std::string &text) { TEST_WriteFile(fs + "/" + path, text); }
    std::string read(const std::string &path) const { return TEST_ReadFile(fs + "/" + path); }

    // Runs the script with further options; the exit status, the output in out.
    int run(const std::string &script, const std::string &options, std::string *out = nullptr)
    {
        TEST_WriteFile(dir.path + "/script.txt", script);
        std::string text;
        const int status = TEST_RunEmu("--headless --fs fs --script script.txt " + options, &text, dir.path);
        if (out)
            *out = text;
        return status;
    }

    // A screenshot the script took (a path relative to the run's directory).
    golden::Picture shot(const std::string &name) const
    {
        golden::Picture p;
        EXPECT_TRUE(golden::read_png(dir.path + "/" + name, &p)) << name;
        return p;
    }
    static std::vector<uint16_t> region(const golden::Picture &p, int x, int y, int w, int h)
    {
        std::vector<uint16_t> out;
        for (int r = y; r < y + h && r < p.h; r++)
            for (int c = x; c < x + w && c < p.w; c++)
                out.push_back(p.px[r * p.w + c]);
        return out;
    }
    static uint16_t pixel(const golden::Picture &p, int x, int y) { return p.px[y * p.w + x]; }

    // The channel trace written with --channels-csv FILE: rows of ms, ch1..ch16.
    std::vector<std::vector<long>> channels(const std::string &name) const
    {
        std::vector<std::vector<long>> rows;
        std::istringstream in(TEST_ReadFile(dir.path + "/" + name));
        std::string line;
        std::getline(in, line);  // the titles
        while (std::getline(in, line)) {
            std::vector<long> row;
            std::istringstream ls(line);
            for (std::string cell; std::getline(ls, cell, ',');)
                row.push_back(std::stol(cell));
            rows.push_back(row);
        }
        return rows;
    }

    TEST_ScratchDir dir;
    std::string fs;
};
