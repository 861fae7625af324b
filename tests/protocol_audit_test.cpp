// Rules every protocol of the table of further protocols keeps: channels
// beyond the model's count have no effect on the air, "Freq-Coarse" moves
// the carrier one way over its whole range, and each protocol draws an id of
// its own that stays the same for the same fixed id.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/host.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"
#include "protocol/xn297_common.h"
#include "support/radio_bus.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The 47 protocols of the table of further protocols.
std::vector<Protocols> table_protocols()
{
    std::vector<Protocols> out;
    for (int p = PROTOCOL_WK2801; p <= PROTOCOL_V761; p++) {
        switch (p) {
            case PROTOCOL_DSM2:
            case PROTOCOL_DSMX:
            case PROTOCOL_FLYSKY:
            case PROTOCOL_AFHDS2A:
            case PROTOCOL_HUBSAN:
            case PROTOCOL_FRSKY2WAY:
            case PROTOCOL_FRSKYX:
            case PROTOCOL_BAYANG: continue;
            default: out.push_back(static_cast<Protocols>(p));
        }
    }
    return out;
}

void reset()
{
    TEST_ResetRadio();
    Transmitter.module_enable[A7105] = {0xAAAAAAAA, 1 << 13};
    Transmitter.module_enable[CC2500] = {0xAAAAAAAA, 1 << 14};
    Transmitter.module_enable[NRF24L01] = {0xAAAAAAAA, 4};
    RADIO_SetTelemetryStandIn(false);
}

// Everything written to the chip in `calls` callbacks after a start.
std::vector<std::pair<int, Bytes>> run(Protocols protocol, uint8_t channels, int calls)
{
    reset();
    Model.protocol = protocol;
    Model.fixed_id = 1234;
    PROTOCOL_Load();
    Model.num_channels = channels;
    BusRecorder bus;
    PROTOCOL_Entry(protocol).cmds(PROTO_CMD_INIT);
    auto cb = CLOCK_TimerCallback();
    for (int i = 0; cb && i < calls; i++)
        VCLOCK_RunAsTick(cb);
    CLOCK_StopTimer();
    PROTOCOL_SetBindState(0);
    std::vector<std::pair<int, Bytes>> out;
    for (const auto &t : bus.all())
        out.emplace_back(t.module, t.bytes);
    return out;
}
}  // namespace

TEST(ProtocolAudit, ChannelsBeyondTheCountChangeNothing)
{
    const auto protocols = table_protocols();
    ASSERT_EQ(protocols.size(), 47u);
    for (Protocols p : protocols) {
        SCOPED_TRACE(ProtocolNames[p]);
        // Two channels somewhere; everything beyond them at one end, then
        // at the other: the air must not tell the two apart.
        auto with = [p](int32_t beyond) {
            for (int k = 0; k < NUM_OUT_CHANNELS; k++)
                Channels[k] = k == 0 ? 3000 : k == 1 ? -2000 : beyond;
            return run(p, 2, 3000);
        };
        // The XN297's enhanced packet id runs on over starts: after four
        // runs of the same length it is back where the first began.
        const auto high = with(10000);
        for (int k = 0; k < 3; k++)
            with(-10000);
        const auto low = with(-10000);
        ASSERT_EQ(high.size(), low.size());
        size_t differ = 0;
        for (size_t i = 0; i < high.size(); i++)
            differ += high[i] != low[i];
        EXPECT_EQ(differ, 0u) << "transfers that follow channels 3..16";
    }
    for (auto &c : Channels)
        c = 0;
}

TEST(ProtocolAudit, FreqCoarseMovesTheCarrierOneWay)
{
    struct Case {
        Protocols protocol;
        int option;
        uint32_t base;  // FREQ2..0 at 0
    } cases[] = {
        {PROTOCOL_FRSKY1WAY, 1, 0x5C7627},
        {PROTOCOL_SFHSS, 1, 0x5C4EC4},
        {PROTOCOL_FRSKY2WAY, 2, 0x5C7627},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ProtocolNames[c.protocol]);
        uint32_t last = 0;
        for (int coarse = -127; coarse <= 127; coarse++) {
            reset();
            Model.protocol = c.protocol;
            memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
            Model.proto_opts[c.option] = static_cast<int16_t>(coarse);
            PROTOCOL_Load();
            Model.num_channels = 8;
            BusRecorder bus;
            PROTOCOL_Entry(c.protocol).cmds(PROTO_CMD_INIT);
            CLOCK_StopTimer();
            uint8_t freq[3] = {};
            for (const auto &t : bus.all())
                if (t.module == CC2500 && t.bytes.size() == 2 && t.bytes[0] >= 0x0D && t.bytes[0] <= 0x0F)
                    freq[t.bytes[0] - 0x0D] = t.bytes[1];
            const uint32_t word = static_cast<uint32_t>(freq[0] << 16 | freq[1] << 8 | freq[2]);
            ASSERT_EQ(static_cast<int64_t>(word), static_cast<int64_t>(c.base) + coarse) << "coarse " << coarse;
            if (coarse > -127) {
                ASSERT_GT(word, last) << "coarse " << coarse;
            }
            last = word;
        }
    }
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
}

TEST(ProtocolAudit, EachProtocolItsOwnIdStableForTheFixedId)
{
    reset();
    Model.fixed_id = 4242;
    // The plain nRF24L01 protocols: the first three id bytes after their salt.
    std::set<Bytes> plain;
    for (int salt = PROTOCOL_V202; salt <= PROTOCOL_V761; salt++) {
        uint32_t seed = NRF24_IdSeed(static_cast<uint8_t>(salt));
        Bytes id(3);
        NRF24_IdBytes(&seed, id.data(), 3);
        plain.insert(id);
        uint32_t again = NRF24_IdSeed(static_cast<uint8_t>(salt));
        Bytes same(3);
        NRF24_IdBytes(&again, same.data(), 3);
        EXPECT_EQ(id, same) << "salt " << salt;
    }
    EXPECT_EQ(plain.size(), static_cast<size_t>(PROTOCOL_V761 - PROTOCOL_V202 + 1)) << "ids shared";
    // The toy layer: each protocol's own four bytes.
    std::set<Bytes> toys;
    const Protocols layer[] = {PROTOCOL_CX10,   PROTOCOL_CG023,   PROTOCOL_HONTAI,   PROTOCOL_H8_3D, PROTOCOL_MJXQ,
                               PROTOCOL_MT99XX, PROTOCOL_Q303,    PROTOCOL_GW008,    PROTOCOL_DM002, PROTOCOL_E012,
                               PROTOCOL_E015,   PROTOCOL_NCC1701, PROTOCOL_V911S,    PROTOCOL_GD00X, PROTOCOL_LOLI,
                               PROTOCOL_E016H,  PROTOCOL_V761,    PROTOCOL_BUGS3MINI};
    for (Protocols p : layer) {
        Model.protocol = p;
        Bytes id(4), same(4);
        XNC_Identity(id.data(), 4);
        XNC_Identity(same.data(), 4);
        EXPECT_EQ(id, same) << ProtocolNames[p];
        toys.insert(id);
        Model.fixed_id = 4243;
        XNC_Identity(same.data(), 4);
        EXPECT_NE(id, same) << ProtocolNames[p] << ": another fixed id, another id";
        Model.fixed_id = 4242;
    }
    EXPECT_EQ(toys.size(), std::size(layer)) << "ids shared";
    Model.fixed_id = 0;
}
