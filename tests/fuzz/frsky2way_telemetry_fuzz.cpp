// Fuzz target of the two-way FrSky telemetry: frame check, sequence, the hub
// stream decoder and the sensor hub values behind it.  The first input byte
// sets "AD2GAIN" and whether frames are repaired to pass the check (length
// byte, our id, CRC-good flag); then each frame is a length byte (taken
// modulo 40, as the receive count) and that many bytes; last, the whole
// input as a raw hub stream.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/frsky2way_cc2500.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    memset(&Telemetry, 0, sizeof(Telemetry));
    TELEMETRY_SetType(TELEM_FRSKY);
    Model.protocol = PROTOCOL_FRSKY2WAY;
    Model.ground_level = 0;
    Model.proto_opts[3] = data[0];  // AD2GAIN
    FRSKY_StartTelemetry();
    const bool repair = data[0] & 1;
    // Never started: our id is 0.
    uint8_t frame[40];
    size_t off = 1;
    while (off < size) {
        size_t len = data[off++] % sizeof(frame);
        size_t n = size - off < len ? size - off : len;
        memset(frame, 0, sizeof(frame));
        memcpy(frame, data + off, n);
        off += n;
        if (repair && len >= 3) {
            frame[0] = static_cast<uint8_t>(len - 3);
            frame[1] = frame[2] = 0;
            frame[len - 1] |= 0x80;
        }
        FRSKY2WAY_ParseTelemetry(frame, static_cast<int>(len));
    }
    for (size_t i = 1; i < size; i++)
        FRSKY2WAY_ParseTelemStream(data[i]);
    return 0;
}
