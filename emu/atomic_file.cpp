// Atomic file replacement: exclusive temporary file, flush, fsync, rename;
// outputs that are not regular files are written in place.
#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/common.h"

namespace {
bool any_failed;

void report(const char *path, const char *what, int err)
{
    any_failed = true;
    printf("%s: %s: %s\n", path, what, strerror(err));
    fflush(stdout);
}

bool set_path(AtomicFile *af, const char *path)
{
    af->fh = nullptr;
    af->in_place = false;
    if (strlcpy(af->path, path, sizeof(af->path)) >= sizeof(af->path)) {
        report(path, "cannot write", ENAMETOOLONG);
        return false;
    }
    return true;
}
}  // namespace

FILE *ATOMIC_Open(AtomicFile *af, const char *path, const char *mode)
{
    if (!set_path(af, path))
        return nullptr;
    tfp_snprintf(af->tmp, sizeof(af->tmp), "%s.tmp", path);
    // The new file gets the permission bits of the one it replaces.
    struct stat st;
    const bool keep_mode = stat(path, &st) == 0 && S_ISREG(st.st_mode);
    const mode_t perm = keep_mode ? st.st_mode & 07777 : 0666;
    // A temporary file left by a crash: unlink removes a link, never its
    // target.  Whatever stands there after that makes the exclusive create
    // fail rather than write through it.
    unlink(af->tmp);
    const int fd = open(af->tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perm);
    if (fd < 0) {
        report(path, "cannot write", errno);
        return nullptr;
    }
    if (keep_mode)
        fchmod(fd, perm);  // the umask cut the bits open was given
    af->fh = fdopen(fd, mode);
    if (!af->fh) {
        const int err = errno;
        close(fd);
        unlink(af->tmp);
        report(path, "cannot write", err);
    }
    return af->fh;
}

FILE *ATOMIC_OpenOutput(AtomicFile *af, const char *path, const char *mode)
{
    struct stat st;
    if (lstat(path, &st) != 0 || S_ISREG(st.st_mode))
        return ATOMIC_Open(af, path, mode);
    if (!set_path(af, path))
        return nullptr;
    af->in_place = true;
    af->fh = fopen(path, mode);
    if (!af->fh)
        report(path, "cannot write", errno);
    return af->fh;
}

bool ATOMIC_Commit(AtomicFile *af)
{
    if (!af->fh)
        return false;
    int err = ferror(af->fh) ? EIO : 0;
    if (fflush(af->fh) != 0)
        err = errno;  // a stream that failed before says why once more
    if (!err && !af->in_place && fsync(fileno(af->fh)) != 0)
        err = errno;
    if (fclose(af->fh) != 0 && !err)
        err = errno;
    af->fh = nullptr;
    const bool ok = err == 0;
    if (af->in_place) {
        if (!ok)
            report(af->path, "write failed", err);
        return ok;
    }
    if (ok && rename(af->tmp, af->path) == 0)
        return true;
    if (ok)
        err = errno;
    report(af->path, "write failed, old file kept", err);
    unlink(af->tmp);
    return false;
}

void ATOMIC_Abort(AtomicFile *af)
{
    if (af->fh)
        fclose(af->fh);
    af->fh = nullptr;
    if (!af->in_place)
        unlink(af->tmp);
}

bool ATOMIC_AnyFailed()
{
    return any_failed;
}
