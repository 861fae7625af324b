// Finding a file of a directory by its place among the files that pass a test.
#include "common/common.h"
#include "config/config.h"

bool CONFIG_FindNthFile(const char *dir, bool (*match)(const char *name), unsigned n, char *name_out)
{
    if (!FS_OpenDir(dir))
        return false;
    unsigned count = 0;
    bool found = false;
    while (FS_ReadDir(name_out)) {
        if (match(name_out) && ++count == n) {
            found = true;
            break;
        }
    }
    FS_CloseDir();
    return found;
}
