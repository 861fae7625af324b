// Fuzz target of the language loader: any bytes as a "language/lang*" file,
// loaded and then looked up with every line of the input (the English texts
// among them) and with texts that are not in it; fix_crlf on the raw bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/common.h"
#include "config/language.h"
#include "config/tx.h"
#include "support/test_support.h"

namespace {

// The loader reads "language" relative to the file-system root, which is the
// working directory: each input runs in a directory of its own and leaves
// it again, so the engine's relative paths (corpus, artefacts) keep their
// meaning.
const std::string &work_dir()
{
    static const std::string dir = [] {
        std::string d = TEST_TempDir();
        mkdir((d + "/language").c_str(), 0755);
        return d;
    }();
    return dir;
}

void look_up(const char *text)
{
    const char *t = _tr(text);
    if (strlen(t) >= LANG_POOL_SIZE && t != text)
        __builtin_trap();  // a translation runs past the pool
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TEST_InDir in_work(work_dir());
    if (!in_work.entered)
        return 0;
    std::string text(reinterpret_cast<const char *>(data), size);
    FILE *fh = fopen("language/lang_fz.txt", "wb");
    if (!fh)
        return 0;
    fwrite(text.data(), 1, text.size(), fh);
    fclose(fh);

    CONFIG_ReadLang(1);
    if (Transmitter.language != 1)
        __builtin_trap();  // the file exists and is readable: it must count as loaded
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string copy = line;
        fix_crlf(copy.data());
        look_up(copy.c_str());
        if (!copy.empty() && copy[0] == ':')
            look_up(copy.c_str() + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    look_up("Save");
    look_up("");
    CONFIG_EnableLanguage(0);
    look_up("Save");
    CONFIG_EnableLanguage(1);
    CONFIG_ReadLang(0);
    return 0;
}
