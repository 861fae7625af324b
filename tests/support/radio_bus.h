// A recorder on the emulator's radio bus for the protocol and driver tests:
// every chip-select framed transaction with its time and the bytes written,
// and an optional stand-in chip that answers the bytes clocked in.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "common/common.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "emu/radio.h"

// The state the radio tests start from: the virtual clock at 0 with the tick
// running, an empty model, and a transmitter with only the CYRF6936 fitted
// (enable pin B12, as the emulator's default) whose chips all answer, and
// the protocols' telemetry stand-ins on.
inline void TEST_ResetRadio()
{
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    CLOCK_Init();
    memset(&Model, 0, sizeof(Model));
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.module_enable[CYRF6936] = {0xBBBBBBBB, 1 << 12};
    for (int m = 0; m < TX_MODULE_LAST; m++)
        RADIO_SetChipPresent(m, true);
    RADIO_SetTelemetryStandIn(true);
}

struct BusTransaction {
    uint64_t us;  // CLOCK_getus(): a protocol callback's deadline
    int module;
    std::vector<uint8_t> bytes;  // written; three-wire reads add nothing
};

// Answers the byte clocked in at `index` of the transaction `t` (bytes
// written so far, this one included unless three_wire).
using ChipModel = std::function<uint8_t(const BusTransaction &t, unsigned index, uint8_t sent, bool three_wire)>;

class BusRecorder {
  public:
    explicit BusRecorder(ChipModel chip = nullptr)
    {
        log().clear();
        model() = std::move(chip);
        RADIO_SetResponder(respond);
    }
    ~BusRecorder()
    {
        RADIO_SetResponder(nullptr);
        model() = nullptr;
    }
    BusRecorder(const BusRecorder &) = delete;
    BusRecorder &operator=(const BusRecorder &) = delete;

    const std::vector<BusTransaction> &all() const { return log(); }
    void clear() { log().clear(); }
    // Transactions whose first byte is `first` (a register address with its
    // read/write bits).
    std::vector<BusTransaction> starting_with(uint8_t first) const
    {
        std::vector<BusTransaction> out;
        for (const auto &t : log())
            if (!t.bytes.empty() && t.bytes[0] == first)
                out.push_back(t);
        return out;
    }

  private:
    static std::vector<BusTransaction> &log()
    {
        static std::vector<BusTransaction> l;
        return l;
    }
    static ChipModel &model()
    {
        static ChipModel m;
        return m;
    }
    static uint8_t respond(int module, unsigned index, uint8_t sent, bool three_wire)
    {
        if (index == 0)
            log().push_back({CLOCK_getus(), module, {}});
        BusTransaction &t = log().back();
        if (!three_wire)
            t.bytes.push_back(sent);
        if (model())
            return model()(t, index, sent, three_wire);
        return three_wire ? 0 : sent;
    }
};
