// XNC: link layer, identity, hopping and packet pieces of the nRF24L01 toy
// protocols.  The link's air format and the protocol's step function are
// the only state kept here.
#include "protocol/xn297_common.h"

#include <cstring>

#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocols.h"

namespace {
// Mixed into the identity generator: any constant works, receivers bind to
// what comes out of it.
constexpr uint32_t ID_SALT = 0x4E524654;
constexpr uint16_t FIRST_DELAY = 500;

XncLink link{Air::Xn297, NRF24L01_BR_1M, 5, 0};
bool listening;
uint16_t (*step)();

bool xn297()
{
    return link.air == Air::Xn297 || link.air == Air::Xn297Unscrambled || link.air == Air::Xn297Enhanced;
}

// CONFIG for transmit (prim_rx 0) or receive (1): the chip's own CRC for
// plain packets, the emulated chip's CRC otherwise.
void configure(uint8_t prim_rx)
{
    const uint8_t flags = NRF24L01_EN_CRC | NRF24L01_CRCO | NRF24L01_PWR_UP | prim_rx;
    if (xn297())
        XN297_Configure(flags);
    else if (link.air == Air::Hs6200)
        HS6200_Configure(flags);
}

// Bytes the nRF24L01 takes into pipe 0 for one packet: the emulated CRC
// arrives as payload, the enhanced control field adds two more.
uint8_t receive_width()
{
    switch (link.air) {
        case Air::Nrf: return link.len;
        case Air::Xn297Enhanced: return static_cast<uint8_t>(link.len + 4);
        default: return static_cast<uint8_t>(link.len + 2);
    }
}
}  // namespace

// ---- The link -------------------------------------------------------------------

uint32_t XNC_Identity(uint8_t *id, uint8_t len)
{
    // The model's fixed id, or the serial number where it is 0; then a salt
    // of this layer and the protocol's number, so that its ids differ from
    // those of the other protocols with the same fixed id.
    uint32_t g = PROTOCOL_IdSeed();
    for (int i = 0; i < 4; i++)
        rand32_r(&g, static_cast<uint8_t>(ID_SALT >> (8 * i)));
    // Each protocol its own id: its number spread into the whole state.
    g = NRF24_Salted(g, static_cast<uint8_t>(Model.protocol));
    for (int i = 0; i < 4; i++)
        rand32_r(&g, 0);
    for (uint8_t i = 0; i < len; i++) {
        if (i % 4 == 0)
            for (int k = 0; k < 4; k++)
                rand32_r(&g, 0);
        id[i] = static_cast<uint8_t>(g >> (8 * (i % 4)));
    }
    return g;
}

void XNC_NibbleHops(uint8_t *hops, const uint8_t *id, const uint8_t *starts, uint8_t n)
{
    for (uint8_t k = 0; k < n; k++)
        hops[k] = static_cast<uint8_t>(starts[k] + ((id[k / 2] >> (4 * (k & 1))) & 0x0F));
}

void XNC_Setup(const XncLink &l)
{
    link = l;
    listening = false;
    NRF24L01_Initialize();
    if (link.air == Air::Xn297Unscrambled)
        XN297_SetScrambledMode(false);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_ClearIRQs();
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetPayloadSize(0, receive_width());
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
    if (link.air == Air::Hs6200)
        NRF24L01_SetAddressWidth(5);  // the nRF24L01 sends five preamble bytes as its address
    NRF24L01_SetBitrate(link.bitrate);
    NRF24_ApplyPower();
    NRF24L01_SetTxRxMode(TX_EN);
    configure(0);
}

void XNC_SetAddress(const uint8_t *addr)
{
    switch (link.air) {
        case Air::Nrf:
            NRF24L01_SetAddressWidth(link.addr_len);
            NRF24L01_SetTxAddr(addr, link.addr_len);
            NRF24L01_SetRxAddr(0, addr, link.addr_len);
            break;
        case Air::Hs6200: HS6200_SetTXAddr(addr, link.addr_len); break;
        default:
            XN297_SetTXAddr(addr, link.addr_len);
            XN297_SetRXAddr(addr, link.addr_len);
            break;
    }
}

void XNC_Run(uint16_t (*callback)(), int32_t bind_ms)
{
    step = callback;
    if (bind_ms)
        PROTOCOL_SetBindState(bind_ms);
    CLOCK_StartTimer(FIRST_DELAY, XNC_Callback);
}

uint16_t XNC_Callback()
{
    NRF24_TrackPower();
    return step();
}

void XNC_Send(uint8_t channel, const uint8_t *packet)
{
    if (listening) {
        listening = false;
        NRF24L01_SetTxRxMode(TX_EN);
        configure(0);
    }
    NRF24L01_SetChannel(channel);
    NRF24L01_ClearIRQs();
    NRF24L01_FlushTx();
    switch (link.air) {
        case Air::Nrf: NRF24L01_WritePayload(packet, link.len); break;
        case Air::Hs6200: HS6200_WritePayload(packet, link.len); break;
        case Air::Xn297Enhanced: XN297_WriteEnhancedPayload(packet, link.len, true, 0); break;
        default: XN297_WritePayload(packet, link.len); break;
    }
}

void XNC_Listen()
{
    listening = true;
    NRF24L01_SetTxRxMode(RX_EN);
    configure(NRF24L01_PRIM_RX);
    NRF24L01_FlushRx();
}

