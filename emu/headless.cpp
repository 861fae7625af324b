// The headless runner: the same start-up sequence and main loop as the
// window, on the virtual clock.  Script events are applied at their exact
// millisecond, before that millisecond's tick; outputs are written
// atomically when the run ends (in place onto pipes and devices).
//
// Events at time 0 hold before anything reads them: keys and touches from
// the very start (Enter held shows the USB screen), sticks and switches from
// the start positions on (which need the stored stick mode), and the rest
// (screenshots, power-off, close) once start-up has finished, so that only
// settings that were read can be saved.
#include "emu/headless.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "common/atomic_file.h"
#include "common/common.h"
#include "common/mixer.h"
#include "common/telemetry.h"
#include "common/telemetry_feed.h"
#include "config/config.h"
#include "emu/air/air.h"
#include "emu/air/receiver_csv.h"
#include "emu/host.h"
#include "emu/options.h"
#include "emu/png_file.h"
#include "emu/sound.h"

namespace {
std::vector<ScriptEvent> events;
size_t next_event;
std::vector<ScriptEvent> start_events;     // time-0 keys and touches
std::vector<ScriptEvent> position_events;  // time-0 sticks and switches
bool started;                              // start-up has finished (first sleep)
long until_ms = -1;
std::string script_name = "script";  // as given, for messages naming its lines

AtomicFile csv_file;
AtomicFile wav_file;
bool csv_on;
bool wav_on;
// Stereo frames written so far. It tells wav_pull how much is still due and gives headless_exit
// the final length for the header.
uint64_t wav_frames;

// A row buffer for the channel trace: formatting with stdio would dominate
// the run time of long traces.
char csv_buf[1 << 16];
size_t csv_len;

// By TelemetryKind, for messages.
constexpr const char *KIND_NAMES[] = {"FrSky", "QOVI", "DSM"};

[[noreturn]] void fail_write(const char *path)
{
    printf("qovi-emu: cannot write '%s': %s\n", path, strerror(errno));
    HOST_Exit(1);
}

// A failed write (a full disk, a pipe whose reader left) ends the run.
void write_out(AtomicFile *f, bool *on, const void *data, size_t size, size_t count)
{
    if (fwrite(data, size, count, f->fh) == count)
        return;
    *on = false;  // the exit must not write it again
    ATOMIC_Abort(f);
    fail_write(f->path);
}

void csv_flush()
{
    if (csv_len && csv_on)
        write_out(&csv_file, &csv_on, csv_buf, 1, csv_len);
    csv_len = 0;
}

// Writes the decimal digits without a terminating zero and returns the position after them. Digits
// come out lowest first, so 120 is collected as 0, 2, 1 and then copied backwards.
char *put_int(char *p, int32_t v)
{
    char tmp[12];
    int n = 0;
    uint32_t m = static_cast<uint32_t>(v);
    if (v < 0) {
        *p++ = '-';
        // Negating as unsigned also works for the smallest int32_t, whose magnitude 2147483648
        // does not fit in a signed value.
        m = 0u - m;
    }
    // The body runs at least once, so zero still yields one digit.
    do {
        tmp[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    while (n)
        *p++ = tmp[--n];
    return p;
}

// Adds one row per call: the time, then each output channel. Rows gather in csv_buf and reach the
// file when it is nearly full or when headless_exit flushes it.
void on_mixer_run(uint32_t now)
{
    // A number takes at most 11 characters plus its separator, so 256 bytes hold the time and 20
    // channels. More channels than that need a larger reserve.
    if (csv_len > sizeof(csv_buf) - 256)
        csv_flush();
    char *p = csv_buf + csv_len;
    p = put_int(p, static_cast<int32_t>(now));
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) {
        *p++ = ',';
        p = put_int(p, Channels[i]);
    }
    *p++ = '\n';
    csv_len = p - csv_buf;
}

// The length a header gives when the end is not known (a stream).
constexpr uint64_t WAV_STREAM_FRAMES = UINT32_MAX / 8;

// Writes a header of 44 bytes whatever the frame count. HEADLESS_Start can thus put down one for
// zero frames, and headless_exit can overwrite it in place with the real sizes.
void wav_header(FILE *f, uint64_t frames)
{
    // WAV fields are little-endian, so the bytes are split out by hand rather than written in host
    // order.
    auto u32 = [&](uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        fwrite(b, 1, 2, f);
    };
    uint64_t data = frames * 8;
    // The RIFF size is data + 36 and must fit in 32 bits, so a longer recording has its stated
    // size capped.
    if (data > UINT32_MAX - 36)
        data = UINT32_MAX - 36;
    fwrite("RIFF", 1, 4, f);
    u32(static_cast<uint32_t>(36 + data));
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(SOUND_SAMPLE_RATE);
    u32(SOUND_SAMPLE_RATE * 8);
    u16(8);
    u16(32);
    fwrite("data", 1, 4, f);
    u32(static_cast<uint32_t>(data));
}

void wav_pull(uint32_t now)
{
    uint64_t want = static_cast<uint64_t>(now) * SOUND_SAMPLE_RATE / 1000;
    float buf[2 * 64];
    while (wav_frames < want) {
        unsigned n = static_cast<unsigned>(want - wav_frames < 64 ? want - wav_frames : 64);
        SOUND_Pull(buf, n);
        write_out(&wav_file, &wav_on, buf, sizeof(float), 2 * n);
        wav_frames += n;
    }
}

bool apply(const ScriptEvent &e)
{
    std::string text;
    int code = 0;
    bool shift = false;
    switch (e.op) {
        case ScriptOp::KeyDown:
            SCRIPT_KeyEvent(e.key, &text, &code, &shift);
            EMU_KeyDown(text.c_str(), code, shift);
            return true;
        case ScriptOp::KeyUp:
            SCRIPT_KeyEvent(e.key, &text, &code, &shift);
            EMU_KeyUp(text.c_str(), code, shift);
            return true;
        case ScriptOp::Stick:
            emu.sticks[e.a - 1] = e.b;
            emu.stick_analog &= static_cast<uint8_t>(~(1u << (e.a - 1)));
            HOST_LogInput("stick %d %d", e.a, e.b);
            return true;
        case ScriptOp::Switch:
            emu.switches[e.a] = e.b;
            if (e.a == SW_DR)
                emu.switches[SW_DR_SECOND] = e.b;
            HOST_LogInput("switch %s %d", e.key.c_str(), e.b);
            return true;
        case ScriptOp::Touch: EMU_TouchAt(e.a, e.b + EMU_IMAGE_YPOS); return true;
        case ScriptOp::Release: EMU_TouchRelease(); return true;
        case ScriptOp::Screenshot:
            if (!HEADLESS_WritePNG(e.path.c_str()))
                fail_write(e.path.c_str());
            return false;
        case ScriptOp::PowerOff:
            if (!emu.powerdown)
                HOST_LogInput("power off");
            emu.powerdown = 1;
            return true;
        case ScriptOp::CloseSave: {
            const bool model_ok = CONFIG_SaveModelIfNeeded();
            const bool tx_ok = CONFIG_SaveTxIfNeeded();
            HOST_Exit(model_ok && tx_ok ? 0 : 1);
        }
        case ScriptOp::CloseNoSave: HOST_Exit(0);
        case ScriptOp::TelemetryValue: {
            // Names belong to the loaded model's telemetry kind: checked now.
            const FeedResult r = TELEMFEED_Set(e.key.c_str(), e.path.c_str());
            if (r == FeedResult::UnknownName)
                printf("%s:%d: the %s telemetry has no value '%s'\n", script_name.c_str(), e.line,
                       KIND_NAMES[TELEMETRY_Type()], e.key.c_str());
            else if (r == FeedResult::BadValue)
                printf("%s:%d: '%s' is no value of %s\n", script_name.c_str(), e.line, e.path.c_str(), e.key.c_str());
            if (r != FeedResult::Ok)
                HOST_Exit(2);
            return true;
        }
        case ScriptOp::TelemetryStop: TELEMFEED_Stop(); return true;
        case ScriptOp::Link:
            if (e.a <= 1)
                AIR_SetLink(e.a == 1);
            else if (e.a == 2)
                AIR_SetLoss(e.b);
            else
                AIR_SetRange(e.b);
            return true;
    }
    return false;
}

// Runs before the tick of every virtual millisecond.
bool clock_hook(uint32_t now)
{
    if (wav_on)
        wav_pull(now);
    AIR_Poll();
    bool any = false;
    while (next_event < events.size() && events[next_event].ms <= now) {
        if (events[next_event].ms == 0 && !started)
            break;  // and what follows it, in order
        any |= apply(events[next_event++]);
    }
    if (until_ms >= 0 && now >= static_cast<uint32_t>(until_ms))
        HOST_Exit(0);
    return any;
}

void headless_init()
{
    for (const ScriptEvent &e : start_events)
        apply(e);
}

void at_start_positions()
{
    for (const ScriptEvent &e : position_events)
        apply(e);
}

int headless_exit(int status)
{
    if (!RXCSV_Close())
        status = 1;
    if (csv_on) {
        csv_flush();
        csv_on = false;
        if (!ATOMIC_Commit(&csv_file))
            status = 1;
    }
    if (wav_on) {
        wav_on = false;
        // A stream keeps the header it began with.
        if (fseek(wav_file.fh, 0, SEEK_SET) == 0)
            wav_header(wav_file.fh, wav_frames);
        if (!ATOMIC_Commit(&wav_file))
            status = 1;
    }
    return status;
}

const HostBackend headless_backend = {headless_init, nullptr, nullptr, HEADLESS_Wait, nullptr, headless_exit};
}  // namespace

void HEADLESS_Wait()
{
    started = true;  // the main loop or the USB wait sleeps: start-up is over
    for (int i = 0; i < 100; i++) {
        bool event = VCLOCK_Step();
        if (event || priority_ready)
            return;
    }
}

bool HEADLESS_WritePNG(const char *path)
{
    return HEADLESS_WriteRGBPNG(path, emu.image, LCD_WIDTH, LCD_HEIGHT);
}

bool HEADLESS_WriteRGBPNG(const char *path, const uint8_t *rgb, int width, int height)
{
    AtomicFile af;
    FILE *f = ATOMIC_OpenOutput(&af, path, "wb");
    if (!f)
        return false;
    if (!PNG_WriteRgb888(f, width, height, rgb)) {
        ATOMIC_Abort(&af);
        return false;
    }
    return ATOMIC_Commit(&af);
}

namespace {
// The whole script, or a message and exit status 2.
std::string read_script(const char *path)
{
    FILE *f = fopen(path, "r");
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(f);
        f = nullptr;
        errno = EISDIR;
    }
    if (!f) {
        printf("qovi-emu: cannot read script '%s': %s\n", path, strerror(errno));
        fflush(stdout);
        exit(2);
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    const bool failed = ferror(f);
    const int err = errno;
    fclose(f);
    if (failed) {
        printf("qovi-emu: cannot read script '%s': %s\n", path, strerror(err));
        fflush(stdout);
        exit(2);
    }
    return text;
}
}  // namespace

namespace {
std::string start_base()
{
    std::string base = HOST_AbsolutePath("");
    if (base.empty())
        base = ".";  // the directory cannot be read: paths stay relative
    return base;
}
}  // namespace

void HEADLESS_ReadScript(const EmuOptions &o)
{
    if (!o.script)
        return;
    script_name = o.script;
    std::string error;
    if (!SCRIPT_Parse(read_script(o.script), start_base(), &events, &error, script_name)) {
        printf("%s\n", error.c_str());
        fflush(stdout);
        exit(2);
    }
}

bool HEADLESS_Start(const EmuOptions &o)
{
    const std::string base = start_base();
    // Time-0 events by what they need before they can hold (see the top).
    std::vector<ScriptEvent> rest;
    for (ScriptEvent &e : events) {
        const bool input = e.op == ScriptOp::KeyDown || e.op == ScriptOp::KeyUp || e.op == ScriptOp::Touch ||
                           e.op == ScriptOp::Release;
        const bool position = e.op == ScriptOp::Stick || e.op == ScriptOp::Switch;
        if (e.ms == 0 && input)
            start_events.push_back(std::move(e));
        else if (e.ms == 0 && position)
            position_events.push_back(std::move(e));
        else
            rest.push_back(std::move(e));
    }
    events = std::move(rest);
    HOST_SetStartPositionsObserver(at_start_positions);
    until_ms = o.until_ms;
    // A run ends at --until, at the script's power-off or close, or never:
    // say so when nothing ends it, as it would wait silently.
    const bool ends =
        until_ms >= 0 || std::any_of(events.begin(), events.end(), [](const ScriptEvent &e) {
            return e.op == ScriptOp::PowerOff || e.op == ScriptOp::CloseSave || e.op == ScriptOp::CloseNoSave;
        });
    if (!ends) {
        printf(
            "qovi-emu: this headless run has no end (no --until, and no power-off or close in the script): "
            "Ctrl+C stops it\n");
        fflush(stdout);
    }
    // A reader that leaves a pipe makes the write fail, not the process end.
    signal(SIGPIPE, SIG_IGN);
    if (o.channels_csv) {
        std::string p = SCRIPT_AbsolutePath(base, o.channels_csv);
        if (!ATOMIC_OpenOutput(&csv_file, p.c_str(), "w"))
            return false;
        csv_on = true;
        fputs("ms", csv_file.fh);
        for (int i = 1; i <= NUM_OUT_CHANNELS; i++)
            fprintf(csv_file.fh, ",ch%d", i);
        fputc('\n', csv_file.fh);
        CLOCK_SetMixerObserver(on_mixer_run);
    }
    if (o.wav) {
        std::string p = SCRIPT_AbsolutePath(base, o.wav);
        if (!ATOMIC_OpenOutput(&wav_file, p.c_str(), "wb")) {
            if (csv_on)
                ATOMIC_Abort(&csv_file);
            csv_on = false;
            return false;
        }
        wav_on = true;
        wav_header(wav_file.fh, wav_file.in_place ? WAV_STREAM_FRAMES : 0);
    }
    SOUND_SetCapture(true);
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_SetHook(clock_hook);
    if (o.realtime)
        VCLOCK_SetPaced(true);
    HOST_SetBackend(&headless_backend);
    return true;
}
