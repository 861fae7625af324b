// The nRF24L01 driver: register and command bytes on the bus, the RF_SETUP
// shadow, the mode sequences, and the XN297 and HS6200 packets checked
// against an independent model of their air formats (a bit stream with
// whitening and a bit-serial CRC), both directions for the XN297.
#include <gtest/gtest.h>

#include <vector>

#include "protocol/spi/nrf24l01.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;

std::vector<Bytes> bytes_of(const BusRecorder &bus)
{
    std::vector<Bytes> out;
    for (const auto &t : bus.all())
        out.push_back(t.bytes);
    return out;
}

// The one payload write of a recording, without its command byte.
Bytes payload_of(const BusRecorder &bus)
{
    auto w = bus.starting_with(0xA0);
    EXPECT_EQ(w.size(), 1u);
    return w.empty() ? Bytes{} : Bytes(w[0].bytes.begin() + 1, w[0].bytes.end());
}

// ---- An independent model of the air formats ----------------------------------
constexpr uint8_t XN297_WHITENING[35] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                         0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                         0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
constexpr uint8_t HS6200_WHITENING[15] = {0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC,
                                          0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};

// Bits in air order.
struct Bits {
    std::vector<int> b;
    void push(unsigned value, int n)  // the n low bits of value, most significant first
    {
        for (int i = n - 1; i >= 0; i--)
            b.push_back((value >> i) & 1);
    }
    void push_lsb_first(uint8_t value)
    {
        for (int i = 0; i < 8; i++)
            b.push_back((value >> i) & 1);
    }
    // XOR bits [from, to) with the whitening bit stream starting at its bit `start`.
    void whiten(const uint8_t *seq, size_t from, size_t to, size_t start)
    {
        for (size_t i = from; i < to; i++) {
            size_t k = start + (i - from);
            b[i] ^= (seq[k / 8] >> (7 - k % 8)) & 1;
        }
    }
    // CRC-16 0x1021 shifted through bit by bit.
    uint16_t crc(uint16_t init, size_t from, size_t to) const
    {
        uint16_t crc = init;
        for (size_t i = from; i < to; i++) {
            int feedback = ((crc >> 15) & 1) ^ b[i];
            crc = static_cast<uint16_t>(crc << 1);
            if (feedback)
                crc ^= 0x1021;
        }
        return crc;
    }
    Bytes bytes() const  // padded with zero bits
    {
        Bytes out((b.size() + 7) / 8, 0);
        for (size_t i = 0; i < b.size(); i++)
            out[i / 8] |= static_cast<uint8_t>(b[i] << (7 - i % 8));
        return out;
    }
};

// A plain XN297 packet as it leaves the chip (after the nRF24L01's own
// address, which is the XN297 preamble): [0x55 for a 3-byte address], the
// address last byte first, the payload each byte least significant bit
// first, whitened; the CRC over all of that from 0xB5D2, XOR the chip's
// mask for this length.
Bytes xn297_plain(const Bytes &addr, const Bytes &data, bool scramble, bool crc, uint16_t mask)
{
    Bits bits;
    for (size_t i = addr.size(); i-- > 0;)
        bits.push(addr[i], 8);
    for (uint8_t d : data)
        bits.push_lsb_first(d);
    if (scramble)
        bits.whiten(XN297_WHITENING, 0, bits.b.size(), 0);
    if (crc)
        bits.push(bits.crc(0xB5D2, 0, bits.b.size()) ^ mask, 16);
    Bytes out = bits.bytes();
    if (addr.size() == 3)
        out.insert(out.begin(), 0x55);
    return out;
}

