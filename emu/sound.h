// The buzzer's sample stream as the host hands it to the sound card:
// 44100 frames per second, two channels of 32-bit float.
#pragma once

constexpr int SOUND_SAMPLE_RATE = 44100;

// Produces the next frames of the stream into out (2 floats per frame),
// exactly as the sound card's callback would.  The headless runner pulls
// the stream this way instead of opening a sound card.
void SOUND_Pull(float *out, unsigned frames);
// The headless runner takes samples itself; no sound card is opened.
void SOUND_SetCapture(bool capture);
