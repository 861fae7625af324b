// The receiver models against the transmitter's protocols on the emulated
// air: bind from a normal start or Bind press, stick positions to pulse
// widths, damaged packets not heard, hops followed for a minute, link loss to
// failsafe and back, telemetry through the transmitter's own decoder.
#include <cstdlib>

#include "support/air_gtest.h"

namespace {
struct Format {
    const char *name;
    Protocols protocol;
    intptr_t (*cmds)(ProtoCmds);
    bool bind_press;   // a Bind press (else the start binds)
    uint64_t bind_us;  // by when it must be bound and flying
    // Scanning receivers: Bind is pressed again every this often (0: once)
    // to bind without waiting for the scan to come round; DSM2 first scans
    // the band for 22 ms.
    uint64_t press_again_us;
    int width[5];  // -100, -50, 0, +50, +100 %
    int tol;
    int servo[4];             // the servo of output channels 1..4
    int16_t option0 = 0;      // the protocol's first option (telemetry, format)
    int16_t rate_option = 0;  // V202 "250kbps", KN "1Mbps" (options 2 and 1)
};

constexpr int16_t STICK[5] = {-10000, -5000, 0, 5000, 10000};

const Format FORMATS[] = {
    {"DSMX", PROTOCOL_DSMX, DSM2_Cmds, true, 12000000, 10000, {1102, 1301, 1500, 1699, 1898}, 2, {0, 1, 2, 3}},
    {"DSM2", PROTOCOL_DSM2, DSM2_Cmds, true, 15000000, 40000, {1102, 1301, 1500, 1699, 1898}, 2, {0, 1, 2, 3}},
    {"Flysky", PROTOCOL_FLYSKY, FLYSKY_Cmds, false, 1000000, 0, {1000, 1249, 1497, 1745, 1994}, 0, {0, 1, 2, 3}},
    {"Bayang", PROTOCOL_BAYANG, Bayang_Cmds, false, 1000000, 0, {1000, 1250, 1500, 1750, 2000}, 1, {0, 1, 2, 3}},
    {"BayangTelemetry",
     PROTOCOL_BAYANG,
     Bayang_Cmds,
     false,
     1000000,
     0,
     {1000, 1250, 1500, 1750, 2000},
     1,
     {0, 1, 2, 3},
     1},
    {"DSMXTelemetry",
     PROTOCOL_DSMX,
     DSM2_Cmds,
     true,
     12000000,
     10000,
     {1102, 1301, 1500, 1699, 1898},
     2,
     {0, 1, 2, 3},
     1},
    {"QOVI", PROTOCOL_QOVI, QOVI_Cmds, false, 12000000, 0, {1000, 1250, 1500, 1750, 2000}, 0, {0, 1, 2, 3}},
    {"AFHDS2A", PROTOCOL_AFHDS2A, AFHDS2A_Cmds, true, 1000000, 0, {1000, 1250, 1500, 1750, 2000}, 0, {0, 1, 2, 3}},
    {"Hubsan", PROTOCOL_HUBSAN, HUBSAN_Cmds, false, 2000000, 0, {1000, 1250, 1500, 1750, 1996}, 1, {0, 1, 2, 3}},
    {"SFHSS", PROTOCOL_SFHSS, SFHSS_Cmds, false, 3000000, 0, {1000, 1250, 1500, 1750, 2000}, 0, {0, 1, 2, 3}},
};

class Receivers : public AirFixture, public ::testing::WithParamInterface<Format> {
  protected:
    void fly()
    {
        const Format &f = GetParam();
        Model.proto_opts[0] = f.option0;
        if (f.protocol == PROTOCOL_V202)
            Model.proto_opts[2] = f.rate_option;
        if (f.protocol == PROTOCOL_KN)
            Model.proto_opts[1] = f.rate_option;
        start(f.protocol, f.cmds, 8, f.bind_press);
        if (f.press_again_us) {
            ASSERT_TRUE(bind_by_presses(f.bind_press, f.press_again_us, 3000000)) << f.name << ": not bound";
        }
        ASSERT_TRUE(wait_bound(f.bind_us)) << f.name << ": not bound";
        ASSERT_TRUE(wait_packets(20, f.bind_us)) << f.name << ": bound but no data";
        // Some transmitters go on sending their bind for a while (heard as
        // data by some receivers): steady flight after it.
        run_for(4000000);
    }
    void set_sticks(int shift)
    {
        for (int k = 0; k < 4; k++)
            Channels[k] = STICK[(shift + k) % 5];
    }
    bool outputs_follow(int shift)
    {
        const Format &f = GetParam();
        for (int k = 0; k < 4; k++)
            if (std::abs(RX_Status().servo_us[f.servo[k]] - f.width[(shift + k) % 5]) > f.tol)
                return false;
        return true;
    }
};

TEST_P(Receivers, BindsAndGivesThePulseWidthsOfEveryStickPosition)
{
    fly();
    for (int shift = 0; shift < 5; shift++) {
        set_sticks(shift);
        run_for(100000);
        for (int k = 0; k < 4; k++) {
            const int want = GetParam().width[(shift + k) % 5];
            EXPECT_NEAR(RX_Status().servo_us[GetParam().servo[k]], want, GetParam().tol)
                << GetParam().name << " channel " << k + 1 << " at " << STICK[(shift + k) % 5] / 100 << " %";
        }
    }
    EXPECT_EQ(RX_Status().bad, 0u);
}

TEST_P(Receivers, FollowsTheHopsForAMinuteWithoutLoss)
{
    fly();
    const RxStatus before = RX_Status();
    for (int s = 0; s < 60; s++) {
        set_sticks(s);
        run_for(1000000);
        ASSERT_TRUE(outputs_follow(s)) << GetParam().name << " at second " << s;
    }
    EXPECT_EQ(RX_Status().lost, before.lost);
    EXPECT_FALSE(RX_Status().failsafe);
    EXPECT_GT(RX_Status().packets - before.packets, 60u * 40);
}

TEST_P(Receivers, DamagedPacketIsNotHeard)
{
    fly();
    set_sticks(0);
    run_for(100000);
    ASSERT_TRUE(outputs_follow(0));
    // Each byte of the next packets in turn: none may move a servo.
    for (int byte = 0; byte < 12; byte++) {
        const uint32_t bad = RX_Status().bad;
        AIR_CorruptNext(byte);
        run_for(30000);
        EXPECT_TRUE(outputs_follow(0)) << GetParam().name << " byte " << byte;
        EXPECT_LE(RX_Status().bad, bad + 1);
    }
    EXPECT_GE(RX_Status().bad, 1u);
}

TEST_P(Receivers, LinkLossGoesToFailsafeAndBack)
{
    fly();
    set_sticks(1);
    run_for(200000);
    AIR_SetLink(false);
    run_for(500000);
    EXPECT_FALSE(RX_Status().failsafe) << "too early";
    run_for(700000);
    EXPECT_TRUE(RX_Status().failsafe) << GetParam().name;
    AIR_SetLink(true);
    set_sticks(3);
    bool back = false;
    for (int i = 0; i < 400 && !back; i++) {
        run_for(10000);
        back = !RX_Status().failsafe && outputs_follow(3);
    }
    EXPECT_TRUE(back) << GetParam().name << ": outputs do not follow again";
}

TEST_P(Receivers, HalfThePacketsLostStillFlies)
{
    fly();
    AIR_SetLoss(50);
    set_sticks(2);
    run_for(3000000);
    EXPECT_TRUE(outputs_follow(2)) << GetParam().name;
    EXPECT_GT(RX_Status().lost, 0u);
}

// The receivers of the formats whose transmitters follow the air-format
// sheet: V202 (1 Mbit/s and 250 kbit/s), SymaX and X5C, KN at both rates,
// CX10, H8-3D and iNAV.
const Format SHEET_FORMATS[] = {
    {"V202", PROTOCOL_V202, V202_Cmds, true, 6000000, 0, {1000, 1251, 1498, 1748, 2000}, 4, {0, 1, 2, 3}},
    {"V202Slow", PROTOCOL_V202, V202_Cmds, true, 7000000, 0, {1000, 1251, 1498, 1748, 2000}, 4, {0, 1, 2, 3}, 0, 1},
    {"SymaX", PROTOCOL_SYMAX, SYMAX_Cmds, false, 2000000, 0, {1000, 1248, 1500, 1748, 2000}, 4, {0, 1, 2, 3}},
    {"X5C", PROTOCOL_SYMAX, SYMAX_Cmds, false, 2000000, 0, {1000, 1248, 1500, 1748, 2000}, 4, {0, 1, 2, 3}, 1},
    {"KN", PROTOCOL_KN, KN_Cmds, true, 2000000, 0, {1000, 1250, 1499, 1749, 1999}, 2, {0, 1, 2, 3}},
    {"KNFast", PROTOCOL_KN, KN_Cmds, true, 2000000, 0, {1000, 1250, 1499, 1749, 1999}, 2, {0, 1, 2, 3}, 0, 1},
    {"CX10Green", PROTOCOL_CX10, CX10_Cmds, false, 2000000, 0, {1000, 1250, 1500, 1750, 2000}, 0, {0, 1, 2, 3}},
    {"CX10BlueA", PROTOCOL_CX10, CX10_Cmds, false, 3000000, 0, {1000, 1250, 1500, 1750, 2000}, 0, {0, 1, 2, 3}, 1},
    {"H8_3D", PROTOCOL_H8_3D, H8_3D_Cmds, false, 3000000, 0, {1000, 1250, 1500, 1750, 2000}, 4, {0, 1, 2, 3}},
    {"iNAV", PROTOCOL_INAV, INAV_Cmds, false, 2000000, 0, {1000, 1250, 1500, 1750, 2000}, 0, {0, 1, 2, 3}},
};
INSTANTIATE_TEST_SUITE_P(Sheet, Receivers, ::testing::ValuesIn(SHEET_FORMATS),
                         [](const ::testing::TestParamInfo<Format> &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Air, Receivers, ::testing::ValuesIn(FORMATS),
                         [](const ::testing::TestParamInfo<Format> &i) { return std::string(i.param.name); });

class ReceiverTelemetry : public AirFixture {};

TEST_F(ReceiverTelemetry, DsmVoltageReachesTheDecoder)
{
    Model.proto_opts[0] = 1;  // Telemetry On
    start(PROTOCOL_DSMX, DSM2_Cmds, 7, true);
    ASSERT_TRUE(bind_by_presses(true, 10000, 3000000));
    ASSERT_TRUE(wait_packets(20, 12000000));
    TELEMFEED_SetRaw(TELEM_DSM_VOLT1, 612);
    EXPECT_NE(Telemetry.value[TELEM_DSM_VOLT1], 612) << "stored directly, not sent";
    run_for(500000);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1], 612);
    EXPECT_GT(Telemetry.value[TELEM_DSM_LOSS], -1);
}

