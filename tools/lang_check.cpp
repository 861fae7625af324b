// lang_check: compares language files with the texts the program translates.
// It extracts every _tr / _tr_noop / _tr_format text from the sources with
// GNU xgettext, lists the texts a language file lacks (a report, not a
// failure) and fails on translations that match no program text or overflow
// the tables.
//
//   lang_check [--xgettext PROGRAM] [--boxes FILE] SOURCE_DIR LANGUAGE_FILE...
//
// With --boxes (written by textfit --boxes: the font and the narrowest box
// of every English text the GUI shows) it also fails on a translation wider
// than the box its English text is shown in, measured in that font from the
// media directory beside the language file's directory.
//
// Exit status: 0 all files usable, 1 a file has stale entries, does not fit
// the tables or cannot be read, or the extraction failed; 2 usage error.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/language.h"
#include "gui/lcd.h"
#include "tools/tool_version.h"

namespace fs = std::filesystem;

namespace {
// Directories whose texts reach the screen.
const char *const SOURCE_DIRS[] = {"common", "config", "gui", "pages", "protocol", "emu"};

// One ":" line of a language file and the line after it, both with their escapes already resolved,
// so english can be looked up directly among the program texts.
struct Entry {
    std::string english;
    std::string translation;
    int line;  // of the ":" line
};

// Undoes the C escapes xgettext writes inside a quoted string.
std::string unquote_c(const std::string &s)
{
    // Copies s byte by byte and replaces each backslash sequence by the character it stands for. A
    // backslash that ends the string has nothing to escape and is kept as it is.
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            default:
                if (c >= '0' && c <= '7') {
                    // Up to three octal digits make one byte: "\101" gives 1, then 8, then 65,
                    // which is 'A'. The loop leaves i behind the last digit, so it is stepped back
                    // for the outer loop's own increment.
                    int v = 0;
                    for (int n = 0; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; n++)
                        v = v * 8 + (s[i++] - '0');
                    i--;
                    out += static_cast<char>(v);
                } else {
                    out += c;  // \" \\ \?
                }
                break;
        }
    }
    return out;
}

// The msgids of a .pot file, without the header entry.
std::set<std::string> read_pot(const std::string &path)
{
    // A small state machine: a msgid line opens a text, quoted lines below it continue that text,
    // and msgstr or msgid_plural closes it. Quoted lines after a msgstr are skipped because
    // in_msgid is false by then.
    std::ifstream in(path);
    std::set<std::string> ids;
    std::string line, current;
    bool in_msgid = false;
    auto flush = [&] {
        // The header entry has an empty msgid, so the test for an empty text is what keeps it out
        // of the set.
        if (in_msgid && !current.empty())
            ids.insert(current);
        in_msgid = false;
        current.clear();
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgid \"", 0) == 0) {
            flush();
            in_msgid = true;
            // Cuts off the six characters of "msgid " and leaves the quoted part, so the first
            // line goes through the same code below as the continuation lines.
            line = line.substr(6);
        } else if (line.empty() || line[0] != '"') {
            if (line.rfind("msgstr", 0) == 0 || line.rfind("msgid_plural", 0) == 0)
                flush();
            continue;
        }
        if (in_msgid && line.size() >= 2 && line.front() == '"' && line.back() == '"')
            current += unquote_c(line.substr(1, line.size() - 2));
    }
    flush();
    return ids;
}

