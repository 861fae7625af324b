// The INI reader: 200-byte lines, one optional byte-order mark on line 1,
// "[section]" headers, "key = value" or "key: value" pairs and ";" comments
// that start after white space.
#include "config/ini.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/common.h"
#include "config/language.h"

namespace {
constexpr int MAX_LINE = 200;    // at most 199 characters; the rest is the next line
constexpr int MAX_SECTION = 50;  // at most 49 characters

IniNoteFn note_fn;
const char *note_path = "";  // the file being read, for notes
int note_line;

void note_at(int line, const char *what)
{
    if (note_fn)
        note_fn(note_path, line, what);
}

bool is_space(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}

char *rstrip(char *s)
{
    char *p = s + strlen(s);
    while (p > s && is_space(p[-1]))
        *--p = '\0';
    return s;
}

char *lskip(char *s)
{
    while (*s && is_space(*s))
        s++;
    return s;
}

// Stops at c, at the end of the text or at a ";" right after white space.
// Looking back at the byte before s is safe: s never precedes line_start.
char *find_char_or_comment(char *s, const char *line_start, char c)
{
    for (; *s; s++) {
        if (*s == c)
            break;
        if (*s == ';' && s > line_start && is_space(s[-1]))
            break;
    }
    return s;
}
}  // namespace

namespace {
// The next line of the file into line, with the notes about what fgets cuts;
// false at the end of the file.
bool read_line(FILE *file, char (&line)[MAX_LINE], int lineno)
{
    const long offset = note_fn ? ftell(file) : -1;
    if (!fgets(line, sizeof(line), file))
        return false;
    note_line = lineno;
    // fgets stores a NUL byte like any other; the text ends there.
    if (offset >= 0 && ftell(file) - offset != static_cast<long>(strlen(line)))
        note_at(lineno, "NUL byte: the rest of the line is dropped");
    // A line of exactly 199 characters fills the buffer without its line
    // feed; that line feed ends this line rather than making another.
    const size_t len = strlen(line);
    if (len == sizeof(line) - 1 && line[len - 1] != '\n') {
        int c = fgetc(file);
        if (c != '\n' && c != EOF) {
            ungetc(c, file);
            note_at(lineno, "line longer than 199 characters: the rest is read as the next line");
        }
    }
    return true;
}

// A "[section]" line: the section kept, or NoBracket.
IniFaultKind section_line(char *start, const char *line, char (&section)[MAX_SECTION])
{
    char *end = find_char_or_comment(start + 1, line, ']');
    if (*end != ']')
        return IniFaultKind::NoBracket;
    *end = '\0';
    strlcpy(section, start + 1, sizeof(section));
    return IniFaultKind::None;
}

// A "key = value" (or "key: value") line handed to the handler; *result is
// the handler's answer, *key the key.
IniFaultKind pair_line(char *start, const char *line, const char *section, ini_handler handler, void *user, int *result,
                       const char **key)
{
    char *end = find_char_or_comment(start, line, '=');
    if (*end != '=')
        end = find_char_or_comment(start, line, ':');
    if (*end != '=' && *end != ':')
        return IniFaultKind::NoSeparator;
    *end = '\0';
    char *name = rstrip(start);
    char *value = lskip(end + 1);
    char *comment = find_char_or_comment(value, line, '\0');
    *comment = '\0';
    rstrip(value);
    *result = handler(user, section, name, value);
    *key = name;
    return *result == 1 ? IniFaultKind::None : IniFaultKind::Rejected;
}
}  // namespace

// Handlers of long files (models, layouts) reset the watchdog; the reader
// does not, so that the settings files read first at start-up pass without a
// reset: the host's first reset takes the stick mode they hold.
int ini_parse_file(FILE *file, ini_handler handler, void *user, IniFault *fault)
{
    char line[MAX_LINE];
    char section[MAX_SECTION] = "";
    int lineno = 0;
    int error = 0;
    if (fault)
        *fault = IniFault{};

    while (read_line(file, line, lineno + 1)) {
        lineno++;
        char *start = line;
        if (lineno == 1 && static_cast<unsigned char>(start[0]) == 0xEF &&
            static_cast<unsigned char>(start[1]) == 0xBB && static_cast<unsigned char>(start[2]) == 0xBF)
            start += 3;
        start = lskip(rstrip(start));
        if (*start == ';' || *start == '#' || *start == '\0')
            continue;

        const char *key = "";
        int result = 1;
        const IniFaultKind bad = *start == '[' ? section_line(start, line, section)
                                               : pair_line(start, line, section, handler, user, &result, &key);
        if (bad != IniFaultKind::None && !error) {
            error = lineno;
            if (fault) {
                fault->line = lineno;
                fault->kind = bad;
                strlcpy(fault->section, section, sizeof(fault->section));
                strlcpy(fault->key, key, sizeof(fault->key));
            }
        }
        if (result == -1)
            break;
    }
    return error;
}

FILE *CONFIG_OpenForRead(const char *filename, bool *exists, bool quiet)
{
    const char *why;
    FILE *fh = FS_OpenStream(filename, &why);
    if (exists)
        *exists = fh || why;
    if (fh) {
        // The first bytes: a read error shows here, and text in UTF-16 (its
        // byte-order mark) would read as lines of nothing.
        const int c0 = fgetc(fh);
        const int c1 = c0 == EOF ? EOF : fgetc(fh);
        if (ferror(fh))
            why = strerror(errno);
        else if ((c0 == 0xFF && c1 == 0xFE) || (c0 == 0xFE && c1 == 0xFF))
            why = "UTF-16 text (the files are UTF-8)";
        if (why) {
            fclose(fh);
            fh = nullptr;
        } else {
            rewind(fh);
        }
    }
    if (!fh && why && !quiet) {
        char shown[120];
        tfp_printf("%s: cannot be read: %s\n", escape_text(shown, sizeof(shown), filename), why);
    }
    return fh;
}

int ini_parse(const char *filename, ini_handler handler, void *user, IniFault *fault)
{
    if (fault)
        *fault = IniFault{};
    bool exists;
    FILE *fh = CONFIG_OpenForRead(filename, &exists);
    if (!fh)
        return exists ? INI_UNREADABLE : INI_MISSING;
    const char *outer_path = note_path;
    const int outer_line = note_line;
    note_path = filename;
    int result = ini_parse_file(fh, handler, user, fault);
    note_path = outer_path;
    note_line = outer_line;
    if (ferror(fh)) {
        // What came before the failing read was applied; the rest is lost.
        char shown[120];
        tfp_printf("%s: cannot be read: %s\n", escape_text(shown, sizeof(shown), filename), strerror(errno));
        result = INI_UNREADABLE;
    }
    fclose(fh);
    return result;
}

int CONFIG_IniParse(const char *filename, ini_handler handler, void *user)
{
    CONFIG_EnableLanguage(0);
    int result = ini_parse(filename, handler, user);
    CONFIG_EnableLanguage(1);
    return result;
}

void ini_set_notes(IniNoteFn fn)
{
    note_fn = fn;
}

void ini_note(const char *what)
{
    note_at(note_line, what);
}

int ini_current_line()
{
    return note_line;
}

void ini_note_at(const char *path, int line, const char *what)
{
    if (note_fn)
        note_fn(path, line, what);
}
