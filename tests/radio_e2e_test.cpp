// The protocols in the running emulator: a headless flight of a model of
// each of QOVI, FrSky X and the two-way FrSky protocol, whose radio trace
// must carry the output channels (and so the stick positions) in its
// packets; and the two-way FrSky model's recorded telemetry reaching the
// data log and sounding its alarms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/radio_trace.h"
#include "support/test_support.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Output channels after each mixer run, by time.
std::map<uint32_t, std::vector<int>> read_channels(const std::string &path)
{
    std::map<uint32_t, std::vector<int>> rows;
    std::istringstream in(TEST_ReadFile(path));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string f;
        std::getline(fields, f, ',');
        const uint32_t ms = static_cast<uint32_t>(std::stoul(f));
        while (std::getline(fields, f, ','))
            rows[ms].push_back(std::stoi(f));
    }
    return rows;
}

// The channels a packet sent at ms was built from: the last mixer run
// before it (in a millisecond the protocol timer runs before the mixer).
// The mixer output a packet sent at `us` was built from: the last row of a
// millisecond before it (a tick runs the protocol before the mixer).
const std::vector<int> &channels_before(const std::map<uint32_t, std::vector<int>> &rows, uint64_t us)
{
    static const std::vector<int> none(16, 0);
    auto it = rows.lower_bound(static_cast<uint32_t>((us + 999) / 1000));
    return it == rows.begin() ? none : std::prev(it)->second;
}

class RadioE2E : public ::testing::Test {
  protected:
    void SetUp() override
    {
#ifndef QOVI_EMU
        GTEST_SKIP() << "built without the emulator";
#endif
        dir = TEST_TempDir();
        fs = dir + "/fs";
        TEST_CopyTree(std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6", fs);
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    // Runs the model with the script; the trace and channels land in dir.
    void fly(int model, const std::string &script, int until, const std::string &extra = "")
    {
        TEST_WriteFile(fs + "/tx.ini", "current_model=" + std::to_string(model) + "\n");
        TEST_WriteFile(dir + "/script.txt", script);
        std::string out;
        ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script script.txt --until " + std::to_string(until) +
                                  " --radio-log radio.txt --channels-csv channels.csv " + extra,
                              &out, dir),
                  0)
            << out;
        trace = read_trace(dir + "/radio.txt");
        rows = read_channels(dir + "/channels.csv");
    }
    // The packets written to the chip's transmit buffer (first byte `reg`).
    std::vector<TraceLine> packets(uint8_t reg) const
    {
        std::vector<TraceLine> out;
        for (const TraceLine &t : trace)
            if (!t.bytes.empty() && t.bytes[0] == reg)
                out.push_back({t.us, t.module, Bytes(t.bytes.begin() + 1, t.bytes.end())});
        return out;
    }

    std::string dir, fs;
    std::vector<TraceLine> trace;
    std::map<uint32_t, std::vector<int>> rows;
};

// Stick position p (0..10) reads 2000 p - 10000; the throttle starts at idle
// for the safety check.
const char *const STICKS =
    "0 stick 2 0\n"
    "8000 stick 2 10\n"  // throttle full
    "8000 stick 3 8\n"   // elevator 60 %
    "8000 stick 1 3\n"   // aileron -40 %
    "16000 stick 4 0\n"  // rudder full left
    "16000 stick 2 5\n";
}  // namespace

TEST_F(RadioE2E, QoviPacketsCarryTheSticks)
{
    // A transmitter with its own id (so that the whitening is not trivial)
    // and a four-channel QOVI model with straight mixes, in the protocol's
    // order elevator, aileron, throttle, rudder.
    const std::string hw = TEST_ReadFile(fs + "/hardware.ini");
    TEST_WriteFile(fs + "/hardware.ini", "txid = 1a2b3c4d\n" + hw);
    TEST_WriteFile(fs + "/models/model5.ini",
                   "name=Qovi test\n[radio]\nprotocol=QOVI\nnum_channels=4\n\n"
                   "[channel1]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch1\n\n"
                   "[channel2]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch2\n\n"
                   "[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n\n"
                   "[channel4]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch4\n");
    fly(5, STICKS, 24000);
    auto p = packets(0xA0);
    ASSERT_GE(p.size(), 8u);
    for (const TraceLine &t : p)
        ASSERT_EQ(t.bytes.size(), 16u);
    // The automatic bind opens the flight; its packets name the id bytes.
    ASSERT_EQ(p[0].bytes[0], 0x4A) << "bind packet, four channels";
    const uint8_t mfg[4] = {p[0].bytes[6], p[0].bytes[7], p[0].bytes[8], p[0].bytes[9]};
    EXPECT_NE(mfg[0] | mfg[1] | mfg[2] | mfg[3], 0);
    int data = 0;
    bool saw_full_throttle = false;
    for (const TraceLine &t : p) {
        if ((t.bytes[0] & 0x0F) != 0x0B)
            continue;  // bind packets and beacons
        Bytes d = t.bytes;
        for (int i = 0; i < 15; i++)
            d[i + 1] ^= mfg[i & 3];
        const std::vector<int> &ch = channels_before(rows, t.us);
        for (int i = 0; i < 4; i++) {
            const int v = ch[i] * 1600 / 10000;
            EXPECT_EQ(d[1 + 2 * i] | d[2 + 2 * i] << 8, std::abs(v)) << t.us << " channel " << i + 1;
            EXPECT_EQ((d[9] >> (7 - i)) & 1, v < 0 ? 1 : 0) << t.us << " sign of channel " << i + 1;
        }
        if (t.us > 8000000 && t.us < 16000000) {
            EXPECT_EQ(d[5] | d[6] << 8, 1600) << "throttle full";
            EXPECT_EQ(d[1] | d[2] << 8, 960) << "elevator 60 %";
            EXPECT_EQ((d[3] | d[4] << 8) * ((d[9] & 0x40) ? -1 : 1), -640) << "aileron -40 %";
            saw_full_throttle = true;
        }
        data++;
    }
    EXPECT_GE(data, 6);
    EXPECT_TRUE(saw_full_throttle);
}

