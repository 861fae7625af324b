// Event melodies from "media/sound.ini" on the buzzer: the note table, the
// melody player and the chaining of notes through the tone generator.
#pragma once

#include <cstdint>

enum Music : uint16_t {
    MUSIC_STARTUP = 0,
    MUSIC_SHUTDOWN,
    MUSIC_VOLUME,
    MUSIC_ALARM1,
    MUSIC_ALARM2,
    MUSIC_ALARM3,
    MUSIC_ALARM4,
    MUSIC_BATT_ALARM,
    MUSIC_DONE_BINDING,
    MUSIC_TIMER_WARNING,
    MUSIC_KEY_PRESSING,
    MUSIC_SAVING,
    MUSIC_MAXLEN,
    MUSIC_TELEMALARM1,
    MUSIC_TELEMALARM2,
    MUSIC_TELEMALARM3,
    MUSIC_TELEMALARM4,
    MUSIC_TELEMALARM5,
    MUSIC_TELEMALARM6,
    MUSIC_TOTAL
};

constexpr int MUSIC_MAX_NOTES = 100;
constexpr int MUSIC_NUM_NOTES = 64;  // note indexes 0 ("xx", a rest) to 63 ("b4")

// Section names of the events in "media/sound.ini", indexed by Music.
extern const char *const MUSIC_SectionNames[MUSIC_TOTAL];

// Plays the melody of an event, replacing whatever sound is playing.  The
// file is read at every call; a missing or damaged file plays nothing.
void MUSIC_Play(uint16_t music);
// Called by the tone generator when a note ends: starts the next note and
// returns its length in ms, 0 when the melody is over.
uint16_t next_note_cb();

// Note names and frequencies (Hz, 0 for the rest); -1 / 0 out of range.
int MUSIC_NoteIndex(const char *name);
unsigned MUSIC_NoteFrequency(int index);

// Told every event just before it plays (tests and traces); null = none.
void MUSIC_SetObserver(void (*observer)(uint16_t music));
