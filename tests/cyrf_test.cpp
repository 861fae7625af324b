// The radio chip drivers: the byte sequences of the CYRF6936, A7105 and
// CC2500 operations on the bus, the front-end variants, the power tables, the
// frequency offset and the search for quiet channels.
#include <gtest/gtest.h>

#include <cstring>

#include "config/tx.h"
#include "emu/host.h"
#include "protocol/spi/a7105.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/cyrf6936.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Only the bytes of each transaction are kept, in bus order, so one comparison checks the content,
// the number and the sequence of the operations. The chip a transaction went to is lost here,
// which is why several tests check t.module in a loop of their own.
std::vector<Bytes> bytes_of(const BusRecorder &bus)
{
    std::vector<Bytes> out;
    for (const auto &t : bus.all())
        out.push_back(t.bytes);
    return out;
}

class Drivers : public ::testing::Test {
  protected:
    // The tests write Transmitter fields such as module_enable, txid and module_config and don't
    // put them back. This call is the one reset between them.
    void SetUp() override { TEST_ResetRadio(); }
};
}  // namespace

// A write carries the register address with bit 7 set (0x03 becomes 0x83), a read the bare
// address. The packet part also fixes the order: the length, 0x40 to register 2, the payload, and
// last 0x80 to register 2.
TEST_F(Drivers, CyrfRegisterAccessAndPackets)
{
    BusRecorder bus;
    CYRF_WriteRegister(0x03, 0x3F);
    CYRF_ReadRegister(0x10);
    CYRF_WritePreamble(0x333304);
    CYRF_ConfigCRCSeed(0xA5C3);
    const uint8_t pkt[3] = {1, 2, 3};
    CYRF_WriteDataPacketLen(pkt, 3);
    std::vector<Bytes> want = {
        {0x83, 0x3F},
        {0x10, 0x00},              // read: address, then a clocking byte
        {0xA4, 0x04, 0x33, 0x33},  // preamble, lowest byte first
        {0x95, 0xC3},
        {0x96, 0xA5},  // seed low, high
        {0x81, 0x03},
        {0x82, 0x40},
        {0xA0, 1, 2, 3},
        {0x82, 0x80},
    };
    EXPECT_EQ(bytes_of(bus), want);
    for (const auto &t : bus.all())
        EXPECT_EQ(t.module, CYRF6936);
}

// The driver has to read the register before it writes. The chip answers 0x2B (0010 1011); the low
// three bits give way to power 5 (101) and the upper five stay, which makes 0010 1101, or 0x2D.
TEST_F(Drivers, CyrfSetPowerKeepsTheUpperBitsOfTxCfg)
{
    BusRecorder bus([](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        // Index 1 is the byte clocked after the address, the one that carries the answer to a
        // read. The write goes out as 0x83, so it doesn't match and is simply echoed.
        return t.bytes[0] == 0x03 && index == 1 ? 0x2B : sent;
    });
    CYRF_SetPower(5);
    ASSERT_EQ(bus.all().size(), 2u);
    EXPECT_EQ(bus.all()[1].bytes, (Bytes{0x83, 0x2D}));
}

TEST_F(Drivers, CyrfResetAnswersWhetherFramingCfgReadsA5)
{
    for (uint8_t answer : {0xA5, 0x00}) {
        BusRecorder bus([answer](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
            return t.bytes[0] == 0x10 && index == 1 ? answer : sent;
        });
        EXPECT_EQ(CYRF_ChipReset(), answer == 0xA5);
        // The recorder holds what was sent, not what was answered: the last entry ends in the
        // clocking byte 0x00 even when the chip replies 0xA5. The traffic is therefore the same
        // for both answers and only the return value differs.
        std::vector<Bytes> want = {{0x9D, 0x01}, {0x8C, 0xC0}, {0x8D, 0x04}, {0x8F, 0x24}, {0x8E, 0x00}, {0x10, 0x00}};
        EXPECT_EQ(bytes_of(bus), want);
    }
}

