// XNC: what the nRF24L01 toy protocols share.  Most send fixed-length XN297
// (or HS6200, or plain nRF24L01) packets, bind on a fixed address and channel
// for a fixed count, then hop over a few channels derived from the
// transmitter id, with auxiliary channels as flag bits and a sum or XOR
// check byte.  The link layer below keeps the air format chosen at start so
// that sending and receiving need no further arguments; the protocol modules
// keep their own packets, ids and hop lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/interface.h"
#include "protocol/protocol_helpers.h"
#include "protocol/spi/nrf24l01.h"

// ---- The link -------------------------------------------------------------------
enum class Air : uint8_t {
    Nrf,               // plain nRF24L01 packets with the chip's 2-byte CRC
    Xn297,             // XN297 packets: scrambled, XN297 CRC
    Xn297Unscrambled,  // XN297 packets without scrambling, XN297 CRC
    Xn297Enhanced,     // XN297 enhanced packets (control field), scrambled, CRC
    Hs6200,            // HS6200 packets with the HS6200 CRC (transmit only)
};

struct XncLink {
    Air air;
    uint8_t bitrate;   // NRF24L01_Bitrate
    uint8_t addr_len;  // 3..5 bytes (HS6200: 4..5)
    uint8_t len;       // payload bytes of every packet, sent and received
};

// The transmitter id: the generator of PROTOCOL_IdSeed (the model's fixed
// id, or the transmitter's serial number where it is 0) with a constant of
// this layer and the protocol's number (NRF24_Salted), stepped four times; every four id bytes are the generator's
// bytes, low first, after four more steps.  Returns the generator for
// further draws.
uint32_t XNC_Identity(uint8_t *id, uint8_t len);
// One channel from each 16-channel band starting at starts[k]: the place in
// band k is nibble k of the id (low nibble of id[0] first).
void XNC_NibbleHops(uint8_t *hops, const uint8_t *id, const uint8_t *starts, uint8_t n);

// Chip set-up for a link: NRF24L01_Initialize, FIFOs flushed, no automatic
// acknowledge or retransmit, receive pipe 0 sized for the link, bit rate,
// Model.tx_power, transmit mode.
void XNC_Setup(const XncLink &link);
// Transmit and receive address (link.addr_len bytes) in the link's format.
void XNC_SetAddress(const uint8_t *addr);
// Announces the bind (bind_ms != 0: its length on the transmitter's clock)
// and arms the protocol timer: XNC_Callback runs callback 500 after now.
void XNC_Run(uint16_t (*callback)(), int32_t bind_ms);
// The timer callback of every protocol built on this layer: applies a
// changed Model.tx_power, then runs the protocol's step and returns its delay.
uint16_t XNC_Callback();

// Tunes to channel and sends link.len bytes of packet; leaves receive mode
// first when the chip listens.
void XNC_Send(uint8_t channel, const uint8_t *packet);
// Switches the chip to receive on the current channel.
void XNC_Listen();
// True when the chip holds a received packet: its link.len payload bytes,
// with the air format undone, are in packet.  The caller checks them.
bool XNC_Receive(uint8_t *packet);
// The end of a telemetry window: the packet received, or, where no receiver
// can answer (RADIO_TelemetryStandIn), the protocol's next recorded frame,
// which play(packet) writes.  True when packet holds one of them.
bool XNC_ReceiveTelemetry(uint8_t *packet, void (*play)(uint8_t *packet));

// ---- Telemetry windows -------------------------------------------------------------
// Where a protocol that asks its receiver for telemetry stands: sending, the
// receive window about to open, the window about to be read.
enum class XncWindow : uint8_t { Send, Listen, Read };
// One step of the window after a packet that asks for an answer: at Listen
// the chip listens and the window's length is returned (Read next); at Read
// the window is read (XNC_ReceiveTelemetry with play) and a packet it holds
// goes to take.  Returns 0 when the caller is to send now (the step is then
// Send).
uint16_t XNC_TelemetryWindow(XncWindow &step, uint16_t window, void (*play)(uint8_t *packet),
                             void (*take)(const uint8_t *packet));
