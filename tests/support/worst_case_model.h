// A worst-case model for the mixer: all 104 mix lines in use over the 16
// channels and 10 virtual channels, every curve type (13-point smooth splines
// among them), switched and trimmed lines, every mux type, speed limits on
// every channel and three cyclic templates on a 120-degree swash.  Used by
// the mixer benchmark and the headless runner's benchmark.  The mixer's
// slowest run of all is WORST_CASE_BuildSplineModel's: the same lines, each
// one live (no switch) on a 13-point smooth spline.
#pragma once

#include <cstring>

#include "common/mixer.h"
#include "config/model.h"
#include "config/tx.h"

inline void WORST_CASE_BuildModel()
{
    clear_model(true);
    Model.num_channels = NUM_OUT_CHANNELS;
    Model.swash_type = SWASH_TYPE_120;
    for (int ch = 0; ch < NUM_CHANNELS; ch++)
        Model.templates[ch] = static_cast<uint8_t>(ch < 3 ? MIXERTEMPLATE_CYC1 + ch : +MIXERTEMPLATE_COMPLEX);
    // Channels 1-3 are the swash outputs and keep no lines; the other 23
    // destinations share the 104 lines, in destination order.
    constexpr int FIRST_DEST = 3;
    constexpr int DESTS = NUM_CHANNELS - FIRST_DEST;
    constexpr uint8_t MUXES[] = {MUX_ADD, MUX_MULTIPLY, MUX_MAX, MUX_MIN, MUX_ADD, MUX_DELAY};
    int n = 0;
    for (int d = 0; d < DESTS; d++) {
        const int lines = NUM_MIXERS / DESTS + (d < NUM_MIXERS % DESTS ? 1 : 0);
        for (int k = 0; k < lines; k++, n++) {
            Mixer &m = Model.mixers[n];
            memset(&m, 0, sizeof(m));
            m.dest = static_cast<uint8_t>(FIRST_DEST + d);
            // Sticks and switches, and now and then an earlier channel.
            m.src = static_cast<uint8_t>(n % 7 == 6 ? INP_CH1 + 3 + n % 5 : 1 + n % NUM_INPUTS);
            if (n % 4 == 1)
                m.src |= SRC_INV;
            m.scalar = static_cast<int8_t>(60 + n % 50);
            m.offset = static_cast<int8_t>(n % 9 - 4);
            m.muxtype = k == 0 ? +MUX_REPLACE : MUXES[n % std::size(MUXES)];
            m.usetrim = n % 2;
            if (n % 5 == 2)
                m.sw = static_cast<uint8_t>(INP_SWITCH_FIRST + n % NUM_SWITCHES);
            // Every third line a 13-point smooth spline, the rest cycle
            // through all types, point curves half of them smooth.
            const unsigned type = n % 3 == 0 ? CURVE_13POINT : n % CURVE_LAST;
            m.curve.type = type;
            m.curve.smooth = type == CURVE_13POINT || (n / 3) % 2;
            for (int p = 0; p < MAX_POINTS; p++)
                m.curve.points[p] =
                    static_cast<int8_t>(type == CURVE_EXPO || type == CURVE_DEADBAND ? 10 + 7 * p + n % 20
                                                                                     : ((p * 37 + n * 11) % 201) - 100);
        }
    }
    // Virtual channels 1-3 (aileron, elevator, collective of the swash) are
    // among the destinations above.
    for (int t = 0; t < NUM_TRIMS; t++) {
        Model.trims[t].src = static_cast<uint8_t>(t < 4 ? 1 + t : 0);
        Model.trims[t].step = static_cast<uint8_t>(t % 2 ? 10 : 5);
        Model.trims[t].value[0] = static_cast<int8_t>(t * 3 - 10);
        Model.trims[t].sw = t == 1 ? 12 : 0;  // the elevator trim follows FMODE
    }
    for (int ch = 0; ch < NUM_OUT_CHANNELS; ch++) {
        Limit &l = Model.limits[ch];
        l.speed = static_cast<uint8_t>(20 + ch * 10);
        l.subtrim = static_cast<int16_t>(ch * 5 - 40);
        l.scalar_neg = ch % 2 ? 90 : 0;
        l.flags = ch % 3 == 0 ? CH_REVERSE : 0;
        l.max = 120;
        l.min = 120;
        if (ch == 2)
            l.safetysw = 8;  // GEAR1, off unless the switch is moved
    }
    Model.limits[2].safetyval = -100;
    MIXER_Init();
}

inline void WORST_CASE_BuildSplineModel()
{
    WORST_CASE_BuildModel();
    for (Mixer &m : Model.mixers) {
        m.sw = 0;
        m.curve.type = CURVE_13POINT;
        m.curve.smooth = 1;
        for (int p = 0; p < MAX_POINTS; p++)
            m.curve.points[p] = static_cast<int8_t>(((p * 37 + m.scalar * 11) % 201) - 100);
    }
    MIXER_Init();
}
