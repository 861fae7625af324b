// The language tables: loading a "language/lang*" file into the hash table
// and translation pool, the lookup _tr, and the switch that keeps
// configuration files in English.
#include "config/language.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "common/common.h"
#include "config/config.h"
#include "config/ini.h"
#include "config/tx.h"

namespace {
constexpr uint16_t END_OF_TABLE = 0xFFFF;
constexpr int LANG_SCAN_LIMIT = 430;  // entries 0-429 can be looked at

struct LangEntry {
    uint16_t hash;
    uint16_t offset;  // into strings; END_OF_TABLE ends the table
};

LangEntry lookupmap[LANG_TABLE_SIZE] = {{0, END_OF_TABLE}};
char strings[LANG_POOL_SIZE];
uint16_t disable;        // the first entry's offset while translation is off
unsigned disable_depth;  // nesting of CONFIG_EnableLanguage(0)

bool is_language_file(const char *name)
{
    return strncasecmp(name, "lang", 4) == 0;
}

// Finds the n-th (1-based) file named "lang*" in "language"; false if there
// are fewer.
bool find_language_file(unsigned n, char *path, unsigned size)
{
    char name[13];
    if (!CONFIG_FindNthFile("language", is_language_file, n, name))
        return false;
    tfp_snprintf(path, size, "language/%s", name);
    return true;
}

void load_tables(FILE *fh)
{
    char line[LANG_LINE_LEN];
    unsigned count = 0;
    unsigned pos = 0;
    while (fgets(line, sizeof(line), fh)) {
        if (line[0] != ':')
            continue;
        CLOCK_ResetWatchdog();
        fix_crlf(line + 1);
        if (count == LANG_MAX_ENTRIES)
            break;
        uint16_t hash = fnv_16_str(line + 1);
        if (!fgets(line, sizeof(line), fh))
            break;
        unsigned len = fix_crlf(line);
        if (pos + len + 1 > sizeof(strings))
            break;
        lookupmap[count].hash = hash;
        lookupmap[count].offset = static_cast<uint16_t>(pos);
        memcpy(strings + pos, line, len + 1);
        pos += len + 1;
        count++;
    }
    lookupmap[count].offset = END_OF_TABLE;
}
}  // namespace

uint16_t fnv_16_str(const char *str)
{
    uint32_t hash = 0x811C9DC5;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(str); *s; s++) {
        hash *= 16777619u;
        hash ^= *s;
    }
    return static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}

unsigned fix_crlf(char *text)
{
    char *out = text;
    for (const char *in = text; *in && *in != '\r' && *in != '\n'; in++) {
        if (in[0] == '\\' && (in[1] == 'n' || in[1] == 't')) {
            *out++ = in[1] == 'n' ? '\n' : '\t';
            in++;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
    return static_cast<unsigned>(out - text);
}

const char *_tr(const char *str)
{
    if (lookupmap[0].offset == END_OF_TABLE)
        return str;
    uint16_t hash = fnv_16_str(str);
    for (int i = 0; i < LANG_SCAN_LIMIT; i++) {
        if (lookupmap[i].offset == END_OF_TABLE)
            break;
        if (lookupmap[i].hash == hash)
            return strings + lookupmap[i].offset;
    }
    return str;
}

namespace {
// True when both formats have the same conversions in the same order
// (flags and widths aside).
bool same_conversions(const char *a, const char *b)
{
    auto next = [](const char *&p) -> char {
        while (*p) {
            if (*p++ != '%')
                continue;
            while (*p == '-' || *p == '0' || (*p >= '1' && *p <= '9'))
                p++;
            if (*p == '%') {
                p++;
                continue;
            }
            return *p ? *p++ : '?';
        }
        return '\0';
    };
    while (true) {
        const char ca = next(a), cb = next(b);
        if (ca != cb)
            return false;
        if (!ca)
            return true;
    }
}
}  // namespace

const char *_tr_format(const char *format)
{
    const char *translated = _tr(format);
    return same_conversions(translated, format) ? translated : format;
}

void CONFIG_EnableLanguage(int state)
{
    if (!state) {
        if (disable_depth++ == 0) {
            disable = lookupmap[0].offset;
            lookupmap[0].offset = END_OF_TABLE;
        }
    } else if (disable_depth > 0 && --disable_depth == 0) {
        lookupmap[0].offset = disable;
    }
}

void CONFIG_ReadLang(uint8_t idx)
{
    lookupmap[0].offset = END_OF_TABLE;
    Transmitter.language = 0;
    if (idx != 0) {
        char path[32];
        const bool found = find_language_file(idx, path, sizeof(path));
        FILE *fh = found ? CONFIG_OpenForRead(path) : nullptr;
        if (fh) {
            load_tables(fh);
            fclose(fh);
            Transmitter.language = idx;
        } else if (found) {
            // Named by the reader.  The choice stays, so that the settings
            // are not saved with another language for a file that failed.
            Transmitter.language = idx;
        } else {
            printf("language: there is no language %u; the texts stay in English\n", static_cast<unsigned>(idx));
        }
    }
    // Loaded while translation is off (inside a file read): the new table
    // takes effect when translation comes back on.
    if (disable_depth > 0) {
        disable = lookupmap[0].offset;
        lookupmap[0].offset = END_OF_TABLE;
    }
}
