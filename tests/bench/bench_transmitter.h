// The transmitter of the page benchmarks: started once per process, headless
// on the virtual clock, over a copy of the shipped file system.
#pragma once

#include <string>

#include "common/common.h"
#include "emu/headless.h"
#include "emu/host.h"
#include "support/test_support.h"

// The shipped file system copied into dir (default: a new temporary
// directory), with the splash screen off; returns dir.
inline std::string BENCH_ShippedTree(const std::string &dir = TEST_TempDir())
{
    TEST_CopyTree(QOVI_SOURCE_DIR "/filesystem/qovi6", dir);
    TEST_WriteFile(dir + "/tx.ini", "splash_delay=0\n");
    return dir;
}

// The transmitter started over fs, which must outlive the process's runs.
inline void BENCH_StartTransmitter(const std::string &fs)
{
    static const HostBackend backend = {nullptr, nullptr, nullptr, HEADLESS_Wait, nullptr, nullptr};
    HOST_SetFsRoot(fs.c_str());
    HOST_SetBackend(&backend);
    CLOCK_SetMode(ClockMode::Virtual);
    VCLOCK_Reset();
    TX_Start();
}