// The enhanced format: after the address a 10-bit control field (7-bit
// length, 2-bit packet id, no-acknowledge bit), then the payload; whitening
// over everything up to the payload's end, the CRC over the same bits.
Bytes xn297_enhanced(const Bytes &addr, const Bytes &data, int pid, bool noack, uint16_t crc_xor, bool scramble)
{
    Bits bits;
    for (size_t i = addr.size(); i-- > 0;)
        bits.push(addr[i], 8);
    bits.push(static_cast<unsigned>(data.size()), 7);
    bits.push(static_cast<unsigned>(pid), 2);
    bits.push(noack, 1);
    for (uint8_t d : data)
        bits.push_lsb_first(d);
    if (scramble)
        bits.whiten(XN297_WHITENING, 0, bits.b.size(), 0);
    bits.push(bits.crc(0xB5D2, 0, bits.b.size()) ^ crc_xor, 16);
    Bytes out = bits.bytes();
    if (addr.size() == 3)
        out.insert(out.begin(), 0x55);
    return out;
}

// An HS6200 packet: the address last byte first and its first byte twice
// more; then 6-bit length, 2-bit packet id, the no-acknowledge bit (set) and
// the whitened payload; the CRC from 0xFFFF over the address (last byte
// first, once) and the message.
Bytes hs6200(const Bytes &addr, const Bytes &data, int pid)
{
    Bits bits;
    for (size_t i = addr.size(); i-- > 0;)
        bits.push(addr[i], 8);
    size_t msg = bits.b.size();
    bits.push(static_cast<unsigned>(data.size()), 6);
    bits.push(static_cast<unsigned>(pid), 2);
    bits.push(1, 1);
    for (size_t i = 0; i < data.size(); i++)
        bits.push(data[i] ^ HS6200_WHITENING[i], 8);
    uint16_t crc = bits.crc(0xFFFF, 0, bits.b.size());
    Bits message;
    message.b.assign(bits.b.begin() + static_cast<long>(msg), bits.b.end());
    message.push(crc, 16);
    Bytes out;
    for (size_t i = addr.size(); i-- > 0;)
        out.push_back(addr[i]);
    out.push_back(addr[0]);
    out.push_back(addr[0]);
    Bytes m = message.bytes();
    out.insert(out.end(), m.begin(), m.end());
    return out;
}

class Nrf24l01 : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        NRF24L01_Initialize();
    }
};
}  // namespace

TEST_F(Nrf24l01, RegisterAndCommandBytes)
{
    BusRecorder bus;
    const uint8_t three[3] = {0x11, 0x22, 0x33};
    uint8_t in[5];
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x10);
    NRF24L01_WriteReg(0x3F, 0x01);  // the register number keeps 5 bits
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, three, 3);
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_ReadRegisterMulti(NRF24L01_0A_RX_ADDR_P0, in, 5);
    NRF24L01_WritePayload(three, 3);
    NRF24L01_WritePayloadNoAck(three, 1);
    NRF24L01_ReadPayload(in, 2);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_ReuseTxPayload();
    NRF24L01_GetStatus();
    NRF24L01_GetDynamicPayloadSize();
    NRF24L01_Activate(0x73);
    NRF24L01_SetRxAddr(2, three, 3);  // pipes 2..5 hold one byte
    NRF24L01_SetPayloadSize(1, 40);   // at most the FIFO
    NRF24L01_SetAddressWidth(2);
    std::vector<Bytes> want = {
        {0x25, 0x10},
        {0x3F, 0x01},
        {0x30, 0x11, 0x22, 0x33},
        {0x07, 0xFF},
        {0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0xA0, 0x11, 0x22, 0x33},
        {0xB0, 0x11},
        {0x61, 0xFF, 0xFF},
        {0xE1},
        {0xE2},
        {0xE3},
        {0xFF},
        {0x60, 0xFF},
        {0x50, 0x73},
        {0x2C, 0x11},
        {0x32, 0x20},
        {0x23, 0x01},
    };
    EXPECT_EQ(bytes_of(bus), want);
    for (const auto &t : bus.all())
        EXPECT_EQ(t.module, NRF24L01);
}

