// Runs a protocol against the receiver model on the emulated air, in real
// microseconds: the protocol's timer callback is called at the deadlines it
// asks for on a clock of the test's own, which is also the air's.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "common/mixer.h"
#include "common/telemetry.h"
#include "common/telemetry_feed.h"
#include "config/model.h"
#include "emu/air/air.h"
#include "emu/air/chips.h"
#include "emu/air/receiver.h"
#include "emu/radio.h"
#include "protocol/protocols.h"
#include "support/radio_bus.h"

class AirDrive {
  public:
    static uint64_t &now()
    {
        static uint64_t t;
        return t;
    }

    void open_air()
    {
        TEST_ResetRadio();
        memset(&Telemetry, 0, sizeof Telemetry);
        TELEMFEED_Reset();
        for (auto &c : Channels)
            c = 0;
        now() = 0;
        AIR_SetTimeSource([] { return now(); });
        CHIPS_Reset();
        RADIO_SetAir(true);
        AIR_Reset();
        Transmitter.module_enable[A7105] = {0xBBBBBBBB, 1 << 13};
        Transmitter.module_enable[CC2500] = {0xBBBBBBBB, 1 << 14};
        Transmitter.module_enable[NRF24L01] = {0xBBBBBBBB, 1 << 15};
    }
    void close_air()
    {
        CLOCK_StopTimer();
        if (cmds)
            cmds(PROTO_CMD_DEINIT);
        RADIO_SetAir(false);
        AIR_SetTimeSource(nullptr);
        TELEMFEED_Reset();
    }

    // Loads the protocol and starts it (bind: a Bind press for the protocols
    // that are not auto-binding), then switches the receiver on, before the
    // first packet goes out.
    void start(Protocols protocol, intptr_t (*handler)(ProtoCmds), int channels, bool bind)
    {
        Model.protocol = protocol;
        Model.num_channels = static_cast<uint8_t>(channels);
        cmds = handler;
        press(bind);
        RX_Restart();
    }
    // Restarts the transmitter side only (a Bind press, or switching on).
    void press(bool bind)
    {
        const uint64_t us = CLOCK_getus();
        cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
        take_timer(us);
    }
    // Runs the protocol for span_us microseconds.
    void run_for(uint64_t span_us)
    {
        const uint64_t end = now() + span_us;
        while (cb && next <= end) {
            now() = next;
            const uint64_t clock_us = CLOCK_getus();
            const uint16_t d = cb();
            if (CLOCK_TimerCallback())  // it restarted itself
                take_timer(clock_us);
            else
                next += d ? d : 1000;
            RX_Current()->poll(now());
        }
        now() = end;
        if (RX_Current())
            RX_Current()->poll(now());
    }
    // Runs until the receiver shows the servo at the width (within tol) or
    // max_us pass; returns whether it did.
    bool wait_servo(int servo, int us, int tol, uint64_t max_us)
    {
        for (uint64_t t = 0; t < max_us; t += 5000) {
            run_for(5000);
            if (std::abs(RX_Status().servo_us[servo] - us) <= tol)
                return true;
        }
        return false;
    }
    // The pilot presses Bind (or restarts an auto-binding model) every
    // interval until the receiver is bound or max_us pass.
    bool bind_by_presses(bool bind, uint64_t interval_us, uint64_t max_us)
    {
        for (uint64_t t = 0; t < max_us && !RX_Status().bound; t += interval_us) {
            run_for(interval_us);
            if (!RX_Status().bound)
                press(bind);
        }
        return RX_Status().bound;
    }
    bool wait_bound(uint64_t max_us)
    {
        for (uint64_t t = 0; t < max_us && !RX_Status().bound; t += 10000)
            run_for(10000);
        return RX_Status().bound;
    }
    bool wait_packets(uint32_t n, uint64_t max_us)
    {
        const uint32_t want = RX_Status().packets + n;
        for (uint64_t t = 0; t < max_us && RX_Status().packets < want; t += 10000)
            run_for(10000);
        return RX_Status().packets >= want;
    }

    intptr_t (*cmds)(ProtoCmds) = nullptr;

  private:
    // The protocol armed its timer (its deadline on the clock, counted from
    // us): the test calls it from now on.
    void take_timer(uint64_t us)
    {
        cb = CLOCK_TimerCallback();
        const uint64_t delay = CLOCK_TimerDeadline() - us;
        CLOCK_StopTimer();
        next = now() + delay;
    }
    ProtocolTimerCallback cb = nullptr;
    uint64_t next = 0;
};