bool run_xgettext(const std::string &program, const fs::path &src, const std::string &list, const std::string &out)
{
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (chdir(src.c_str()) != 0)
            _exit(127);
        execlp(program.c_str(), program.c_str(), "--keyword=_tr", "--keyword=_tr_noop", "--keyword=_tr_format",
               "--language=C++", "--from-code=UTF-8", "--no-location", "--sort-output", "--force-po", "-f",
               list.c_str(), "-o", out.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program texts: every _tr / _tr_noop / _tr_format argument in the sources.
bool extract_texts(const std::string &xgettext, const fs::path &src, std::set<std::string> *texts)
{
    // The process id in the name keeps runs at the same time from sharing a work directory.
    fs::path work = fs::temp_directory_path() / ("lang_check." + std::to_string(getpid()));
    fs::create_directories(work);
    std::string list = (work / "files.txt").string();
    std::string pot = (work / "texts.pot").string();
    {
        // The inner block closes the list, and so flushes it to disk, before xgettext reads it.
        std::ofstream out(list);
        for (const char *dir : SOURCE_DIRS) {
            if (!fs::is_directory(src / dir))
                continue;
            std::vector<std::string> files;
            for (const auto &e : fs::recursive_directory_iterator(src / dir)) {
                std::string ext = e.path().extension().string();
                if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                    files.push_back(fs::relative(e.path(), src).string());
            }
            // Directory iteration has no defined order; sorting gives xgettext the same list on
            // each run over the same tree.
            std::sort(files.begin(), files.end());
            for (const std::string &f : files)
                out << f << '\n';
        }
    }
    bool ok = run_xgettext(xgettext, src, list, pot);
    if (ok)
        *texts = read_pot(pot);
    else
        printf("lang_check: %s failed on the sources in %s\n", xgettext.c_str(), src.c_str());
    // Removed after success and failure alike; the texts have been copied into memory by now.
    fs::remove_all(work);
    return ok;
}

// Reads a language file as CONFIG_ReadLang does: ":" lines and the line
// after each, cut at 299 characters, escapes resolved by fix_crlf.
std::vector<Entry> read_language(const std::string &path, std::string *name, std::vector<int> *long_lines)
{
    std::vector<Entry> entries;
    FILE *fh = fopen(path.c_str(), "r");
    if (!fh)
        return entries;
    // Shared by all reads: each next() overwrites it, so a text must be copied out before the
    // following line is fetched.
    char line[LANG_LINE_LEN];
    int lineno = 0;
    auto next = [&]() -> bool {
        if (!fgets(line, sizeof(line), fh))
            return false;
        lineno++;
        size_t len = strlen(line);
        // A full buffer without a newline at its end means that fgets stopped in mid-line; the
        // next call returns the rest.
        if (len == sizeof(line) - 1 && line[len - 1] != '\n')
            long_lines->push_back(lineno);
        return true;
    };
    // The first line is the language's name and is never taken as an entry, even if it starts with
    // ":".
    if (next()) {
        fix_crlf(line);
        *name = line;
    }
    while (next()) {
        if (line[0] != ':')
            continue;
        Entry e;
        e.line = lineno;
        fix_crlf(line + 1);
        e.english = line + 1;
        // A ":" line at the very end of the file has no translation and is dropped. Otherwise the
        // next line is taken as the translation whatever it starts with, even another ":".
        if (!next())
            break;
        fix_crlf(line);
        e.translation = line;
        entries.push_back(e);
    }
    fclose(fh);
    return entries;
}

// Shows a text on one line, escaped as the language files write it.
std::string shown(const std::string &s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// English text -> the font and width of the narrowest box it is shown in.
struct Box {
    std::string font;
    int width;
};
using Boxes = std::map<std::string, Box>;

bool read_boxes(const std::string &path, Boxes *boxes)
{
    std::ifstream in(path);
    if (!in) {
        printf("%s: cannot read the file\n", path.c_str());
        return false;
    }
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        lineno++;
        const size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) {
            printf("%s:%d: not a \"font<TAB>width<TAB>text\" line\n", path.c_str(), lineno);
            return false;
        }
        std::vector<char> text(line.begin() + static_cast<long>(t2) + 1, line.end());
        text.push_back('\0');
        fix_crlf(text.data());
        (*boxes)[text.data()] = {line.substr(0, t1), atoi(line.c_str() + t1 + 1)};
    }
    return true;
}

// The drawn width of text in font (without the blank column after the last
// glyph), -1 when the font cannot be opened.  The font is looked for in
// ROOT/media, ROOT being the parent of the language file's directory.
int text_width(const std::string &language_file, const std::string &font, const std::string &text)
{
    const fs::path root = fs::absolute(language_file).parent_path().parent_path();
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)) || chdir(root.c_str()) != 0)
        return -1;
    const uint8_t idx = FONT_GetFromString(font.c_str());
    LCD_SetFont(idx);
    int width = -1;
    if (idx && LCD_GetFont() == idx) {
        uint16_t w, h;
        LCD_GetStringDimensions(text.c_str(), &w, &h);
        width = w > 0 ? w - 1 : 0;
    }
    LCD_SetFont(0);
    if (chdir(cwd) != 0)
        return -1;
    return width;
}

