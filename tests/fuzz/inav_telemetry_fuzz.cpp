// Fuzz target of the iNAV receive path: bind answers and telemetry in the
// acknowledgements, under any STATUS and payload width, are read within the
// chip's FIFO and decoded or dropped; the channel count a receiver reports
// stays within 1..16.  The first input byte switches telemetry; the address
// is fixed (01 02 03 04 D2) so that bind answers can match it.
#include "fuzz/nrf_acks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    memset(&Model, 0, sizeof(Model));
    Model.num_channels = 16;
    Model.proto_opts[0] = data[0] & 1;
    Model.proto_opts[1] = 0x0201;
    Model.proto_opts[2] = 0x0403;
    nrf_acks::run(PROTOCOL_INAV, data + 1, size - 1);
    intptr_t channels = INAV_Cmds(PROTO_CMD_NUM_CHANNELS);
    if (channels < 1 || channels > 16)
        __builtin_trap();
    if (TELEMETRY_IsUpdated(TELEM_DSM_VOLT2) && Telemetry.value[TELEM_DSM_VOLT2] > 6000)
        __builtin_trap();
    if (TELEMETRY_IsUpdated(TELEM_GPS_HEADING) && Telemetry.gps.heading >= 3600)
        __builtin_trap();
    return 0;
}
