// The FrSky receivers (D8 and X) against the transmitter: they bind through
// their tuning sweep, which takes seconds of bind packets -- here Bind is
// pressed again and again until the receiver is bound -- then give the
// pulse widths of the stick positions and answer telemetry.
#include <cstdlib>

#include "support/air_gtest.h"

namespace {
constexpr int16_t STICK[5] = {-10000, -5000, 0, 5000, 10000};

class FrskyReceivers : public AirFixture {
  protected:
    // Bind presses one after the other (each sends the ten bind chunks;
    // the X first calibrates its 48 channels for 43 ms) until the receiver
    // is bound (at most 15 s), then flying.
    void bind_and_fly(Protocols protocol, intptr_t (*handler)(ProtoCmds), uint64_t press_us)
    {
        start(protocol, handler, 8, true);
        ASSERT_TRUE(bind_by_presses(true, press_us, 15000000));
        run_for(100000);
        press(false);  // a normal start after the bind
        ASSERT_TRUE(wait_packets(20, 2000000)) << "bound but no data";
    }
    void stick_table(const int (&width)[5], int tol)
    {
        for (int shift = 0; shift < 5; shift++) {
            for (int k = 0; k < 4; k++)
                Channels[k] = STICK[(shift + k) % 5];
            run_for(200000);
            for (int k = 0; k < 4; k++)
                EXPECT_NEAR(RX_Status().servo_us[k], width[(shift + k) % 5], tol)
                    << "channel " << k + 1 << " at " << STICK[(shift + k) % 5] / 100 << " %";
        }
    }
};

TEST_F(FrskyReceivers, D8BindsFliesAndAnswersTelemetry)
{
    Model.proto_opts[3] = 100;  // AD2GAIN
    bind_and_fly(PROTOCOL_FRSKY2WAY, FRSKY2WAY_Cmds, 100000);
    stick_table({1100, 1300, 1500, 1700, 1900}, 1);
    TELEMFEED_SetRaw(TELEM_FRSKY_VOLT1, 520);
    run_for(500000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 520);
    AIR_SetLink(false);
    run_for(1200000);
    EXPECT_TRUE(RX_Status().failsafe);
    AIR_SetLink(true);
    EXPECT_TRUE(wait_packets(10, 2000000));
}

TEST_F(FrskyReceivers, XBindsFliesAndAnswersTelemetry)
{
    bind_and_fly(PROTOCOL_FRSKYX, FRSKYX_Cmds, 160000);
    stick_table({999, 1250, 1500, 1750, 2000}, 1);
    TELEMFEED_SetRaw(TELEM_FRSKY_TEMP1, 31);
    run_for(1000000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_TEMP1], 31);
    const RxStatus before = RX_Status();
    run_for(60000000);
    EXPECT_EQ(RX_Status().lost, before.lost) << "hops not followed";
}

// One Bind press: the transmitter keeps sending its bind for the whole
// tuning sweep.
TEST_F(FrskyReceivers, OneBindPressBinds)
{
    for (Protocols p : {PROTOCOL_FRSKY2WAY, PROTOCOL_FRSKYX}) {
        SCOPED_TRACE(ProtocolNames[p]);
        close_air();
        open_air();
        start(p, p == PROTOCOL_FRSKYX ? FRSKYX_Cmds : FRSKY2WAY_Cmds, 8, true);
        EXPECT_TRUE(wait_bound(10000000));
    }
}

}  // namespace