TEST_F(Nrf24l01, StatusAndReadsComeFromTheChip)
{
    // A chip whose STATUS is 0x0E and whose registers read 0x40 + position.
    BusRecorder bus([](const BusTransaction &, unsigned index, uint8_t, bool) -> uint8_t {
        return index == 0 ? 0x0E : static_cast<uint8_t>(0x40 + index);
    });
    EXPECT_EQ(NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0), 0x0E);
    EXPECT_EQ(NRF24L01_GetStatus(), 0x0E);
    EXPECT_EQ(NRF24L01_ReadReg(NRF24L01_17_FIFO_STATUS), 0x41);
    EXPECT_EQ(NRF24L01_GetDynamicPayloadSize(), 0x41);
    uint8_t in[3];
    EXPECT_EQ(NRF24L01_ReadPayload(in, 3), 0x0E);
    EXPECT_EQ(Bytes(in, in + 3), (Bytes{0x41, 0x42, 0x43}));
}

TEST_F(Nrf24l01, RfSetupShadowKeepsRateAndPower)
{
    struct Step {
        bool rate;  // else power
        uint8_t arg;
        uint8_t rf_setup;
    } steps[] = {
        {true, NRF24L01_BR_250K, 0x27},
        {false, 5, 0x25},
        {true, NRF24L01_BR_2M, 0x0D},
        {true, NRF24L01_BR_1M, 0x05},
        {false, 0, 0x01},
        {false, 2, 0x01},
        {false, 3, 0x03},
        {false, 4, 0x03},
        {false, 6, 0x07},
        {false, 7, 0x07},
        {true, NRF24L01_BR_2M, 0x0F},
    };
    for (const Step &s : steps) {
        BusRecorder bus;
        if (s.rate)
            NRF24L01_SetBitrate(s.arg);
        else
            NRF24L01_SetPower(s.arg);
        EXPECT_EQ(bytes_of(bus), (std::vector<Bytes>{{0x26, s.rf_setup}})) << (s.rate ? "rate " : "power ") << +s.arg;
    }
    NRF24L01_Initialize();  // back to 1 Mbit/s, highest power
    BusRecorder bus;
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    EXPECT_EQ(bytes_of(bus), (std::vector<Bytes>{{0x26, 0x07}}));
}

TEST_F(Nrf24l01, ModeSequencesAndReset)
{
    struct Case {
        uint8_t mode;
        std::vector<Bytes> want;
    } cases[] = {
        {TX_EN, {{0x27, 0x70}, {0x20, 0x0E}}},
        {RX_EN, {{0x27, 0x70}, {0x20, 0x0F}, {0x27, 0x70}, {0x20, 0x0F}}},
        {TXRX_OFF, {{0x20, 0x08}}},
    };
    for (const Case &c : cases) {
        BusRecorder bus;
        NRF24L01_SetTxRxMode(c.mode);
        EXPECT_EQ(bytes_of(bus), c.want) << int(c.mode);
    }
    BusRecorder bus;
    EXPECT_EQ(NRF24L01_Reset(), 1);
    std::vector<Bytes> want = {{0xE1}, {0xE2}, {0xFF}, {0x07, 0xFF}, {0x20, 0x08}};
    EXPECT_EQ(bytes_of(bus), want);
}

TEST_F(Nrf24l01, Xn297AddressLengthIsClampedAndSendsThePreamble)
{
    const uint8_t addr[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        uint8_t len;
        std::vector<Bytes> want;
    } cases[] = {
        {2, {{0x23, 0x01}, {0x30, 0x0F, 0x71, 0x0C, 0x00, 0x00}}},
        {3, {{0x23, 0x01}, {0x30, 0x0F, 0x71, 0x0C, 0x00, 0x00}}},
        {4, {{0x23, 0x02}, {0x30, 0x55, 0x0F, 0x71, 0x0C, 0x00}}},
        {6, {{0x23, 0x03}, {0x30, 0x55, 0x0F, 0x71, 0x0C, 0x00}}},
    };
    for (const Case &c : cases) {
        BusRecorder bus;
        XN297_SetTXAddr(addr, c.len);
        EXPECT_EQ(bytes_of(bus), c.want) << int(c.len);
    }
    // The packet carries the clamped address: 2 -> 3 bytes (with the 0x55
    // preamble tail), 6 -> 5 bytes.
    XN297_Configure(0);
    for (uint8_t len : {2, 6}) {
        XN297_SetTXAddr(addr, len);
        BusRecorder bus;
        XN297_WritePayload(addr, 1);
        uint8_t n = len < 3 ? 3 : 5;
        EXPECT_EQ(payload_of(bus), xn297_plain(Bytes(addr, addr + n), Bytes(addr, addr + 1), true, false, 0));
    }
}

