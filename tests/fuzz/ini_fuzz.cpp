// Fuzz target of the INI reader: any bytes as an open file.  The handler
// touches every string it gets, so that an overrun or a missing terminator
// shows at once, and answers accept, reject or stop by the text's first byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config/ini.h"

namespace {
int touch_all(void *user, const char *section, const char *name, const char *value)
{
    size_t *total = static_cast<size_t *>(user);
    *total += strlen(section) + strlen(name) + strlen(value);
    return value[0] == '!' ? -1 : (name[0] == '?' ? 0 : 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *fh = tmpfile();
    if (!fh)
        return 0;
    if (size)
        fwrite(data, 1, size, fh);
    rewind(fh);
    size_t total = 0;
    int result = ini_parse_file(fh, touch_all, &total);
    fclose(fh);
    if (result < 0)
        __builtin_trap();  // only a file that cannot be opened gives -1
    return 0;
}
