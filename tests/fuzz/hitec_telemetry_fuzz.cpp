// Fuzz target of the Hitec receive path: the receive window may hold any
// bytes (another transmitter's receiver, noise).  The first four input bytes
// are the transmitter id, the rest one frame as read from the FIFO.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/telemetry.h"
#include "protocol/hitec_cc2500.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    memset(&Telemetry, 0, sizeof(Telemetry));
    const size_t len = size - 4 > 255 ? 255 : size - 4;
    const bool taken = HITEC_ParseTelemetry(data + 4, static_cast<uint8_t>(len), data);
    // A refused frame leaves no trace.
    if (!taken && Telemetry.updated[0] != 0)
        abort();
    return 0;
}
