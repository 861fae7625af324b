// The radio bus of the emulator: no chip is attached, so every byte sent is
// the byte read back, three-wire reads give 0 and chip resets succeed.
#include "common/common.h"

uint8_t PROTOSPI_xfer(uint8_t byte)
{
    return byte;
}

uint8_t PROTOSPI_read3wire()
{
    return 0;
}

int SPI_ConfigSwitch(unsigned, unsigned)
{
    return 1;
}

int SPI_ProtoGetPinConfig(int, int)
{
    return 0;
}

int A7105_Reset()
{
    return 1;
}

int CC2500_Reset()
{
    return 1;
}

int CYRF_Reset()
{
    return 1;
}