TEST_F(Nrf24l01, Xn297PlainPacketsMatchTheAirFormat)
{
    const Bytes addr5 = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5};
    const Bytes data9 = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x5A};
    struct Case {
        Bytes addr;
        bool scramble, crc;
        uint16_t mask;  // the chip's CRC mask for address length - 3 + 9 payload bytes
        size_t size;
    } cases[] = {
        {addr5, true, true, 0x814B, 5 + 9 + 2},                   // mask entry 11
        {{0xA1, 0xB2, 0xC3}, true, true, 0xE7AB, 1 + 3 + 9 + 2},  // entry 9
        {addr5, false, true, 0xAF15, 16},
        {{0x10, 0x20, 0x30, 0x40}, false, false, 0, 4 + 9},
        {{0x10, 0x20, 0x30, 0x40}, true, false, 0, 4 + 9},
    };
    for (const Case &c : cases) {
        NRF24L01_Initialize();
        XN297_SetScrambledMode(c.scramble);
        XN297_SetTXAddr(c.addr.data(), static_cast<uint8_t>(c.addr.size()));
        {
            BusRecorder bus;
            XN297_Configure(c.crc ? NRF24L01_EN_CRC | NRF24L01_CRCO | NRF24L01_PWR_UP : NRF24L01_PWR_UP);
            EXPECT_EQ(bytes_of(bus), (std::vector<Bytes>{{0x20, 0x02}})) << "the chip's own CRC stays off";
        }
        BusRecorder bus;
        XN297_WritePayload(data9.data(), 9);
        Bytes got = payload_of(bus);
        EXPECT_EQ(got.size(), c.size);
        EXPECT_EQ(got, xn297_plain(c.addr, data9, c.scramble, c.crc, c.mask))
            << c.addr.size() << "-byte address, scramble " << c.scramble << " crc " << c.crc;
    }
    // Unscrambled, a payload byte goes out in mirrored bit order.
    XN297_SetScrambledMode(false);
    XN297_SetTXAddr(addr5.data(), 5);
    XN297_Configure(0);
    BusRecorder bus;
    const uint8_t one = 0x01;
    XN297_WritePayload(&one, 1);
    EXPECT_EQ(payload_of(bus).back(), 0x80);
}

TEST_F(Nrf24l01, Xn297PayloadIsCutToTheFifo)
{
    const Bytes addr = {1, 2, 3, 4, 5};
    XN297_SetTXAddr(addr.data(), 5);
    XN297_Configure(NRF24L01_EN_CRC);
    uint8_t data[40] = {};
    BusRecorder bus;
    XN297_WritePayload(data, 40);
    XN297_WriteEnhancedPayload(data, 40, false, 0);
    auto w = bus.starting_with(0xA0);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].bytes.size(), 1u + 32);
    EXPECT_EQ(w[1].bytes.size(), 1u + 32);
}