TEST_F(RadioE2E, FrskyXPacketsCarryTheSticks)
{
    fly(3, STICKS, 20000);  // the shipped quad
    auto p = packets(0x7F);
    ASSERT_GT(p.size(), 150u);
    int lower = 0;
    for (const TraceLine &t : p) {
        ASSERT_EQ(t.bytes.size(), 30u);
        ASSERT_EQ(t.bytes[3], 0x02) << "data packets only";
        if (t.bytes[7])
            continue;  // a packet with a failsafe slot
        const std::vector<int> &ch = channels_before(rows, t.us);
        for (int i = 0; i < 8; i++) {
            const uint8_t *b = t.bytes.data() + 9 + 3 * (i / 2);
            const int word = i % 2 ? (b[1] >> 4 | b[2] << 4) : (b[0] | (b[1] & 0x0F) << 8);
            int want = ch[i] * 751 / 10000 + 1024;
            want = want < 1 ? 1 : want > 2046 ? 2046 : want;
            EXPECT_EQ(word, want) << t.us << " channel " << i + 1;  // upper halves repeat the eight
        }
        if (t.us > 8100000 && t.us < 16000000 && lower++ == 0) {
            const uint8_t *b = t.bytes.data() + 9 + 3;  // channels 3 and 4
            EXPECT_EQ(b[0] | (b[1] & 0x0F) << 8, 1775) << "throttle full";
        }
    }
    EXPECT_GT(lower, 0);
}

TEST_F(RadioE2E, FrskyD8PacketsCarryTheSticksAndTelemetryIsLogged)
{
    // The recorded frames stand in for the receiver: none on the air.
    fly(4, STICKS, 20000, "--wav buzzer.wav --receiver off");  // the shipped glider
    auto p = packets(0x7F);
    ASSERT_GT(p.size(), 100u);
    bool full = false;
    for (const TraceLine &t : p) {
        ASSERT_EQ(t.bytes.size(), 18u);
        const std::vector<int> &ch = channels_before(rows, t.us);
        for (int i = 0; i < 8; i++) {
            const int base = i < 4 ? 6 : 12, k = i % 4;
            const uint8_t high = t.bytes[base + 4 + k / 2];
            const int v = t.bytes[base + k] | ((k % 2 ? high >> 4 : high) & 0x0F) << 8;
            EXPECT_EQ(v, ch[i] * 600 / 10000 + 2250) << t.us << " channel " << i + 1;
        }
        if (t.us > 8100000 && t.us < 16000000)
            full = full || (t.bytes[8] | (t.bytes[11] & 0x0F) << 8) == 2850;
    }
    EXPECT_TRUE(full) << "throttle full on channel 3";

    // The recorded telemetry: RSSI 74..76 in the data log from the first
    // second on (the model logs TelemRSSI while the gear switch is up).
    std::string csv;
    ASSERT_EQ(TEST_RunCommand("'" + std::string(QOVI_BINARY_DIR) + "/tools/qovi-datalog' --telemetry frsky '" + fs +
                                  "/datalog.bin'",
                              &csv),
              0)
        << csv;
    std::istringstream in(csv);
    std::string line;
    int column = -1, logged = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string x;
        while (std::getline(fields, x, ','))
            f.push_back(x);
        if (column < 0) {
            for (size_t i = 0; i < f.size(); i++)
                if (f[i] == "TelemRSSI")
                    column = static_cast<int>(i);
            continue;
        }
        if (static_cast<int>(f.size()) <= column || f[0] == "0")
            continue;
        const int rssi = std::stoi(f[column]);
        EXPECT_GE(rssi, 74) << line;
        EXPECT_LE(rssi, 76) << line;
        logged++;
    }
    EXPECT_GE(logged, 15) << csv;
}

TEST_F(RadioE2E, FrskyD8TelemetryAlarmsSoundOnlyWithTelemetryOn)
{
    // The glider warns below 4.50 V on Volt1 and 6.80 V on Volt2; its
    // recorded receiver reports 3.53 V and 0 V.  With "Telemetry" off the
    // alarms are not checked.  Seconds 4..12: after the start-up melody.
    auto loudness = [this](const std::string &wav) {
        const std::string data = TEST_ReadFile(wav);
        const size_t at = data.find("data");
        std::vector<float> s((data.size() - at - 8) / sizeof(float));
        memcpy(s.data(), data.data() + at + 8, s.size() * sizeof(float));
        float peak = 0;
        for (size_t i = 4 * 44100 * 2; i < 12 * 44100 * 2 && i < s.size(); i++)
            peak = std::fmax(peak, std::fabs(s[i]));
        return peak;
    };
    fly(4, "0 stick 2 0\n", 12000, "--wav on.wav --receiver off");
    const std::string model = TEST_ReadFile(fs + "/models/model4.ini");
    const size_t opt = model.find("Telemetry=On");
    ASSERT_NE(opt, std::string::npos);
    TEST_WriteFile(fs + "/models/model4.ini", model.substr(0, opt) + "Telemetry=Off" + model.substr(opt + 12));
    fly(4, "0 stick 2 0\n", 12000, "--wav off.wav --receiver off");
    EXPECT_GT(loudness(dir + "/on.wav"), 0.5f);
    EXPECT_LT(loudness(dir + "/off.wav"), 0.01f);
}