// Checks one language file; returns false on an error.
bool check_language(const std::string &path, const std::set<std::string> &texts, const Boxes &boxes)
{
    if (!fs::is_regular_file(path)) {
        printf("%s: cannot read the file\n", path.c_str());
        return false;
    }
    std::string name;
    std::vector<int> long_lines;
    std::vector<Entry> entries = read_language(path, &name, &long_lines);
    bool ok = true;
    for (int l : long_lines) {
        printf("%s:%d: line longer than %d characters: the rest is read as a line of its own\n", path.c_str(), l,
               LANG_LINE_LEN - 1);
        ok = false;
    }
    std::set<std::string> translated;
    size_t pool = 0;
    for (const Entry &e : entries) {
        if (!texts.count(e.english)) {
            printf("%s:%d: \"%s\" matches no program text\n", path.c_str(), e.line, shown(e.english).c_str());
            ok = false;
        } else if (!translated.insert(e.english).second) {
            printf("%s:%d: \"%s\" is translated twice; the first one is used\n", path.c_str(), e.line,
                   shown(e.english).c_str());
        }
        pool += e.translation.size() + 1;
        const auto box = boxes.find(e.english);
        if (box == boxes.end())
            continue;
        const int width = text_width(path, box->second.font, e.translation);
        if (width > box->second.width) {
            printf("%s:%d: \"%s\" is %d pixels wide in %s, wider than the %d-pixel box of \"%s\"\n", path.c_str(),
                   e.line + 1, shown(e.translation).c_str(), width, box->second.font.c_str(), box->second.width,
                   shown(e.english).c_str());
            ok = false;
        }
    }
    if (entries.size() > LANG_MAX_ENTRIES) {
        printf("%s: %zu entries, only %d are loaded\n", path.c_str(), entries.size(), LANG_MAX_ENTRIES);
        ok = false;
    }
    if (pool > LANG_POOL_SIZE) {
        printf("%s: translations take %zu bytes, only %d are loaded\n", path.c_str(), pool, LANG_POOL_SIZE);
        ok = false;
    }
    for (const std::string &t : texts) {
        if (!translated.count(t))
            printf("%s: missing translation: \"%s\"\n", path.c_str(), shown(t).c_str());
    }
    printf("%s: \"%s\": %zu of %zu texts translated, %zu of %d entries, %zu of %d pool bytes\n", path.c_str(),
           name.c_str(), translated.size(), texts.size(), entries.size(), LANG_MAX_ENTRIES, pool, LANG_POOL_SIZE);
    return ok;
}

// Program texts that share a 16-bit hash get one translation between them.
void report_collisions(const std::set<std::string> &texts)
{
    // Maps each hash to the first text that had it. emplace leaves an existing entry in place, so
    // a third text with the same hash is reported against the first one too. This is a report only
    // and does not change the exit status.
    std::map<uint16_t, std::string> seen;
    for (const std::string &t : texts) {
        auto [it, fresh] = seen.emplace(fnv_16_str(t.c_str()), t);
        if (!fresh)
            printf("lang_check: \"%s\" and \"%s\" have the same hash and share a translation\n",
                   shown(it->second).c_str(), shown(t).c_str());
    }
}
}  // namespace

int main(int argc, char **argv)
{
    if (TOOL_Version(argc, argv, "lang_check"))
        return 0;
    constexpr char USAGE[] =
        "usage: lang_check [--xgettext PROGRAM] [--boxes FILE] SOURCE_DIR LANGUAGE_FILE...\n"
        "Lists the program texts each language file lacks; fails on entries that match\n"
        "no program text or do not fit the tables, and with --boxes (from textfit\n"
        "--boxes) on translations wider than their English text's box.\n"
        "Exit status: 0 all files usable, 1 a file is not (or the texts cannot be\n"
        "extracted), 2 bad arguments.\n";
    std::string xgettext = "xgettext";
    int i = 1;
    if (i < argc && (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (i < argc && strcmp(argv[i], "--xgettext") == 0) {
        if (i + 1 >= argc) {
            fprintf(stderr, "lang_check: option --xgettext needs a value\n%s", USAGE);
            return 2;
        }
        xgettext = argv[i + 1];
        i += 2;
    }
    Boxes boxes;
    if (i < argc && strcmp(argv[i], "--boxes") == 0) {
        if (i + 1 >= argc) {
            fprintf(stderr, "lang_check: option --boxes needs a value\n%s", USAGE);
            return 2;
        }
        if (!read_boxes(argv[i + 1], &boxes))
            return 1;
        i += 2;
    }
    if (argc - i < 1 || argv[i][0] == '-') {
        if (argc - i >= 1)
            fprintf(stderr, "lang_check: unknown option '%s'\n", argv[i]);
        fputs(USAGE, stderr);
        return 2;
    }
    std::set<std::string> texts;
    if (!extract_texts(xgettext, fs::absolute(argv[i]), &texts))
        return 1;
    report_collisions(texts);
    bool ok = true;
    for (int f = i + 1; f < argc; f++)
        ok = check_language(argv[f], texts, boxes) && ok;
    return ok ? 0 : 1;
}
