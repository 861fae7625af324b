// The PPM output and the USB joystick: pulse lists and reports as the radio
// trace shows them (what a trainer cable or a host computer would get), with
// the example values; then a headless run of a model of each protocol of
// this group, whose trace must carry the throttle stick.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "common/mixer.h"
#include "config/model.h"
#include "emu/host.h"
#include "emu/radio.h"
#include "protocol/protocols.h"
#include "support/air_formats.h"
#include "support/radio_bus.h"
#include "support/radio_trace.h"
#include "support/test_support.h"

namespace {
// Indexes into Model.proto_opts for the PPM protocol; the order has to match the order of its
// options.
enum PpmOpt { CENTER, DELTA, NOTCH, FRAME };

// An empty text gives no lines, and a final newline adds no empty one, so the size is the number
// of trace lines.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Each test sets Channels and the model, starts a protocol, moves the virtual clock and then reads
// back what was logged. The clock must move before the trace is read, since the first output comes
// 1 ms after the start.
class Outputs : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TEST_ResetRadio();
        PROTOCOL_DeInit();
        // Channels is global, so a value left by an earlier test would show up in the expected
        // pulses and reports.
        for (auto &c : Channels)
            c = 0;
        path = TEST_TempDir() + "/trace.txt";
        ASSERT_TRUE(RADIO_OpenLog(path.c_str()));
    }
    void TearDown() override
    {
        PROTOCOL_DeInit();
        RADIO_CloseLog();
    }
    void start(Protocols protocol, int channels)
    {
        Model.protocol = protocol;
        Model.num_channels = static_cast<uint8_t>(channels);
        PROTOCOL_Init(1);
    }
    // Closes the log before reading it, so the file is complete. To record again after this, a
    // test has to open the log anew.
    std::vector<std::string> trace()
    {
        EXPECT_TRUE(RADIO_CloseLog());
        return lines_of(TEST_ReadFile(path));
    }
    std::string path;
};
}  // namespace

TEST_F(Outputs, PpmPulseListWithTheDefaults)
{
    Model.protocol = PROTOCOL_PPM;
    EXPECT_EQ(PPMOUT_Cmds(PROTO_CMD_NUM_CHANNELS), 10) << "a fresh model has no pulse widths yet";
    Channels[0] = 10000;
    Channels[1] = -10000;
    Channels[2] = 0;
    Channels[3] = 2501;  // 1100 + 100.04: truncated
    // -2501 * 400 / 10000 is -100.04. The offset is cut to -100 before the centre is added, giving
    // 1000; cutting the sum 999.96 would give 999.
    Channels[4] = -2501;
    start(PROTOCOL_PPM, 8);
    EXPECT_EQ(Model.proto_opts[CENTER], 1100);
    EXPECT_EQ(Model.proto_opts[DELTA], 400);
    EXPECT_EQ(Model.proto_opts[NOTCH], 400);
    EXPECT_EQ(Model.proto_opts[FRAME], 22500);
    // One channel at its longest takes 1100 + 400 + 400 = 1900 us, and 22100 / 1900 = 11.6 is
    // rounded down.
    EXPECT_EQ(PROTOCOL_NumChannels(), 11) << "(22500 - 400) / 1900";
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    VCLOCK_AdvanceUs(4000);
    auto lines = trace();
    ASSERT_EQ(lines.size(), 2u);
    // After the stamp in milliseconds come the notch of 400 and then one pulse width for each of
    // the 8 channels.
    EXPECT_EQ(lines[0], "1.000 PPM 400 1500 700 1100 1200 1000 1100 1100 1100");
    EXPECT_EQ(lines[1].substr(0, 10), "4.000 PPM ") << "every 3000 us";
}

