// The radio bus of the emulator: no chip is attached, so every byte sent is
// the byte read back, three-wire reads give 0 and chip resets succeed.  With
// --radio-log every chip-select framed transaction becomes one trace line,
// and so does every pulse list of the PPM output and every report of the
// USB joystick, which have no device here either.
//
// The protocols talk to the bus from the tick, which in real time may cut
// into the main thread while it holds the stdio or heap locks; there the
// lines go into a fixed ring that a writer thread empties.  On the virtual
// clock the tick runs on the main thread and lines are written at once.
#include "emu/radio.h"

#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/atomic_file.h"
#include "common/common.h"
#include "common/telemetry_feed.h"
#include "config/tx.h"
#include "emu/air/air.h"
#include "emu/air/chips.h"
#include "emu/air/receiver.h"
#include "emu/host.h"

namespace {
// The one test on the bus path while neither the trace nor a test chip is on.
bool hooked;
RadioResponder responder;
int bus_module = -1;  // selected module, while hooked
unsigned bus_index;
// The emulator's chips "answer" their resets; tests may take one away.
bool chip_present[TX_MODULE_LAST] = {true, true, true, true, true};
bool telemetry_stand_in = true;

// ---- Trace state ----------------------------------------------------------------
bool tracing;
AtomicFile trace_file;

// The transaction being traced: "<ms>.<us> <module>" then " XX" per byte.  Longer
// transfers than any chip's FIFO plus address are cut and marked.
constexpr size_t MAX_TRACED_BYTES = 320;
constexpr size_t LINE_SIZE = 48 + MAX_TRACED_BYTES * 3 + 8;
char line[LINE_SIZE];
size_t line_len;
size_t line_bytes;
bool selected;

// Real time: lines from tick and main thread pass through this ring (single
// consumer, the writer thread; producers never overlap because the main
// thread pushes only with the tick held off).
constexpr size_t RING_SIZE = 1 << 20;
char ring[RING_SIZE];
std::atomic<size_t> ring_head;  // bytes ever pushed
std::atomic<size_t> ring_tail;  // bytes ever written out
std::atomic<uint32_t> lines_lost;
pthread_t writer_thread;
bool writer_running;
std::atomic<bool> writer_stop;
sem_t writer_wake;
bool exit_hook_set;

constexpr char HEX[] = "0123456789ABCDEF";

void drain_ring()
{
    size_t tail = ring_tail.load(std::memory_order_relaxed);
    size_t head = ring_head.load(std::memory_order_acquire);
    while (tail != head) {
        size_t at = tail % RING_SIZE;
        size_t n = head - tail;
        if (n > RING_SIZE - at)
            n = RING_SIZE - at;
        fwrite(ring + at, 1, n, trace_file.fh);
        tail += n;
    }
    ring_tail.store(tail, std::memory_order_release);
}

// Empties the ring every 50 ms; RADIO_CloseLog wakes it to stop.
void *writer_main(void *)
{
    while (!writer_stop.load()) {
        timespec deadline;
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_nsec += 50 * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_nsec -= 1000000000L;
            deadline.tv_sec++;
        }
        sem_timedwait(&writer_wake, &deadline);
        drain_ring();
    }
    return nullptr;
}

void push_ring(const char *text, size_t len)
{
    size_t head = ring_head.load(std::memory_order_relaxed);
    size_t tail = ring_tail.load(std::memory_order_acquire);
    if (len > RING_SIZE - (head - tail)) {
        lines_lost.fetch_add(1);
        return;
    }
    for (size_t i = 0; i < len; i++)
        ring[(head + i) % RING_SIZE] = text[i];
    ring_head.store(head + len, std::memory_order_release);
}

void emit_line()
{
    if (line_bytes > MAX_TRACED_BYTES)
        line_len += tfp_snprintf(line + line_len, static_cast<int>(LINE_SIZE - line_len), " ...");
    line[line_len++] = '\n';
    if (CLOCK_GetMode() == ClockMode::Virtual) {
        fwrite(line, 1, line_len, trace_file.fh);
    } else {
        ClockAtomic hold_tick_off;
        push_ring(line, line_len);
    }
    selected = false;
}

// "<ms>.<us> <name>": the time of the transaction in milliseconds with
// three decimals (the protocol's own deadline when a protocol callback
// sends it), written without the formatter, since this runs per
// transaction.
size_t stamp_line(const char *name)
{
    uint64_t us = CLOCK_getus();
    char digits[24];
    size_t n = 0;
    uint64_t ms = us / 1000;
    do {
        digits[n++] = static_cast<char>('0' + ms % 10);
        ms /= 10;
    } while (ms);
    size_t len = 0;
    while (n)
        line[len++] = digits[--n];
    unsigned frac = static_cast<unsigned>(us % 1000);
    line[len++] = '.';
    line[len++] = static_cast<char>('0' + frac / 100);
    line[len++] = static_cast<char>('0' + frac / 10 % 10);
    line[len++] = static_cast<char>('0' + frac % 10);
    line[len++] = ' ';
    for (const char *c = name; *c && len < 48; c++)
        line[len++] = *c;
    return len;
}

void begin_line(int module)
{
    if (selected)  // a select without its release: keep what was sent
        emit_line();
    line_bytes = 0;
    line_len = stamp_line(module >= 0 && module < TX_MODULE_LAST ? MODULE_NAME[module] : "?");
    selected = true;
}

