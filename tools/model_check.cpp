// model_check: loads every model, template and layout file of a transmitter
// file tree the way the transmitter does and reports, one line each, the
// first line each file rejects (file:line and why) and what the reader cuts
// or drops without rejecting a line: a line longer than 199 characters, a
// NUL byte, a number too large for its field, a mix line beyond the 104th.
// With --rewrite it saves each clean "model<N>.ini" (no rejected line, no
// warning: the stored form never drops a line silently) back in the form the
// transmitter writes (keys in their fixed order, defaults left out);
// "default.ini" keeps its hand-written form.
//
//   model_check [--rewrite] FS_ROOT
//
// Exit status: 0 every file loaded cleanly (warnings allowed), 1 some file
// rejected a line or could not be read or written, or there is no such tree,
// 2 usage error.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/common.h"
#include "config/config.h"
#include "config/ini.h"
#include "config/tx.h"
#include "tools/tool_version.h"

namespace fs = std::filesystem;

namespace {
constexpr char USAGE[] =
    "usage: model_check [--rewrite] FS_ROOT\n"
    "Loads every models/*.ini, template/*.ini and layout/*.ini of the tree as the\n"
    "transmitter does; names the first rejected line of each file and warns about\n"
    "what the reader cuts or drops.  --rewrite saves each clean model<N>.ini (no\n"
    "rejected line, no warning) in the stored form.\n"
    "Exit status: 0 clean, 1 a file has errors or the tree cannot be read, 2 bad\n"
    "arguments.\n";

int warnings;
std::string checked_path;  // the model file being checked
int checked_warnings;      // its warnings

// Files read more than once (the default model before each template, the
// default layout for models without one) warn once.  What a file holds is
// shown with its control bytes escaped.
void print_note(const char *path, int line, const char *what)
{
    static std::set<std::string> seen;
    char shown[256];
    char text[320];
    snprintf(text, sizeof(text), "%s:%d: warning: %s", path, line, escape_text(shown, sizeof(shown), what));
    if (path == checked_path)
        checked_warnings++;
    if (!seen.insert(text).second)
        return;
    printf("%s\n", text);
    warnings++;
}

std::vector<std::string> ini_files(const char *dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".ini") == 0)
            names.push_back(name);
    }
    return names;
}

// Model number of "default.ini" (0) or "model<N>.ini", -1 for other names.
int model_number(const std::string &name)
{
    if (name == "default.ini")
        return 0;
    int n = 0;
    char tail[8];
    if (sscanf(name.c_str(), "model%d%7s", &n, tail) == 2 && strcmp(tail, ".ini") == 0 && n > 0 && n <= 255)
        return n;
    return -1;
}

// Opened as the transmitter opens it (regular files only, never waiting on
// a pipe); one that cannot be read is named by the reader.
bool readable(const std::string &path)
{
    bool exists;
    FILE *f = CONFIG_OpenForRead(path.c_str(), &exists);
    if (!f) {
        if (!exists)
            printf("%s: cannot be read: %s\n", path.c_str(), strerror(ENOENT));
        return false;
    }
    fclose(f);
    return true;
}
}  // namespace

namespace {
// The command line: the tree and --rewrite; -1 to go on, else the exit status.
int parse_args(int argc, char **argv, const char **root, bool *rewrite)
{
    for (int arg = 1; arg < argc; arg++) {
        const char *a = argv[arg];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(USAGE, stdout);
            return 0;
        }
        if (strcmp(a, "--rewrite") == 0) {
            *rewrite = true;
        } else if (a[0] == '-') {
            fprintf(stderr, "model_check: unknown option '%s'\n%s", a, USAGE);
            return 2;
        } else if (!*root) {
            *root = a;
        } else {
            fprintf(stderr, "model_check: one tree at a time\n%s", USAGE);
            return 2;
        }
    }
    if (!*root) {
        fputs(USAGE, stderr);
        return 2;
    }
    return -1;
}

// One model file checked (and rewritten when asked and safe); false when
// it has errors or could not be written.
bool check_model(const std::string &name, int n, bool rewrite)
{
    if (!readable("models/" + name))
        return false;
    checked_path = "models/" + name;
    checked_warnings = 0;
    CONFIG_ReadModel(static_cast<uint8_t>(n));
    bool ok = true;
    if (CONFIG_ModelLoadError() != 0) {
        ok = false;  // the loader has said which line and why
    } else if (rewrite && n > 0 && checked_warnings > 0) {
        // Writing it back would lose what the warnings name.
        printf("%s: not rewritten: the stored form would drop or change what the warnings name\n",
               checked_path.c_str());
    } else if (rewrite && n > 0 && !CONFIG_WriteModel(static_cast<uint8_t>(n))) {
        ok = false;  // and the writer why it failed
    }
    checked_path.clear();
    return ok;
}
}  // namespace

int main(int argc, char **argv)
{
    if (TOOL_Version(argc, argv, "model_check"))
        return 0;
    bool rewrite = false;
    const char *root = nullptr;
    if (const int rc = parse_args(argc, argv, &root, &rewrite); rc >= 0)
        return rc;
    if (chdir(root) != 0) {
        printf("model_check: cannot enter %s: %s\n", root, strerror(errno));
        return 1;
    }
    ini_set_notes(print_note);
    CONFIG_LoadTx();  // the fitted radio modules decide which option lists exist
    int bad = 0;
    for (const std::string &name : ini_files("models")) {
        const int n = model_number(name);
        if (n >= 0 && !check_model(name, n, rewrite))
            bad++;
    }
    for (const std::string &name : ini_files("template")) {
        CONFIG_ReadModel(0);
        if (!readable("template/" + name) || !CONFIG_ReadTemplate(name.c_str()))
            bad++;
    }
    for (const std::string &name : ini_files("layout")) {
        const std::string path = "layout/" + name;
        if (!readable(path) || !CONFIG_ReadLayout(path.c_str()))
            bad++;
    }
    printf("model_check: %s: %d file%s with errors, %d warning%s\n", root, bad, bad == 1 ? "" : "s", warnings,
           warnings == 1 ? "" : "s");
    return bad ? 1 : 0;
}
