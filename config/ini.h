// The one reader of the line-oriented INI syntax shared by every text
// configuration file.  It streams a file and hands each key/value pair with
// its section to a caller's handler; it stores nothing itself.
#pragma once

#include <cstdio>

// Called for every key/value pair; the three strings live only during the
// call.  Returns 1 = accepted, -1 = stop reading after this line, anything
// else = rejected.
using ini_handler = int (*)(void *user, const char *section, const char *name, const char *value);

// Reads an open file to its end.  Returns 0 when every line was accepted,
// else the 1-based number of the first malformed or rejected line.
int ini_parse_file(FILE *file, ini_handler handler, void *user);
// As ini_parse_file on the named file; -1 when it cannot be opened.
int ini_parse(const char *filename, ini_handler handler, void *user);
// The entry point of all configuration readers: ini_parse with translation
// switched off, so handlers see and produce the untranslated names.
int CONFIG_IniParse(const char *filename, ini_handler handler, void *user);

// Opens a file for reading in text mode; null when it cannot be opened or
// cannot be read (a directory opens on some hosts but yields no data).
FILE *CONFIG_OpenForRead(const char *filename);
