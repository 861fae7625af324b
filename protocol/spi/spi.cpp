// The framed bus transfer the radio chip drivers are built from.
#include "protocol/spi/spi.h"

#include "common/common.h"
#include "protocol/interface.h"

void SPI_Transfer(int module, uint8_t first, const uint8_t *out, uint8_t *in, uint8_t len)
{
    PROTO_CS_LO(module);
    PROTOSPI_xfer(first);
    for (uint8_t i = 0; i < len; i++) {
        uint8_t got = PROTOSPI_xfer(out ? out[i] : 0);
        if (in)
            in[i] = got;
    }
    PROTO_CS_HI(module);
}
