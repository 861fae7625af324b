// Fuzz target of the data logger's file handling: any bytes as "datalog.bin"
// (the first two also pick the selection and the rate), opened and logged
// into.  Whatever the content, the file keeps its size and every byte before
// the position where the logger starts writing stays as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/datalog.h"
#include "common/mixer.h"
#include "config/model.h"
#include "emu/host.h"
#include "support/test_support.h"

namespace {
// The logger works in the current directory; each input enters a scratch
// directory and leaves it again, so the engine's relative paths (corpus,
// artefacts) keep their meaning.
const std::string &scratch_dir()
{
    static const std::string dir = TEST_TempDir();
    return dir;
}

std::string read_all()
{
    std::string s;
    FILE *f = fopen(DLOG_FILE, "rb");
    if (!f)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    TEST_InDir in_scratch(scratch_dir());
    if (!in_scratch.entered)
        return 0;
    FILE *f = fopen(DLOG_FILE, "wb");
    if (!f)
        return 0;
    fwrite(data + 2, 1, size - 2, f);
    fclose(f);
    std::string before = read_all();

    clear_model(true);
    for (int i = 0; i < DLOG_SOURCE_BYTES; i++)
        Model.datalog.source[i] = static_cast<uint8_t>(data[0] * (i + 1));
    Model.datalog.rate = data[1] % 8;  // invalid rates too
    Model.datalog.sw = INP_AILERON;    // the centred stick counts as on
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    MIXER_Init();

    DATALOG_Init();
    size_t start = before.size() - static_cast<size_t>(DATALOG_Remaining());
    for (int i = 0; i < 20; i++) {
        VCLOCK_Advance(1000);
        DATALOG_Update();
        if (i == 10)
            DATALOG_UpdateState();
    }
    DATALOG_Close();
    std::string after = read_all();
    if (after.size() != before.size() || after.compare(0, start, before, 0, start) != 0)
        __builtin_trap();
    return 0;
}
