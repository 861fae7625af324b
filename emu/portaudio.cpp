// The sound card of the emulator: one PortAudio output stream (2 channels,
// 32-bit float, 44100 Hz, 64 frames per buffer) whose callback pulls the
// buzzer's samples from the tone generator (emu/sound.cpp).  The only file
// that knows PortAudio; it registers itself with the generator before main.
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "emu/sound.h"

namespace {
PaStream *stream;

int pa_callback(const void *, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *,
                PaStreamCallbackFlags, void *)
{
    SOUND_Pull(static_cast<float *>(output), static_cast<unsigned>(frames));
    return paContinue;
}

// The host's audio layers print pages of diagnostics on a machine without a
// sound card; the emulator says it in one line instead (emu/sound.cpp).
struct QuietStderr {
    int saved = -1;
    QuietStderr()
    {
        int null = open("/dev/null", O_WRONLY);
        if (null < 0)
            return;
        fflush(stderr);
        saved = dup(STDERR_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStderr()
    {
        if (saved < 0)
            return;
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
};

void close_stream()
{
    if (!stream)
        return;
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    Pa_Terminate();
    stream = nullptr;
}

bool open_card()
{
    QuietStderr quiet;
    if (Pa_Initialize() != paNoError) {
        Pa_Terminate();
        return false;
    }
    PaStreamParameters out{};
    out.device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo *info = out.device == paNoDevice ? nullptr : Pa_GetDeviceInfo(out.device);
    if (!info) {
        Pa_Terminate();
        return false;
    }
    out.channelCount = 2;
    out.sampleFormat = paFloat32;
    out.suggestedLatency = info->defaultLowOutputLatency;
    out.hostApiSpecificStreamInfo = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &out, SOUND_SAMPLE_RATE, 64, paClipOff, pa_callback, nullptr) != paNoError) {
        stream = nullptr;
        Pa_Terminate();
        return false;
    }
    if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        stream = nullptr;
        Pa_Terminate();
        return false;
    }
    // The process ends without tearing anything down; stop the audio thread
    // before the generator's state goes away.
    atexit(close_stream);
    return true;
}

const SoundBackend portaudio_backend = {open_card};
const bool registered = (SOUND_SetBackend(&portaudio_backend), true);
}  // namespace
