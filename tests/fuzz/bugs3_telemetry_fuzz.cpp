// Fuzz target of the Bugs3 receive path: the receive window may hold any
// bytes (another model, noise).  The first four input bytes are the
// transmitter id, the rest one frame as read from the FIFO.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/telemetry.h"
#include "protocol/bugs3_a7105.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    memset(&Telemetry, 0, sizeof(Telemetry));
    const uint32_t id = static_cast<uint32_t>(data[0] << 24 | data[1] << 16 | data[2] << 8 | data[3]);
    const size_t len = size - 4 > 255 ? 255 : size - 4;
    const bool taken = BUGS3_ParseTelemetry(data + 4, static_cast<uint8_t>(len), id);
    // A refused frame leaves no trace; a taken one gives a voltage of one byte.
    if (!taken && Telemetry.updated[0] != 0)
        abort();
    if (taken && (Telemetry.value[TELEM_FRSKY_VOLT1] < 0 || Telemetry.value[TELEM_FRSKY_VOLT1] > 255 * 5))
        abort();
    return 0;
}
