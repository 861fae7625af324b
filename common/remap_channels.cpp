// Protocol channel re-ordering: when the protocol's stick order changes, the
// mix lines, limits, templates, safety entries, data-log items, trims, timers
// and layout elements of channels 1-5 move with their sticks.
#include "common/remap_channels.h"

#include <cstring>

#include "common/common.h"
#include "common/datalog.h"
#include "common/mixer.h"
#include "config/layout.h"
#include "config/model.h"
#include "protocol/interface.h"

namespace {
constexpr int MAP_LEN = 5;                           // the four sticks and the gear switch
constexpr int DLOG_CH1 = DLOG_INPUTS + INP_CH1 - 1;  // data-log item of channel 1

// A source byte that names channel k (base + k, compared whole, so inverted
// references stay) names channel perm[k] afterwards.
void map_inp(uint8_t *src, unsigned base, const uint8_t *perm)
{
    for (int k = 0; k < MAP_LEN; k++) {
        if (*src == base + k) {
            *src = static_cast<uint8_t>(base + perm[k]);
            return;
        }
    }
}

// Which layout element sources name a channel, and how.
unsigned layout_base(unsigned type)
{
    switch (type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: return BOX_CHANNEL_FIRST;
        case ELEM_TOGGLE: return INP_CH1;
        case ELEM_BAR: return 1;  // bar graphs count channels from 1
        default: return 0;
    }
}
}  // namespace

void RemapChannelsForProtocol(const uint8_t *old_map)
{
    RemapChannels(old_map, PROTOCOL_ChannelMap());
}

void RemapChannels(const uint8_t *old_map, const uint8_t *new_map)
{
    if (!old_map || !new_map || memcmp(old_map, new_map, MAP_LEN) == 0)
        return;
    uint8_t perm[MAP_LEN];
    for (int k = 0; k < MAP_LEN; k++) {
        perm[k] = static_cast<uint8_t>(k);  // a source the new order lacks stays in place
        for (int j = 0; j < MAP_LEN; j++) {
            if (new_map[j] == old_map[k]) {
                perm[k] = static_cast<uint8_t>(j);
                break;
            }
        }
    }

    ClockAtomic atomic;  // the tick sees the old or the new arrangement only
    for (Mixer &m : Model.mixers) {
        if (m.src == 0)
            break;
        if (m.dest < MAP_LEN)
            m.dest = perm[m.dest];
    }
    uint8_t templates[MAP_LEN];
    Limit limits[MAP_LEN];
    uint8_t safety[MAP_LEN];
    bool logged[MAP_LEN];
    for (int k = 0; k < MAP_LEN; k++) {
        templates[k] = Model.templates[k];
        limits[k] = Model.limits[k];
        safety[k] = Model.safety[INP_CH1 + k];
        logged[k] = DATALOG_IsSelected(Model.datalog.source, DLOG_CH1 + k);
    }
    for (int k = 0; k < MAP_LEN; k++) {
        const int to = perm[k];
        Model.templates[to] = templates[k];
        Model.limits[to] = limits[k];
        Model.safety[INP_CH1 + to] = safety[k];
        DATALOG_ApplyMask(DLOG_CH1 + to, logged[k]);
    }
    for (Trim &t : Model.trims) {
        map_inp(&t.src, INP_CH1, perm);
        map_inp(&t.sw, INP_CH1, perm);
    }
    for (Timer &t : Model.timers) {
        map_inp(&t.src, INP_CH1, perm);
        map_inp(&t.resetsrc, INP_CH1, perm);
    }
    for (LayoutElement &e : Model.layout.elem) {
        if (const unsigned base = layout_base(e.type))
            map_inp(&e.src, base, perm);
    }
    MIXER_SetMixers(nullptr, 0);  // compacts and regroups by destination
}