TEST_F(Drivers, CyrfFrontEndVariants)
{
    // The port and pin of the module's enable line choose the front end, and want is the full
    // traffic of one mode change. On the plain front end register 0x0E gets 0x80 to transmit, 0x20
    // to receive and 0x00 for off.
    struct Case {
        uint32_t port, pin;
        uint8_t mode;
        std::vector<Bytes> want;
    } cases[] = {
        {0xBBBBBBBB, 1 << 12, TX_EN, {{0x8F, 0x28}, {0x8E, 0x80}}},
        {0xBBBBBBBB, 1 << 12, RX_EN, {{0x8F, 0x2C}, {0x8E, 0x20}}},
        {0xBBBBBBBB, 1 << 12, TXRX_OFF, {{0x8F, 0x24}, {0x8E, 0x00}}},
        // AWA24S: the amplifier behind the module switch (its writes are not select-framed).
        {0xFFFFFFFF, 0x100, TX_EN, {{0x8F, 0x28}, {0x8D, 0x40}}},
        {0xFFFFFFFF, 0x100, RX_EN, {{0x8F, 0x2C}, {0x8D, 0x00}}},
        // BUYCHINA: transmit and receive lines swapped.
        {0xFFFFFFFF, 0x200, TX_EN, {{0x8F, 0x28}, {0x8E, 0x20}}},
        {0xFFFFFFFF, 0x200, RX_EN, {{0x8F, 0x2C}, {0x8E, 0x80}}},
        // The switch port with another number is the plain front end.
        {0xFFFFFFFF, 0x008, TX_EN, {{0x8F, 0x28}, {0x8E, 0x80}}},
    };
    for (const Case &c : cases) {
        Transmitter.module_enable[CYRF6936] = {c.port, c.pin};
        // A new recorder for each case, so want needs to list just the two writes of that one mode
        // change.
        BusRecorder bus;
        CYRF_SetTxRxMode(c.mode);
        EXPECT_EQ(bytes_of(bus), c.want) << std::hex << c.pin << " mode " << int(c.mode);
    }
}

// With txid at zero the id is read from the chip, between a write of 0xFF and one of 0x00 to
// register 0x25. With a txid set the bus stays silent and the id is the MCU's serial number; the
// value 0x1234 itself doesn't show up in it.
TEST_F(Drivers, CyrfMfgDataComesFromTheSerialNumberWhenTxidIsSet)
{
    uint8_t id[6];
    {
        BusRecorder bus;
        CYRF_GetMfgData(id);
        std::vector<Bytes> want = {{0xA5, 0xFF}, {0x25, 0, 0, 0, 0, 0, 0}, {0xA5, 0x00}};
        EXPECT_EQ(bytes_of(bus), want);
    }
    Transmitter.txid = 0x1234;
    BusRecorder bus;
    CYRF_GetMfgData(id);
    EXPECT_TRUE(bus.all().empty());
    uint8_t serial[6];
    MCU_SerialNumber(serial, 6);
    EXPECT_EQ(memcmp(id, serial, 6), 0);
}

// Bit 7 of the reading means the measurement isn't finished, so 0x9F is thrown away and the
// register read once more. From 0x47 the result is 0x07: bit 6 is not part of the signal strength.
TEST_F(Drivers, CyrfRssiReadsAgainWhileAMeasurementRuns)
{
    int reads = 0;
    BusRecorder bus([&reads](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (t.bytes[0] != 0x13 || index != 1)
            return sent;
        return ++reads == 1 ? 0x9F : 0x47;  // first still measuring
    });
    EXPECT_EQ(CYRF_ReadRSSI(false), 0x07);
    EXPECT_EQ(reads, 2);
}

