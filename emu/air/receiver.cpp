// The one receiver of the run: the model serving the loaded protocol, its
// outputs, and the servo-update observer.
#include "emu/air/receiver.h"

#include <cstring>

#include "common/common.h"
#include "common/telemetry_feed.h"
#include "config/model.h"

// Holds the state of the one receiver and picks the model that serves Model.protocol. A protocol
// change is noticed on the next RX_Current or RX_Status call, which clears the shared status and
// resets the new model. The models report back through the setters below, which write to that
// status, and RX_Decoded and RX_Failsafe then pass it to the observer.
extern const RxModel RX_DSM2, RX_DSMX, RX_FRSKY_D8, RX_FLYSKY, RX_BAYANG, RX_HUBSAN, RX_AFHDS2A, RX_FRSKY_X, RX_QOVI,
    RX_V202, RX_SYMAX, RX_KN, RX_CX10, RX_H8_3D, RX_SFHSS, RX_INAV;

namespace {
RxStatus status;
const RxModel *current;
int current_protocol = -1;
// Not touched by power_on, so an observer stays attached across protocol changes and restarts.
void (*observer)(uint64_t, const RxStatus &);
// Packets per second: the count at the start of the second.
uint64_t second_start;
uint32_t second_packets;

struct Entry {
    int protocol;
    const RxModel *model;
};
// Protocol numbers of the table the receivers serve.
constexpr int PROTO_QOVI = 1, PROTO_DSM2 = 5, PROTO_DSMX = 6, PROTO_FLYSKY = 9, PROTO_AFHDS2A = 10, PROTO_HUBSAN = 11,
              PROTO_FRSKY = 14, PROTO_FRSKYX = 16, PROTO_SFHSS = 18, PROTO_V202 = 22, PROTO_SYMAX = 26, PROTO_KN = 30,
              PROTO_CX10 = 34, PROTO_H8_3D = 39, PROTO_BAYANG = 38, PROTO_INAV = 44;
const Entry MODELS[] = {
    {PROTO_DSM2, &RX_DSM2},     {PROTO_DSMX, &RX_DSMX},     {PROTO_FRSKY, &RX_FRSKY_D8},  {PROTO_FLYSKY, &RX_FLYSKY},
    {PROTO_BAYANG, &RX_BAYANG}, {PROTO_HUBSAN, &RX_HUBSAN}, {PROTO_AFHDS2A, &RX_AFHDS2A}, {PROTO_FRSKYX, &RX_FRSKY_X},
    {PROTO_QOVI, &RX_QOVI},     {PROTO_V202, &RX_V202},     {PROTO_SYMAX, &RX_SYMAX},     {PROTO_KN, &RX_KN},
    {PROTO_CX10, &RX_CX10},     {PROTO_H8_3D, &RX_H8_3D},   {PROTO_SFHSS, &RX_SFHSS},     {PROTO_INAV, &RX_INAV},
};

void power_on(const RxModel *m)
{
    // Cleared before the model's reset runs, so anything a reset reports lands in the fresh
    // status.
    memset(&status, 0, sizeof status);
    status.present = m != nullptr;
    current = m;
    second_start = 0;
    second_packets = 0;
    if (m)
        m->reset();
    // Values given at the desk reach the store directly until a receiver
    // has bound (RX_SetBound); from then on they travel through it.
    TELEMFEED_SetDirect(true);
}
}  // namespace

const RxModel *RX_ModelFor(int protocol)
{
    for (const Entry &e : MODELS)
        if (e.protocol == protocol)
            return e.model;
    return nullptr;
}

const RxModel *RX_Current()
{
    if (static_cast<int>(Model.protocol) != current_protocol) {
        // Stored before power_on, so a model's reset that asks for RX_Status does not start
        // another power-on.
        current_protocol = Model.protocol;
        power_on(RX_ModelFor(current_protocol));
    }
    return current;
}

const RxStatus &RX_Status()
{
    RX_Current();
    return status;
}

void RX_Restart()
{
    current_protocol = Model.protocol;
    power_on(RX_ModelFor(current_protocol));
}

void RX_SetObserver(void (*fn)(uint64_t, const RxStatus &))
{
    observer = fn;
}

void RX_SetServo(int i, uint16_t us, uint64_t now_us)
{
    // An unchanged width returns early and keeps its old change time; an index outside 0..15 is
    // ignored.
    if (i < 0 || i >= RX_SERVOS || status.servo_us[i] == us)
        return;
    status.servo_us[i] = us;
    status.servo_changed[i] = now_us;
}

void RX_Decoded(uint64_t now_us, uint8_t rssi)
{
    // The models set their servos before calling this, so the observer sees the new widths.
    status.packets++;
    status.rssi = rssi;
    status.failsafe = false;
    status.last_packet_us = now_us;
    if (now_us - second_start >= 1000000) {
        // The window closes on the first packet at least a second after its start, so the count is
        // scaled to its real length: 260 packets in 1004000 µs give 258. The 64-bit factor keeps
        // the product from overflowing.
        status.packets_per_s = static_cast<uint16_t>((status.packets - second_packets) * 1000000ull /
                                                     (now_us - second_start ? now_us - second_start : 1));
        second_start = now_us;
        second_packets = status.packets;
    }
    if (observer)
        observer(now_us, status);
}

void RX_SetBound(bool bound)
{
    status.bound = bound;
    TELEMFEED_SetDirect(!(bound && AIR_Enabled()));
}

void RX_Lost(uint32_t n)
{
    status.lost += n;
}

void RX_Bad()
{
    status.bad++;
}

void RX_Failsafe(const uint16_t *us, uint64_t now_us)
{
    // Models call this on every poll while silence lasts; only the first call acts, until
    // RX_Decoded clears the flag.
    if (status.failsafe)
        return;
    status.failsafe = true;
    // The rate is otherwise updated only when a packet arrives, so it would keep its last value
    // through the silence.
    status.packets_per_s = 0;
    if (us)
        for (int i = 0; i < RX_SERVOS; i++)
            RX_SetServo(i, us[i], now_us);
    if (observer)
        observer(now_us, status);
}

bool RX_TelemetryValue(int id, int32_t *raw)
{
    return TELEMFEED_Held(id, raw);
}
