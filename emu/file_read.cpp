// Positioned whole-file reads for the core's fonts and pictures (the file
// system operations of common/target.h that go past stdio).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/target.h"

int FS_OpenRead(const char *path)
{
    return open(path, O_RDONLY | O_CLOEXEC);
}

size_t FS_ReadAt(int handle, void *buf, size_t len, uint64_t offset)
{
    size_t got = 0;
    while (handle >= 0 && got < len) {
        const ssize_t n = pread(handle, static_cast<uint8_t *>(buf) + got, len - got, static_cast<off_t>(offset + got));
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

int64_t FS_RegularFileSize(int handle)
{
    struct stat st;
    if (handle < 0 || fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

void FS_CloseRead(int handle)
{
    if (handle >= 0)
        close(handle);
}
