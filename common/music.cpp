// The melody player: reads the section of an event from "media/sound.ini" at
// every call, then plays its notes one after the other through the tone
// generator, which calls next_note_cb at the end of each note.
#include "common/music.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "config/ini.h"
#include "config/tx.h"

const char *const MUSIC_SectionNames[MUSIC_TOTAL] = {
    "startup",      "shutdown",     "volume",        "alarm1",       "alarm2",      "alarm3",  "alarm4",
    "batt_alarm",   "done_binding", "timer_warning", "key_pressing", "saving",      "max_len", "telem_alarm1",
    "telem_alarm2", "telem_alarm3", "telem_alarm4",  "telem_alarm5", "telem_alarm6"};

namespace {
constexpr const char *SOUND_FILE = "media/sound.ini";

// Index 0 is the rest, 1-3 the three notes below octave 0, then five octaves.
constexpr const char *NOTE_NAMES[MUSIC_NUM_NOTES] = {
    "xx", "a",   "ax", "b",                                                       //
    "c0", "cx0", "d0", "dx0", "e0", "f0", "fx0", "g0", "gx0", "a0", "ax0", "b0",  //
    "c1", "cx1", "d1", "dx1", "e1", "f1", "fx1", "g1", "gx1", "a1", "ax1", "b1",  //
    "c2", "cx2", "d2", "dx2", "e2", "f2", "fx2", "g2", "gx2", "a2", "ax2", "b2",  //
    "c3", "cx3", "d3", "dx3", "e3", "f3", "fx3", "g3", "gx3", "a3", "ax3", "b3",  //
    "c4", "cx4", "d4", "dx4", "e4", "f4", "fx4", "g4", "gx4", "a4", "ax4", "b4"};
constexpr int NOTE_A0 = 13;  // 440 Hz

struct Note {
    uint8_t note;      // index into NOTE_NAMES
    uint8_t duration;  // units of 10 ms
};

struct Melody {
    Note notes[MUSIC_MAX_NOTES];
    uint8_t count;
    uint8_t volume;  // percent
};

struct ParseState {
    const char *section;
    Melody *melody;
};

// The melody being played; next_note_cb reads it on the generator's side.
Melody playing;
uint8_t next_note;
void (*observer)(uint16_t);

int ini_handler_cb(void *user, const char *section, const char *name, const char *value)
{
    ParseState *p = static_cast<ParseState *>(user);
    if (strcasecmp(section, p->section) != 0)
        return 1;
    Melody *m = p->melody;
    if (strcasecmp(name, "volume") == 0) {
        unsigned v = static_cast<uint8_t>(atoi(value));
        if (v > 100)
            v = 100;
        m->volume = static_cast<uint8_t>(Transmitter.volume * v / 10);
        return 1;
    }
    int note = MUSIC_NoteIndex(name);
    if (note >= 0 && m->count < MUSIC_MAX_NOTES) {
        m->notes[m->count].note = static_cast<uint8_t>(note);
        m->notes[m->count].duration = static_cast<uint8_t>(atoi(value) / 10);
        m->count++;
    }
    return 1;
}
}  // namespace

int MUSIC_NoteIndex(const char *name)
{
    for (int i = 0; i < MUSIC_NUM_NOTES; i++)
        if (strcasecmp(name, NOTE_NAMES[i]) == 0)
            return i;
    return -1;
}

unsigned MUSIC_NoteFrequency(int index)
{
    if (index <= 0 || index >= MUSIC_NUM_NOTES)
        return 0;
    return static_cast<unsigned>(lround(440.0 * pow(2.0, (index - NOTE_A0) / 12.0)));
}

void MUSIC_SetObserver(void (*obs)(uint16_t))
{
    observer = obs;
}

void MUSIC_Play(uint16_t music)
{
    if (observer)
        observer(music);
    if (music >= MUSIC_TOTAL)
        return;
    // Read into a melody of our own: the one playing stays untouched until
    // the new one is known to have notes.
    static Melody melody;
    melody.count = 0;
    melody.volume = static_cast<uint8_t>(Transmitter.volume * 10);
    ParseState state{MUSIC_SectionNames[music], &melody};
    if (CONFIG_IniParse(SOUND_FILE, ini_handler_cb, &state) != 0)
        return;  // missing file or a damaged line anywhere: silence
    if (melody.count == 0)
        return;
    SOUND_Stop();  // the generator no longer reads `playing` after this
    playing = melody;
    next_note = 1;
    SOUND_SetFrequency(MUSIC_NoteFrequency(playing.notes[0].note), playing.volume);
    SOUND_Start(playing.notes[0].duration * 10u, next_note_cb);
}

uint16_t next_note_cb()
{
    if (next_note >= playing.count)
        return 0;
    const Note &n = playing.notes[next_note++];
    SOUND_SetFrequency(MUSIC_NoteFrequency(n.note), playing.volume);
    return static_cast<uint16_t>(n.duration * 10);
}