TEST_F(ReceiverTelemetry, BayangVoltageReachesTheDecoder)
{
    Model.proto_opts[0] = 1;  // Telemetry On
    start(PROTOCOL_BAYANG, Bayang_Cmds, 8, false);
    ASSERT_TRUE(wait_bound(1000000));
    ASSERT_TRUE(wait_packets(20, 1000000));
    TELEMFEED_SetRaw(TELEM_DSM_VOLT1, 377);
    run_for(200000);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_VOLT1], 377);
}

TEST_F(ReceiverTelemetry, Afhds2aVoltageReachesTheDecoderAndTheBindStoresTheReceiverId)
{
    start(PROTOCOL_AFHDS2A, AFHDS2A_Cmds, 8, true);
    ASSERT_TRUE(wait_packets(20, 1000000));
    EXPECT_NE(Model.proto_opts[4] | Model.proto_opts[5], 0) << "receiver id from the bind answer";
    TELEMFEED_SetRaw(TELEM_FRSKY_VOLT1, 734);
    run_for(200000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT1], 734);
}

TEST_F(ReceiverTelemetry, HubsanBatteryReachesTheDecoder)
{
    start(PROTOCOL_HUBSAN, HUBSAN_Cmds, 8, false);
    ASSERT_TRUE(wait_packets(20, 2000000));
    TELEMFEED_SetRaw(TELEM_QOVI_VOLT1, 37);
    run_for(500000);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_VOLT1], 37);
}

