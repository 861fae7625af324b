// Atomic file replacement: temporary file, flush, fsync, rename.
#include "common/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/common.h"

// Opening fills in both names and the stream, and the caller then writes through fh. Commit or
// abort closes the stream and nulls fh. A commit without an open stream just returns false.
FILE *ATOMIC_Open(AtomicFile *af, const char *path, const char *mode)
{
    af->fh = nullptr;
    if (strlcpy(af->path, path, sizeof(af->path)) >= sizeof(af->path)) {
        printf("%s: path too long\n", path);
        return nullptr;
    }
    // At most 255 characters get here, so tmp needs 260 of its 264 bytes.
    tfp_snprintf(af->tmp, sizeof(af->tmp), "%s.tmp", path);
    af->fh = fopen(af->tmp, mode);
    if (!af->fh)
        printf("%s: cannot write: %s\n", path, strerror(errno));
    return af->fh;
}

bool ATOMIC_Commit(AtomicFile *af)
{
    if (!af->fh)
        return false;
    bool ok = !ferror(af->fh);
    // With ok last, each call runs even after an earlier failure, so fclose is always reached.
    ok = fflush(af->fh) == 0 && ok;
    ok = fsync(fileno(af->fh)) == 0 && ok;
    // Saved before fclose can overwrite it.
    int err = errno;
    ok = fclose(af->fh) == 0 && ok;
    af->fh = nullptr;
    if (ok && rename(af->tmp, af->path) == 0)
        return true;
    if (ok)
        err = errno;
    printf("%s: write failed, old file kept: %s\n", af->path, strerror(err));
    remove(af->tmp);
    return false;
}

void ATOMIC_Abort(AtomicFile *af)
{
    if (af->fh)
        fclose(af->fh);
    af->fh = nullptr;
    remove(af->tmp);
}
