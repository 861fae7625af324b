// What the A7105 protocol tests read off the bus: the packets loaded into
// the FIFO with the channel each was sent on, and a stand-in chip whose
// register reads and receive FIFO a test fills in.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "support/radio_bus.h"

struct A7105Packet {
    uint64_t us;
    uint8_t channel;
    std::vector<uint8_t> bytes;
};

// A7105_WriteData: {E0 05 data...}, then {0F channel}, then {D0}.
inline std::vector<A7105Packet> a7105_packets(const BusRecorder &bus)
{
    std::vector<A7105Packet> out;
    const auto &all = bus.all();
    for (size_t i = 0; i + 1 < all.size(); i++) {
        const auto &t = all[i];
        if (t.bytes.size() >= 2 && t.bytes[0] == 0xE0 && t.bytes[1] == 0x05 && all[i + 1].bytes.size() == 2 &&
            all[i + 1].bytes[0] == 0x0F)
            out.push_back({t.us, all[i + 1].bytes[1], std::vector<uint8_t>(t.bytes.begin() + 2, t.bytes.end())});
    }
    return out;
}

// Register writes (address, value) in order, strobes and FIFO loads left out.
inline std::vector<std::pair<uint8_t, uint8_t>> a7105_writes(const BusRecorder &bus)
{
    std::vector<std::pair<uint8_t, uint8_t>> out;
    for (const auto &t : bus.all())
        if (t.bytes.size() == 2 && t.bytes[0] < 0x40)
            out.push_back({t.bytes[0], t.bytes[1]});
    return out;
}

// A stand-in A7105: `reg(addr)` answers three-wire register reads (FIFO
// reads excepted); the FIFO answers `fifo` from the start after each read
// pointer reset (strobe 0xF0).
struct A7105Chip {
    std::function<uint8_t(uint8_t addr)> reg = [](uint8_t) -> uint8_t { return 0; };
    std::vector<uint8_t> fifo;
    size_t fifo_pos = 0;

    ChipModel model()
    {
        return [this](const BusTransaction &t, unsigned index, uint8_t sent, bool three_wire) -> uint8_t {
            if (index == 0 && sent == 0xF0)
                fifo_pos = 0;
            if (!three_wire)
                return sent;
            uint8_t addr = t.bytes[0] & 0x3F;
            if (addr == 0x05)
                return fifo_pos < fifo.size() ? fifo[fifo_pos++] : 0;
            return reg(addr);
        };
    }
};