void trace_byte(uint8_t byte)
{
    if (!selected)
        return;
    if (++line_bytes > MAX_TRACED_BYTES)
        return;
    line[line_len++] = ' ';
    line[line_len++] = HEX[byte >> 4];
    line[line_len++] = HEX[byte & 0x0F];
}

// A line of its own for a non-radio output.
void begin_output_line(const char *module)
{
    if (selected)
        emit_line();
    line_bytes = 0;
    line_len = stamp_line(module);
    selected = true;
}

void close_at_exit()
{
    RADIO_CloseLog();
}
}  // namespace

// ---- The trace ---------------------------------------------------------------------

bool RADIO_OpenLog(const char *path)
{
    if (tracing)
        RADIO_CloseLog();
    std::string full = HOST_AbsolutePath(path);
    if (full.empty()) {
        printf("qovi-emu: cannot resolve '%s': %s\n", path, strerror(errno));
        return false;
    }
    if (!ATOMIC_OpenOutput(&trace_file, full.c_str(), "w"))
        return false;
    selected = false;
    ring_head = 0;
    ring_tail = 0;
    lines_lost = 0;
    writer_stop = false;
    sem_init(&writer_wake, 0, 0);
    writer_running = pthread_create(&writer_thread, nullptr, writer_main, nullptr) == 0;
    if (!exit_hook_set)
        exit_hook_set = atexit(close_at_exit) == 0;
    tracing = true;
    hooked = true;
    return true;
}

bool RADIO_CloseLog()
{
    if (!tracing)
        return true;
    if (selected)
        emit_line();
    tracing = false;
    hooked = responder != nullptr || AIR_Enabled();
    if (writer_running) {
        writer_stop = true;
        sem_post(&writer_wake);
        pthread_join(writer_thread, nullptr);
        writer_running = false;
    }
    drain_ring();
    sem_destroy(&writer_wake);
    if (uint32_t lost = lines_lost.load())
        printf("%s: %u radio transactions lost (the trace writer fell behind)\n", trace_file.path, lost);
    return ATOMIC_Commit(&trace_file);
}

void RADIO_SetChipPresent(int module, bool present)
{
    if (module >= 0 && module < TX_MODULE_LAST)
        chip_present[module] = present;
}

void RADIO_SetResponder(RadioResponder r)
{
    responder = r;
    hooked = tracing || responder || AIR_Enabled();
}

void RADIO_SetAir(bool on)
{
    if (on && !AIR_Enabled())
        CHIPS_Reset();
    AIR_Enable(on);
    hooked = tracing || responder || on;
    RX_Restart();
}

// ---- The bus ----------------------------------------------------------------------

uint8_t PROTOSPI_xfer(uint8_t byte)
{
    if (!hooked)
        return byte;
    if (tracing)
        trace_byte(byte);
    if (responder)
        return responder(bus_module, bus_index++, byte, false);
    return AIR_Enabled() ? CHIPS_Xfer(byte) : byte;
}

uint8_t PROTOSPI_read3wire()
{
    if (!hooked)
        return 0;
    if (responder)
        return responder(bus_module, bus_index++, 0, true);
    return AIR_Enabled() ? CHIPS_Read3wire() : 0;
}

void PROTOSPI_Select(int module, bool active)
{
    if (!hooked)
        return;
    if (!responder && AIR_Enabled())
        CHIPS_Select(module, active);
    bus_module = active ? module : -1;
    bus_index = 0;
    if (!tracing)
        return;
    if (active)
        begin_line(module);
    else if (selected)
        emit_line();
}

bool RADIO_TelemetryStandIn()
{
    // Values given at the desk take the receiver's place for the whole run;
    // a receiver on the air sends its own.
    if (AIR_Enabled() && RX_Current())
        return false;
    return telemetry_stand_in && !TELEMFEED_Used();
}

void RADIO_SetTelemetryStandIn(bool on)
{
    telemetry_stand_in = on;
}

int SPI_ConfigSwitch(unsigned, unsigned)
{
    return chip_present[MULTIMOD];
}

int SPI_ProtoGetPinConfig(int, int)
{
    return 0;
}

int A7105_Reset()
{
    return chip_present[A7105];
}

int CC2500_Reset()
{
    return chip_present[CC2500];
}

int CYRF_Reset()
{
    return chip_present[CYRF6936];
}

// ---- Outputs without a device ---------------------------------------------------------

// "<ms>.<us> PPM <notch> <pulse>...": the widths in microseconds, as the pulse
// generator would get them.
void PPM_Enable(unsigned low_time, volatile uint16_t *pulses, uint8_t num_pulses)
{
    if (!tracing)
        return;
    begin_output_line("PPM");
    line_len += tfp_snprintf(line + line_len, static_cast<int>(LINE_SIZE - line_len), " %u", low_time);
    for (uint8_t i = 0; i < num_pulses && line_len + 8 < LINE_SIZE; i++)
        line_len += tfp_snprintf(line + line_len, static_cast<int>(LINE_SIZE - line_len), " %u",
                                 static_cast<unsigned>(pulses[i]));
    emit_line();
}

// "<ms>.<us> USBHID <report bytes in hex>".
void HID_Write(int8_t *packet, uint8_t num_channels)
{
    if (!tracing)
        return;
    begin_output_line("USBHID");
    for (uint8_t i = 0; i < num_channels; i++)
        trace_byte(static_cast<uint8_t>(packet[i]));
    emit_line();
}
