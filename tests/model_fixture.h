// A fixture for the model-file tests: a temporary file-system root holding
// the shipped hardware description, models, templates, layouts and icons,
// with the transmitter settings loaded from it (so that the radio modules
// and their option lists are known) and an empty model.
#pragma once

#include <filesystem>
#include <string>

#include "common/mixer_standard.h"
#include "common/timer.h"
#include "config/config.h"
#include "config/model.h"
#include "config/tx.h"
#include "config_fixture.h"
#include "protocol/interface.h"

class ModelTree : public InTempDir {
  protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        const std::string shipped = std::string(QOVI_SOURCE_DIR) + "/filesystem/qovi6/";
        for (const char *sub : {"layout", "models", "template", "modelico"})
            TEST_CopyTree(shipped + sub, dir + "/" + sub);
        std::filesystem::copy_file(shipped + "hardware.ini", dir + "/hardware.ini");
        CONFIG_LoadTx();
        reset();
    }
    void TearDown() override
    {
        reset();
        InTempDir::TearDown();
    }
    static void reset()
    {
        clear_model(true);
        PROTOCOL_Load();  // protocol 0: no handler
        mapped_std_channels = {};
        TIMER_ResetState();
    }
    static std::string model_file(int n)
    {
        return TEST_ReadFile(n ? "models/model" + std::to_string(n) + ".ini" : "models/default.ini");
    }
    void write_model(int n, const std::string &text) { write("models/model" + std::to_string(n) + ".ini", text); }
    // Loads text as model n and reports the first rejected line (0: none).
    int load(int n, const std::string &text)
    {
        write_model(n, text);
        CONFIG_ReadModel(static_cast<uint8_t>(n));
        return CONFIG_ModelLoadError();
    }
};