TEST_F(Outputs, PpmChannelCountOptionsAndTrainerInput)
{
    // Options set before the start are kept; the defaults are not put over them.
    Model.proto_opts[CENTER] = 1500;
    Model.proto_opts[DELTA] = 500;
    Model.proto_opts[NOTCH] = 300;
    Model.proto_opts[FRAME] = 20000;
    Channels[0] = -3333;  // 1500 - 166.65: toward zero
    start(PROTOCOL_PPM, 16);
    EXPECT_EQ(PROTOCOL_NumChannels(), 8) << "(20000 - 300) / 2300";
    VCLOCK_AdvanceUs(1000);
    PROTOCOL_DeInit();
    // Two periods of 3000 us pass here, so an output that went on after the deinit would add
    // lines.
    VCLOCK_AdvanceUs(6000);

    // With the socket used as a trainer input nothing is sent.
    RADIO_CloseLog();
    auto lines = lines_of(TEST_ReadFile(path));
    ASSERT_EQ(lines.size(), 1u) << "stopped by the deinit";
    EXPECT_EQ(lines[0], "1.000 PPM 300 1334 1500 1500 1500 1500 1500 1500 1500") << "cut to the 8 that fit";
    ASSERT_TRUE(RADIO_OpenLog(path.c_str()));
    Model.ppmin_mode = PPM_IN_TRAIN1;
    start(PROTOCOL_PPM, 6);
    // Long enough for several pulse lists if the output were running.
    VCLOCK_AdvanceUs(10000);
    EXPECT_TRUE(trace().empty());
}

TEST_F(Outputs, UsbReports)
{
    // The report holds Channels / 100, cut toward zero and limited to -127..127: 13000 gives 130,
    // limited to 127 (7F), and -150 gives -1 (FF).
    Channels[0] = 13000;   // 127
    Channels[1] = -13000;  // -127
    Channels[2] = 4999;    // 49
    Channels[3] = -150;    // -1
    Channels[6] = 10000;   // beyond the six channels: 0
    Channels[8] = 100;     // button 0
    Channels[9] = 50;      // 0 %: button 1 stays clear
    Channels[10] = 10000;  // button 2
    Channels[11] = -10000;
    start(PROTOCOL_USBHID, 6);
    EXPECT_EQ(PROTOCOL_NumChannels(), 12);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), 6);
    EXPECT_EQ(PROTOCOL_AutoBindEnabled(), 1);
    // Just reaches the second report, at 1000 + 50000 us.
    VCLOCK_AdvanceUs(51000);
    PROTOCOL_DeInit();
    VCLOCK_AdvanceUs(60000);
    auto lines = trace();
    ASSERT_EQ(lines.size(), 2u) << "every 50000, none after the deinit";
    EXPECT_EQ(lines[0], "1.000 USBHID 7F 81 31 FF 00 00 00 00 00") << "channels 9..12 beyond the six: no buttons";
    EXPECT_EQ(lines[1], "51.000 USBHID 7F 81 31 FF 00 00 00 00 00");

    // Each button counts only when its own channel (9 + i) is sent.
    struct Case {
        uint8_t channels;
        const char *buttons;
    } cases[] = {{2, "00"}, {8, "00"}, {9, "01"}, {10, "01"}, {11, "05"}, {12, "05"}};
    // Buttons 0 and 2 are pressed, so the last byte grows from 00 to 01 with the ninth channel and
    // to 05 with the eleventh. The tenth and twelfth add nothing, as their values are not high
    // enough.
    for (const Case &c : cases) {
        ASSERT_TRUE(RADIO_OpenLog(path.c_str()));
        start(PROTOCOL_USBHID, c.channels);
        VCLOCK_AdvanceUs(1000);
        lines = trace();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(lines[0].size() - 2), c.buttons) << static_cast<int>(c.channels) << " channels";
    }
}

