// The two global records and their reset rules.
#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"

struct Model Model;
struct Transmitter Transmitter;

// A full clear zeroes the whole record, a partial one only the mixers, templates, trims and swash
// fields. The defaults that follow run in both cases, so even a partial clear resets the limits,
// the three mix values and the ppmin fields.
void clear_model(bool full)
{
    ClockAtomic atomic;  // the tick's mixer must not see half-cleared mix lines
    if (full) {
        memset(&Model, 0, sizeof(Model));
    } else {
        memset(Model.mixers, 0, sizeof(Model.mixers));
        memset(Model.templates, 0, sizeof(Model.templates));
        memset(Model.trims, 0, sizeof(Model.trims));
        Model.swash_type = SWASH_TYPE_NONE;
        Model.swash_inv = 0;
    }
    Model.ail_mix = 60;
    Model.ele_mix = 60;
    Model.col_mix = 60;
    for (Mixer &m : Model.mixers) {
        m.scalar = 100;
        m.usetrim = 1;
    }
    for (Limit &l : Model.limits)
        MIXER_SetDefaultLimit(&l);
    for (Trim &t : Model.trims)
        t.step = 1;
    // Has to be written out, since the full memset leaves 0 in each entry.
    for (int8_t &m : Model.ppmin_map)
        m = -1;
    Model.ppmin_centerpw = 1500;
    Model.ppmin_deltapw = 400;
}

uint8_t CONFIG_GetCurrentModel()
{
    return Transmitter.current_model;
}
