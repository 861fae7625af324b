// Fuzz target of the CFlie receive path: whatever the copter (or noise)
// puts into the acknowledgements, under any STATUS and payload width, must
// be read within the chip's FIFO and either decoded or dropped.  The first
// input byte picks the telemetry mode and the setpoint kind.
#include "fuzz/nrf_acks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    memset(&Model, 0, sizeof(Model));
    Model.num_channels = 12;
    Model.proto_opts[0] = data[0] % 4;  // one beyond the list too
    Model.proto_opts[1] = (data[0] >> 2) & 1;
    nrf_acks::run(PROTOCOL_CFLIE, data + 1, size - 1);
    // A voltage is only stored when it is one.
    if (TELEMETRY_IsUpdated(TELEM_DSM_VOLT1) &&
        (Telemetry.value[TELEM_DSM_VOLT1] < 0 || Telemetry.value[TELEM_DSM_VOLT1] > 2000))
        __builtin_trap();
    return 0;
}
