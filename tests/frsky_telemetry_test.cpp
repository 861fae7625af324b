// The FrSky sensor hub values shared by both FrSky protocols: plain values,
// cells, the two-part values (altitude, voltage, GPS), the discharge
// integrator and the telemetry reset; and the radio id both derive.
#include <gtest/gtest.h>

#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/protocols.h"
#include "support/radio_bus.h"

namespace {
bool updated(int id)
{
    return Telemetry.updated[id / 32] & (1u << (id % 32));
}

class FrskyHub : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(TELEM_FRSKY);
        FRSKY_StartTelemetry();
    }
    static void hub(uint8_t id, uint16_t v) { FRSKY_ProcessHubPacket(id, v); }
};
}  // namespace

TEST_F(FrskyHub, PlainValues)
{
    struct Case {
        uint8_t hub_id;
        uint16_t v;
        int id;
        int32_t want;
    } cases[] = {
        {0x02, 0xFFEC, TELEM_FRSKY_TEMP1, -20}, {0x05, 45, TELEM_FRSKY_TEMP2, 45},
        {0x03, 6000, TELEM_FRSKY_RPM, 6000},    {0x04, 0xFFFF, TELEM_FRSKY_FUEL, 0xFFFF},
        {0x30, 0xFF9C, TELEM_FRSKY_VSI, -100},  {0x39, 1234, TELEM_FRSKY_VOLT3, 12340},
        {0x39, 2500, TELEM_FRSKY_VOLT3, 500},
    };
    for (const Case &c : cases) {
        hub(c.hub_id, c.v);
        EXPECT_EQ(Telemetry.value[c.id], c.want) << std::hex << int(c.hub_id) << " " << c.v;
        EXPECT_TRUE(updated(c.id));
    }
    hub(0x3F, 1);  // unknown ids change nothing
    hub(0x07, 1);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLT3], 500);
}

TEST_F(FrskyHub, CellsKeepTheSumAndTheLowest)
{
    // Cell k in bits 4..7, the reading (2 mV steps) in bits 0..3 and 8..15.
    auto cell = [](unsigned k, unsigned raw) { return static_cast<uint16_t>((raw >> 8) | k << 4 | (raw & 0xFF) << 8); };
    hub(0x06, cell(0, 2100));  // 4.20 V
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1], 420);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 420);
    hub(0x06, cell(2, 1900));  // cells 1 and 3 seen: the minimum looks at three cells
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL3], 380);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 0) << "cell 2 has not reported yet";
    hub(0x06, cell(1, 2000));
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 380);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 420 + 400 + 380);
    hub(0x06, cell(0, 1500));  // a new reading of cell 1 replaces its share of the sum
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 300 + 400 + 380);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], 300);
    hub(0x06, cell(9, 1000));  // beyond six cells: not a cell of the table
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALL_CELL], 300 + 400 + 380);
    for (int id = TELEM_FRSKY_CELL4; id <= TELEM_FRSKY_CELL6; id++)
        EXPECT_EQ(Telemetry.value[id], 0) << id;
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_CELL1 + 9], 0) << "nothing written past the cells";
}

TEST_F(FrskyHub, BarometricAltitudeAndVario)
{
    Model.ground_level = 0;
    hub(0x21, 50);  // decimals without the whole metres first: ignored
    EXPECT_FALSE(updated(TELEM_FRSKY_ALT));
    hub(0x10, 120);
    hub(0x21, 5);  // one digit from a low-precision vario: no centimetres
    EXPECT_EQ(Model.ground_level, 12000);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 0);
    hub(0x10, 121);
    hub(0x21, 5);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 100);
    hub(0x21, 45);  // two digits: a high-precision vario, from now on centimetres
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 145);
    hub(0x21, 5);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], 105);
    hub(0x10, static_cast<uint16_t>(-3));  // below the reference: the decimals count down
    hub(0x21, 20);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_ALT], -320 - 12000);
}

TEST_F(FrskyHub, VoltageFromItsTwoHalves)
{
    hub(0x3B, 5);
    EXPECT_FALSE(updated(TELEM_FRSKY_VOLTA)) << "decimals need the whole volts first";
    hub(0x3A, 12);
    hub(0x3B, 5);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_VOLTA], 2386);  // (252000 + 10500) / 110
}