TEST_F(ReceiverTelemetry, QoviVoltageReachesTheDecoder)
{
    start(PROTOCOL_QOVI, QOVI_Cmds, 8, false);
    ASSERT_TRUE(wait_bound(12000000));
    run_for(12000000);  // the receive windows open when the bind ends
    ASSERT_TRUE(wait_packets(20, 1000000));
    TELEMFEED_SetRaw(TELEM_QOVI_VOLT2, 118);
    run_for(300000);
    EXPECT_EQ(Telemetry.value[TELEM_QOVI_VOLT2], 118);
}

// One Bind press binds DSM at every phase of the receiver's scan: the
// transmitter repeats its bind packet for 7 s.
TEST_F(ReceiverTelemetry, OneDsmBindPressBindsAtAnyScanPhase)
{
    for (uint64_t phase = 0; phase < 869000; phase += 97000) {
        SCOPED_TRACE(phase);
        close_air();
        open_air();
        Model.protocol = PROTOCOL_DSMX;
        RX_Restart();
        run_for(phase);  // the receiver scans; no transmitter yet
        Model.num_channels = 7;
        cmds = DSM2_Cmds;
        press(true);
        EXPECT_TRUE(wait_bound(7500000));
    }
}
// One QOVI start binds at every phase of the receiver's scan (76 channels,
// 10 ms each): the bind packets go on for the 12 s the dialog shows.
TEST_F(ReceiverTelemetry, OneQoviStartBindsAtAnyScanPhase)
{
    for (uint64_t phase = 0; phase < 760000; phase += 47000) {
        SCOPED_TRACE(phase);
        close_air();
        open_air();
        Model.protocol = PROTOCOL_QOVI;
        Model.fixed_id = 0;
        RX_Restart();
        run_for(phase);
        Model.num_channels = 8;
        cmds = QOVI_Cmds;
        press(false);
        EXPECT_GT(PROTOCOL_Binding(), 11000);
        EXPECT_TRUE(wait_bound(12000000));
    }
}
// Tuned to another id: the receiver bound to one transmitter does not fly
// from another.
TEST_F(ReceiverTelemetry, AnotherTransmitterIsNotHeard)
{
    start(PROTOCOL_FLYSKY, FLYSKY_Cmds, 8, false);
    ASSERT_TRUE(wait_packets(20, 1000000));
    Channels[0] = 10000;
    run_for(50000);
    ASSERT_EQ(RX_Status().servo_us[0], 1994);
    Model.fixed_id = 0x123456;  // another transmitter
    press(false);
    Channels[0] = -10000;
    run_for(500000);
    EXPECT_EQ(RX_Status().servo_us[0], 1994);
}
}  // namespace
