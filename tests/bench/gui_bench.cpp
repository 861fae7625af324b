// Cost of the screen refresh on a settings page of 40 objects (header icons
// and title, twelve rows of a label, a text selector and a value label), in
// the shipped theme: the 100-ms refresh with nothing to draw, with one
// label changed, and a full repaint of the page.  Goals: 2 us, 50 us, 1 ms.
// Every heap allocation in the timed loops is counted (malloc is wrapped
// here) and printed as heap_allocs; the toolkit makes none.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/display.h"
#include "gui/lcd.h"
#include "gui/widgets.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t n, size_t size);
void *__libc_realloc(void *p, size_t size);
}

namespace {
std::atomic<long> heap_allocs;
}  // namespace

extern "C" void *malloc(size_t size)
{
    heap_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t n, size_t size)
{
    heap_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

extern "C" void *realloc(void *p, size_t size)
{
    heap_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

namespace {
constexpr int ROWS = 12;

struct Page {
    GuiButton exit_icon, prev_icon, next_icon;
    GuiLabel title;
    GuiLabel name[ROWS];
    GuiTextSelect value[ROWS];
    GuiLabel readout[ROWS];
};
Page page;

const ImageMapEntry EXIT_ICON = {"media/exit.bmp", 32, 31, 0, 0};
const ImageMapEntry PREV_ICON = {"media/prevpage.bmp", 32, 31, 0, 0};
const ImageMapEntry NEXT_ICON = {"media/nextpage.bmp", 32, 31, 0, 0};
const char *const NAMES[ROWS] = {"Protocol",   "Number of channels", "Fixed ID", "Tx power",
                                 "Mixer mode", "Swash type",         "ELE inv",  "AIL inv",
                                 "COL inv",    "Trainer Sw",         "PPM in",   "Timer 1"};

const char *value_text(GuiObject *, int8_t, void *data)
{
    static char text[16];
    snprintf(text, sizeof(text), "%d %%", static_cast<int>(reinterpret_cast<intptr_t>(data)) * 5 - 30);
    return text;
}

const char *readout_text(GuiObject *, const void *data)
{
    static char text[16];
    snprintf(text, sizeof(text), "%+d", static_cast<int>(reinterpret_cast<intptr_t>(data)) * 125);
    return text;
}

void press(GuiObject *, void *) {}

void build_page()
{
    if (chdir(QOVI_SOURCE_DIR "/filesystem/qovi6") != 0) {
        fprintf(stderr, "gui_bench: no file system at %s\n", QOVI_SOURCE_DIR "/filesystem/qovi6");
        exit(1);
    }
    CONFIG_ReadDisplay();
    LCD_SetFont(DEFAULT_FONT.font);
    GUI_RemoveAllObjects();
    memset(&page, 0, sizeof(page));
    GUI_CreateIcon(&page.exit_icon, 0, 0, &EXIT_ICON, press, nullptr);
    GUI_CreateLabel(&page.title, 40, 10, nullptr, &TITLE_FONT, "Model setup");
    GUI_CreateIcon(&page.prev_icon, 256, 0, &PREV_ICON, press, nullptr);
    GUI_CreateIcon(&page.next_icon, 288, 0, &NEXT_ICON, press, nullptr);
    for (int i = 0; i < ROWS; i++) {
        const uint16_t y = static_cast<uint16_t>(36 + 17 * i);
        void *data = reinterpret_cast<void *>(static_cast<intptr_t>(i));
        GUI_CreateLabelBox(&page.name[i], 4, y, 120, 16, &DEFAULT_FONT, nullptr, nullptr, NAMES[i]);
        GUI_CreateTextSelect(&page.value[i], 126, y, TEXTSELECT_128, nullptr, value_text, data);
        GUI_CreateLabelBox(&page.readout[i], 258, y, 60, 16, &NARROW_FONT, readout_text, nullptr, data);
    }
    GUI_DrawScreen();
}

template <typename F>
void run(benchmark::State &state, F step, const char *goal)
{
    build_page();
    step();
    const long before = heap_allocs.load();
    for (auto _ : state)
        step();
    state.counters["heap_allocs"] = static_cast<double>(heap_allocs.load() - before);
    state.SetLabel(goal);
}

void BM_RefreshNothingDirty(benchmark::State &state)
{
    run(
        state, [] { GUI_RefreshScreen(); }, "40 objects, goal <= 2 us");
}

void BM_RefreshOneLabelDirty(benchmark::State &state)
{
    run(
        state,
        [] {
            GUI_Redraw(&page.readout[5]);
            GUI_RefreshScreen();
        },
        "40 objects, goal <= 50 us");
}

void BM_FullRedraw(benchmark::State &state)
{
    run(
        state, [] { GUI_DrawScreen(); }, "40 objects with the background picture, goal <= 1 ms");
}
}  // namespace

BENCHMARK(BM_RefreshNothingDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshOneLabelDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
