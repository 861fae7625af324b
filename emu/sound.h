// The buzzer's sample stream as the host hands it to the sound card:
// 44100 frames per second, two channels of 32-bit float.  The tone generator
// itself (emu/sound.cpp) knows no audio library; a sound-card backend
// (emu/portaudio.cpp, only in the emulator program) registers itself and
// pulls samples from it.
#pragma once

constexpr int SOUND_SAMPLE_RATE = 44100;

// Produces the next frames of the stream into out (2 floats per frame),
// exactly as the sound card's callback would.  The headless runner pulls
// the stream this way instead of opening a sound card.
void SOUND_Pull(float *out, unsigned frames);
// The headless runner takes samples itself; no sound card is opened.
void SOUND_SetCapture(bool capture);

// A sound card.  open() opens and starts one output stream whose callback
// calls SOUND_Pull for every buffer; false when there is no usable card.
struct SoundBackend {
    bool (*open)();
};
// Called by the backend's own file before main (static registration); the
// next SOUND_Init opens it.
void SOUND_SetBackend(const SoundBackend *backend);

// Whether SOUND_Start makes sound (a card or the capture is open).
bool SOUND_Available();
// Whether the generator is playing a tone now (tests).
bool SOUND_Playing();

// The host's mute: the buzzer is silent while on, and melodies still run
// their course (so they end when they would have), without a change to the
// transmitter's volume setting.
void SOUND_SetMuted(bool on);
bool SOUND_Muted();
