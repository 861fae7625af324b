// Cost of the main page with the shipped default layout (two timer boxes,
// two channel boxes, four toggles, four trims and the model icon): its
// 100-ms update pass with nothing changed and with every element's value
// changed, the same pass followed by the screen refresh that draws what it
// marked, and a full draw of the page.  Goals: idle pass <= 20 us, full
// draw <= 3 ms.  The transmitter runs in this process on the virtual clock
// from a scratch copy of the shipped file system.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_transmitter.h"
#include "common/common.h"
#include "config/model.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "gui/gui.h"
#include "pages/main_layout.h"
#include "pages/page_list.h"
#include "pages/page_storage.h"
#include "pages/pages.h"
#include "support/test_support.h"

namespace {
void start_transmitter()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static const TEST_ScratchDir scratch(nullptr, false);
    const std::string fs = scratch.path + "/fs";
    BENCH_ShippedTree(fs);
    // The first model without a layout of its own gets the default layout.
    const std::string model = TEST_ReadFile(fs + "/models/model1.ini");
    TEST_WriteFile(fs + "/models/model1.ini", model.substr(0, model.find("[gui-320x240]")));
    static const std::string root = fs;
    BENCH_StartTransmitter(root);
    const uint32_t end = CLOCK_getms() + 500;
    while (static_cast<int32_t>(CLOCK_getms() - end) < 0) {
        VCLOCK_Step();
        if (priority_ready)
            EventLoop();
    }
    if (PAGE_GetID() != PAGEID_MAIN || MAINPAGE_NumElems() != 13) {
        printf("main_page_bench: the main page with the default layout is not shown\n");
        exit(1);
    }
    GUI_RefreshScreen();
}

// Every element's cached value made stale, so that the pass finds each one
// changed: boxes by more than a second, bars and trims by any amount.
void make_all_stale()
{
    for (int32_t &v : pagemem.mainpage.cache)
        v += 100000;
}

// Element widgets the last pass marked for redraw.
int marked()
{
    int n = 0;
    for (const MainPageElem &e : gui_objs.u.mainpage.elem)
        n += (e.box.flags & OBJF_LIVE) && (e.box.flags & OBJF_DIRTY) ? 1 : 0;
    return n;
}

void BM_MainPassIdle(benchmark::State &state)
{
    start_transmitter();
    PAGE_MainEvent();
    GUI_RefreshScreen();
    for (auto _ : state)
        PAGE_MainEvent();
    state.counters["marked"] = marked();
    state.SetLabel("13 elements, nothing changed, goal <= 20 us");
}

void BM_MainPassAllChanged(benchmark::State &state)
{
    start_transmitter();
    for (auto _ : state) {
        make_all_stale();
        PAGE_MainEvent();
    }
    state.counters["marked"] = marked();
    GUI_RefreshScreen();
    state.SetLabel("13 elements, every value changed (marking only)");
}

void BM_MainPassAllChangedWithRefresh(benchmark::State &state)
{
    start_transmitter();
    for (auto _ : state) {
        make_all_stale();
        PAGE_MainEvent();
        GUI_RefreshScreen();
    }
    state.SetLabel("13 elements, every value changed and drawn");
}

void BM_MainFullDraw(benchmark::State &state)
{
    start_transmitter();
    for (auto _ : state)
        GUI_DrawScreen();
    state.SetLabel("default layout with the background picture, goal <= 3 ms");
}
}  // namespace

BENCHMARK(BM_MainPassIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainPassAllChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainPassAllChangedWithRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainFullDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
