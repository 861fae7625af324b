// The buzzer: a tone generator that plays one period table at a time for a
// given number of samples and asks a callback (the melody player) for the
// next note.  Owns the generator state and the hand-over of sound requests.
//
// Threads.  One output stream is opened at SOUND_Init and stays open; the
// sound card's thread (or the headless runner) pulls samples with
// SOUND_Pull.  Starting, stopping and retuning a sound from the main loop or
// from the tick (the mixer's beep) only writes a request record -- no stream
// is opened, no heap or stdio is touched -- and the generator takes the
// newest request at the start of its next buffer.  The record is a sequence
// lock: the writer makes the counter odd, writes, makes it even; a reader
// that sees an odd or changed counter keeps its old state for one buffer.
// A writer holds the tick off (ClockAtomic) so that the main thread's and
// the tick's requests never interleave; each side stages its own
// SOUND_SetFrequency.  A note change asked for by the callback inside
// SOUND_Pull retunes the generator directly.  SOUND_Stop on the main thread
// waits (at most 50 ms) until the generator has dropped the old sound, so
// that the melody player may rewrite the notes its callback reads.
#include "emu/sound.h"

#include <time.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "common/common.h"

namespace {
constexpr int SOUND_MAX_TABLE = 250;  // samples of one tone period: 176 Hz and up

using NextNote = uint16_t (*)();

struct Generator {
    float table[SOUND_MAX_TABLE];
    unsigned len;
    unsigned pos;
    uint64_t left;  // samples of the current note still to play
    NextNote next_cb;
};
Generator gen;
std::atomic<bool> gen_playing;
std::atomic<bool> muted;  // the host's mute: the generator runs, the card hears nothing

// The newest request; fields are atomics so that the torn reads the sequence
// counter detects are still well-defined.
struct Request {
    std::atomic<uint32_t> seq;
    std::atomic<uint32_t> freq;
    std::atomic<uint32_t> volume;
    std::atomic<uint32_t> msec;  // 0 = stop
    std::atomic<NextNote> next_cb;
};
Request request;
uint32_t taken_seq;                 // generator side
std::atomic<uint32_t> applied_seq;  // the last request the generator acted on

// SOUND_SetFrequency of the main thread [0] and of the tick [1].
struct Tone {
    unsigned freq;
    unsigned volume;
};
Tone staged[2];

thread_local bool in_generator;  // inside SOUND_Pull's call of the note callback
const SoundBackend *backend;
bool capture;
bool card_open;
std::atomic<bool> available;

constexpr double TWO_PI = 6.283185307179586;
constexpr uint32_t STOP_WAIT_US = 50000;

void fill_table(unsigned freq, unsigned volume)
{
    unsigned len;
    if (freq == 0) {
        len = SOUND_MAX_TABLE;
        volume = 0;
    } else {
        len = SOUND_SAMPLE_RATE / freq;
        if (len > SOUND_MAX_TABLE)
            len = SOUND_MAX_TABLE;  // below 176 Hz the tone stays at 176 Hz
        if (len == 0)
            len = 1;  // above the sample rate: a single zero sample, silence
    }
    if (volume > 100)
        volume = 100;
    for (unsigned i = 0; i < len; i++)
        gen.table[i] = static_cast<float>(sin(TWO_PI * i / len) * volume / 100.0);
    gen.len = len;
    if (gen.pos >= len)
        gen.pos = 0;
}

uint64_t samples_of(unsigned msec)
{
    return static_cast<uint64_t>(msec) * SOUND_SAMPLE_RATE / 1000;
}

void publish(unsigned freq, unsigned volume, unsigned msec, NextNote next_cb)
{
    ClockAtomic hold_tick_off;
    uint32_t s = request.seq.load(std::memory_order_relaxed);
    request.seq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    request.freq.store(freq, std::memory_order_relaxed);
    request.volume.store(volume, std::memory_order_relaxed);
    request.msec.store(msec, std::memory_order_relaxed);
    request.next_cb.store(next_cb, std::memory_order_relaxed);
    request.seq.store(s + 2, std::memory_order_release);
}

// Generator side: acts on a new, completely written request.
void take_request()
{
    uint32_t s = request.seq.load(std::memory_order_acquire);
    if (s == taken_seq || (s & 1))
        return;
    unsigned freq = request.freq.load(std::memory_order_relaxed);
    unsigned volume = request.volume.load(std::memory_order_relaxed);
    unsigned msec = request.msec.load(std::memory_order_relaxed);
    NextNote cb = request.next_cb.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (request.seq.load(std::memory_order_relaxed) != s)
        return;  // rewritten meanwhile: take it with the next buffer
    taken_seq = s;
    gen.pos = 0;
    gen.left = samples_of(msec);
    gen.next_cb = cb;
    if (gen.left)
        fill_table(freq, volume);
    gen_playing.store(gen.left != 0, std::memory_order_relaxed);
    applied_seq.store(s, std::memory_order_release);
}

int context()
{
    return CLOCK_InTickContext() ? 1 : 0;
}

void short_wait()
{
    timespec ts{0, 100000};
    CLOCK_IdleBegin();
    nanosleep(&ts, nullptr);
    CLOCK_IdleEnd();
}
}  // namespace

