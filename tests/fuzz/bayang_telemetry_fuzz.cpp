// Fuzz target of the Bayang telemetry check: the model (or noise) may send
// any 15 bytes.  The input is decoded as a run of packets.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/telemetry.h"
#include "protocol/bayang_nrf24l01.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memset(&Telemetry, 0, sizeof(Telemetry));
    uint8_t packet[BAYANG_PACKET_SIZE];
    for (size_t off = 0; off < size; off += sizeof(packet)) {
        size_t n = size - off < sizeof(packet) ? size - off : sizeof(packet);
        memset(packet, 0, sizeof(packet));
        memcpy(packet, data + off, n);
        BAYANG_CheckTelemetry(packet);
    }
    return 0;
}
