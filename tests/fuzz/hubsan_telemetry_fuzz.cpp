// Fuzz target of the Hubsan telemetry check: any 16 bytes may arrive in the
// receive window.  The input is decoded as a run of packets.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/telemetry.h"
#include "protocol/hubsan_a7105.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memset(&Telemetry, 0, sizeof(Telemetry));
    uint8_t packet[HUBSAN_PACKET_SIZE];
    for (size_t off = 0; off < size; off += sizeof(packet)) {
        size_t n = size - off < sizeof(packet) ? size - off : sizeof(packet);
        memset(packet, 0, sizeof(packet));
        memcpy(packet, data + off, n);
        HUBSAN_CheckTelemetry(packet);
    }
    return 0;
}
