// Writes the emulator's man page (qovi-emu.1) and bash completion
// (qovi-emu.bash) into a directory, both made from the option and script
// command tables that --help prints.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/atomic_file.h"
#include "common/common.h"
#include "emu/options.h"
#include "tools/tool_version.h"

namespace {
bool write(const std::string &path, void (*fn)(FILE *))
{
    AtomicFile af;
    FILE *f = ATOMIC_Open(&af, path.c_str(), "w");
    if (!f)
        return false;
    fn(f);
    return ATOMIC_Commit(&af);
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        puts(
            "Usage: emu_docs DIR\nWrites DIR/qovi-emu.1 (man page) and DIR/qovi-emu.bash (bash completion),\n"
            "made from the emulator's option and script-command tables.\nExit status: 0; 1 when a file could not "
            "be written; 2 for a bad command line.");
        return 0;
    }
    if (TOOL_Version(argc, argv, "emu_docs"))
        return 0;
    if (argc != 2 || argv[1][0] == '-') {
        puts("emu_docs: usage: emu_docs DIR (try --help)");
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = write(dir + "/qovi-emu.1", EMU_WriteManPage) && write(dir + "/qovi-emu.bash", EMU_WriteCompletion);
    return ok ? 0 : 1;
}
