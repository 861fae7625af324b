// Fuzz target of the model reader: any bytes as a model file, then as a
// template and as a layout, then saved.  Everything happens inside a private
// temporary directory made at start (the file-system root of the run, with
// a hardware file that fits every radio module, entered for each input), so
// no path in the input can reach anything else.  Checked after each load: the record's guarantees
// that the mixer and the main page rely on.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/config.h"
#include "config/model.h"
#include "config/tx.h"
#include "pages/main_layout.h"
#include "support/test_support.h"

namespace {
void put(const char *path, const void *data, size_t size)
{
    FILE *fh = fopen(path, "wb");
    if (!fh)
        abort();
    if (size)
        fwrite(data, 1, size, fh);
    fclose(fh);
}

void put(const char *path, const char *text)
{
    put(path, text, strlen(text));
}

char sandbox[4096];
char home[4096];  // the fuzzer's own directory: it reads its corpus from there

// Made once: the run's root, a temporary directory removed when the run ends.
void make_sandbox()
{
    snprintf(sandbox, sizeof(sandbox), "%s", TEST_TempDir().c_str());
    if (!getcwd(home, sizeof(home)) || chdir(sandbox) != 0)
        abort();
    for (const char *sub : {"models", "template", "layout", "modelico"})
        if (mkdir(sub, 0700) != 0)
            abort();
    put("hardware.ini",
        "[modules]\nenable-CYRF6936 = B12\nhas_pa-CYRF6936 = 1\nenable-A7105 = A13\n"
        "enable-CC2500 = A14\nenable-NRF24l01 = A15\n");
    put("layout/default.ini", "[gui-320x240]\nBig-box=24,40,Timer1\nModel=112,86\nquickpage1=Timers\n");
    CONFIG_LoadTx();
    if (chdir(home) != 0)
        abort();
}

void check_record()
{
    bool ended = false;
    for (const Mixer &m : Model.mixers) {
        if ((m.src & 0x7F) == 0) {
            ended = true;
            continue;
        }
        if (m.dest >= NUM_CHANNELS || ended)
            __builtin_trap();  // a line the mixer must never see, or one it cannot reach
    }
    if (memchr(Model.name, 0, sizeof(Model.name)) == nullptr || memchr(Model.icon, 0, sizeof(Model.icon)) == nullptr)
        __builtin_trap();
    if (strstr(Model.icon, "..") || strchr(Model.icon + 9, '/'))
        __builtin_trap();
    for (const LayoutElement &e : Model.layout.elem) {
        const bool box = e.type == ELEM_SMALLBOX || e.type == ELEM_BIGBOX;
        if ((box && e.src > BOX_CHANNEL_LAST) || (e.type == ELEM_BAR && e.src > NUM_CHANNELS) ||
            ((e.type == ELEM_VTRIM || e.type == ELEM_HTRIM) && e.src > NUM_TRIMS) || e.type >= ELEM_LAST)
            __builtin_trap();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = (make_sandbox(), true);
    (void)ready;
    if (chdir(sandbox) != 0)
        abort();
    put("models/model1.ini", data, size);
    CONFIG_ReadModel(1);
    check_record();
    put("template/fuzz.ini", data, size);
    CONFIG_ReadTemplate("fuzz.ini");
    check_record();
    CONFIG_ReadLayout("models/model1.ini");
    check_record();
    if (!CONFIG_WriteModel(1))
        __builtin_trap();  // the sandbox is writable
    CONFIG_ReadModel(1);
    check_record();
    if (chdir(home) != 0)
        abort();
    return 0;
}
