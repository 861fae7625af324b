// Fuzz target of the DSM telemetry decoder: a receiver (or noise in the
// receive window) may send any 16 bytes.  The first input byte sets the
// flight-log filter; the rest is decoded as a run of packets.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/dsm2_cyrf6936.h"
#include "protocol/interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    memset(&Telemetry, 0, sizeof(Telemetry));
    Model.protocol = PROTOCOL_DSMX;
    Model.proto_opts[3] = data[0] & 1;  // "F.Log filter"
    uint8_t packet[16];
    for (size_t off = 1; off < size; off += sizeof(packet)) {
        size_t n = size - off < sizeof(packet) ? size - off : sizeof(packet);
        memset(packet, 0, sizeof(packet));
        memcpy(packet, data + off, n);
        DSM2_ParseTelemetry(packet);
    }
    return 0;
}