// A telemetry packet of len bytes: kind, id low byte first, the n bytes of
// values, zeros, and the 8-bit sum of the bytes before it last.
void XNC_TelemetryPacket(uint8_t *packet, uint8_t len, uint8_t kind, uint16_t id, const uint8_t *values, uint8_t n);
// True when packet is a telemetry packet of that kind and id, its sum right.
bool XNC_IsTelemetryPacket(const uint8_t *packet, uint8_t len, uint8_t kind, uint16_t id);
// The stand-in for a receiver's answer: recorded frame *next as a telemetry
// packet (XNC_TelemetryPacket); *next then moves on, round the frames.
template <size_t Count, size_t N>
void XNC_PlayRecorded(uint8_t *packet, uint8_t len, uint8_t kind, uint16_t id, const uint8_t (&frames)[Count][N],
                      uint8_t *next)
{
    XNC_TelemetryPacket(packet, len, kind, id, frames[*next], N);
    *next = static_cast<uint8_t>((*next + 1) % Count);
}

// ---- The usual bind-then-hop shape ------------------------------------------------
struct XncHopper {
    uint8_t channels[16];  // data channels
    uint8_t count;         // how many of them
    uint8_t next;          // index of the next data channel
    uint8_t last;          // channel of the last packet sent
    uint8_t bind_channel;
    uint16_t bind_left;        // bind packets still to send
    bool binding;              // the bind is not ended yet
    const uint8_t *data_addr;  // address after the bind, null: keep the bind address
    uint8_t answer_step;       // two-way binds: 1 listen next, 2 read the window next
};
// Starts a bind of `packets` bind packets (0: none) on the hopper.
void XNC_StartBind(XncHopper &h, uint16_t packets);
// A fresh hopper on n channels, one from each band (XNC_NibbleHops of id),
// binding on bind_channel and sending data to data_addr (null: the bind
// address is kept).
void XNC_NibbleHopper(XncHopper &h, const uint8_t *id, const uint8_t *bands, uint8_t n, uint8_t bind_channel,
                      const uint8_t *data_addr);
// The start of a protocol on the hopper: the chip's address, `packets` bind
// packets (XNC_StartBind), then XNC_Run(callback, bind_ms).
void XNC_Begin(XncHopper &h, const uint8_t *address, uint16_t packets, uint16_t (*callback)(), int32_t bind_ms);
// Sends the next packet: build(true) on the bind channel while bind packets
// are left; else build(false) on the next data channel.  The first data
// packet switches to the data address and ends the bind, so the last bind
// packet is out before the address changes.
void XNC_SendNext(XncHopper &h, const uint8_t *packet, void (*build)(bool bind));
// One step of a two-way bind: a bind packet (the next step after send_delay),
// then a receive window (listen_delay), then the window is read and the
// next bind packet goes out in the same step.  accept(rx) tells whether a
// received packet is the receiver's answer; it ends the bind packets.
// Returns 0 when no bind step is due (the caller sends data now).
uint16_t XNC_BindStep(XncHopper &h, const uint8_t *packet, void (*build)(bool bind), bool (*accept)(const uint8_t *rx),
                      uint16_t send_delay, uint16_t listen_delay);

// ---- Commands ---------------------------------------------------------------------
// The handler of a protocol on this layer: PROTO_CMD_INIT runs start(false),
// PROTO_CMD_BIND start(true); PROTO_CMD_DEINIT and PROTO_CMD_RESET stop the
// timer and reset the chip (answering 1, the chip counts as present); the
// questions are answered from the protocol table.
intptr_t XNC_Cmds(ProtoCmds cmd, void (*start)(bool bind));

// ---- Packet pieces ----------------------------------------------------------------
// Bit k set when channel first + k is on (PROTOCOL_ChannelOn), k < count.
uint8_t XNC_Flags(uint8_t first, uint8_t count);
void XNC_Put16(uint8_t *p, uint16_t value);  // little-endian
// Throttle, rudder, elevator and aileron (channels 3, 4, 2, 1) scaled onto
// 0..255, a byte each from p[0] on; a channel beyond the model's count
// sends its centre.
void XNC_Sticks(uint8_t *p);
