// The radio trace as tests read it back: one line per bus transaction,
// "<ms> <module> <hex bytes>".
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

struct TraceLine {
    uint32_t ms;
    std::string module;
    std::vector<uint8_t> bytes;
};

inline std::vector<TraceLine> read_trace(const std::string &path)
{
    std::vector<TraceLine> out;
    std::istringstream in(TEST_ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        TraceLine t;
        words >> t.ms >> t.module;
        std::string hex;
        while (words >> hex)
            t.bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        out.push_back(t);
    }
    return out;
}