TEST_F(Nrf24l01, Xn297ReceiveAddressIsScrambledLikeTheTransmitAddress)
{
    const uint8_t tx[5] = {0, 0, 0, 0, 0};
    const uint8_t rx[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    struct Case {
        uint8_t tx_len;
        bool scramble;
        uint8_t rx_len;
        Bytes p0;
    } cases[] = {
        {5, true, 5, {0x11 ^ 0x85, 0x22 ^ 0xEA, 0x33 ^ 0x4B, 0x44 ^ 0xB1, 0x55 ^ 0xE3}},
        {3, true, 5, {0x11 ^ 0x4B, 0x22 ^ 0xB1, 0x33 ^ 0xE3, 0x44, 0x55}},
        {5, true, 3, {0x11 ^ 0x85, 0x22 ^ 0xEA, 0x33 ^ 0x4B, 0xB1, 0xE3}},  // zero-filled, then scrambled
        {5, false, 4, {0x11, 0x22, 0x33, 0x44, 0x00}},
    };
    for (const Case &c : cases) {
        NRF24L01_Initialize();
        XN297_SetScrambledMode(c.scramble);
        XN297_SetTXAddr(tx, c.tx_len);
        BusRecorder bus;
        XN297_SetRXAddr(rx, c.rx_len);
        Bytes p0 = {0x2A};
        p0.insert(p0.end(), c.p0.begin(), c.p0.end());
        std::vector<Bytes> want = {{0x23, static_cast<uint8_t>(c.rx_len - 2)}, p0};
        EXPECT_EQ(bytes_of(bus), want) << int(c.tx_len) << " " << c.scramble << " " << int(c.rx_len);
    }
}

TEST_F(Nrf24l01, Xn297EnhancedPacketsCountTheirPacketId)
{
    const Bytes addr = {0x66, 0x88, 0x3C, 0xA5, 0x17};
    const Bytes data = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA};
    XN297_SetTXAddr(addr.data(), 5);
    XN297_Configure(NRF24L01_EN_CRC | NRF24L01_CRCO | NRF24L01_PWR_UP);
    BusRecorder bus;
    // The id runs on from wherever earlier packets left it; it counts 0..3.
    for (int i = 0; i < 5; i++)
        XN297_WriteEnhancedPayload(data.data(), 6, i == 2, static_cast<uint16_t>(i == 3 ? 0x1234 : 0));
    auto w = bus.starting_with(0xA0);
    ASSERT_EQ(w.size(), 5u);
    int matched_pid = -1;
    for (int pid = 0; pid < 4; pid++)
        if (Bytes(w[0].bytes.begin() + 1, w[0].bytes.end()) == xn297_enhanced(addr, data, pid, false, 0, true))
            matched_pid = pid;
    ASSERT_GE(matched_pid, 0) << "the first packet matches the format with some packet id";
    for (int i = 0; i < 5; i++) {
        Bytes got(w[i].bytes.begin() + 1, w[i].bytes.end());
        EXPECT_EQ(got.size(), 5u + 6 + 4);
        EXPECT_EQ(got, xn297_enhanced(addr, data, (matched_pid + i) % 4, i == 2, i == 3 ? 0x1234 : 0, true))
            << "packet " << i;
    }

    // A 3-byte address, no scrambling, no payload (an acknowledgement).
    NRF24L01_Initialize();
    XN297_SetScrambledMode(false);
    const Bytes addr3 = {0xC1, 0xC2, 0xC3};
    XN297_SetTXAddr(addr3.data(), 3);
    bus.clear();
    XN297_WriteEnhancedPayload(nullptr, 0, true, 0);
    Bytes got = payload_of(bus);
    int pid = (matched_pid + 5) % 4;
    EXPECT_EQ(got, xn297_enhanced(addr3, {}, pid, true, 0, false));
}