bool XNC_Receive(uint8_t *packet)
{
    if (!(NRF24L01_GetStatus() & NRF24L01_RX_DR))
        return false;
    bool whole = true;
    switch (link.air) {
        case Air::Nrf: NRF24L01_ReadPayload(packet, link.len); break;
        case Air::Xn297Enhanced: whole = XN297_ReadEnhancedPayload(packet, link.len) == link.len; break;
        default: XN297_ReadPayload(packet, link.len); break;
    }
    NRF24L01_ClearIRQs();
    NRF24L01_FlushRx();
    return whole;
}

bool XNC_ReceiveTelemetry(uint8_t *packet, void (*play)(uint8_t *packet))
{
    bool got = XNC_Receive(packet);
    if (RADIO_TelemetryStandIn()) {
        play(packet);
        got = true;
    }
    return got;
}

// ---- Telemetry windows -------------------------------------------------------------

uint16_t XNC_TelemetryWindow(XncWindow &step, uint16_t window, void (*play)(uint8_t *packet),
                             void (*take)(const uint8_t *packet))
{
    if (step == XncWindow::Listen) {
        XNC_Listen();
        step = XncWindow::Read;
        return window;
    }
    if (step == XncWindow::Read) {
        uint8_t rx[NRF24L01_MAX_PAYLOAD];
        if (XNC_ReceiveTelemetry(rx, play))
            take(rx);
        step = XncWindow::Send;
    }
    return 0;
}

void XNC_TelemetryPacket(uint8_t *packet, uint8_t len, uint8_t kind, uint16_t id, const uint8_t *values, uint8_t n)
{
    memset(packet, 0, len);
    packet[0] = kind;
    XNC_Put16(packet + 1, id);
    memcpy(packet + 3, values, n);
    packet[len - 1] = PROTOCOL_Sum8(packet, len - 1);
}

bool XNC_IsTelemetryPacket(const uint8_t *packet, uint8_t len, uint8_t kind, uint16_t id)
{
    return packet[0] == kind && (packet[1] | packet[2] << 8) == id && packet[len - 1] == PROTOCOL_Sum8(packet, len - 1);
}

// ---- The usual bind-then-hop shape ------------------------------------------------

void XNC_StartBind(XncHopper &h, uint16_t packets)
{
    h.bind_left = packets;
    h.binding = packets != 0;
    h.answer_step = 0;
}

void XNC_NibbleHopper(XncHopper &h, const uint8_t *id, const uint8_t *bands, uint8_t n, uint8_t bind_channel,
                      const uint8_t *data_addr)
{
    h = {};
    XNC_NibbleHops(h.channels, id, bands, n);
    h.count = n;
    h.bind_channel = bind_channel;
    h.data_addr = data_addr;
}

void XNC_Begin(XncHopper &h, const uint8_t *address, uint16_t packets, uint16_t (*callback)(), int32_t bind_ms)
{
    XNC_SetAddress(address);
    XNC_StartBind(h, packets);
    XNC_Run(callback, bind_ms);
}

void XNC_SendNext(XncHopper &h, const uint8_t *packet, void (*build)(bool bind))
{
    if (h.bind_left) {
        build(true);
        h.last = h.bind_channel;
        XNC_Send(h.last, packet);
        h.bind_left--;
        return;
    }
    if (h.binding) {
        h.binding = false;
        if (h.data_addr)
            XNC_SetAddress(h.data_addr);
        PROTOCOL_SetBindState(0);
    }
    build(false);
    h.last = h.channels[h.next];
    XNC_Send(h.last, packet);
    h.next = static_cast<uint8_t>((h.next + 1) % (h.count ? h.count : 1));
}

uint16_t XNC_BindStep(XncHopper &h, const uint8_t *packet, void (*build)(bool bind), bool (*accept)(const uint8_t *rx),
                      uint16_t send_delay, uint16_t listen_delay)
{
    enum : uint8_t { SEND, LISTEN, READ };
    if (h.answer_step == LISTEN) {
        XNC_Listen();
        h.answer_step = READ;
        return listen_delay;
    }
    if (h.answer_step == READ) {
        h.answer_step = SEND;
        uint8_t rx[NRF24L01_MAX_PAYLOAD];
        if (XNC_Receive(rx) && accept(rx))
            h.bind_left = 0;
    }
    if (!h.bind_left)
        return 0;
    XNC_SendNext(h, packet, build);
    h.answer_step = LISTEN;
    return send_delay;
}

// ---- Commands ---------------------------------------------------------------------

intptr_t XNC_Cmds(ProtoCmds cmd, void (*start)(bool bind))
{
    switch (cmd) {
        case PROTO_CMD_INIT:
        case PROTO_CMD_BIND:
            CLOCK_StopTimer();
            start(cmd == PROTO_CMD_BIND);
            return 0;
        case PROTO_CMD_DEINIT:
        case PROTO_CMD_RESET: return NRF24_Stop();
        default: return PROTOCOL_TableAnswer(cmd);
    }
}

// ---- Packet pieces ----------------------------------------------------------------

uint8_t XNC_Flags(uint8_t first, uint8_t count)
{
    return PROTOCOL_ChannelFlags(first, count, Model.num_channels);
}

void XNC_Put16(uint8_t *p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void XNC_Sticks(uint8_t *p)
{
    constexpr uint8_t ORDER[4] = {2, 3, 1, 0};
    for (uint8_t k = 0; k < 4; k++)
        p[k] = static_cast<uint8_t>(NRF24_Scale(ORDER[k], 0, 255));
}
