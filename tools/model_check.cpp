// model_check: loads every model, template and layout file of a transmitter
// file tree the way the transmitter does and reports the first line each
// one rejects.  With --rewrite it saves each clean "model<N>.ini" back in the
// form the transmitter writes (keys in their fixed order, defaults left out);
// "default.ini" keeps its hand-written form.
//
//   model_check [--rewrite] FS_ROOT
//
// Exit status: 0 every file loaded cleanly, 1 some file rejected a line,
// 2 usage error or no such tree.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/tx.h"

namespace fs = std::filesystem;

namespace {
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
}  // namespace

int main(int argc, char **argv)
{
    bool rewrite = false;
    int arg = 1;
    if (arg < argc && strcmp(argv[arg], "--rewrite") == 0) {
        rewrite = true;
        arg++;
    }
    if (arg + 1 != argc) {
        fprintf(stderr, "usage: model_check [--rewrite] FS_ROOT\n");
        return 2;
    }
    if (chdir(argv[arg]) != 0) {
        fprintf(stderr, "model_check: cannot enter %s\n", argv[arg]);
        return 2;
    }
    CONFIG_LoadTx();  // the fitted radio modules decide which option lists exist
    int bad = 0;
    for (const std::string &name : ini_files("models")) {
        const int n = model_number(name);
        if (n < 0)
            continue;
        CONFIG_ReadModel(static_cast<uint8_t>(n));
        if (CONFIG_ModelLoadError() != 0) {
            bad++;  // the loader has said which line
        } else if (rewrite && n > 0 && !CONFIG_WriteModel(static_cast<uint8_t>(n))) {
            printf("models/%s: could not be written\n", name.c_str());
            bad++;
        }
    }
    for (const std::string &name : ini_files("template")) {
        CONFIG_ReadModel(0);
        if (!CONFIG_ReadTemplate(name.c_str())) {
            printf("template/%s: a line was rejected\n", name.c_str());
            bad++;
        }
    }
    for (const std::string &name : ini_files("layout")) {
        const std::string path = "layout/" + name;
        if (!CONFIG_ReadLayout(path.c_str())) {
            printf("%s: a line was rejected\n", path.c_str());
            bad++;
        }
    }
    printf("model_check: %d file%s with errors\n", bad, bad == 1 ? "" : "s");
    return bad ? 1 : 0;
}
