// Crazyflie quadcopters on the nRF24L01: CRTP packets every 10 ms,
// acknowledged by the copter, whose acknowledgements may carry its own CRTP
// packets back (telemetry).  A bind is a search: empty packets every 500 us
// until the copter answers one.
//
// Link: 5-byte address E7 E7 E7 E7 E7; CRC 2 bytes; acknowledgements with
// payload (dynamic length), 500-us retransmit delay, 3 retransmits.  RF
// channel and rate come from the fixed id: 0 gives channel 80 at 250 kbit/s,
// otherwise the last three digits are the channel (at most 125) and the
// thousands digit the rate (1: 1 Mbit/s, 2: 2 Mbit/s, else 250 kbit/s).
//
// CRTP header byte: port << 4 | 0x0C | channel.
//   "RPYT" setpoint, port 3 (15 bytes): 3C, roll and pitch (channels 1, 2:
//          +-30 degrees), yaw rate (channel 4: +-200 degrees/s) as
//          little-endian IEEE floats, thrust (channel 3: 0..65535) uint16
//   "CPPM" setpoint, port 7 type 3: 7C 03, the count of channels after the
//          fourth, then channels 1, 2, 4, 3 (roll, pitch, yaw, thrust) and
//          the others as uint16 pulse widths 1000..2000 us
//   empty packet (search): FF
// Telemetry (DSM numbers): "Fades A" the retransmits counted by the chip,
// "Loss" the packets never acknowledged; with "CRTPLOG" also "Volt 1" the
// copter's battery (pm.vbat) in hundredths of a volt, read through a log
// block: port 5 channel 0 (table of contents, first version: 01 info with
// the count, 00 id item with type, group and name), channel 1 (00 create
// block 1 with the variable, 03 start it every 100 ms), channel 2 (block
// data: id, 3-byte time stamp, value).  The log requests take every other
// setpoint's slot until the block runs.
#include <cstring>

#include "common/common.h"
#include "common/telemetry.h"
#include "config/model.h"
#include "protocol/nrf24_common.h"
#include "protocol/protocol_helpers.h"
#include "protocol/protocols.h"
#include "protocol/spi/nrf24l01.h"