void SOUND_SetBackend(const SoundBackend *b)
{
    backend = b;
    card_open = false;  // a new card is opened by the next SOUND_Init
}

void SOUND_SetCapture(bool on)
{
    capture = on;
}

bool SOUND_Available()
{
    return available.load();
}

bool SOUND_Playing()
{
    return gen_playing.load();
}

void SOUND_Init()
{
    staged[0] = staged[1] = Tone{};
    if (card_open) {
        // The stream stays open for the whole run and its thread owns the
        // generator: silence it through a request.
        SOUND_Stop();
        return;
    }
    gen = Generator{};
    gen.len = SOUND_MAX_TABLE;
    gen_playing = false;
    taken_seq = request.seq.load();
    applied_seq = taken_seq;
    if (capture) {
        available = true;
        return;
    }
    if (backend && backend->open && backend->open()) {
        card_open = true;
        available = true;
        return;
    }
    available = false;
    printf("No sound card: running silently\n");
    fflush(stdout);
}

void SOUND_SetFrequency(unsigned frequency, unsigned volume)
{
    if (in_generator) {
        fill_table(frequency, volume);
        return;
    }
    staged[context()] = Tone{frequency, volume};
}

void SOUND_Start(unsigned msec, uint16_t (*next_note_cb)())
{
    if (!available.load())
        return;
    const Tone &t = staged[context()];
    publish(t.freq, t.volume, msec, next_note_cb);
}

void SOUND_StartWithoutVibrating(unsigned msec, uint16_t (*next_note_cb)())
{
    SOUND_Start(msec, next_note_cb);
}

void SOUND_Stop()
{
    if (!available.load())
        return;
    uint32_t before = applied_seq.load(std::memory_order_acquire);
    bool idle = before == request.seq.load(std::memory_order_relaxed) && !gen_playing.load();
    publish(0, 0, 0, nullptr);
    if (!card_open || capture || idle || context() == 1)
        return;
    // The card's thread may be inside the old sound's note callback: wait
    // until it has taken the stop.
    uint32_t target = request.seq.load(std::memory_order_relaxed);
    for (uint32_t waited = 0; waited < STOP_WAIT_US; waited += 100) {
        if (static_cast<int32_t>(applied_seq.load(std::memory_order_acquire) - target) >= 0)
            return;
        short_wait();
    }
}

void SOUND_Pull(float *out, unsigned frames)
{
    take_request();
    for (unsigned i = 0; i < frames; i++) {
        if (!gen_playing.load(std::memory_order_relaxed)) {
            out[2 * i] = out[2 * i + 1] = 0.0f;
            continue;
        }
        float s = gen.table[gen.pos];
        out[2 * i] = out[2 * i + 1] = s;
        gen.pos++;
        if (--gen.left == 0) {
            uint16_t next = 0;
            if (gen.next_cb) {
                in_generator = true;
                next = gen.next_cb();
                in_generator = false;
            }
            if (next == 0) {
                gen_playing.store(false, std::memory_order_relaxed);
            } else {
                gen.left = samples_of(next);
                gen.pos = 0;
            }
        }
        if (gen.pos >= gen.len)
            gen.pos = 0;
    }
    if (muted.load(std::memory_order_relaxed))
        for (unsigned i = 0; i < 2 * frames; i++)
            out[i] = 0.0f;
}

void SOUND_SetMuted(bool on)
{
    muted.store(on, std::memory_order_relaxed);
}

bool SOUND_Muted()
{
    return muted.load(std::memory_order_relaxed);
}
