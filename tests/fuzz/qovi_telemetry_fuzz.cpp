// Fuzz target of the QOVI telemetry decoder: a receiver (or noise in the
// receive window) may send any 16 bytes.  The first input byte picks the
// "Telemetry" option and whether the packets get our kind nibble and id (so
// that most inputs reach the decoding); the rest is a run of packets, and
// each is also read as a decimal text field.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/interface.h"
#include "protocol/qovi_cyrf6936.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    memset(&Telemetry, 0, sizeof(Telemetry));
    Model.protocol = PROTOCOL_QOVI;
    Model.proto_opts[0] = static_cast<int16_t>(data[0] % 3);
    const bool ours = data[0] & 0x80;
    // Never started: the manufacturing id and the transmitter id are 0.
    uint8_t packet[16];
    for (size_t off = 1; off < size; off += sizeof(packet)) {
        size_t n = size - off < sizeof(packet) ? size - off : sizeof(packet);
        memset(packet, 0, sizeof(packet));
        memcpy(packet, data + off, n);
        if (ours) {
            packet[0] = static_cast<uint8_t>(0x30 | (packet[0] & 0x0F));
            packet[13] = packet[14] = packet[15] = 0;
        }
        QOVI_ParseTelemetry(packet);
        QOVI_DecimalText(packet, packet + n);
    }
    return 0;
}