TEST_F(Drivers, QuietestChannelsKeepTheirDistanceAndStayInRange)
{
    // A chip whose RSSI is the channel number mod 7 (so 7, 14, ... are quiet),
    // except channel 40, the quietest of all.
    uint8_t tuned = 0;
    // The lambda plays a chip with one piece of state: a write to register 0 (0x80 on the bus)
    // sets the channel, and later readings depend on it.
    BusRecorder bus([&tuned](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (t.bytes[0] == 0x80 && index == 1)
            tuned = sent;
        // Channel 7 reads 1, channel 8 reads 2 and channel 13 reads 7. Bit 7 stays clear in all of
        // them, so no reading looks like an unfinished measurement.
        if (t.bytes[0] == 0x13 && index == 1)
            return tuned == 40 ? 0 : static_cast<uint8_t>(1 + tuned % 7);
        if (t.bytes[0] == 0x05 && index == 1)
            return 0x80;  // receiving already: no restart
        return sent;
    });
    uint8_t ch[4];
    // Four channels at least 5 apart, asked for between 3 and 75. Channels 35 and 42 read as low
    // as 7 does, but 42 is too close to 40 to be picked with it.
    CYRF_FindBestChannels(ch, 4, 5, 3, 75);
    EXPECT_EQ(ch[0], 40);
    EXPECT_EQ(ch[1], 7);  // lowest of the ties (7, 14, 21, ... all read 1)
    EXPECT_EQ(ch[2], 14);
    EXPECT_EQ(ch[3], 21);
    EXPECT_EQ(bus.starting_with(0x80).size(), 80u);  // every channel tuned once

    // min below 4 and max above 80 are pulled in: the loop-back bus reads
    // every channel as equally quiet, so the picks run up from the minimum.
    BusRecorder flat;
    // Sixteen picks 5 apart starting at 4 end at 4 + 15 * 5 = 79, so the request just fits and
    // exercises the upper bound as well as the lower.
    uint8_t wide[16];
    CYRF_FindBestChannels(wide, 16, 5, 0, 90);
    for (int i = 0; i < 16; i++) {
        EXPECT_GE(wide[i], 4);
        EXPECT_LE(wide[i], 79);
    }
    EXPECT_EQ(wide[0], 4);
    EXPECT_EQ(wide[1], 9);
}

// The id goes out highest byte first, unlike the CYRF preamble. For data, the payload and then the
// channel are written before the closing one-byte command 0xD0.
TEST_F(Drivers, A7105Sequences)
{
    BusRecorder bus;
    A7105_WriteID(0x5475C52A);
    const uint8_t data[2] = {0x55, 0xAA};
    A7105_WriteData(data, 2, 0x8C);
    std::vector<Bytes> want = {{0x06, 0x54, 0x75, 0xC5, 0x2A}, {0xE0, 0x05, 0x55, 0xAA}, {0x0F, 0x8C}, {0xD0}};
    EXPECT_EQ(bytes_of(bus), want);
    for (const auto &t : bus.all())
        EXPECT_EQ(t.module, A7105);
}

TEST_F(Drivers, A7105ReadsComeFromTheThreeWireLine)
{
    // Bit 6 marks a read, so register 0x10 is asked for as 0x50. The answer is given only in a
    // three-wire transfer; a driver that read in the ordinary way would get an echo and fail.
    BusRecorder bus([](const BusTransaction &t, unsigned, uint8_t sent, bool three_wire) -> uint8_t {
        return three_wire && t.bytes[0] == (0x40 | 0x10) ? 0x9E : sent;
    });
    EXPECT_EQ(A7105_ReadReg(0x10), 0x9E);
    EXPECT_TRUE(A7105_ChipReset());
    // The first 0x50 belongs to A7105_ReadReg(), the other five entries to the reset, which reads
    // the same register to decide its result. A read records only the address byte, as the answer
    // isn't sent by the host.
    std::vector<Bytes> want = {{0x50}, {0x00, 0x00}, {0x0B, 0x33}, {0x0C, 0x33}, {0x50}, {0xA0}};
    EXPECT_EQ(bytes_of(bus), want);
}

