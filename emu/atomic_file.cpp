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
// Replaces a file by writing a temporary one beside it and renaming that over the old name once
// its data is flushed. Opening fills an AtomicFile, the caller writes through its fh, and then
// either commits or aborts. The directory stays open as a descriptor in between, so creating,
// renaming and removing act in the same directory even if the path changes meanwhile. Failures are
// printed and also remembered in one flag for the whole program.
bool any_failed;

constexpr char LINK_OUT[] = "a directory on the way is a link; writes stay inside the file system";
constexpr char LEAVES_ROOT[] = "'..' leads out of the file system";

void report_text(const char *path, const char *what, const char *why)
{
    any_failed = true;
    printf("%s: %s: %s\n", path, what, why);
    fflush(stdout);
}

void report(const char *path, const char *what, int err)
{
    report_text(path, what, strerror(err));
}

// Sets the fields to "nothing open" first, so that after a failed open a commit returns false and
// an abort does nothing. A path that does not fit is refused rather than cut, which would name
// another file.
bool set_path(AtomicFile *af, const char *path)
{
    af->fh = nullptr;
    af->in_place = false;
    af->dir = -1;
    if (strlcpy(af->path, path, sizeof(af->path)) >= sizeof(af->path)) {
        report(path, "cannot write", ENAMETOOLONG);
        return false;
    }
    return true;
}

void close_dir(AtomicFile *af)
{
    if (af->dir >= 0)
        close(af->dir);
    af->dir = -1;
}
}  // namespace

// Returns a directory descriptor that the caller must close, or -1 with *why set. *name points
// into path, so it lives as long as path does. An absolute path is opened in one go, links
// included; a relative one is walked from the current directory.
int ATOMIC_OpenDirOf(const char *path, const char **name, const char **why)
{
    const char *slash = strrchr(path, '/');
    *name = slash ? slash + 1 : path;
    *why = nullptr;
    if (path[0] == '/') {
        char dir[sizeof(AtomicFile::path)];
        // The size counts the terminator: "/x" copies "/" with size 2, "/a/b" copies "/a" with
        // size 3.
        strlcpy(dir, path, slash == path ? 2 : static_cast<size_t>(slash - path) + 1);
        const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            *why = strerror(errno);
        return fd;
    }
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = strerror(errno);
        return -1;
    }
    // One step at a time, each refused when it is a link.
    for (const char *p = path; slash && p < slash;) {
        // The search takes in the last slash itself, so an end is found for each step.
        const char *end = static_cast<const char *>(memchr(p, '/', static_cast<size_t>(slash - p) + 1));
        char step[sizeof(AtomicFile::path)];
        strlcpy(step, p,
                static_cast<size_t>(end - p) + 1 < sizeof(step) ? static_cast<size_t>(end - p) + 1 : sizeof(step));
        p = end + 1;
        // Doubled slashes give empty steps.
        if (!step[0] || strcmp(step, ".") == 0)
            continue;
        int next = -1;
        if (strcmp(step, "..") == 0)
            *why = LEAVES_ROOT;
        else if ((next = openat(fd, step, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0) {
            // Saved before fstatat can overwrite it.
            const int err = errno;
            struct stat st;
            const bool link = fstatat(fd, step, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            *why = link ? LINK_OUT : strerror(err);
        }
        // The parent is closed whether or not the step worked, so one descriptor at most stays
        // open.
        close(fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    if (strcmp(*name, "..") == 0) {
        close(fd);
        *why = LEAVES_ROOT;
        return -1;
    }
    return fd;
}

FILE *ATOMIC_Open(AtomicFile *af, const char *path, const char *mode)
{
    if (!set_path(af, path))
        return nullptr;
    tfp_snprintf(af->tmp, sizeof(af->tmp), "%s.tmp", path);
    const char *name;
    const char *why;
    af->dir = ATOMIC_OpenDirOf(path, &name, &why);
    if (af->dir < 0) {
        report_text(path, "cannot write", why);
        return nullptr;
    }
    // tmp is path plus a suffix, so one offset finds the file name in both: 5 for "maps/a.txt".
    af->base = static_cast<unsigned>(name - path);
    const char *tmp = af->tmp + af->base;
    // The new file gets the permission bits of the one it replaces.
    struct stat st;
    const bool keep_mode = fstatat(af->dir, name, &st, 0) == 0 && S_ISREG(st.st_mode);
    const mode_t perm = keep_mode ? st.st_mode & 07777 : 0666;
    // A temporary file left by a crash: unlink removes a link, never its
    // target.  Whatever stands there after that makes the exclusive create
    // fail rather than write through it.
    unlinkat(af->dir, tmp, 0);
    const int fd = openat(af->dir, tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perm);
    if (fd < 0) {
        report(path, "cannot write", errno);
        close_dir(af);
        return nullptr;
    }
    if (keep_mode)
        fchmod(fd, perm);  // the umask cut the bits open was given
    af->fh = fdopen(fd, mode);
    if (!af->fh) {
        // Saved because the clean-up calls below may change errno.
        const int err = errno;
        close(fd);
        unlinkat(af->dir, tmp, 0);
        close_dir(af);
        report(path, "cannot write", err);
    }
    return af->fh;
}

FILE *ATOMIC_OpenOutput(AtomicFile *af, const char *path, const char *mode)
{
    struct stat st;
    // lstat looks at a link itself, so a link counts as not regular and is written through. A
    // missing file takes the atomic way.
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

// Closes the stream whatever happens, keeping the first error from the sync onwards. In place
// there is nothing to roll back: bytes already written stay.
bool ATOMIC_Commit(AtomicFile *af)
{
    if (!af->fh)
        return false;
    int err = ferror(af->fh) ? EIO : 0;
    if (fflush(af->fh) != 0)
        err = errno;  // a stream that failed before says why once more
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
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
    // Replaces the old file in one step; both names are relative to the directory opened at the
    // start.
    if (ok && renameat(af->dir, af->tmp + af->base, af->dir, af->path + af->base) == 0) {
        close_dir(af);
        return true;
    }
    // With ok set, the rename is what failed; otherwise err already holds the stream's error.
    if (ok)
        err = errno;
    report(af->path, "write failed, old file kept", err);
    unlinkat(af->dir, af->tmp + af->base, 0);
    close_dir(af);
    return false;
}

void ATOMIC_Abort(AtomicFile *af)
{
    if (af->fh)
        fclose(af->fh);
    af->fh = nullptr;
    // Output written in place is not removed. After a commit dir is -1, so nothing is unlinked.
    if (!af->in_place && af->dir >= 0)
        unlinkat(af->dir, af->tmp + af->base, 0);
    close_dir(af);
}

bool ATOMIC_AnyFailed()
{
    return any_failed;
}
