#!/usr/bin/env bash
# The layers stay apart: the firmware (common, config, gui, pages, protocol)
# knows the host only through its platform headers, and the services never
# include the pages above them.  Arguments: the build and the source directory.
set -euo pipefail
build=$1
src=$2
fail=0
say() { echo "$1"; fail=1; }

cd "$src"
core_dirs=(common config gui pages protocol)
# Services below the pages: common (but its main loop, the one file that
# starts every layer), config and protocol include no page or widget header;
# the drawing interface gui/lcd.h is theirs to use.
while IFS= read -r hit; do
    say "$hit: a service includes a page or widget header"
done < <(grep -rnE '#include "(pages|gui)/' common config protocol --include='*.cpp' --include='*.h' |
    grep -v '^common/main\.cpp:' | grep -v '"gui/lcd\.h"' || true)
# No firmware file includes the host or a host library.
while IFS= read -r hit; do
    say "$hit: the firmware includes a host header"
done < <(grep -rnE '#include ("emu/|<(FL/|SDL|portaudio|png\.h|unistd\.h|fcntl\.h|dirent\.h|pthread\.h|semaphore\.h|signal\.h|sys/))' \
    "${core_dirs[@]}" --include='*.cpp' --include='*.h' || true)

# The objects of the core library: what they take from outside.
lib=$build/libqovi_core.a
host=$build/libqovi_host.a
[[ -f $lib && -f $host ]] || { echo "$lib or $host: not built"; exit 1; }
undefined=$(nm --undefined-only "$lib" | awk 'NF == 2 && $1 == "U" {print $2}' | sort -u)
# POSIX file, process and thread functions and the host libraries.
posix='^(open|open64|openat|openat64|creat|creat64|pread|pread64|pwrite|pwrite64|read|write|close|lseek|lseek64|'
posix+='fstat|fstat64|stat|stat64|lstat|lstat64|fstatat|fstatat64|statx|__fxstat|__xstat|__lxstat|mkstemp|mkstemp64|'
posix+='mkostemp|fsync|fdatasync|ftruncate|ftruncate64|truncate|unlink|unlinkat|renameat|renameat2|link|linkat|'
posix+='symlink|readlink|realpath|opendir|fdopendir|readdir|readdir64|closedir|chdir|fchdir|getcwd|mkdir|rmdir|'
posix+='access|faccessat|chmod|fchmod|chown|fchown|fileno|mmap|mmap64|munmap|dup|dup2|pipe|fcntl|fcntl64|ioctl|'
posix+='poll|select|clock_gettime|clock_nanosleep|nanosleep|usleep|sleep|sigaction|kill|fork|execve|system|popen|'
posix+='pthread_.*|sem_.*|timer_.*|(_Z.*)?(Fl_|SDL_|Pa_|png_).*)$'
while IFS= read -r sym; do
    [[ -n $sym ]] && say "libqovi_core.a: references $sym (a host function)"
done < <(grep -E "$posix" <<<"$undefined" || true)

# Host symbols the core uses are the platform interface: each must be
# declared in one of its headers.
platform_headers=(common/target.h common/common.h common/atomic_file.h)
defined_by_host=$(nm --defined-only "$host" | awk 'NF == 3 && $2 ~ /[TDBRVW]/ {print $3}' | sort -u)
while IFS= read -r sym; do
    [[ -z $sym ]] && continue
    name=$(c++filt "$sym" | sed 's/(.*//; s/.*:://')
    grep -qw -- "$name" "${platform_headers[@]}" ||
        say "libqovi_core.a: uses $name of the host, which no platform header declares"
done < <(comm -12 <(echo "$undefined") <(echo "$defined_by_host"))

if ((fail)); then
    exit 1
fi
echo "layers apart: $(wc -l <<<"$undefined") outside symbols of the core checked"