TEST_F(FrskyHub, GpsFromItsParts)
{
    hub(0x01, 412);  // altitude 412.35 m
    hub(0x09, 35);
    EXPECT_EQ(Telemetry.gps.altitude, 412350);
    hub(0x11, 12);  // speed 12.50 knots
    hub(0x19, 50);
    EXPECT_EQ(Telemetry.gps.velocity, 1250 * 5556 / 1080);
    hub(0x12, 1122);  // 11 deg 22.3344 min W
    hub(0x1A, 3344);
    hub(0x22, 'W');
    EXPECT_EQ(Telemetry.gps.longitude, -(11 * 3600000 + 22 * 60000 + 3344 * 6));
    hub(0x13, 4807);  // 48 deg 07.0500 min N
    hub(0x1B, 500);
    hub(0x23, 'N');
    EXPECT_EQ(Telemetry.gps.latitude, 48 * 3600000 + 7 * 60000 + 3000);
    hub(0x23, 'S');
    EXPECT_EQ(Telemetry.gps.latitude, -(48 * 3600000 + 7 * 60000 + 3000));
    hub(0x15, 6 << 8 | 30);  // day 30, month 6
    hub(0x16, 24);
    hub(0x17, 45 << 8 | 13);  // 13:45
    EXPECT_FALSE(updated(TELEM_GPS_TIME));
    hub(0x18, 10);
    EXPECT_EQ(Telemetry.gps.time, TELEMETRY_PackTime(2024, 6, 30, 13, 45, 10));
    for (int id : {TELEM_GPS_ALT, TELEM_GPS_SPEED, TELEM_GPS_LONG, TELEM_GPS_LAT, TELEM_GPS_TIME})
        EXPECT_TRUE(updated(id)) << id;
    // Whole parts at their limits do not overflow the arithmetic.
    hub(0x12, 0xFFFF);
    hub(0x1A, 0xFFFF);
    hub(0x22, 'E');
    hub(0x11, 0xFFFF);
    hub(0x19, 0xFFFF);
    EXPECT_GT(Telemetry.gps.velocity, 0);
}

TEST_F(FrskyHub, DischargeIntegratesTheCurrentOverTime)
{
    hub(0x28, 100);  // 10.0 A: the first reading starts the clock
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_AMPS], 100);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DIS], 0);
    // Each reading counts for the time since the one before.
    VCLOCK_Advance(36000);  // 10 A for 36 s: 100 mAh
    hub(0x28, 100);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DIS], 100);
    VCLOCK_Advance(1800);  // 20 A for 1.8 s: 10 mAh more
    hub(0x28, 200);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DIS], 110);
    EXPECT_TRUE(updated(TELEM_FRSKY_DIS));

    // The reset: discharge, ground level and the lowest cell start again.
    Model.ground_level = 5000;
    Telemetry.value[TELEM_FRSKY_MIN_CELL] = 310;
    Model.protocol = PROTOCOL_FRSKY2WAY;
    EXPECT_EQ(FRSKY2WAY_Cmds(PROTO_CMD_TELEMETRY_RESET), 0);
    EXPECT_EQ(Model.ground_level, 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_MIN_CELL], TELEMETRY_GetMaxValue(TELEM_FRSKY_MIN_CELL));
    VCLOCK_Advance(36000);
    hub(0x28, 0);
    EXPECT_EQ(Telemetry.value[TELEM_FRSKY_DIS], 0);
    Model.protocol = PROTOCOL_FRSKYX;
    Model.ground_level = 5000;
    FRSKYX_Cmds(PROTO_CMD_TELEMETRY_RESET);
    EXPECT_EQ(Model.ground_level, 0);
}

TEST_F(FrskyHub, RadioIdFollowsSerialAndFixedId)
{
    Model.fixed_id = 0;
    const uint32_t plain = FRSKY_TxId();
    EXPECT_EQ(plain, 0xDC9CF829u);
    EXPECT_EQ(FRSKY_TxId(), plain) << "the same every time";
    Model.fixed_id = 1;
    const uint32_t one = FRSKY_TxId();
    EXPECT_NE(one, plain);
    Transmitter.txid = 0x1A2B3C4D;  // another transmitter's serial number
    EXPECT_NE(FRSKY_TxId(), one);
}
