// Translation of user-visible texts: a table of 16-bit hashes of the English
// texts and a pool of their translations, loaded from "language/lang*".
// _tr itself is declared in common/common.h.
#pragma once

#include <cstdint>

constexpr int LANG_TABLE_SIZE = 432;
constexpr int LANG_MAX_ENTRIES = 429;  // the entry after the last one ends the table
constexpr int LANG_POOL_SIZE = 8192;
constexpr int LANG_LINE_LEN = 300;  // longer lines are cut; the rest is the next line

// FNV-1 (32 bit) of the text, its two halves XOR-ed together.
uint16_t fnv_16_str(const char *str);
// Loads language idx (0 = the built-in English) and sets Transmitter.language.
void CONFIG_ReadLang(uint8_t idx);
// Switches translation off (0) and back on (1).  Calls nest: translation
// comes back with the outermost "on", so a reader inside a writer is safe.
void CONFIG_EnableLanguage(int state);
// Cuts text at its first CR or LF and turns the escapes "\n" and "\t" into a
// newline and a tab, in place.  Returns the new length.
unsigned fix_crlf(char *text);
