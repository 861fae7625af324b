// The radio trace as tests read it back: one line per bus transaction,
// "<ms>.<us> <module> <hex bytes>" (milliseconds with three decimals).
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

struct TraceLine {
    uint64_t us;
    std::string module;
    std::vector<uint8_t> bytes;
};

// "12.345" -> 12345; anything else -> UINT64_MAX, which no check accepts.
inline uint64_t trace_stamp_us(const std::string &stamp)
{
    size_t dot = stamp.find('.');
    if (dot == std::string::npos || dot == 0 || stamp.size() != dot + 4 ||
        stamp.find_first_not_of("0123456789.") != std::string::npos)
        return UINT64_MAX;
    return std::stoull(stamp.substr(0, dot)) * 1000 + std::stoull(stamp.substr(dot + 1));
}

inline std::vector<TraceLine> read_trace(const std::string &path)
{
    std::vector<TraceLine> out;
    std::istringstream in(TEST_ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        TraceLine t;
        std::string stamp;
        words >> stamp >> t.module;
        t.us = trace_stamp_us(stamp);
        std::string hex;
        while (words >> hex)
            t.bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        out.push_back(t);
    }
    return out;
}
