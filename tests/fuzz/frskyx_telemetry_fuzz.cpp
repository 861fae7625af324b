// Fuzz target of the FrSky X telemetry: frame check, sequence handling, the
// S.Port stream decoder and the sensor hub values behind it.  The first
// input byte sets "AD2GAIN" and whether frames are repaired to pass the
// check (header, our id, CRC) so that most inputs reach the stream; the rest
// is a run of 17-byte frames, then the whole input as a raw stream.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/frskyx_cc2500.h"
#include "protocol/interface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    memset(&Telemetry, 0, sizeof(Telemetry));
    TELEMETRY_SetType(TELEM_FRSKY);
    Model.protocol = PROTOCOL_FRSKYX;
    Model.ground_level = 0;
    Model.proto_opts[1] = static_cast<int16_t>(data[0] * 8);  // AD2GAIN 0..2040
    FRSKY_StartTelemetry();
    const bool repair = data[0] & 1;
    // Never started: our id is 0.
    uint8_t frame[17];
    for (size_t off = 1; off < size; off += sizeof(frame)) {
        size_t n = size - off < sizeof(frame) ? size - off : sizeof(frame);
        memset(frame, 0, sizeof(frame));
        memcpy(frame, data + off, n);
        int len = static_cast<int>(n);
        if (repair) {
            len = sizeof(frame);
            frame[0] = 0x0E;
            frame[1] = frame[2] = 0;
            uint16_t crc = FRSKYX_Crc(frame + 3, 10);
            frame[13] = static_cast<uint8_t>(crc >> 8);
            frame[14] = static_cast<uint8_t>(crc);
        }
        FRSKYX_CheckTelemetry(frame, len);
    }
    for (size_t i = 1; i < size; i++)
        FRSKYX_ParseSportStream(data[i]);
    return 0;
}
