// Fuzz target of the XN297 receive side: whatever the chip's receive FIFO
// holds is read back as a plain and as an enhanced packet.  Byte 0 picks the
// address length (its low bits) and scrambling (bit 2), byte 1 the payload
// length asked for (up to 255, more than the FIFO holds); the rest is what
// the chip answers.  The payload buffer is exactly as long as asked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emu/radio.h"
#include "protocol/spi/nrf24l01.h"

namespace {
const uint8_t *fifo;
size_t fifo_size;

uint8_t chip(int, unsigned index, uint8_t sent, bool)
{
    if (index == 0)
        return 0x40;  // STATUS: a packet is there
    return index - 1 < fifo_size ? fifo[index - 1] : sent;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    fifo = data + 2;
    fifo_size = size - 2;
    RADIO_SetResponder(chip);
    NRF24L01_Initialize();
    XN297_SetScrambledMode(data[0] & 0x04);
    const uint8_t addr[5] = {1, 2, 3, 4, 5};
    XN297_SetTXAddr(addr, static_cast<uint8_t>(2 + (data[0] & 0x03)));
    XN297_SetRXAddr(addr, 5);
    const uint8_t len = data[1];
    std::vector<uint8_t> payload(len);
    XN297_ReadPayload(payload.data(), len);
    XN297_ReadEnhancedPayload(payload.data(), len);
    RADIO_SetResponder(nullptr);
    return 0;
}
