// The one reader of the line-oriented INI syntax shared by every text
// configuration file.  It streams a file and hands each key/value pair with
// its section to a caller's handler; it stores nothing itself.
#pragma once

#include <cstdint>
#include <cstdio>

// Called for every key/value pair; the three strings live only during the
// call.  Returns 1 = accepted, -1 = stop reading after this line, anything
// else = rejected.
using ini_handler = int (*)(void *user, const char *section, const char *name, const char *value);

// Why the first bad line of a file was bad, for diagnostics.
enum class IniFaultKind : uint8_t { None, NoSeparator, NoBracket, Rejected };
struct IniFault {
    int line = 0;  // the reader's line number, as returned
    IniFaultKind kind = IniFaultKind::None;
    char section[50] = "";  // Rejected: where the key stood, and the key
    char key[40] = "";
};

// Reads an open file to its end.  Returns 0 when every line was accepted,
// else the 1-based number of the first malformed or rejected line, which
// fault (when given) describes.
int ini_parse_file(FILE *file, ini_handler handler, void *user, IniFault *fault = nullptr);
// As ini_parse_file on the named file; INI_MISSING when there is no such
// file, INI_UNREADABLE when it exists but cannot be read (or a read failed
// part-way: the lines before were handled), which is named on the console.
constexpr int INI_MISSING = -1;
constexpr int INI_UNREADABLE = -2;
int ini_parse(const char *filename, ini_handler handler, void *user, IniFault *fault = nullptr);
// The entry point of all configuration readers: ini_parse with translation
// switched off, so handlers see and produce the untranslated names.
int CONFIG_IniParse(const char *filename, ini_handler handler, void *user);

// Opens a file for reading in text mode: only a regular file (FS_OpenRead)
// whose first bytes read and are not UTF-16.  Null otherwise; a file that
// exists but cannot be read is named on the console in one line
// ("<path>: cannot be read: <reason>") unless quiet, and *exists (when
// given) tells it from a missing one.
FILE *CONFIG_OpenForRead(const char *filename, bool *exists = nullptr, bool quiet = false);

// Checking tools: what the reader cuts or drops without rejecting a line (a
// line longer than 199 characters read as two, a NUL byte ending a line
// early, and whatever a handler narrows, ini_note) goes to this function,
// with the file's path and the reader's line number.  Null (the default):
// nothing is reported.
using IniNoteFn = void (*)(const char *path, int line, const char *what);
void ini_set_notes(IniNoteFn fn);
// From a handler: reports what it cut or dropped at the line being read.
void ini_note(const char *what);
// The reader's line number in the file being read (for a note made later).
int ini_current_line();
// A note about a line of a file read before (path and line as then).
void ini_note_at(const char *path, int line, const char *what);
