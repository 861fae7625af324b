// Reading tones back from buzzer samples: where the sound is, how loud it
// is and its period from the upward zero crossings.
#pragma once

#include <cmath>
#include <cstddef>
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
