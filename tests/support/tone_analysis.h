// Reading tones back from buzzer samples: where the sound is, how loud it
// is and its period from the upward zero crossings.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

struct ToneStats {
    double period = 0;  // mean samples between upward zero crossings; 0 = none
    float peak = 0;     // largest magnitude
    size_t crossings = 0;
};

inline ToneStats TONE_Analyse(const std::vector<float> &s, size_t from, size_t to)
{
    ToneStats st;
    long first = -1, last = -1;
    for (size_t i = from; i < to && i < s.size(); i++) {
        st.peak = std::fmax(st.peak, std::fabs(s[i]));
        if (i > from && s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
            st.crossings++;
        }
    }
    if (st.crossings > 1)
        st.period = static_cast<double>(last - first) / static_cast<double>(st.crossings - 1);
    return st;
}

// Index one past the last non-zero sample, 0 when all are silent.
inline size_t TONE_End(const std::vector<float> &s)
{
    for (size_t i = s.size(); i > 0; i--)
        if (s[i - 1] != 0.0f)
            return i;
    return 0;
}

// The left channel of a WAV the emulator wrote (44-byte header, stereo
// 32-bit floats).
inline std::vector<float> TONE_WavLeft(const std::string &bytes)
{
    std::vector<float> left;
    for (size_t at = 44; at + 8 <= bytes.size(); at += 8) {
        float l;
        memcpy(&l, bytes.data() + at, 4);
        left.push_back(l);
    }
    return left;
}

// Whether any sample from from_s to to_s (seconds at 44100 Hz) sounds.
inline bool TONE_SoundBetween(const std::vector<float> &s, double from_s, double to_s)
{
    for (size_t i = static_cast<size_t>(from_s * 44100); i < s.size() && i < static_cast<size_t>(to_s * 44100); i++)
        if (s[i] != 0.0f)
            return true;
    return false;
}
