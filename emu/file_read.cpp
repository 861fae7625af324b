// File opening for the core: positioned whole-file reads for fonts and
// pictures, text streams for the line readers and the data log's in-place
// file (the file system operations of common/target.h that go past stdio).
// Only regular files open, and opening never waits: a pipe with no writer
// or a device would otherwise hold start-up for ever.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/atomic_file.h"
#include "common/target.h"

namespace {
constexpr char NOT_REGULAR[] = "not a regular file";
constexpr char A_LINK[] = "a symbolic link, which is never written through";
constexpr char TOO_LARGE[] = "larger than any file of the transmitter (4 MB)";

// A descriptor opened without waiting is kept once it is known to be a
// regular file; otherwise it is closed.  It stays non-blocking, which a
// regular file ignores, so that a special file posing as one (in /proc, say)
// cannot hold a read either.
bool keep_regular(int fd, long limit, const char **why)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        *why = strerror(errno);
    else if (S_ISDIR(st.st_mode))
        *why = strerror(EISDIR);
    else if (!S_ISREG(st.st_mode))
        *why = NOT_REGULAR;
    else if (limit > 0 && st.st_size > limit)
        *why = TOO_LARGE;
    else
        return true;
    close(fd);
    return false;
}

FILE *stream_of(int fd, const char *mode, const char **why)
{
    if (FILE *fh = fdopen(fd, mode))
        return fh;
    *why = strerror(errno);
    close(fd);
    return nullptr;
}
}  // namespace

int FS_OpenRead(const char *path, const char **why)
{
    const char *reason = nullptr;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)  // else nothing is there
            reason = strerror(errno);
    } else if (!keep_regular(fd, FS_READ_LIMIT, &reason)) {
        fd = -1;
    }
    if (why)
        *why = reason;
    return fd;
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

FILE *FS_OpenStream(const char *path, const char **why)
{
    const int fd = FS_OpenRead(path, why);
    return fd < 0 ? nullptr : stream_of(fd, "r", why);
}

FILE *FS_OpenUpdate(const char *path, const char **why)
{
    const char *name;
    const int dir = ATOMIC_OpenDirOf(path, &name, why);
    if (dir < 0)
        return nullptr;
    const int fd = openat(dir, name, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    const int err = errno;
    struct stat st;
    const bool link = fd < 0 && fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    close(dir);
    if (fd < 0) {
        *why = link ? A_LINK : err == ENOENT ? nullptr : strerror(err);
        return nullptr;
    }
    if (!keep_regular(fd, 0, why))
        return nullptr;
    return stream_of(fd, "r+b", why);
}
