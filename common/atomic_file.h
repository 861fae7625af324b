// Files written atomically: the text goes to a temporary file in the same
// directory, which is flushed and then renamed over the target, so a crash
// or a full disk mid-write never leaves a truncated file behind.
#pragma once

#include <cstdio>

struct AtomicFile {
    FILE *fh = nullptr;
    char path[256] = {};
    char tmp[264] = {};
};

// Opens the temporary file ("w" or "wb").  Prints one diagnostic line and
// returns null when it cannot be created.
FILE *ATOMIC_Open(AtomicFile *af, const char *path, const char *mode);
// Flushes, syncs and renames; returns false (old file kept, one diagnostic
// line printed) if any write failed.
bool ATOMIC_Commit(AtomicFile *af);
// Drops the temporary file; the old file stays.
void ATOMIC_Abort(AtomicFile *af);
