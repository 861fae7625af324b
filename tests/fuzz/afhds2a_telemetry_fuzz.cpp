// Fuzz target of the AFHDS-2A telemetry decoder: a receiver (or noise) may
// send any frame; sensor entries carry their own sizes.  The input is one
// frame of its own length (at most the 51 bytes read), in a buffer of
// exactly that size so that any read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/flysky_afhds2a_a7105.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > AFHDS2A_RX_SIZE)
        return 0;
    memset(&Telemetry, 0, sizeof(Telemetry));
    Model.ground_level = 0;
    std::vector<uint8_t> frame(data, data + size);
    AFHDS2A_ParseTelemetry(frame.data(), static_cast<int>(size));
    return 0;
}