namespace {
enum Opt : uint8_t { OPT_TELEMETRY, OPT_MODE };
enum Telem : uint8_t { TELEM_OFF, TELEM_ACKPKT, TELEM_CRTPLOG, TELEM_COUNT };
enum Mode : uint8_t { MODE_RPYT, MODE_CPPM, MODE_COUNT };

constexpr uint8_t ADDRESS[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0xE7};
constexpr uint8_t DEFAULT_CHANNEL = 80;
constexpr uint8_t MAX_RF_CHANNEL = 125;
constexpr uint8_t RETRANSMIT = 0x13;  // 500 us, 3 times

constexpr uint16_t POWER_UP_DELAY = 1500;  // power down to standby
constexpr uint16_t SEARCH_PERIOD = 500;
constexpr uint16_t PACKET_PERIOD = 10000;
constexpr uint16_t SEARCH_COUNT = 2000;  // 1 s

constexpr uint8_t crtp_header(uint8_t port, uint8_t channel)
{
    return static_cast<uint8_t>(port << 4 | 0x0C | channel);
}
constexpr uint8_t PORT_SETPOINT = 3, PORT_LOG = 5, PORT_GENERIC_SETPOINT = 7;
constexpr uint8_t LOG_TOC = 0, LOG_SETTINGS = 1, LOG_DATA = 2;
constexpr uint8_t NULL_PACKET = 0xFF;
constexpr uint8_t CPPM_TYPE = 3;
constexpr uint8_t TOC_GET_ITEM = 0, TOC_GET_INFO = 1;
constexpr uint8_t LOG_CREATE_BLOCK = 0, LOG_START_BLOCK = 3;
constexpr uint8_t LOG_FLOAT = 7;
constexpr uint8_t BLOCK_ID = 1;
constexpr uint8_t LOG_PERIOD = 10;  // tens of milliseconds

constexpr uint8_t CH_ROLL = 0, CH_PITCH = 1, CH_THRUST = 2, CH_YAW = 3;
constexpr uint8_t CPPM_MAX_CHANNELS = 12;

// Setting up the log block, one request at a time.
enum class Log : uint8_t { TocInfo, TocItem, Create, Start, Running, Missing };

uint8_t packet[NRF24L01_MAX_PAYLOAD];
uint8_t rf_channel;
uint16_t search_left;
bool sent;  // a packet went out since the start
bool even_frame;
Telem telemetry;
Log log_state;
uint8_t toc_count;
uint8_t toc_next;
uint8_t vbat_id;
uint32_t lost;
uint32_t retransmits;

// ---- IEEE single floats in integer arithmetic -----------------------------------
// num / den as a float, rounded toward zero.
uint32_t float_bits(int32_t num, int32_t den)
{
    if (num == 0 || den == 0)
        return 0;
    const uint32_t sign = (num < 0) != (den < 0) ? 0x80000000u : 0;
    uint64_t n = num < 0 ? -static_cast<int64_t>(num) : num;
    uint64_t d = den < 0 ? -static_cast<int64_t>(den) : den;
    int exp = 0;
    while (n < (d << 23)) {
        n <<= 1;
        exp--;
    }
    while (n >= (d << 24)) {
        d <<= 1;
        exp++;
    }
    const uint32_t mantissa = static_cast<uint32_t>(n / d) & 0x7FFFFF;
    return sign | static_cast<uint32_t>(127 + 23 + exp) << 23 | mantissa;
}

// A float times scale as an integer, toward zero; false for infinities and
// NaNs, and for values beyond +-2^30.
bool float_scaled(uint32_t bits, int32_t scale, int32_t *out)
{
    const int exp = static_cast<int>(bits >> 23 & 0xFF);
    if (exp == 0xFF)
        return false;
    if (exp == 0) {  // zero and the tiny subnormals
        *out = 0;
        return true;
    }
    int64_t v = static_cast<int64_t>((bits & 0x7FFFFF) | 0x800000) * scale;
    int shift = exp - 150;
    if (shift > 0) {
        if (shift > 30)  // at least 2^53: far beyond the limit
            return false;
        v <<= shift;
    } else {
        v = -shift > 62 ? 0 : v >> -shift;
    }
    if (v > (int64_t{1} << 30))
        return false;
    *out = static_cast<int32_t>(bits & 0x80000000u ? -v : v);
    return true;
}

void put_u16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(uint8_t *p, uint32_t v)
{
    put_u16(p, v);
    put_u16(p + 2, v >> 16);
}

uint32_t get_u32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

// ---- Packets -------------------------------------------------------------------------
uint8_t build_rpyt()
{
    packet[0] = crtp_header(PORT_SETPOINT, 0);
    put_u32(packet + 1, float_bits(NRF24_Scale(CH_ROLL, -3000, 3000), 100));
    put_u32(packet + 5, float_bits(NRF24_Scale(CH_PITCH, -3000, 3000), 100));
    put_u32(packet + 9, float_bits(NRF24_Scale(CH_YAW, -20000, 20000), 100));
    put_u16(packet + 13, static_cast<uint32_t>(NRF24_Scale(CH_THRUST, 0, 65535)));
    return 15;
}

uint8_t build_cppm()
{
    constexpr uint8_t order[4] = {CH_ROLL, CH_PITCH, CH_YAW, CH_THRUST};
    const uint8_t channels = PROTOCOL_ChannelCount(1, CPPM_MAX_CHANNELS);
    const uint8_t aux = channels > 4 ? channels - 4 : 0;
    packet[0] = crtp_header(PORT_GENERIC_SETPOINT, 0);
    packet[1] = CPPM_TYPE;
    packet[2] = aux;
    uint8_t n = 3;
    for (uint8_t ch : order) {
        put_u16(packet + n, static_cast<uint32_t>(NRF24_Scale(ch, 1000, 2000)));
        n += 2;
    }
    for (uint8_t i = 0; i < aux; i++) {
        put_u16(packet + n, static_cast<uint32_t>(NRF24_Scale(4 + i, 1000, 2000)));
        n += 2;
    }
    return n;
}

// The pending log request, or 0 when there is none.
uint8_t build_log_request()
{
    switch (log_state) {
        case Log::TocInfo:
            packet[0] = crtp_header(PORT_LOG, LOG_TOC);
            packet[1] = TOC_GET_INFO;
            return 2;
        case Log::TocItem:
            packet[0] = crtp_header(PORT_LOG, LOG_TOC);
            packet[1] = TOC_GET_ITEM;
            packet[2] = toc_next;
            return 3;
        case Log::Create:
            packet[0] = crtp_header(PORT_LOG, LOG_SETTINGS);
            packet[1] = LOG_CREATE_BLOCK;
            packet[2] = BLOCK_ID;
            packet[3] = LOG_FLOAT << 4 | LOG_FLOAT;
            packet[4] = vbat_id;
            return 5;
        case Log::Start:
            packet[0] = crtp_header(PORT_LOG, LOG_SETTINGS);
            packet[1] = LOG_START_BLOCK;
            packet[2] = BLOCK_ID;
            packet[3] = LOG_PERIOD;
            return 4;
        case Log::Running:
        case Log::Missing: return 0;
    }
    return 0;
}

// ---- Telemetry ------------------------------------------------------------------------
// A table-of-contents item: id, type, then group and name, each ended by 0.
bool is_vbat_item(const uint8_t *p, uint8_t len)
{
    static constexpr char WANTED[] = "pm\0vbat";  // both terminators included
    return len >= 2 + sizeof(WANTED) && p[1] == LOG_FLOAT && memcmp(p + 2, WANTED, sizeof(WANTED)) == 0;
}

void log_toc_reply(const uint8_t *p, uint8_t len)
{
    if (len >= 2 && p[0] == TOC_GET_INFO && log_state == Log::TocInfo) {
        toc_count = p[1];
        toc_next = 0;
        log_state = toc_count ? Log::TocItem : Log::Missing;
    } else if (len >= 2 && p[0] == TOC_GET_ITEM && log_state == Log::TocItem && p[1] == toc_next) {
        if (is_vbat_item(p + 1, static_cast<uint8_t>(len - 1))) {
            vbat_id = toc_next;
            log_state = Log::Create;
        } else if (++toc_next >= toc_count) {
            log_state = Log::Missing;
        }
    }
}

void log_settings_reply(const uint8_t *p, uint8_t len)
{
    // Command, block id, error (0: done; the block may exist from an earlier
    // run, which is fine too).
    if (len < 3 || p[1] != BLOCK_ID)
        return;
    if (p[0] == LOG_CREATE_BLOCK && log_state == Log::Create)
        log_state = Log::Start;
    else if (p[0] == LOG_START_BLOCK && log_state == Log::Start && p[2] == 0)
        log_state = Log::Running;
}

void log_data(const uint8_t *p, uint8_t len)
{
    int32_t centivolts;
    if (len < 8 || p[0] != BLOCK_ID || !float_scaled(get_u32(p + 4), 100, &centivolts))
        return;
    if (centivolts >= 0 && centivolts <= 2000)  // a one- or two-cell pack
        TELEMETRY_Store(TELEM_DSM_VOLT1, centivolts);
}

// One CRTP packet from an acknowledgement.
void parse_ack(const uint8_t *p, uint8_t len)
{
    if (telemetry != TELEM_CRTPLOG || len < 1)
        return;
    const uint8_t header = p[0];
    if ((header >> 4) != PORT_LOG)
        return;
    const uint8_t *body = p + 1;
    const uint8_t n = static_cast<uint8_t>(len - 1);
    switch (header & 0x03) {
        case LOG_TOC: log_toc_reply(body, n); break;
        case LOG_SETTINGS: log_settings_reply(body, n); break;
        case LOG_DATA: log_data(body, n); break;
        default: break;
    }
}

// The outcome of the last packet: acknowledged (with its payload read), or
// lost after its retransmits.  True when acknowledged.
bool check_last_packet()
{
    const uint8_t status = NRF24L01_GetStatus();
    bool acked = (status & NRF24L01_TX_DS) && !(status & NRF24L01_MAX_RT);
    if (status & NRF24L01_MAX_RT) {
        NRF24L01_FlushTx();
        lost++;
    }
    if (telemetry != TELEM_OFF) {
        retransmits += NRF24L01_ReadReg(NRF24L01_08_OBSERVE_TX) & 0x0F;
        TELEMETRY_Store(TELEM_DSM_FADESA, static_cast<int32_t>(retransmits % 1000));
        TELEMETRY_Store(TELEM_DSM_LOSS, static_cast<int32_t>(lost % 1000));
    }
    // RX_P_NO (bits 1..3) is 7 while the receive FIFO is empty.
    if (acked && (status & NRF24L01_RX_DR) && (status & 0x0E) != 0x0E) {
        uint8_t len = NRF24L01_GetDynamicPayloadSize();
        if (len == 0 || len > NRF24L01_MAX_PAYLOAD) {
            NRF24L01_FlushRx();  // the data sheet's answer to a corrupt length
        } else {
            uint8_t ack[NRF24L01_MAX_PAYLOAD];
            NRF24L01_ReadPayload(ack, len);
            parse_ack(ack, len);
        }
    }
    return acked;
}

uint16_t cflie_cb()
{
    const bool acked = sent && check_last_packet();
    sent = true;
    NRF24_TrackPower();
    if (search_left) {
        if (acked || --search_left == 0)
            PROTOCOL_SetBindState(0);
        else {
            packet[0] = NULL_PACKET;
            NRF24_Send(packet, 1);
            return SEARCH_PERIOD;
        }
    }
    uint8_t len = 0;
    even_frame = !even_frame;
    if (telemetry == TELEM_CRTPLOG && !even_frame)
        len = build_log_request();
    if (len == 0)
        len = PROTOCOL_ListOption(OPT_MODE, MODE_COUNT) == MODE_CPPM ? build_cppm() : build_rpyt();
    NRF24_Send(packet, len);
    return PACKET_PERIOD;
}

// The channel and rate the fixed id names.
void link_from_id(uint8_t *channel, uint8_t *rate)
{
    *channel = DEFAULT_CHANNEL;
    *rate = NRF24L01_BR_250K;
    if (Model.fixed_id == 0)
        return;
    uint32_t ch = Model.fixed_id % 1000;
    *channel = static_cast<uint8_t>(ch > MAX_RF_CHANNEL ? MAX_RF_CHANNEL : ch);
    switch (Model.fixed_id / 1000 % 10) {
        case 1: *rate = NRF24L01_BR_1M; break;
        case 2: *rate = NRF24L01_BR_2M; break;
        default: break;
    }
}

void power_down()
{
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_SetTxRxMode(TXRX_OFF);  // CONFIG without PWR_UP
}

void initialize(bool search)
{
    CLOCK_StopTimer();
    telemetry = static_cast<Telem>(PROTOCOL_ListOption(OPT_TELEMETRY, TELEM_COUNT));
    uint8_t rate;
    link_from_id(&rf_channel, &rate);
    NRF24_Setup({5, rate, 2, 0, true, RETRANSMIT, true});
    NRF24L01_SetTxAddr(ADDRESS, sizeof(ADDRESS));
    NRF24L01_SetRxAddr(0, ADDRESS, sizeof(ADDRESS));
    NRF24L01_SetChannel(rf_channel);
    lost = 0;
    retransmits = 0;
    sent = false;
    even_frame = false;
    log_state = Log::TocInfo;
    toc_count = toc_next = vbat_id = 0;
    search_left = search ? SEARCH_COUNT : 0;
    if (search)
        PROTOCOL_SetBindState(SEARCH_COUNT * SEARCH_PERIOD / 1000);
    // The chip was powered down (reset or stop): wait until it is up.
    CLOCK_StartTimer(POWER_UP_DELAY, cflie_cb);
}
}  // namespace

namespace {
// The radio is powered down rather than reset.
int stop()
{
    CLOCK_StopTimer();
    power_down();
    return 0;
}
}  // namespace

intptr_t CFlie_Cmds(ProtoCmds cmd)
{
    static constexpr ProtoEntryPoints ENTRY = {.start = initialize, .stop = stop};
    return PROTOCOL_Cmds(cmd, ENTRY);
}