#ifdef QOVI_EMU
namespace {
// One emulator run: what goes into the model file, how to find the throttle in a trace line, and
// the values expected at the two ends of the stick.
struct ProtocolRun {
    const char *protocol;
    const char *options;  // [protocol_opts] lines
    const char *module;   // of the packet lines
    // The throttle carried by a trace line, or -1 for a line without it.
    int (*throttle)(const std::vector<unsigned> &bytes);
    int low, full;
};

unsigned hex(const std::string &w)
{
    return static_cast<unsigned>(std::stoul(w, nullptr, 16));
}

// Reverses the bit order, so 0x01 becomes 0x80.
uint8_t mirror(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        r |= static_cast<uint8_t>(((b >> i) & 1) << (7 - i));
    return r;
}

// XN297 payload byte i of a Bayang packet (5-byte address before it).
int bayang_byte(const std::vector<unsigned> &b, int i)
{
    // b[0] is the command byte. The whitening also runs over the address, hence the same offset of
    // 5 in its table; it is removed before the bits are mirrored.
    return mirror(static_cast<uint8_t>(b[1 + 5 + i] ^ air::XN297_WHITENING[5 + i]));
}

const ProtocolRun runs[] = {
    {"Bayang", "", "NRF24l01",
     [](const std::vector<unsigned> &b) {
         if (b[0] != 0xA0 || b.size() != 1 + 22 || bayang_byte(b, 0) != 0xA5)
             return -1;
         // Ten bits over two bytes, the upper two added to 0x7C: 0x7F and 0xFF give 3 << 8 | 0xFF
         // = 1023.
         return (bayang_byte(b, 8) - 0x7C) << 8 | bayang_byte(b, 9);
     },
     0, 1023},
    {"Flysky", "", "A7105",
     [](const std::vector<unsigned> &b) {
         if (b[0] != 0xE0 || b.size() != 2 + 21 || b[2] != 0x55)
             return -1;
         // Low byte first: 0xCA, 0x07 is 1994.
         return static_cast<int>(b[2 + 9] | b[2 + 10] << 8);
     },
     1000, 1994},
    {"AFHDS-2A", "", "A7105",
     [](const std::vector<unsigned> &b) {
         if (b[0] != 0xE0 || b.size() != 2 + 38 || b[2] != 0x58)
             return -1;
         return static_cast<int>(b[2 + 13] | b[2 + 14] << 8);
     },
     1000, 2000},
    {"Hubsan4", "Format=H301\nvTX MHz=5885\n", "A7105",
     [](const std::vector<unsigned> &b) {
         if (b[0] != 0xE0 || b.size() != 2 + 16 || b[2] != 0x20)
             return -1;
         return static_cast<int>(b[2 + 2]);
     },
     0, 255},
    {"PPM", "", "PPM", [](const std::vector<unsigned> &b) { return static_cast<int>(b[3]); }, 700, 1500},
    {"USBHID", "", "USBHID", [](const std::vector<unsigned> &b) { return static_cast<int>(static_cast<int8_t>(b[2])); },
     -100, 100},
};
}  // namespace

TEST(ProtocolRuns, HeadlessTraceCarriesTheThrottle)
{
    for (const ProtocolRun &r : runs) {
        std::string dir = TEST_TempDir();
        // The run works on a copy, so replacing model1.ini leaves the source tree as it was.
        TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir + "/fs");
        std::string model = std::string("name=Trace\n[radio]\nprotocol=") + r.protocol + "\nnum_channels=8\n";
        if (*r.options)
            model += std::string("\n[protocol_opts]\n") + r.options;
        const char *sources[4] = {"AIL", "ELE", "THR", "RUD"};
        // The third channel follows the throttle stick, which is where the throttle functions
        // look.
        for (int c = 0; c < 4; c++)
            model += "\n[channel" + std::to_string(c + 1) + "]\ntemplate=simple\n[mixer]\nsrc=" + sources[c] +
                     "\ndest=Ch" + std::to_string(c + 1) + "\n";
        TEST_WriteFile(dir + "/fs/models/model1.ini", model);
        TEST_WriteFile(dir + "/run.txt", "0 stick 2 0\n600 stick 2 10\n");
        std::string out;
        ASSERT_EQ(TEST_RunEmu("--headless --fs fs --script run.txt --until 1300 --radio-log radio.txt", &out, dir), 0)
            << out;
        int low = 0, full = 0;
        for (const std::string &line : lines_of(TEST_ReadFile(dir + "/radio.txt"))) {
            std::istringstream words(line);
            std::string stamp, module, w;
            words >> stamp >> module;
            const uint64_t us = trace_stamp_us(stamp);
            // Must come before the words are read as numbers, since stoul throws on a word that is
            // none.
            if (module != r.module)
                continue;
            std::vector<unsigned> bytes;
            // PPM lines hold decimal microseconds, the others hex bytes.
            while (words >> w)
                bytes.push_back(module == "PPM" ? static_cast<unsigned>(std::stoul(w)) : hex(w));
            int t = r.throttle(bytes);
            // A negative value means a packet without throttle, except for USBHID, where -100 is
            // the low end of the stick.
            if (t < 0 && module != "USBHID")
                continue;
            // The stick moves at 600 ms. Lines from there to 610 ms are not checked, as they may
            // still carry the old value.
            if (us < 600000) {
                EXPECT_EQ(t, r.low) << r.protocol << ": " << line;
                low++;
            } else if (us > 610000) {  // the mixer has run
                EXPECT_EQ(t, r.full) << r.protocol << ": " << line;
                full++;
            }
        }
        // Without these counts a run whose packets were never recognised would pass.
        EXPECT_GT(low, 0) << r.protocol;
        EXPECT_GT(full, 0) << r.protocol;
    }
}
#endif