// Taken as one number, the three registers hold 0x4B0000 plus 2.048 times the offset, cut to a
// whole number: 300 gives 614 and so 0x4B0266, and -300 gives 0x4AFD9A, with a borrow from the
// first byte. Offset 0 is a case of its own with 0x4B0002, the same as offset 1.
TEST_F(Drivers, A7105FrequencyOffsetAndPower)
{
    struct Case {
        int16_t offset;
        Bytes pll;  // registers 0x11, 0x12, 0x13
    } cases[] = {
        {0, {0x4B, 0x00, 0x02}}, {300, {0x4B, 0x02, 0x66}}, {-300, {0x4A, 0xFD, 0x9A}}, {1, {0x4B, 0x00, 0x02}}};
    for (const Case &c : cases) {
        BusRecorder bus;
        A7105_AdjustLOBaseFreq(c.offset);
        std::vector<Bytes> want = {{0x11, c.pll[0]}, {0x12, c.pll[1]}, {0x13, c.pll[2]}};
        EXPECT_EQ(bytes_of(bus), want) << c.offset;
    }
    // Levels 6 and 7 share one value, and levels 8 and 9 give the same 0x00 as level 0. The CC2500
    // table below differs there: it stays at 0xFF.
    const uint8_t power[] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x17, 0x1F, 0x1F, 0x00, 0x00};
    for (uint8_t level = 0; level < 10; level++) {
        BusRecorder bus;
        A7105_SetPower(level);
        EXPECT_EQ(bytes_of(bus), (std::vector<Bytes>{{0x28, power[level]}})) << int(level);
    }
}

// Bit 7 marks a read and bit 6 a burst, so the FIFO at 0x3F is read as 0xFF and filled as 0x7F.
// The single-byte commands frame the write: 0x3B flushes before the data, 0x35 starts sending
// after it.
TEST_F(Drivers, Cc2500Sequences)
{
    BusRecorder bus;
    CC2500_ReadReg(0x0E);
    uint8_t rx[2];
    CC2500_ReadData(rx, 2);
    const uint8_t data[2] = {7, 8};
    CC2500_WriteData(data, 2);
    std::vector<Bytes> want = {{0x8E, 0}, {0xFF, 0, 0}, {0x3B}, {0x7F, 7, 8}, {0x35}};
    EXPECT_EQ(bytes_of(bus), want);
    for (const auto &t : bus.all())
        EXPECT_EQ(t.module, CC2500);
}

TEST_F(Drivers, Cc2500TxRxModeFollowsTheGdoSwap)
{
    for (uint8_t swap : {0, 1}) {
        Transmitter.module_config[CC2500] = swap;
        // a is the register that gets 0x6F for receiving, b the one that gets it for transmitting.
        // The swap exchanges the two addresses and leaves values and order alone.
        uint8_t a = swap ? 0x02 : 0x00, b = swap ? 0x00 : 0x02;
        BusRecorder bus;
        CC2500_SetTxRxMode(TX_EN);
        CC2500_SetTxRxMode(RX_EN);
        CC2500_SetTxRxMode(TXRX_OFF);
        // Two writes for each mode, and the 0x2F comes before the 0x6F. So on a change from
        // transmit to receive, b is back at 0x2F before a is raised, and the two are never at 0x6F
        // together.
        std::vector<Bytes> want = {{a, 0x2F}, {b, 0x6F}, {b, 0x2F}, {a, 0x6F}, {b, 0x2F}, {a, 0x2F}};
        EXPECT_EQ(bytes_of(bus), want) << int(swap);
    }
}

TEST_F(Drivers, Cc2500PowerAndReset)
{
    const uint8_t patable[] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF, 0xFF, 0xFF};
    for (uint8_t level = 0; level < 10; level++) {
        BusRecorder bus;
        CC2500_SetPower(level);
        EXPECT_EQ(bytes_of(bus), (std::vector<Bytes>{{0x3E, patable[level]}})) << int(level);
    }
    // The reset succeeds on the answer 0xC4 to a read of register 0x0E. Before that read it writes
    // 0x2F to both front-end registers, the same pair as TXRX_OFF without the swap.
    BusRecorder bus([](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        return t.bytes[0] == 0x8E && index == 1 ? 0xC4 : sent;
    });
    EXPECT_TRUE(CC2500_ChipReset());
    std::vector<Bytes> want = {{0x30}, {0x02, 0x2F}, {0x00, 0x2F}, {0x8E, 0x00}};
    EXPECT_EQ(bytes_of(bus), want);
}