TEST_F(Nrf24l01, Xn297ReceiveUndoesTheAirFormat)
{
    const Bytes addr = {0x21, 0x43, 0x65, 0x87, 0xA9};
    const Bytes data = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x80, 0x7F};
    static Bytes air;  // the bytes the chip receives after its address
    BusRecorder bus([](const BusTransaction &t, unsigned index, uint8_t sent, bool) -> uint8_t {
        if (t.bytes[0] == 0x61 && index >= 1)
            return index - 1 < air.size() ? air[index - 1] : 0;
        return index == 0 ? 0x40 : sent;
    });
    for (bool scramble : {true, false}) {
        NRF24L01_Initialize();
        XN297_SetScrambledMode(scramble);
        XN297_SetTXAddr(addr.data(), 5);
        uint8_t got[7] = {};

        Bytes plain = xn297_plain(addr, data, scramble, false, 0);
        air.assign(plain.begin() + 5, plain.end());
        EXPECT_EQ(XN297_ReadPayload(got, 7), 0x40) << "the status of the read";
        EXPECT_EQ(Bytes(got, got + 7), data) << "plain, scramble " << scramble;

        Bytes enhanced = xn297_enhanced(addr, data, 2, false, 0, scramble);
        air.assign(enhanced.begin() + 5, enhanced.end());
        uint8_t got2[7] = {};
        EXPECT_EQ(XN297_ReadEnhancedPayload(got2, 7), 7) << "the length field";
        EXPECT_EQ(Bytes(got2, got2 + 7), data) << "enhanced, scramble " << scramble;
    }
    auto reads = bus.starting_with(0x61);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back().bytes.size(), 1u + 7 + 2) << "an enhanced read takes two bytes more";
}

TEST_F(Nrf24l01, Hs6200AddressPreambleAndPackets)
{
    struct Preamble {
        uint8_t last;
        uint8_t fill;
    } preambles[] = {{0x80, 0x55}, {0x7F, 0xAA}};
    for (const Preamble &p : preambles) {
        const uint8_t addr[5] = {1, 2, 3, 4, p.last};
        BusRecorder bus;
        HS6200_SetTXAddr(addr, 5);
        EXPECT_EQ(bytes_of(bus), (std::vector<Bytes>{{0x30, p.fill, p.fill, p.fill, p.fill, p.fill}}));
    }

    const Bytes addr = {0x9A, 0x2C, 0x4E, 0x70, 0xB3};
    HS6200_SetTXAddr(addr.data(), 5);
    HS6200_Configure(NRF24L01_EN_CRC | NRF24L01_PWR_UP);
    Bytes data(20);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<uint8_t>(0x31 * i + 7);
    BusRecorder bus;
    for (uint8_t len : {20, 9, 1, 0})
        HS6200_WritePayload(data.data(), len);
    auto w = bus.starting_with(0xA0);
    ASSERT_EQ(w.size(), 4u);
    Bytes first(w[0].bytes.begin() + 1, w[0].bytes.end());
    int pid0 = -1;
    for (int pid = 0; pid < 4; pid++)
        if (first == hs6200(addr, Bytes(data.begin(), data.begin() + 15), pid))
            pid0 = pid;
    ASSERT_GE(pid0, 0) << "20 bytes are sent as 15, in the HS6200 format";
    int k = 0;
    for (uint8_t len : {20, 9, 1, 0}) {
        uint8_t n = len > 15 ? 15 : len;
        Bytes got(w[k].bytes.begin() + 1, w[k].bytes.end());
        EXPECT_EQ(got, hs6200(addr, Bytes(data.begin(), data.begin() + n), (pid0 + k) % 4)) << int(len);
        EXPECT_EQ(got.size(), 5u + 2 + n + 4);
        k++;
    }

    // Without the CRC the partial last byte stays behind; a 4-byte address.
    const Bytes addr4 = {0x01, 0x02, 0x03, 0x04};
    HS6200_SetTXAddr(addr4.data(), 3);  // clamped to 4
    HS6200_Configure(NRF24L01_PWR_UP);
    bus.clear();
    HS6200_WritePayload(data.data(), 3);
    Bytes got = payload_of(bus);
    Bytes full = hs6200(addr4, Bytes(data.begin(), data.begin() + 3), (pid0 + 4) % 4);
    ASSERT_EQ(got.size(), 4u + 2 + 3 + 1);
    EXPECT_EQ(got, Bytes(full.begin(), full.begin() + static_cast<long>(got.size())));
}
