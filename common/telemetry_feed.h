// A receiver at the desk: values given by name, in the unit the main page
// shows, are stored in the telemetry record as a protocol stores what it
// receives (value and update flag), and delivered again at every host wait
// until the feed is stopped; from then on they go stale like those of a
// receiver that has gone quiet (within the two 5-second update windows).
// The headless runner's script commands and the window's telemetry panel
// both come through here.
#pragma once

#include <cstdint>

// The value id of name in the current telemetry kind: its short name (the one
// model files use) or its long name, any case, or a GPS value's name.  0 when
// the kind has no such value.
int TELEMFEED_FindId(const char *name);

enum class FeedResult { Ok, UnknownName, BadValue };
// Stores value (see TELEMETRY_ValueFromText) under name and keeps delivering
// it.  Nothing is stored unless the result is Ok.
FeedResult TELEMFEED_Set(const char *name, const char *value);
// The same by id, with the raw value a receiver sends.
void TELEMFEED_SetRaw(int id, int32_t raw);
// Stops delivering: the values stay as they are and go stale.
void TELEMFEED_Stop();
// Delivers every value given since the last stop again (the host calls it
// each time the main thread waits).  Values given for another telemetry kind
// (the model changed) are dropped.
void TELEMFEED_Deliver();
// Whether values are being delivered now.
bool TELEMFEED_Delivering();
// Whether the feed has been used in this run: the host's own stand-in
// telemetry then stays silent, so that nothing overwrites what was given.
bool TELEMFEED_Used();
// Back to the state at start (tests).
void TELEMFEED_Reset();
// A receiver model sends the values itself: with direct off they are held
// (TELEMFEED_Held) but not stored; they reach the record only through the
// protocol's own decoder.
void TELEMFEED_SetDirect(bool on);
// The value given for id and still being delivered; false when none.
bool TELEMFEED_Held(int id, int32_t *raw);
