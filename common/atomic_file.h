// Files written atomically: the text goes to a temporary file in the same
// directory, which is flushed and then renamed over the target, so a crash
// or a full disk mid-write never leaves a truncated file behind.
//
// The temporary file ("<path>.tmp") is created exclusively and never through
// a symbolic link: a stale one left by a crash is removed first (the name
// itself, never what a link there points to), and if anything stands there
// again when it is created, the write fails.  The replaced file's permission
// bits are kept.
#pragma once

#include <cstdio>

//
// A relative path is a file of the file system (the working directory is its
// root): no directory on its way may be a symbolic link, and ".." is refused,
// so that no write leaves the root.  An absolute path (an output the command
// line names) is taken as given.
struct AtomicFile {
    FILE *fh = nullptr;
    char path[256] = {};
    char tmp[264] = {};
    bool in_place = false;  // written straight to path (ATOMIC_OpenOutput)
    int dir = -1;           // the directory of path, open while writing
    unsigned base = 0;      // where the file's name starts in path and tmp
};

// Opens the temporary file ("w" or "wb").  Prints one diagnostic line and
// returns null when it cannot be created.
FILE *ATOMIC_Open(AtomicFile *af, const char *path, const char *mode);
// An output of a run (trace, recording, screenshot): written atomically
// like a settings file when path is new or names a regular file; anything
// else standing there (a pipe, a device, a symbolic link) is written in
// place, so that it is never replaced by a regular file.
FILE *ATOMIC_OpenOutput(AtomicFile *af, const char *path, const char *mode);
// Flushes, syncs and renames (or, in place, flushes and closes); returns
// false (one diagnostic line printed, an atomic target keeps its old
// content) if any write failed.
bool ATOMIC_Commit(AtomicFile *af);
// Drops the temporary file; the old file stays.  In place, only closes.
void ATOMIC_Abort(AtomicFile *af);
// True once an open or a commit of this process has failed: the emulator
// then ends with a failure status, though it goes on running.
bool ATOMIC_AnyFailed();
// The directory of path opened by the rules above, and in *name the file's
// name within it.  -1 when it cannot be opened, with *why the reason.
int ATOMIC_OpenDirOf(const char *path, const char **name, const char **why);
