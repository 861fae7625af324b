// Fuzzes the mixer with any model record: a corrupted or hand-edited model
// must neither crash nor read or write out of bounds nor overflow, in the
// runs, the list operations, the source queries and the names.
#include <cstdint>
#include <cstring>

#include "common/curves.h"
#include "common/inputs.h"
#include "common/mixer.h"
#include "config/tx.h"
#include "emu/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Transmitter mode, stick and switch positions first, then the record.
    constexpr size_t HEAD = 1 + EMU_NUM_STICKS + 4;
    if (size < HEAD)
        return 0;
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.mode = data[0] % 6;
    Transmitter.ignore_src = data[0] & 0x80 ? 0x20000 : 0xF8000;
    for (int i = 0; i < EMU_NUM_STICKS; i++)
        emu.sticks[i] = data[1 + i] % 11;
    for (int i = 0; i < 4; i++)
        emu.switches[SW_DR + i] = data[1 + EMU_NUM_STICKS + i] % 6;
    data += HEAD;
    size -= HEAD;
    memset(&Model, 0, sizeof(Model));
    memcpy(&Model, data, size < sizeof(Model) ? size : sizeof(Model));
    ppmSync = 0;  // trainer values come from the capture hardware, bounded there

    MIXER_Init();
    for (int run = 0; run < 4; run++)
        MIXER_CalcChannels();
    char name[SOURCE_NAME_SIZE];
    for (unsigned s = 0; s < 256; s++) {
        MIXER_GetSourceVal(s, APPLY_ALL);
        MIXER_SourceAsBoolean(s);
        INPUT_SourceName(name, s);
        MIXER_SourceHasTrim(s);
    }
    for (unsigned ch = 0; ch < 30; ch++)
        MIXER_GetChannel(ch, APPLY_ALL);
    for (unsigned t = 0; t < NUM_TRIMS; t++)
        MIXER_GetTrimValue(t);
    char curve_name[CURVE_NAME_SIZE];
    for (const Mixer &m : Model.mixers)
        CURVE_GetName(curve_name, &m.curve);

    // Replace one destination's lines with lines taken from the record.
    Mixer lines[8];
    memcpy(lines, Model.mixers, sizeof(lines));
    MIXER_SetMixers(lines, size ? 1 + data[size - 1] % 8 : 0);
    Mixer out[NUM_MIXERS];
    MIXER_GetMixers(lines[0].dest, out, NUM_MIXERS);
    MIXER_CalcChannels();
    return 0;
}
